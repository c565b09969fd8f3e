// The merge of an inserted map: variants, region, points and object types.
#include "FWEMap/FWEMapInserter.h"

#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWECmdMapInsert.h"
#include "FWECommand/FWEMapInsertData.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInsertItem.h"
#include "FWEMap/FWEMapInsertRegion.h"
#include "FWEMap/FWEMapInsertViewPrefs.h"
#include "FWEMap/FWEMapView.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQHeldInput.h"
#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQRectData.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace
{
const char *MERGE_UNIT = "..\\src\\FWEMap\\FWEMapInserterMerge";

enum MergeVariant
{
  MERGE_NORMAL = 0,
  MERGE_ROTATED = 1,
  MERGE_COMPLEX = 2
};

const char *const MERGE_NAMES[] = {"FWEMapInserter::mergeNormalInsert()",
                                   "FWEMapInserter::mergeRotatedInsert()",
                                   "FWEMapInserter::mergeComplexInsert()"};

void processMergeEvents()
{
  KxQ::processEventsWithoutInput();
}

int roundHalfUp(double value)
{
  return int(std::floor(value + 0.5));
}

/// A region's rectangles as horizontal bands, each band's rectangles sorted
/// by x, so a point is looked up by two binary searches.
class MergeRegionIndex
{
public:
  explicit MergeRegionIndex(const QRegion &region)
  {
    for (const QRect &rect : region)
    {
      if (myBands.isEmpty() || myBands.last().top != rect.top() ||
          myBands.last().bottom != rect.bottom())
        myBands.append({rect.top(), rect.bottom(), myLefts.size(), myLefts.size()});
      myLefts.append(rect.left());
      myRights.append(rect.right());
      ++myBands.last().end;
    }
    // Bands come sorted by top; the rectangles of a band by left.
  }

  bool contains(const QPoint &p) const
  {
    int lo = 0;
    int hi = myBands.size() - 1;
    while (lo <= hi)
    {
      const int mid = (lo + hi) / 2;
      const Band &band = myBands.at(mid);
      if (p.y() < band.top)
        hi = mid - 1;
      else if (p.y() > band.bottom)
        lo = mid + 1;
      else
      {
        const auto first = myLefts.constBegin() + band.begin;
        const auto last = myLefts.constBegin() + band.end;
        auto it = std::upper_bound(first, last, p.x());
        if (it == first)
          return false;
        const int index = int(it - myLefts.constBegin()) - 1;
        return p.x() <= myRights.at(index);
      }
    }
    return false;
  }

private:
  struct Band
  {
    int top;
    int bottom;
    int begin;
    int end;
  };
  QVector<Band> myBands;
  QVector<int> myLefts;
  QVector<int> myRights;
};
/// The whole-millimetre points inside a convex polygon (borders included)
/// as a region of one band per row. QRegion's own polygon constructor gives
/// an empty region once a polygon spans more than some tens of metres.
QRegion convexPolygonRegion(const QPolygonF &polygon)
{
  if (polygon.size() < 3)
    return QRegion();
  const QRectF bounds = polygon.boundingRect();
  const int top = int(std::ceil(bounds.top()));
  const int bottom = int(std::floor(bounds.bottom()));
  QVector<QRect> rows;
  rows.reserve(std::max(0, bottom - top + 1));
  const int n = polygon.size();
  for (int y = top; y <= bottom; ++y)
  {
    double left = 1e300;
    double right = -1e300;
    for (int i = 0; i < n; ++i)
    {
      const QPointF &a = polygon.at(i);
      const QPointF &b = polygon.at((i + 1) % n);
      if ((y < std::min(a.y(), b.y())) || (y > std::max(a.y(), b.y())))
        continue;
      if (a.y() == b.y())
      {
        left = std::min(left, std::min(a.x(), b.x()));
        right = std::max(right, std::max(a.x(), b.x()));
        continue;
      }
      const double x = a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
      left = std::min(left, x);
      right = std::max(right, x);
    }
    // A hair of slack so that corners on whole millimetres stay inside.
    const int x0 = int(std::ceil(left - 1e-9));
    const int x1 = int(std::floor(right + 1e-9));
    if (x0 > x1)
      continue;
    // Rows of the same extent make one band, as a region keeps them.
    if (!rows.isEmpty() && rows.last().left() == x0 && rows.last().right() == x1 &&
        rows.last().bottom() == y - 1)
      rows.last().setBottom(y);
    else
      rows.append(QRect(x0, y, x1 - x0 + 1, 1));
  }
  QRegion region;
  if (!rows.isEmpty())
    region.setRects(rows.constData(), rows.size());
  return region;
}

QRegion mappedRectRegion(const QTransform &matrix, const QRect &rect)
{
  // The corners of the millimetres the rectangle covers.
  const QPolygonF corners(
      QVector<QPointF>{QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.top()),
                       QPointF(rect.right(), rect.bottom()), QPointF(rect.left(), rect.bottom())});
  return convexPolygonRegion(matrix.map(corners));
}
} // namespace

bool FWEMapInserter::isEmptyPointMap(const PointsMap &points)
{
  for (auto it = points.constBegin(); it != points.constEnd(); ++it)
    if (!it.value().isEmpty())
      return false;
  return true;
}

QPolygon FWEMapInserter::pointsInRegion(const QPolygon &pointsToCheck,
                                        const QPolygon &pointsToReturn, const QRegion &region)
{
  QPolygon out;
  if (!KXQ_ASSERT_TEXT(pointsToCheck.count() == pointsToReturn.count(),
                       "pointsToCheck.count() == pointsToReturn.count()", MERGE_UNIT))
    return out;
  if (region.isEmpty())
    return out;
  const MergeRegionIndex index(region);
  const QRect bounds = region.boundingRect();
  const int n = pointsToCheck.size();
  for (int i = 0; i < n; ++i)
  {
    const QPoint &p = pointsToCheck.at(i);
    if (bounds.contains(p) && index.contains(p))
      out.append(pointsToReturn.at(i));
  }
  return out;
}

QRegion FWEMapInserter::insertRegion(const QTransform &regionMatrix, const QTransform &insertMatrix,
                                     KxQMapData *insertMapData)
{
  if (!KXQ_ASSERT_TEXT(insertMapData != nullptr, "insertMapData != NULL", MERGE_UNIT))
    return QRegion();
  const QRect b = insertMapData->boundingRect(nullptr).toRect();
  QRegion a;
  if (insertMatrix.isIdentity())
    a = QRegion(b);
  else if (insertMatrix.m12() == 0 && insertMatrix.m21() == 0)
  {
    int x = roundHalfUp(b.x() * insertMatrix.m11() + insertMatrix.dx());
    int y = roundHalfUp(b.y() * insertMatrix.m22() + insertMatrix.dy());
    int w = roundHalfUp(b.width() * insertMatrix.m11());
    int h = roundHalfUp(b.height() * insertMatrix.m22());
    if (w < 0)
    {
      x += w + 1;
      w = -w;
    }
    if (h < 0)
    {
      y += h + 1;
      h = -h;
    }
    a = QRegion(x, y, w, h);
  }
  else
    a = mappedRectRegion(insertMatrix, b);
  if (myIsWholeInsert)
    return a;
  QRegion u;
  if (myRegionItemPtr)
    for (KxQRectData *rect : myRegionItemPtr->rects())
    {
      if (rect == nullptr)
        continue;
      const QRect r = FWEMapInsertRegion::normalizedRect(rect);
      if (regionMatrix.isIdentity())
        u += QRegion(r);
      else
        u += mappedRectRegion(regionMatrix, r);
    }
  return a.intersected(u);
}

bool FWEMapInserter::isFiltered()
{
  return myInsertMode == 1 && myInsertViewPrefs[1] != nullptr;
}

bool FWEMapInserter::isOverlapRemoved()
{
  return myInsertMode == 0 || myInsertViewPrefs[1] == nullptr ||
         myInsertViewPrefs[1]->isRemoveOverlapping();
}

QStringList FWEMapInserter::filterRegisteredDataObjectTypes(KxQMapData *mapData)
{
  QStringList out;
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "mapData != NULL", MERGE_UNIT))
    return out;
  KxQMapPrototypeMgr *mgr = mapData->prototypeMgr();
  if (mgr == nullptr)
    return out;
  FWEMapInsertViewPrefs *prefs = myInsertViewPrefs[myInsertMode == 1 ? 1 : 0];
  for (const QString &type : mgr->registeredTypes())
  {
    const QByteArray name = type.toUtf8();
    if (prefs == nullptr)
    {
      if (mgr->subjectPrototype(type) != nullptr && mgr->isMapDataItem(type))
        out.append(type);
      continue;
    }
    if (!mapData->isDataLineType(type))
    {
      if (mgr->subjectPrototype(type) != nullptr && prefs->isShowMapItem(type, mgr))
        out.append(type);
      else
        qDebug("FWEMapInserter::filterRegisteredDataObjectTypes() filtering %s", name.constData());
      continue;
    }
    const QString scanType = mapData->getDataLineType(name.constData());
    if (prefs->isShowScanType(scanType))
    {
      qDebug("FWEMapInserter::filterRegisteredDataObjectTypes() allowing %s (scanType = %s)",
             name.constData(), scanType.toUtf8().constData());
      out.append(type);
    }
    else
      qDebug("FWEMapInserter::filterRegisteredDataObjectTypes() filtering %s (scanType = %s)",
             name.constData(), scanType.toUtf8().constData());
  }
  return out;
}

QStringList FWEMapInserter::determineDataObjectTypesToMerge(KxQMapData *mapData,
                                                            KxQMapData *insertMapData,
                                                            const QStringList &mapTypes,
                                                            const QStringList &insertTypes)
{
  QStringList result;
  if (!KXQ_ASSERT_TEXT((mapData != nullptr) && (insertMapData != nullptr),
                       "(mapData != NULL) && (insertMapData != NULL)", MERGE_UNIT))
    return result;
  result = mapTypes;
  QStringList work = insertTypes;
  KxQMapPrototypeMgr *insertMgr = insertMapData->prototypeMgr();
  QStringList seen;
  while (!work.isEmpty())
  {
    const QString type = work.takeFirst();
    if (mapTypes.contains(type) || seen.contains(type))
      continue;
    seen.append(type);
    auto *mapItem = qobject_cast<KxQMapCoordItem *>(insertMgr->itemPrototype(type));
    KxQCoordDataSubject *subject = insertMgr->subjectPrototype(type);
    if (!KXQ_ASSERT_TEXT((mapItem != nullptr) && (subject != nullptr),
                         "(mapItem != NULL) && (subject != NULL)", MERGE_UNIT))
    {
      qWarning("FWEMapInserter::determineDataObjectTypesToMerge() cannot add %s",
               type.toUtf8().constData());
      continue;
    }
    KxQMapCoordItem *mapItemCopy = mapItem->clone(nullptr);
    if (!KXQ_ASSERT_TEXT(mapItemCopy != nullptr, "mapItemCopy != NULL", MERGE_UNIT))
      continue;
    const QStringList children = subject->childObjectTypes(insertMapData, false);
    for (const QString &child : children)
      if (!work.contains(child))
        work.append(child);
    if (insertTypes.contains(type))
      result.append(type);
    if (KxQMapItemUserPrefs *prefs = mapItem->prefs())
    {
      auto *copy = qobject_cast<KxQMapItemUserPrefs *>(prefs->clone());
      if (copy != nullptr)
        mapItemCopy->setPrefs(copy);
      else
        qWarning("FWEMapInserter::determineDataObjectTypesToMerge() cannot create prefs for %s",
                 type.toUtf8().constData());
    }
    FWEUndoStack::getIt()->push(new FWECmdMapRegisterType(
        myMapPtr.data(), type, mapItemCopy, subject, insertMgr->toDisplay(type),
        insertMgr->parentType(type), insertMgr->description(type), insertMgr->visibility(type),
        insertMgr->isMapDataItem(type)));
  }
  return result;
}

void FWEMapInserter::collectObjectsOfType(const QString &type, KxQMapData *mapData,
                                          KxQMapData *insertMapData, ObjectList *mapObjects,
                                          ObjectList *insertObjects)
{
  FWEMapInsertViewPrefs *prefs = myInsertViewPrefs[myInsertMode == 1 ? 1 : 0];
  auto shows = [&](KxQMapData *data)
  {
    if (prefs == nullptr)
      return true;
    if (data->isDataLineType(type))
      return prefs->isShowScanType(data->getDataLineType(type.toUtf8().constData()));
    return prefs->isShowMapItem(type, data->prototypeMgr());
  };
  if (mapData != nullptr && shows(mapData))
    *mapObjects = mapData->objects(type, KxQMapData::ACTIVE_OBJECTS);
  if (insertMapData != nullptr && shows(insertMapData))
    *insertObjects = insertMapData->objects(type, KxQMapData::ACTIVE_OBJECTS);
}

QStringList FWEMapInserter::scanTypesToMerge(KxQMapData *insertMapData)
{
  const QStringList insertTypes = insertMapData->scanTypeList();
  if (!isFiltered())
    return insertTypes;
  QStringList out;
  KxQMapData *open = openMapData();
  const QStringList openTypes = open != nullptr ? open->scanTypeList() : QStringList();
  for (int i = 0; i < insertTypes.size(); ++i)
  {
    const QString &type = insertTypes.at(i);
    if (i == 0 && (openTypes.isEmpty() || openTypes.first().isEmpty()))
      out.append(type);
    else if (myInsertViewPrefs[1]->isShowScanType(type))
      out.append(type);
  }
  return out;
}

void FWEMapInserter::mergePoints(int variant, const QRegion &region, const QTransform &matrix,
                                 PointsMap *pointsToRemove, PointsMap *pointsToAdd)
{
  KxQMapData *open = openMapData();
  KxQMapData *insertMap = myInsertData->mapData();
  const bool isFilter = isFiltered();
  const char *name = MERGE_NAMES[variant];
  for (const QString &type : open->scanTypeList())
  {
    if (isFilter && !(myInsertViewPrefs[1]->isRemoveOverlapping() &&
                      myInsertViewPrefs[1]->isShowScanType(type)))
      continue;
    const QByteArray key = type.toUtf8();
    const QPolygon points = open->points(key.constData());
    if (variant == MERGE_ROTATED)
      pointsToRemove->insert(type, pointsInRegion(matrix.inverted().map(points), points, region));
    else
      pointsToRemove->insert(type, pointsInRegion(points, points, region));
    processMergeEvents();
  }
  const QByteArray resolutionKey = QByteArray();
  for (const QString &type : insertMap->scanTypeList())
  {
    if (isFilter && !myInsertViewPrefs[1]->isShowScanType(type))
      continue;
    const QByteArray key = type.toUtf8();
    const QPolygon inserted = insertMap->points(key.constData());
    QElapsedTimer timer;
    timer.start();
    QPolygon points = variant == MERGE_ROTATED ? QPolygon(inserted) : QPolygon();
    if (variant == MERGE_ROTATED)
      qDebug("%s reducePoints time = %i", name, int(timer.elapsed()));
    points = matrix.map(inserted);
    if (variant != MERGE_ROTATED)
      qDebug("%s before reduce temp count = %i, insert count = %i", name, points.size(),
             inserted.size());
    if (variant == MERGE_ROTATED && !myIsWholeInsert)
    {
      // Only what lies in the region in the inserted map's own frame.
      QPolygon kept;
      const MergeRegionIndex index(region);
      for (int i = 0; i < inserted.size(); ++i)
        if (index.contains(inserted.at(i)))
          kept.append(points.at(i));
      points = kept;
    }
    timer.restart();
    const int resolution =
        open->hasScanType(type) ? open->resolution(key.constData()) : open->resolution("");
    QVector<QPoint> reduced;
    if (KxQMapData::reducePoints(points, resolution, &reduced))
      points = QPolygon(reduced);
    if (variant != MERGE_ROTATED)
      qDebug("%s reducePoints time = %i", name, int(timer.elapsed()));
    if (variant != MERGE_ROTATED && !myIsWholeInsert)
      points = pointsInRegion(points, points, region);
    pointsToAdd->insert(type, points);
    processMergeEvents();
  }
}

void FWEMapInserter::mergeObjects(int variant, const QRegion &region,
                                  const QList<QPolygon> &polygons, const QTransform &mapMatrix,
                                  const QTransform &insertMatrix, ObjectList *removeObjects,
                                  ObjectList *addObjects)
{
  KxQMapData *open = openMapData();
  KxQMapData *insertMap = myInsertData->mapData();
  if (variant != MERGE_COMPLEX)
    qDebug("%s filtering original map data", variant == MERGE_NORMAL
                                                 ? "FWEMapInserter::mergeNormalInsert()"
                                                 : "FWEMapInserter::mergeRotatedInsert()");
  const QStringList mapTypes = filterRegisteredDataObjectTypes(open);
  if (variant != MERGE_COMPLEX)
    qDebug("%s filtering insert map data", variant == MERGE_NORMAL
                                               ? "FWEMapInserter::mergeNormalInsert()"
                                               : "FWEMapInserter::mergeRotatedInsert()");
  const QStringList insertTypes = filterRegisteredDataObjectTypes(insertMap);
  const QStringList types = determineDataObjectTypesToMerge(open, insertMap, mapTypes, insertTypes);
  QVector<QRect> rects;
  for (const QRect &rect : region)
    rects.append(rect);
  for (const QString &type : types)
  {
    ObjectList mapObjects;
    ObjectList insertObjects;
    collectObjectsOfType(type, open, insertMap, &mapObjects, &insertObjects);
    ObjectList added;
    ObjectList removed;
    if (variant == MERGE_COMPLEX)
      findObjectChangesComplex(mapObjects, insertObjects, region, polygons, mapMatrix, insertMatrix,
                               &added, &removed);
    else
      findObjectChanges(mapObjects, insertObjects, region, rects, mapMatrix, insertMatrix, &added,
                        &removed);
    addObjects->append(added);
    removeObjects->append(removed);
  }
}

void FWEMapInserter::mergeNormalInsert(PointsMap *pointsToRemove, PointsMap *pointsToAdd,
                                       ObjectList *removeObjects, ObjectList *addObjects)
{
  qDebug("FWEMapInserter::mergeNormalInsert()");
  const QTransform m = myInsertData->insertMatrix();
  const QRegion region = insertRegion(QTransform(), m, myInsertData->mapData());
  mergePoints(MERGE_NORMAL, region, m, pointsToRemove, pointsToAdd);
  mergeObjects(MERGE_NORMAL, region, {}, QTransform(), m, removeObjects, addObjects);
}

void FWEMapInserter::mergeRotatedInsert(PointsMap *pointsToRemove, PointsMap *pointsToAdd,
                                        ObjectList *removeObjects, ObjectList *addObjects)
{
  qDebug("FWEMapInserter::mergeRotatedInsert()");
  const QTransform m = myInsertData->insertMatrix();
  const QTransform inverse = m.inverted();
  const QRegion region = insertRegion(inverse, QTransform(), myInsertData->mapData());
  mergePoints(MERGE_ROTATED, region, m, pointsToRemove, pointsToAdd);
  mergeObjects(MERGE_ROTATED, region, {}, inverse, QTransform(), removeObjects, addObjects);
}

void FWEMapInserter::mergeComplexInsert(PointsMap *pointsToRemove, PointsMap *pointsToAdd,
                                        ObjectList *removeObjects, ObjectList *addObjects)
{
  qDebug("FWEMapInserter::mergeComplexInsert()");
  const QTransform m = myInsertData->insertMatrix();
  const QRegion region = insertRegion(QTransform(), m, myInsertData->mapData());
  mergePoints(MERGE_COMPLEX, region, m, pointsToRemove, pointsToAdd);
  const QRect bounds = myInsertData->mapData()->boundingRect(nullptr).toRect();
  const QPolygon placed = m.map(QPolygon(bounds, true).mid(0, 4));
  QList<QPolygon> polygons;
  if (myRegionItemPtr)
    for (KxQRectData *rect : myRegionItemPtr->rects())
    {
      if (!KXQ_ASSERT_TEXT(rect != nullptr, "rectData != NULL", MERGE_UNIT))
        continue;
      const QRect r = FWEMapInsertRegion::normalizedRect(rect);
      const QPolygon clipped =
          KxQ::clipPolygonToRect(placed, KxQDoubleRect(r.left(), r.top(), r.right(), r.bottom()));
      if (!clipped.isEmpty())
        polygons.append(clipped);
    }
  mergeObjects(MERGE_COMPLEX, region, polygons, QTransform(), m, removeObjects, addObjects);
}

void FWEMapInserter::mergeInsert()
{
  qDebug("FWEMapInserter::mergeInsert()");
  if (!KXQ_ASSERT_TEXT((myInsertItemPtr) && (myInsertItemPtr->mapInsertData() != nullptr) &&
                           (myInsertItemPtr->mapInsertData()->mapData() != nullptr),
                       "(myInsertItemPtr) && (myInsertItemPtr->mapInsertData() != NULL) && "
                       "(myInsertItemPtr->mapInsertData()->mapData() != NULL)",
                       MERGE_UNIT))
    return;
  if (!KXQ_ASSERT_TEXT((myMapPtr) && (myMapPtr->mapData() != nullptr),
                       "(myMapPtr) && (myMapPtr->mapData() != NULL)", MERGE_UNIT))
    return;
  setInsertState(STATE_MERGING);
  setWaitCursor();
  processMergeEvents();
  FWEUndoStack *stack = FWEUndoStack::getIt();
  if (!KXQ_ASSERT_TEXT(stack != nullptr, "FWEUndoStack::getIt() != NULL", MERGE_UNIT))
  {
    restoreCursor();
    setInsertState(myIsWholeInsert ? STATE_PREVIEW : STATE_REGION);
    return;
  }
  stack->beginMacro(
      tr("Merge inserted map%1").arg(myInsertMode == 1 ? tr(" (advanced)") : QString()));
  PointsMap pointsToRemove;
  PointsMap pointsToAdd;
  ObjectList removeObjects;
  ObjectList addObjects;
  const double r = myInsertData->insertRotation();
  if (r == 0 || r == 90 || r == 180 || r == 270)
    mergeNormalInsert(&pointsToRemove, &pointsToAdd, &removeObjects, &addObjects);
  else if (myIsWholeInsert)
    mergeRotatedInsert(&pointsToRemove, &pointsToAdd, &removeObjects, &addObjects);
  else
    mergeComplexInsert(&pointsToRemove, &pointsToAdd, &removeObjects, &addObjects);

  bool isDone = false;
  bool isPushed = false;
  if (addObjects.isEmpty() && removeObjects.isEmpty() && isEmptyPointMap(pointsToAdd) &&
      isEmptyPointMap(pointsToRemove))
    handleMapItemsCreated();
  else
  {
    disconnect(myMapPtr.data(), nullptr, this, nullptr);
    connect(myMapPtr.data(), SIGNAL(mapItemsCreated()), this, SLOT(handleMapItemsCreated()));
    qDebug("FWEMapInserter::mergeInsert() before process changes");
    myMapPtr->processChanges();
    qDebug("FWEMapInserter::mergeInsert() after process changes");
    const QStringList scanTypes = scanTypesToMerge(myInsertData->mapData());
    TaskList invalidTasks;
    TaskList renamedTasks;
    TaskList resolvedTasks;
    bool isChecked = true;
    // The list grows while it is checked: missing goals are appended.
    myCheckedObjects.clear();
    myResolvedMacros.clear();
    for (int i = 0; i < addObjects.size() && isChecked; ++i)
    {
      KxQCoordDataSubject *object = addObjects.at(i);
      // An object whose tasks a goal task checked already is not checked again.
      if (object == nullptr || myCheckedObjects.contains(object))
        continue;
      myCheckedObjects.append(object);
      isChecked = checkObjectTasks(object, &addObjects, &removeObjects, &invalidTasks,
                                   &renamedTasks, &resolvedTasks);
    }
    myCheckedObjects.clear();
    myResolvedMacros.clear();
    if (!isChecked)
    {
      qDebug("FWEMapInserter::mergeInsert() the insert's tasks were not settled");
      handleMapItemsCreated();
    }
    else
    {
      const QString appName = KxQEnv::getIt()->appName();
      if (!invalidTasks.isEmpty())
      {
        restoreCursor();
        const QString text =
            invalidTasks.size() == 1
                ? tr("One task (%1) has been marked invalid.  %2 can automatically delete this "
                     "task. Otherwise, you will need to manually fix it before saving the map.\n\n"
                     "Delete the invalid task?")
                      .arg(invalidTasks.first() != nullptr ? invalidTasks.first()->taskName()
                                                           : QString(),
                           appName)
                : tr("%1 tasks have been marked invalid.  %2 can automatically delete these "
                     "tasks. Otherwise, you will need to manually fix each of them before saving "
                     "the map.\n\nDelete all invalid tasks?")
                      .arg(invalidTasks.size())
                      .arg(appName);
        QMessageBox box(QMessageBox::Question, appName, text, QMessageBox::Yes | QMessageBox::No,
                        myMapViewPtr.data());
        box.setObjectName(QStringLiteral("FWEMapInserterInvalidTasksBox"));
        box.setDefaultButton(QMessageBox::Yes);
        // Task names come from the inserted map.
        KxQ::showAsPlainText(&box);
        const int answer = box.exec();
        if (answer == QMessageBox::Yes)
          for (KxQTaskData *invalidTask : invalidTasks)
          {
            if (invalidTask == nullptr)
              continue;
            KxQTaskListData *list = invalidTask->parentTaskList();
            if (KXQ_ASSERT_TEXT(list != nullptr, "invalidTask->parentTaskList() != NULL",
                                MERGE_UNIT))
              list->remove(invalidTask, true);
          }
        setWaitCursor();
      }
      FWEEditMapWindow *window = nullptr;
      for (QWidget *w = myMapViewPtr.data(); w != nullptr && window == nullptr;
           w = w->parentWidget())
        if (QLatin1String(w->metaObject()->className()) == QLatin1String("FWEEditMapWindow"))
          window = qobject_cast<FWEEditMapWindow *>(w);
      KxQMapData *open = myMapPtr->mapData();
      if (window != nullptr)
        for (int i = removeObjects.size() - 1; i >= 0; --i)
        {
          KxQCoordDataSubject *remObject = removeObjects.at(i);
          if (!KXQ_ASSERT_TEXT(remObject != nullptr, "remObject != NULL", MERGE_UNIT))
            continue;
          if (open->isDataLineType(remObject->type()))
            continue;
          restoreCursor();
          const bool isKept = !window->confirmDeleteReferencedItems(
              remObject, nullptr, nullptr, KxQMessageBox::yesText(), KxQMessageBox::noText());
          setWaitCursor();
          if (isKept)
            removeObjects.removeAt(i);
        }
      auto *merge = new FWECmdMapInsertMerge(myInsertData, myMapPtr.data(), scanTypes, pointsToAdd,
                                             pointsToRemove, addObjects, removeObjects);
      qDebug("FWEMapInserter::mergeInsert() merging %i objects in, %i out", int(addObjects.size()),
             int(removeObjects.size()));
      stack->push(merge);
      isPushed = true;
      if (merge->hasMangledNames() &&
          KxQOptionalMessageBox::isShowMessage(QStringLiteral("/mapInsertMangledNames")))
      {
        restoreCursor();
        KxQOptionalMessageBox::information(
            QStringLiteral("/mapInsertMangledNames"), myMapViewPtr.data(), appName,
            tr("Some of the inserted objects have been renamed to prevent the map from "
               "containing duplicate names."),
            tr("OK"));
        setWaitCursor();
      }
      isDone = true;
    }
  }
  if (isDone)
    stack->endMacro();
  else
    // Undoes the type registrations and task additions made on the way,
    // without leaving a step to redo.
    stack->cancelMacro();
  if (!isPushed)
    for (KxQCoordDataSubject *copy : addObjects)
      if (copy != nullptr && copy->QObject::parent() == nullptr)
        copy->deleteLater();
  restoreCursor();
}
