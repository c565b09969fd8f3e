#include "FWEMap/FWEMapViewMouseEraseHandler.h"

#include "FWEClient/FWELineData.h"
#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWECmdMapPoints.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapView.h"
#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapRect.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseEraseHandler";
const int ERASER_LAYER = 200;
const double ERASE_EPSILON = 1e-8;

KxQDoubleRect eraseRectToDouble(const QRect &r)
{
  return KxQDoubleRect(r.x(), r.y(), double(r.x()) + r.width(), double(r.y()) + r.height());
}

/// A clone of a line without a name, exact where the line is exact.
FWELineData *eraseCloneLine(KxQLineData *line)
{
  FWELineData *copy = nullptr;
  if (auto *exact = qobject_cast<FWELineData *>(line))
    copy = qobject_cast<FWELineData *>(exact->clone(nullptr));
  if (copy == nullptr)
  {
    copy = new FWELineData(line);
    copy->setInitialized(true);
  }
  return copy;
}

QPointF eraseStartOf(KxQLineData *line)
{
  auto *exact = qobject_cast<FWELineData *>(line);
  return exact != nullptr ? exact->exactStartPoint() : QPointF(line->startPoint());
}

QPointF eraseEndOf(KxQLineData *line)
{
  auto *exact = qobject_cast<FWELineData *>(line);
  return exact != nullptr ? exact->exactEndPoint() : QPointF(line->endPoint());
}

bool erasePointMoved(const QPointF &a, const QPointF &b)
{
  return std::fabs(a.x() - b.x()) >= ERASE_EPSILON || std::fabs(a.y() - b.y()) >= ERASE_EPSILON;
}
} // namespace

FWEMapViewMouseEraseHandler::FWEMapViewMouseEraseHandler(KxQMapViewWidget *view, int button,
                                                         int state, QObject *parent,
                                                         const char *name)
    : KxQMapViewMouseHandler(parent, name), myViewPtr(view), myEraserPrefs(nullptr),
      myButton(button), myState(state), myIsErasing(false), myIsMacroOpen(false),
      myIsEnabled(false), myEraserSize(500), myEraserRect(0, 0, 500, 500), myAreLinesLoaded(false)
{
  auto *data = new KxQRectData();
  data->setInitialized(true);
  myEraserDataPtr = data;
  myEraserPrefs =
      new KxQMapItemUserPrefs(QStringLiteral("/Eraser"), QColor(Qt::gray), 0, false, this);
  myEraserPrefs->setBrushStyle(Qt::NoBrush);
  ensureEraser();
}

FWEMapViewMouseEraseHandler::~FWEMapViewMouseEraseHandler()
{
  endStroke();
  if (!myEraserPtr.isNull())
  {
    if (KxQMap *map = myEraserPtr->map())
      map->takeItem(myEraserPtr.data());
    delete myEraserPtr.data();
  }
  delete myEraserDataPtr.data();
}

bool FWEMapViewMouseEraseHandler::ensureEraser()
{
  KxQMap *map = getEraseMap();
  if (map == nullptr || myEraserDataPtr.isNull())
    return false;
  if (!myEraserPtr.isNull() && myEraserPtr->map() == map)
    return true;
  if (!myEraserPtr.isNull())
  {
    if (KxQMap *old = myEraserPtr->map())
      old->takeItem(myEraserPtr.data());
    delete myEraserPtr.data();
  }
  auto *eraser = new KxQMapRect(myEraserDataPtr.data(), myEraserPrefs, nullptr, ERASER_LAYER);
  if (!map->addItem(eraser, ERASER_LAYER))
  {
    delete eraser;
    return false;
  }
  eraser->setEditable(false);
  eraser->setVisible(false);
  myEraserPtr = eraser;
  return true;
}

KxQMapRect *FWEMapViewMouseEraseHandler::eraser() const
{
  return myEraserPtr.data();
}

int FWEMapViewMouseEraseHandler::eraserSize()
{
  return myEraserSize;
}

KxQMapViewWidget *FWEMapViewMouseEraseHandler::mapView()
{
  return myViewPtr.data();
}

KxQMap *FWEMapViewMouseEraseHandler::getEraseMap()
{
  return myViewPtr.isNull() ? nullptr : myViewPtr->map();
}

KxQMapData *FWEMapViewMouseEraseHandler::getEraseMapData()
{
  return myViewPtr.isNull() ? nullptr : myViewPtr->mapData();
}

KxQDoubleRect FWEMapViewMouseEraseHandler::visibleMapRect()
{
  return myViewPtr.isNull() ? KxQDoubleRect() : myViewPtr->visibleMapRect();
}

KxQDoubleRect FWEMapViewMouseEraseHandler::toMapRect(const KxQDoubleRect &rect)
{
  return rect;
}

void FWEMapViewMouseEraseHandler::setEraserSize(int size)
{
  if (!KXQ_ASSERT_TEXT(size > 0, "size > 0", UNIT))
    return;
  myEraserSize = size;
  myEraserRect.setWidth(size);
  myEraserRect.setHeight(size);
}

void FWEMapViewMouseEraseHandler::setEnabled(bool isEnabled)
{
  myIsEnabled = isEnabled;
  ensureEraser();
  if (!KXQ_ASSERT_TEXT(!myEraserPtr.isNull(), "myEraserPtr", UNIT))
    return;
  if (!isEnabled)
    endStroke();
  myEraserPtr->setVisible(isEnabled);
  myEraserPtr->update();
}

void FWEMapViewMouseEraseHandler::handleMouseEntered()
{
  if (!myIsEnabled || myEraserPtr.isNull())
    return;
  myEraserPtr->setVisible(true);
  myEraserPtr->update();
}

void FWEMapViewMouseEraseHandler::handleMouseLeft()
{
  if (myEraserPtr.isNull())
    return;
  myEraserPtr->setVisible(false);
  myEraserPtr->update();
}

void FWEMapViewMouseEraseHandler::centreEraserOn(const QPointF &mapPoint)
{
  const int x = int(mapPoint.x());
  const int y = int(mapPoint.y());
  myEraserRect = QRect(x - myEraserSize / 2, y - myEraserSize / 2, myEraserSize, myEraserSize);
}

void FWEMapViewMouseEraseHandler::showEraserRect()
{
  if (myEraserDataPtr.isNull())
    return;
  myEraserDataPtr->setCornerPoints(
      myEraserRect.topLeft(),
      QPoint(myEraserRect.x() + myEraserRect.width(), myEraserRect.y() + myEraserRect.height()));
}

void FWEMapViewMouseEraseHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  if (button != myButton || state != myState)
    return;
  KxQMapViewWidget *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && getEraseMap() != nullptr,
                       "(mapView()) && (getEraseMap() != NULL)", UNIT))
    return;
  // A stroke whose release never came ends first.
  endStroke();
  if (!ensureEraser())
    return;
  myEraserPrefs->setBrushStyle(Qt::SolidPattern);
  centreEraserOn(view->screenPointToMap(QPointF(pt)));
  showEraserRect();
  myEraserPtr->setVisible(true);
  myEraserPtr->update();
  myAreLinesLoaded = false;
  myCandidateLines.clear();
  myIsErasing = true;
  if (auto *fweView = qobject_cast<FWEMapView *>(view))
    myMacroStack = fweView->mapWindow() != nullptr ? fweView->mapWindow()->undoStack() : nullptr;
  if (myMacroStack.isNull())
    myMacroStack = FWEUndoStack::getIt();
  connect(view, &KxQMapViewWidget::viewChanged, this,
          &FWEMapViewMouseEraseHandler::handleViewChanged, Qt::UniqueConnection);
  getEraseMap()->setUpdatesEnabled(false, false);
  myLastEraserRect = eraseRectToDouble(myEraserRect);
  myLastViewPoint = QPointF(pt);
  handleMouseMoved(pt, state, button);
}

KxQDoubleRect FWEMapViewMouseEraseHandler::grownBox(KxQLineData *line)
{
  const QPoint a = line->startPoint();
  const QPoint b = line->endPoint();
  return KxQDoubleRect(std::min(a.x(), b.x()) - 1.0, std::min(a.y(), b.y()) - 1.0,
                       std::max(a.x(), b.x()) + 1.0, std::max(a.y(), b.y()) + 1.0);
}

bool FWEMapViewMouseEraseHandler::meets(const KxQDoubleRect &box, const QRect &rect)
{
  return box.intersects(eraseRectToDouble(rect));
}

void FWEMapViewMouseEraseHandler::loadCandidateLines()
{
  myCandidateLines.clear();
  KxQMapData *mapData = getEraseMapData();
  if (mapData == nullptr)
    return;
  const KxQDoubleRect visible = visibleMapRect();
  QStringList lineTypes;
  for (const QString &scanType : mapData->scanTypeList())
  {
    const QString type = mapData->getDataLineType(scanType.toUtf8().constData());
    if (!type.isEmpty() && !lineTypes.contains(type))
      lineTypes << type;
  }
  for (const QString &type : lineTypes)
    for (KxQCoordDataSubject *object : mapData->objects(type, KxQMapData::ACTIVE_OBJECTS))
    {
      auto *line = qobject_cast<KxQLineData *>(object);
      if (line == nullptr)
        continue;
      const KxQDoubleRect box = grownBox(line);
      if (box.intersects(visible))
        myCandidateLines.append(Candidate{line, box});
    }
  myAreLinesLoaded = true;
}

void FWEMapViewMouseEraseHandler::handleMouseMoved(const QPoint &pt, int, int buttons)
{
  KxQMapViewWidget *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && getEraseMap() != nullptr &&
                           getEraseMapData() != nullptr && !myEraserPtr.isNull(),
                       "(mapView()) && (getEraseMap() != NULL) && (getEraseMapData() != NULL) "
                       "&& (myEraserPtr)",
                       UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(!myEraserDataPtr.isNull(), "rectData != NULL", UNIT))
    return;
  // A stroke whose button is no longer held lost its release elsewhere.
  if (myIsErasing && (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) == 0)
  {
    endStroke();
    return;
  }
  const QPointF p = view->screenPointToMap(QPointF(pt));
  if (!myIsErasing)
  {
    centreEraserOn(p);
    showEraserRect();
    return;
  }
  const int step = myEraserSize / 4;
  const QPointF c((myLastEraserRect.minX + myLastEraserRect.maxX) / 2,
                  (myLastEraserRect.minY + myLastEraserRect.maxY) / 2);
  const int dx = int(p.x()) - int(c.x());
  const int dy = int(p.y()) - int(c.y());
  if (!myAreLinesLoaded)
    loadCandidateLines();

  centreEraserOn(p);
  const KxQDoubleRect swept = myLastEraserRect.united(eraseRectToDouble(myEraserRect));
  QList<KxQLineData *> oldLines;
  QList<KxQLineData *> newLines;
  for (const Candidate &candidate : myCandidateLines)
    if (candidate.box.intersects(swept))
    {
      oldLines.append(candidate.line);
      newLines.append(eraseCloneLine(candidate.line));
    }

  bool isLinesChanged = false;
  bool isWalked = false;
  if (step > 0 && (step < std::abs(dx) || step < std::abs(dy)))
  {
    isWalked = true;
    const bool isXMajor = std::abs(dy) < std::abs(dx);
    const int major = isXMajor ? dx : dy;
    const int minor = isXMajor ? dy : dx;
    const int majorSign = major < 0 ? -1 : 1;
    const int minorSign = minor < 0 ? -1 : 1;
    const int absMajor = std::abs(major);
    const int absMinor = std::abs(minor);
    int error = 2 * absMinor - absMajor;
    int walkedMajor = 0;
    int walkedMinor = 0;
    const int cx = int(c.x());
    const int cy = int(c.y());
    while (walkedMajor < absMajor)
    {
      walkedMajor += step;
      if (error >= 0)
      {
        walkedMinor += step;
        error -= 2 * absMajor;
      }
      error += 2 * absMinor;
      const int along = majorSign * std::min(walkedMajor, absMajor);
      const int across = minorSign * std::min(walkedMinor, absMinor);
      const QPointF at =
          isXMajor ? QPointF(cx + along, cy + across) : QPointF(cx + across, cy + along);
      centreEraserOn(at);
      erasePoints(myEraserRect);
      if (!oldLines.isEmpty() && eraseLines(&newLines, myEraserRect))
        isLinesChanged = true;
    }
  }
  centreEraserOn(p);
  erasePoints(myEraserRect);
  if (!oldLines.isEmpty() && eraseLines(&newLines, myEraserRect))
    isLinesChanged = true;

  if (isLinesChanged)
  {
    for (int i = myCandidateLines.size() - 1; i >= 0; --i)
      if (oldLines.contains(myCandidateLines.at(i).line))
        myCandidateLines.removeAt(i);
    for (KxQLineData *line : newLines)
      myCandidateLines.append(Candidate{line, grownBox(line)});
    if (!myMacroStack.isNull())
    {
      if (!myIsMacroOpen)
      {
        myIsMacroOpen = true;
        myMacroStack->beginMacro(tr("Erase map points"));
      }
      myMacroStack->push(new FWECmdMapDataLinesReplace(getEraseMap(), oldLines, newLines));
    }
    else
      qDeleteAll(newLines);
  }
  else
    qDeleteAll(newLines);
  showEraserRect();

  if (isWalked || isLinesChanged)
  {
    const int grow = int(view->zoom() * myEraserSize * 0.5 + 2);
    const QRect area =
        QRect(myLastViewPoint.toPoint(), pt).normalized().adjusted(-grow, -grow, grow, grow);
    view->update(area);
  }
  myLastEraserRect = eraseRectToDouble(myEraserRect);
  myLastViewPoint = QPointF(pt);
}

bool FWEMapViewMouseEraseHandler::erasePoints(const QRect &rect)
{
  KxQMap *map = getEraseMap();
  if (!KXQ_ASSERT_TEXT(map != nullptr, "getEraseMap() != NULL", UNIT))
    return false;
  const KxQDoubleRect area = toMapRect(eraseRectToDouble(rect));
  FWECmdMapPointsErase *command = nullptr;
  for (KxQMapTile *tile : map->tilesInRect(area, nullptr))
  {
    if (tile == nullptr || !tile->intersects(area))
      continue;
    const QPolygon points = tile->pointsInRect(area, true);
    if (points.isEmpty())
      continue;
    if (command == nullptr)
      command = new FWECmdMapPointsErase(map, area);
    command->addTilePoints(tile, points);
  }
  if (command == nullptr)
    return false;
  if (myMacroStack.isNull())
  {
    delete command;
    return false;
  }
  if (!myIsMacroOpen)
  {
    command->setNotifyOnUndo(true);
    myIsMacroOpen = true;
    myMacroStack->beginMacro(tr("Erase map points"));
  }
  myMacroStack->push(command);
  return true;
}

bool FWEMapViewMouseEraseHandler::eraseLines(QList<KxQLineData *> *lines, const QRect &rect)
{
  if (lines == nullptr)
    return false;
  const KxQDoubleRect area = toMapRect(eraseRectToDouble(rect));
  QList<KxQLineData *> affected;
  for (KxQLineData *line : *lines)
    if (line != nullptr && grownBox(line).intersects(area))
      affected.append(line);
  if (affected.isEmpty())
    return false;
  QList<KxQLineData *> kept;
  for (KxQLineData *line : affected)
  {
    FWELineData *cut = eraseCloneLine(line);
    const QPointF start = eraseStartOf(line);
    const QPointF end = eraseEndOf(line);
    const int result = FWELineData::clipToRect(cut, area);
    if (result == KxQ::CLIP_OUTSIDE)
    {
      kept.append(cut);
      continue;
    }
    if (result == KxQ::CLIP_CUT)
    {
      if (erasePointMoved(start, cut->exactStartPoint()))
      {
        FWELineData *piece = eraseCloneLine(line);
        piece->setExactPoints(start, cut->exactStartPoint());
        kept.append(piece);
      }
      if (erasePointMoved(end, cut->exactEndPoint()))
      {
        FWELineData *piece = eraseCloneLine(line);
        piece->setExactPoints(cut->exactEndPoint(), end);
        kept.append(piece);
      }
    }
    cut->deleteLater();
  }
  for (KxQLineData *line : affected)
  {
    const bool isRemoved = lines->removeOne(line);
    KXQ_ASSERT_TEXT(isRemoved, "isRemoved", UNIT);
    // The list holds this stroke's own copies: a replaced one goes.
    line->deleteLater();
  }
  lines->append(kept);
  return true;
}

void FWEMapViewMouseEraseHandler::handleMouseReleased(const QPoint &, int, int)
{
  endStroke();
}

void FWEMapViewMouseEraseHandler::endStroke()
{
  if (!myIsErasing)
    return;
  if (myIsMacroOpen)
  {
    if (!myMacroStack.isNull())
    {
      auto *last = new FWECmdMapPointsErase(getEraseMap(), KxQDoubleRect());
      last->setFinal(true);
      myMacroStack->push(last);
      myMacroStack->endMacro();
    }
    myIsMacroOpen = false;
  }
  myMacroStack.clear();
  myEraserPrefs->setBrushStyle(Qt::NoBrush);
  if (!myEraserPtr.isNull())
    myEraserPtr->update();
  myIsErasing = false;
  myCandidateLines.clear();
  myAreLinesLoaded = false;
  if (!myViewPtr.isNull())
    disconnect(myViewPtr.data(), &KxQMapViewWidget::viewChanged, this,
               &FWEMapViewMouseEraseHandler::handleViewChanged);
  if (KxQMap *map = getEraseMap())
    map->setUpdatesEnabled(true, true);
}

void FWEMapViewMouseEraseHandler::handleViewChanged(double, double, double)
{
  myAreLinesLoaded = false;
  myCandidateLines.clear();
}

void FWEMapViewMouseEraseHandler::disconnectFromView(KxQMapView *view)
{
  endStroke();
  KxQMapViewMouseHandler::disconnectFromView(view);
}
