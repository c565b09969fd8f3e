#include "FWEMap/FWEMapWallSnapper.h"

#include "FWECommand/FWECmdMapLine.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "FWEMap/FWEMapViewMouseSelectHandler.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <mutex>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapWallSnapper";
const double SNAP_PARALLEL_EPSILON = 1e-13;
const double SNAP_POINT_EPSILON = 1e-8;
const double SNAP_MIN_LINE_LENGTH = 300.0;
const char *const WALL_TYPE = "Wall";

struct SnapSegment
{
  QPointF p1;
  QPointF p2;
};

SnapSegment snapSegmentOf(KxQLineData *line)
{
  return SnapSegment{QPointF(line->startPoint()), QPointF(line->endPoint())};
}

void snapLineCoefficients(const SnapSegment &s, double *a, double *b, double *c)
{
  *a = s.p1.y() - s.p2.y();
  *b = s.p2.x() - s.p1.x();
  *c = s.p1.y() * s.p2.x() - s.p2.y() * s.p1.x();
}

bool snapCrossing(double a1, double b1, double c1, double a2, double b2, double c2, QPointF *out)
{
  const double det = a1 * b2 - a2 * b1;
  if (std::fabs(det) < SNAP_PARALLEL_EPSILON)
    return false;
  *out = QPointF((c1 * b2 - c2 * b1) / det, (a1 * c2 - a2 * c1) / det);
  return true;
}

bool snapLinesCross(const SnapSegment &s1, const SnapSegment &s2, QPointF *out)
{
  double a1, b1, c1, a2, b2, c2;
  snapLineCoefficients(s1, &a1, &b1, &c1);
  snapLineCoefficients(s2, &a2, &b2, &c2);
  return snapCrossing(a1, b1, c1, a2, b2, c2, out);
}

bool snapFoot(const QPointF &p, const SnapSegment &s, QPointF *out)
{
  double a, b, c;
  snapLineCoefficients(s, &a, &b, &c);
  if (std::fabs(a * a + b * b) < SNAP_PARALLEL_EPSILON)
    return false;
  return snapCrossing(a, b, c, -b, a, a * p.y() - b * p.x(), out);
}

bool snapIsBetween(double v, double e1, double e2)
{
  return v >= std::min(e1, e2) && v <= std::max(e1, e2);
}

bool snapIsOnSegment(const QPointF &p, const SnapSegment &s)
{
  const bool isXFlat = std::fabs(s.p1.x() - s.p2.x()) < SNAP_POINT_EPSILON;
  const bool isYFlat = std::fabs(s.p1.y() - s.p2.y()) < SNAP_POINT_EPSILON;
  if (!isXFlat)
    return snapIsBetween(p.x(), s.p1.x(), s.p2.x()) &&
           (isYFlat || snapIsBetween(p.y(), s.p1.y(), s.p2.y()));
  if (!isYFlat)
    return snapIsBetween(p.y(), s.p1.y(), s.p2.y());
  return std::fabs(p.x() - s.p1.x()) < SNAP_POINT_EPSILON &&
         std::fabs(p.y() - s.p1.y()) < SNAP_POINT_EPSILON;
}

bool snapSegmentsCross(const SnapSegment &s1, const SnapSegment &s2)
{
  QPointF p;
  return snapLinesCross(s1, s2, &p) && snapIsOnSegment(p, s1) && snapIsOnSegment(p, s2);
}

double snapDistance(const QPointF &a, const QPointF &b)
{
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double snapRounded(double d)
{
  const double r = std::floor(d + 0.49);
  if (r > double(INT_MAX))
    return double(INT_MAX);
  if (r < double(INT_MIN))
    return double(INT_MIN);
  return r;
}

double snapPointToSegment(const QPointF &p, const SnapSegment &s)
{
  QPointF foot;
  if (snapFoot(p, s, &foot) && snapIsOnSegment(foot, s))
    return snapDistance(p, foot);
  return std::min(snapRounded(snapDistance(p, s.p1)), snapRounded(snapDistance(p, s.p2)));
}

bool snapSegmentsDiffer(const SnapSegment &s1, const SnapSegment &s2)
{
  return std::fabs(s1.p1.x() - s2.p1.x()) > SNAP_POINT_EPSILON ||
         std::fabs(s1.p1.y() - s2.p1.y()) > SNAP_POINT_EPSILON ||
         std::fabs(s1.p2.x() - s2.p2.x()) > SNAP_POINT_EPSILON ||
         std::fabs(s1.p2.y() - s2.p2.y()) > SNAP_POINT_EPSILON;
}

/// Matches the fitted segment's ends to the wall's, reversing it when its
/// ends lie the other way round.
bool snapMatchEndPoints(const SnapSegment &wall, SnapSegment *fitted)
{
  const double d11 = snapDistance(wall.p1, fitted->p1);
  const double d12 = snapDistance(wall.p1, fitted->p2);
  const double d21 = snapDistance(wall.p2, fitted->p1);
  const double d22 = snapDistance(wall.p2, fitted->p2);
  if (d11 > d12 && d22 > d21)
  {
    std::swap(fitted->p1, fitted->p2);
    return true;
  }
  if (d11 <= d12 && d22 <= d21)
    return true;
  // A wall beside the middle of a long fit has both ends nearer one end
  // of it: the pairing of least total distance holds then.
  if (!std::isfinite(d11 + d22) || !std::isfinite(d12 + d21))
  {
    qDebug("FWEMapWallSnapper::matchEndPoints() unexpected state");
    return false;
  }
  if (d12 + d21 < d11 + d22)
    std::swap(fitted->p1, fitted->p2);
  return true;
}

QPoint snapTruncated(const QPointF &p)
{
  return QPoint(int(p.x()), int(p.y()));
}
} // namespace

FWEMapWallSnapper::FWEMapWallSnapper(FWEEditMapWindow *window)
    : QObject(window), myMapWindowPtr(window), myCellSize(5000), myIsSelectHandlerConnected(false),
      myIsAddHandlerConnected(false), mySearchDistance(20), myJoinDistance(25),
      mySnapEndDistance(20), myIsIndexStale(false)
{
  if (window != nullptr)
  {
    myMapViewPtr = window->mapViewWidget();
    myUndoStackPtr = window->undoStack();
  }
  connectToMap();
}

FWEMapWallSnapper::~FWEMapWallSnapper()
{
  clearIndex();
}

void FWEMapWallSnapper::clearIndex()
{
  // The index points at the map's own lines: it deletes none of them.
  if (myLineMatrix != nullptr)
    myLineMatrix->clear(false);
  myLineMatrix.reset();
  myCellFinder.reset();
  myIndexedLines.clear();
  myFilledCells.clear();
  myIsIndexStale = false;
}

double FWEMapWallSnapper::toMapDistance(int pixels)
{
  if (pixels < 0 || myMapViewPtr.isNull())
    return 0;
  const double zoom = myMapViewPtr->zoom();
  return zoom > 0 ? pixels / zoom : 0;
}

void FWEMapWallSnapper::connectToMap()
{
  if (!KXQ_ASSERT_TEXT(!myMapViewPtr.isNull(), "myMapViewPtr", UNIT))
    return;
  KxQMapData *mapData = myMapViewPtr->mapData();
  if (myMapViewPtr->map() == nullptr || mapData == nullptr)
  {
    qDebug("FWEMapWallSnapper::connectToMap() map not yet set");
    return;
  }
  disconnect(mapData, nullptr, this, nullptr);
  connect(mapData, &KxQMapData::objectAdded, this, &FWEMapWallSnapper::handleMapObjectAdded);
  connect(mapData, &KxQMapData::objectRemoved, this, &FWEMapWallSnapper::handleMapObjectRemoved);
  connect(mapData, &QObject::destroyed, this, &FWEMapWallSnapper::handleMapDataDestroyed);
  if (mapData->connectInitialized(this, SLOT(handleMapDataInitialized()), nullptr))
    handleMapDataInitialized();
  myIsSelectHandlerConnected = false;
  myIsAddHandlerConnected = false;
  auto *manager =
      myMapWindowPtr.isNull()
          ? nullptr
          : qobject_cast<FWEMapViewEditableModeManager *>(myMapWindowPtr->editableModeManager());
  if (manager != nullptr)
  {
    disconnect(manager, nullptr, this, nullptr);
    connect(manager, &FWEMapViewModeManager::selectModeChanged, this,
            &FWEMapWallSnapper::handleSelectModeChanged);
    connect(manager, &FWEMapViewModeManager::addItemModeChanged, this,
            &FWEMapWallSnapper::handleAddItemModeChanged);
    handleSelectModeChanged(true);
  }
}

void FWEMapWallSnapper::handleSelectModeChanged(bool isActive)
{
  if (myIsSelectHandlerConnected || !isActive || myMapWindowPtr.isNull())
    return;
  auto *manager =
      qobject_cast<FWEMapViewEditableModeManager *>(myMapWindowPtr->editableModeManager());
  FWEMapViewMouseSelectHandler *select = manager != nullptr ? manager->selectHandler() : nullptr;
  if (select == nullptr)
    return;
  disconnect(select, nullptr, this, nullptr);
  myIsSelectHandlerConnected =
      bool(connect(select, &FWEMapViewMouseSelectHandler::mouseActionFinished, this,
                   &FWEMapWallSnapper::handleMouseActionFinished));
}

void FWEMapWallSnapper::handleAddItemModeChanged(const QString &type, bool isActive)
{
  if (myIsAddHandlerConnected || !isActive || type != QLatin1String("Boundary") ||
      myMapWindowPtr.isNull())
    return;
  auto *manager =
      qobject_cast<FWEMapViewEditableModeManager *>(myMapWindowPtr->editableModeManager());
  KxQMapViewMouseHandler *handler =
      manager != nullptr ? manager->getAddItemHandler(QString::fromLatin1(WALL_TYPE)) : nullptr;
  if (handler == nullptr)
    return;
  disconnect(handler, nullptr, this, nullptr);
  myIsAddHandlerConnected = bool(
      connect(handler, SIGNAL(mouseActionFinished()), this, SLOT(handleMouseActionFinished())));
}

void FWEMapWallSnapper::handleMapObjectAdded(const QString &type, int id)
{
  KxQMapData *mapData = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->mapData();
  if (mapData != nullptr && myLineMatrix != nullptr && !myIsIndexStale &&
      type == mapData->getDataLineType(""))
  {
    // Lines made after the index was built (the eraser's pieces) join it.
    if (auto *line = qobject_cast<KxQLineData *>(mapData->findObject(id, type)))
      indexLine(line);
    return;
  }
  if (type != QLatin1String(WALL_TYPE))
    return;
  qDebug("FWEMapWallSnapper::handleMapObjectAdded() %s (id = %i) added", type.toUtf8().constData(),
         id);
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "(myMapViewPtr) && (mapData != NULL)", UNIT))
    return;
  KxQCoordDataSubject *object = mapData->findObject(id, type);
  if (!KXQ_ASSERT_TEXT(object != nullptr, "object != NULL", UNIT))
    return;
  if (auto *wall = qobject_cast<KxQLineData *>(object))
    snapWall(wall);
}

void FWEMapWallSnapper::handleMapObjectRemoved(const QString &type, int)
{
  KxQMapData *mapData = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->mapData();
  // A data line went: the index is built again before it is read.
  if (mapData != nullptr && myLineMatrix != nullptr && type == mapData->getDataLineType(""))
    myIsIndexStale = true;
}

void FWEMapWallSnapper::handleMouseActionFinished()
{
  KxQMap *map = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->map();
  if (!KXQ_ASSERT_TEXT(map != nullptr && map->mapData() != nullptr,
                       "(map != NULL) && (mapData != NULL)", UNIT))
    return;
  for (KxQMapCoordItem *item : map->selectedItems())
  {
    if (item == nullptr || item->subject() == nullptr ||
        item->subject()->type() != QLatin1String(WALL_TYPE))
      continue;
    if (auto *wall = qobject_cast<KxQLineData *>(item->subject()))
      snapWall(wall);
  }
}

void FWEMapWallSnapper::handleMapDataInitialized()
{
  KxQMapData *mapData = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->mapData();
  // A window closed while its map was still being made has no data left.
  if (mapData == nullptr)
    return;
  qDebug("FWEMapWallSnapper::handleMapDataInitialized() for map %s",
         mapData->mapId().toUtf8().constData());
  rebuildIndex();
}

void FWEMapWallSnapper::rebuildIndex()
{
  clearIndex();
  KxQMapData *mapData = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->mapData();
  if (mapData == nullptr)
    return;
  const QPoint minPos = mapData->minPos("");
  const QPoint maxPos = mapData->maxPos("");
  const KxPose lower(minPos.x(), minPos.y());
  const KxPose upper(maxPos.x(), maxPos.y());
  myCellFinder.reset(new KxQLineDataUtils::KxQLineDataCellFinder(myCellSize, lower, upper));
  myLineMatrix.reset(new KxQLineDataUtils::KxQLineDataMatrix(
      new KxQLineDataUtils::KxQLineDataCellFinder(*myCellFinder)));
  // The cells are filled when a search first needs them: filing every line
  // of a big map in every cell it crosses takes seconds.
}

void FWEMapWallSnapper::indexLine(KxQLineData *line)
{
  if (myLineMatrix == nullptr || line == nullptr || line->pointCount() < 1 ||
      myIndexedLines.contains(line))
    return;
  const int row = myCellFinder->row(line);
  const int col = myCellFinder->col(line);
  if (row < 0 || col < 0 || row >= myLineMatrix->rowCount() || col >= myLineMatrix->colCount())
    return;
  // A new line joins the cells already filled; the others find it when
  // they are filled.
  bool isFiled = false;
  if (myFilledCells.contains(cellKey(row, col)))
    isFiled = myLineMatrix->addDataInCell(row, col, line);
  for (const std::pair<int, int> &c : myCellFinder->cells(line))
    if (myFilledCells.contains(cellKey(c.first, c.second)))
      isFiled = myLineMatrix->addDataInCell(c.first, c.second, line) || isFiled;
  if (isFiled)
    myIndexedLines.insert(line, QPointer<KxQLineData>(line));
}

void FWEMapWallSnapper::fillCells(const QList<std::pair<int, int>> &cells)
{
  KxQMapData *mapData = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->mapData();
  if (myLineMatrix == nullptr || mapData == nullptr)
    return;
  QSet<quint64> wanted;
  int loRow = INT_MAX, hiRow = INT_MIN, loCol = INT_MAX, hiCol = INT_MIN;
  for (const std::pair<int, int> &c : cells)
  {
    if (c.first < 0 || c.second < 0 || c.first >= myLineMatrix->rowCount() ||
        c.second >= myLineMatrix->colCount() || myFilledCells.contains(cellKey(c.first, c.second)))
      continue;
    wanted.insert(cellKey(c.first, c.second));
    loRow = std::min(loRow, c.first);
    hiRow = std::max(hiRow, c.first);
    loCol = std::min(loCol, c.second);
    hiCol = std::max(hiCol, c.second);
  }
  if (wanted.isEmpty())
    return;
  myFilledCells.unite(wanted);
  const double cell = myCellSize;
  const double minX = myCellFinder->minPose().getX();
  const double minY = myCellFinder->minPose().getY();
  const auto cellOf = [cell](double value, double minimum)
  { return int(std::trunc((value - minimum) / cell)); };
  // In the order of the map's lines, as a full build files them. A line
  // only reaches the cells between its two ends' cells. Lines the map keeps
  // as segments are made into objects only when they may reach a cell.
  const QString lineType = mapData->getDataLineType("");
  std::unique_lock<KxQMapData> dataLock(*mapData);
  const bool isBare = !mapData->isDataLineListMade(lineType);
  const QVector<QLine> segments = isBare ? mapData->dataLineSegments(lineType) : QVector<QLine>();
  const QList<KxQCoordDataSubject *> listed =
      isBare ? QList<KxQCoordDataSubject *>()
             : mapData->objects(lineType, KxQMapData::ACTIVE_OBJECTS);
  const int count = isBare ? segments.size() : listed.size();
  for (int i = 0; i < count; ++i)
  {
    KxQLineData *line = isBare ? nullptr : qobject_cast<KxQLineData *>(listed.at(i));
    if (!isBare && (line == nullptr || line->pointCount() < 1))
      continue;
    const QPoint a = isBare ? segments.at(i).p1() : line->point(0);
    const QPoint b = isBare ? segments.at(i).p2() : line->pointCount() > 1 ? line->point(1) : a;
    const int row = cellOf(a.y(), minY), col = cellOf(a.x(), minX);
    if (row < 0 || col < 0 || row >= myLineMatrix->rowCount() || col >= myLineMatrix->colCount())
      continue;
    const int endRow = cellOf(b.y(), minY), endCol = cellOf(b.x(), minX);
    if (std::max(row, endRow) < loRow || std::min(row, endRow) > hiRow ||
        std::max(col, endCol) < loCol || std::min(col, endCol) > hiCol)
      continue;
    if (isBare)
      line = qobject_cast<KxQLineData *>(mapData->dataLineObject(lineType, i));
    if (line == nullptr)
      continue;
    bool isFiled = false;
    if (wanted.contains(cellKey(row, col)))
      isFiled = myLineMatrix->addDataInCell(row, col, line);
    if (row != endRow || col != endCol)
      for (const std::pair<int, int> &c : myCellFinder->cells(line))
        if (wanted.contains(cellKey(c.first, c.second)))
          isFiled = myLineMatrix->addDataInCell(c.first, c.second, line) || isFiled;
    if (isFiled && !myIndexedLines.contains(line))
      myIndexedLines.insert(line, QPointer<KxQLineData>(line));
  }
}

KxQLineData *FWEMapWallSnapper::liveLine(KxQLineData *line)
{
  auto it = myIndexedLines.constFind(line);
  return it != myIndexedLines.constEnd() ? it.value().data() : nullptr;
}

void FWEMapWallSnapper::handleMapDataDestroyed()
{
  qDebug("FWEMapWallSnapper::handleMapDataDestroyed()");
  clearIndex();
}

bool FWEMapWallSnapper::isCloseSlopes(KxQLineData *lineData1, KxQLineData *lineData2)
{
  if (!KXQ_ASSERT_TEXT(lineData1 != nullptr && lineData2 != nullptr,
                       "(lineData1 != NULL) && (lineData2 != NULL)", UNIT))
    return false;
  const KxQLineDataUtils m1(lineData1);
  const KxQLineDataUtils m2(lineData2);
  if (m1.isNearHorizontal())
    return m2.isNearHorizontal();
  if (m1.isNearVertical())
    return m2.isNearVertical();
  if (m2.isNearHorizontal() || m2.isNearVertical())
    return false;
  const double r = m1.slope() / m2.slope();
  if (r > 0.8 && r < 1.2)
    return true;
  qDebug("FWEMapWallSnapper::isCloseSlopes() big slope change between %f and %f = %f", m1.slope(),
         m2.slope(), std::fabs(r));
  return false;
}

void FWEMapWallSnapper::snapWall(KxQLineData *wall)
{
  QList<KxQLineData *> closeLines;
  const bool isSuccess = findCloseLines(wall, &closeLines);
  if (!KXQ_ASSERT_TEXT(isSuccess, "isSuccess", UNIT))
    return;
  snapToLines(wall, closeLines);
  joinWalls(wall);
}

bool FWEMapWallSnapper::findCloseLines(KxQLineData *wall, QList<KxQLineData *> *closeLinesOut)
{
  if (!KXQ_ASSERT_TEXT(wall != nullptr && wall->pointCount() >= 2 && closeLinesOut != nullptr,
                       "(wall != NULL) && (closeLinesOut != NULL)", UNIT))
    return false;
  if (myIsIndexStale)
    rebuildIndex();
  if (!KXQ_ASSERT_TEXT(myCellFinder != nullptr && myLineMatrix != nullptr,
                       "(cellFinder != NULL) && (matrix != NULL)", UNIT) ||
      !KXQ_ASSERT_TEXT(!myMapViewPtr.isNull(), "myMapViewPtr", UNIT))
    return false;
  const int row = myCellFinder->row(wall);
  const int col = myCellFinder->col(wall);
  if (!KXQ_ASSERT_TEXT(row >= 0 && col >= 0, "(row >= 0) && (col >= 0)", UNIT))
    return false;
  const double maxDistance = toMapDistance(mySearchDistance);
  if (maxDistance <= 0)
    return false;
  const SnapSegment w = snapSegmentOf(wall);
  qDebug("FWEMapWallSnapper::findCloseLines() checking lines within %.0f mm of [(%i, %i), (%i, "
         "%i)]",
         maxDistance, int(w.p1.x()), int(w.p1.y()), int(w.p2.x()), int(w.p2.y()));

  typedef std::pair<int, int> SnapCell;
  QList<SnapCell> cells;
  cells << SnapCell(row, col);
  for (const SnapCell &c : myCellFinder->cells(wall))
    if (!cells.contains(c))
      cells << c;
  const int ownCount = cells.size();
  for (int i = 0; i < ownCount; ++i)
    for (int r = cells.at(i).first - 1; r <= cells.at(i).first + 1; ++r)
      for (int k = cells.at(i).second - 1; k <= cells.at(i).second + 1; ++k)
        if (r >= 0 && r < myLineMatrix->rowCount() && k >= 0 && k < myLineMatrix->colCount() &&
            !cells.contains(SnapCell(r, k)))
          cells << SnapCell(r, k);
  fillCells(cells);

  for (const SnapCell &c : cells)
    for (KxQLineData *entry : myLineMatrix->dataInCell(c))
    {
      KxQLineData *line = liveLine(entry);
      if (line == nullptr || line == wall || closeLinesOut->contains(line))
        continue;
      if (KxQLineDataUtils(line).length() < SNAP_MIN_LINE_LENGTH)
        continue;
      if (!isCloseSlopes(wall, line))
      {
        qDebug("FWEMapWallSnapper::findCloseLines() eliminating line [(%i, %i), (%i, %i)], "
               "different slope",
               line->startPoint().x(), line->startPoint().y(), line->endPoint().x(),
               line->endPoint().y());
        continue;
      }
      // Either line's ends may be the near ones: a scanned line may reach
      // far past a short wall.
      const SnapSegment s = snapSegmentOf(line);
      double d = std::min(snapPointToSegment(s.p1, w), snapPointToSegment(s.p2, w));
      d = std::min(d, std::min(snapPointToSegment(w.p1, s), snapPointToSegment(w.p2, s)));
      if (snapSegmentsCross(w, s))
        d = 0;
      if (d <= maxDistance)
        closeLinesOut->append(line);
    }

  // Lines hidden behind a nearer one are left out.
  const QList<KxQLineData *> found = *closeLinesOut;
  closeLinesOut->clear();
  for (int n = 0; n < found.size(); ++n)
  {
    KxQLineData *line = found.at(n);
    if (KxQLineDataUtils(line).length() < SNAP_MIN_LINE_LENGTH)
      continue;
    const SnapSegment s = snapSegmentOf(line);
    const QPointF mid((s.p1.x() + s.p2.x()) / 2, (s.p1.y() + s.p2.y()) / 2);
    QPointF foot;
    if (!snapFoot(mid, w, &foot) || !snapIsOnSegment(foot, w))
    {
      closeLinesOut->append(line);
      continue;
    }
    const SnapSegment sight{foot, mid};
    KxQLineData *closer = nullptr;
    for (int k = n + 1; k < found.size() && closer == nullptr; ++k)
      if (snapSegmentsCross(snapSegmentOf(found.at(k)), sight))
        closer = found.at(k);
    for (int k = 0; k < closeLinesOut->size() && closer == nullptr; ++k)
      if (snapSegmentsCross(snapSegmentOf(closeLinesOut->at(k)), sight))
        closer = closeLinesOut->at(k);
    if (closer == nullptr)
      closeLinesOut->append(line);
    else
      qDebug("FWEMapWallSnapper::findCloseLines() eliminating line [(%i, %i), (%i, %i)] because "
             "closer found [(%i, %i), (%i, %i)]",
             int(s.p1.x()), int(s.p1.y()), int(s.p2.x()), int(s.p2.y()), closer->startPoint().x(),
             closer->startPoint().y(), closer->endPoint().x(), closer->endPoint().y());
  }
  return true;
}

void FWEMapWallSnapper::snapToLines(KxQLineData *wall, const QList<KxQLineData *> &closeLines)
{
  if (!KXQ_ASSERT_TEXT(wall != nullptr, "wall != NULL", UNIT) || closeLines.isEmpty())
    return;
  const QPointF origin(closeLines.first()->startPoint());
  double minX = std::numeric_limits<double>::max();
  double maxX = -minX;
  double minY = minX;
  double maxY = -minX;
  double total = 0;
  double sumX = 0;
  double sumY = 0;
  KxQLineData *longest = nullptr;
  double longestLength = -1;
  for (KxQLineData *line : closeLines)
  {
    const QPointF a = QPointF(line->startPoint()) - origin;
    const QPointF b = QPointF(line->endPoint()) - origin;
    minX = std::min(minX, std::min(a.x(), b.x()));
    maxX = std::max(maxX, std::max(a.x(), b.x()));
    minY = std::min(minY, std::min(a.y(), b.y()));
    maxY = std::max(maxY, std::max(a.y(), b.y()));
    const double length = KxQLineDataUtils(line).length();
    total += length;
    sumX += length * (a.x() + b.x()) / 2;
    sumY += length * (a.y() + b.y()) / 2;
    if (length > longestLength)
    {
      longestLength = length;
      longest = line;
    }
  }
  if (total <= 0 || longest == nullptr)
    return;
  const double meanX = sumX / total + origin.x();
  const double meanY = sumY / total + origin.y();
  const KxQLineDataUtils measure(longest);
  SnapSegment fitted;
  if (measure.isNearHorizontal())
    fitted = SnapSegment{QPointF(origin.x() + minX, meanY), QPointF(origin.x() + maxX, meanY)};
  else if (measure.isNearVertical())
    fitted = SnapSegment{QPointF(meanX, origin.y() + minY), QPointF(meanX, origin.y() + maxY)};
  else
  {
    const double s = measure.slope();
    const double x1 = origin.x() + minX;
    const double x2 = origin.x() + maxX;
    fitted =
        SnapSegment{QPointF(x1, meanY + s * (x1 - meanX)), QPointF(x2, meanY + s * (x2 - meanX))};
  }
  const SnapSegment w = snapSegmentOf(wall);
  if (!snapMatchEndPoints(w, &fitted))
  {
    qDebug("WallSnapper matche error");
    return;
  }
  const double endDistance = toMapDistance(mySnapEndDistance);
  if (mySnapEndDistance >= 0 && endDistance > 0)
  {
    QPointF foot;
    if (snapDistance(w.p1, fitted.p1) > endDistance && snapFoot(w.p1, fitted, &foot) &&
        snapDistance(w.p1, foot) < snapDistance(w.p1, fitted.p1))
      fitted.p1 = foot;
    if (snapDistance(w.p2, fitted.p2) > endDistance && snapFoot(w.p2, fitted, &foot) &&
        snapDistance(w.p2, foot) < snapDistance(w.p2, fitted.p2))
      fitted.p2 = foot;
  }
  if (!snapSegmentsDiffer(w, fitted) || myUndoStackPtr.isNull() || myMapViewPtr.isNull())
    return;
  KxQMap *map = myMapViewPtr->map();
  myUndoStackPtr->beginMacro(tr("Snap %1").arg(wall->tag()));
  myUndoStackPtr->push(new FWECmdMapLineSetPoint(map, wall, false, snapTruncated(fitted.p1)));
  myUndoStackPtr->push(new FWECmdMapLineSetPoint(map, wall, true, snapTruncated(fitted.p2)));
  myUndoStackPtr->endMacro();
}

void FWEMapWallSnapper::joinWalls(KxQLineData *wall)
{
  if (!KXQ_ASSERT_TEXT(wall != nullptr, "wall != NULL", UNIT))
    return;
  QList<KxQLineData *> closeWalls;
  if (!findCloseWalls(wall, &closeWalls))
  {
    qDebug("FWEMapWallSnapper::joinWalls() error finding close corners");
    return;
  }
  for (KxQLineData *other : closeWalls)
    if (!isCloseSlopes(wall, other))
      joinTwoWalls(wall, other);
}

bool FWEMapWallSnapper::findCloseWalls(KxQLineData *wall, QList<KxQLineData *> *closeWallsOut)
{
  const double joinDistance = toMapDistance(myJoinDistance);
  if (myJoinDistance < 0 || joinDistance <= 0)
    return false;
  KxQMapData *mapData = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->mapData();
  if (!KXQ_ASSERT_TEXT(wall != nullptr && closeWallsOut != nullptr && mapData != nullptr,
                       "(wall != NULL) && (closeWallsOut != NULL) && (mapData != NULL)", UNIT))
    return false;
  const QPolygon own = wall->points();
  for (KxQCoordDataSubject *object :
       mapData->objects(QString::fromLatin1(WALL_TYPE), KxQMapData::ACTIVE_OBJECTS))
  {
    auto *other = qobject_cast<KxQLineData *>(object);
    if (other == nullptr || closeWallsOut->contains(other))
      continue;
    const QPolygon theirs = other->points();
    bool isClose = false;
    for (const QPoint &a : own)
      for (const QPoint &b : theirs)
        isClose = isClose || snapDistance(QPointF(a), QPointF(b)) < joinDistance;
    if (isClose)
      closeWallsOut->append(other);
  }
  return true;
}

void FWEMapWallSnapper::joinTwoWalls(KxQLineData *lineData1, KxQLineData *lineData2)
{
  if (!KXQ_ASSERT_TEXT(lineData1 != nullptr && lineData2 != nullptr && !myUndoStackPtr.isNull() &&
                           !myMapViewPtr.isNull(),
                       "(lineData1 != NULL) && (lineData2 != NULL) && (myUndoStackPtr) && "
                       "(myMapViewPtr)",
                       UNIT))
    return;
  const QPolygon p1 = lineData1->points();
  const QPolygon p2 = lineData2->points();
  int bestI = -1;
  int bestJ = -1;
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < p1.size(); ++i)
    for (int j = 0; j < p2.size(); ++j)
    {
      const double d = snapDistance(QPointF(p1.at(i)), QPointF(p2.at(j)));
      if (d < best)
      {
        best = d;
        bestI = i;
        bestJ = j;
      }
    }
  if (bestI < 0)
    return;
  QPointF crossing;
  if (!snapLinesCross(snapSegmentOf(lineData1), snapSegmentOf(lineData2), &crossing))
    return;
  const double joinDistance = toMapDistance(myJoinDistance);
  if (myJoinDistance < 0 || joinDistance <= 0)
    return;
  if (snapDistance(crossing, QPointF(p1.at(bestI))) >= joinDistance ||
      snapDistance(crossing, QPointF(p2.at(bestJ))) >= joinDistance)
    return;
  KxQMap *map = myMapViewPtr->map();
  const QPoint at = snapTruncated(crossing);
  myUndoStackPtr->beginMacro(tr("Join %1 and %2").arg(lineData1->tag(), lineData2->tag()));
  myUndoStackPtr->push(new FWECmdMapLineSetPoint(map, lineData1, bestI != 0, at));
  myUndoStackPtr->push(new FWECmdMapLineSetPoint(map, lineData2, bestJ != 0, at));
  myUndoStackPtr->endMacro();
}
