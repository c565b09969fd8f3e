// Object changes of an insert: which open-map objects the insert replaces,
// which inserted objects it takes, and how lines are cut at the region.
#include "FWEMap/FWEMapInserter.h"

#include "FWEMap/FWEMapInsertViewPrefs.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"

#include <cmath>

namespace
{
const char *CLIP_UNIT = "..\\src\\FWEMap\\FWEMapInserterClip";
const double CLIP_EPSILON = 1e-8;

KxQDoubleRect clipRectOf(const QRect &rect)
{
  return KxQDoubleRect(std::min(rect.left(), rect.right()), std::min(rect.top(), rect.bottom()),
                       std::max(rect.left(), rect.right()), std::max(rect.top(), rect.bottom()));
}

KxQDoubleRect clipBoundsOf(const QPolygon &polygon)
{
  return clipRectOf(polygon.boundingRect());
}

/// A copy of the object under its own name, every point mapped.
KxQCoordDataSubject *clipCopy(KxQCoordDataSubject *data, const QTransform &matrix, bool notify)
{
  if (data == nullptr)
    return nullptr;
  const QByteArray tag = data->tag().toUtf8();
  KxQCoordDataSubject *copy = data->clone(tag.constData());
  if (copy != nullptr && !matrix.isIdentity())
    copy->transform(matrix, notify);
  return copy;
}

bool isClipSmall(KxQCoordDataSubject *data)
{
  return data->pointCount() < 3;
}

const char *clipStatusText(int status)
{
  switch (status)
  {
  case KxQ::CLIP_OUTSIDE:
    return "REJECTED";
  case KxQ::CLIP_CUT:
    return "CLIPPED";
  case KxQ::CLIP_INSIDE:
    return "ACCEPTED";
  default:
    return "UNKNOWN!!!!";
  }
}

QPoint clipTruncated(const QPointF &p)
{
  return QPoint(int(std::trunc(p.x())), int(std::trunc(p.y())));
}

void releaseClipCopy(KxQCoordDataSubject *copy)
{
  if (copy != nullptr)
    copy->deleteLater();
}

bool sameClipPoint(const QPointF &a, const QPointF &b)
{
  return std::fabs(a.x() - b.x()) < CLIP_EPSILON && std::fabs(a.y() - b.y()) < CLIP_EPSILON;
}

/// Edges of an outline, closed back to its first point.
QList<QPair<QPointF, QPointF>> clipEdgesOf(KxQCoordDataSubject *data)
{
  QList<QPair<QPointF, QPointF>> edges;
  const QPolygon points = data->points();
  const int n = points.size();
  for (int i = 0; i < n; ++i)
    edges.append(qMakePair(QPointF(points.at(i)), QPointF(points.at((i + 1) % n))));
  return edges;
}

/// Joins a clipped piece to the piece of the same line that ends or starts
/// within 2 mm of it; true when joined.
bool joinClipPiece(KxQLineData *piece, QList<KxQCoordDataSubject *> *newObjects)
{
  for (int i = newObjects->size() - 1; i >= 0; --i)
  {
    KxQCoordDataSubject *otherObj = newObjects->at(i);
    if (!KXQ_ASSERT_TEXT(otherObj != nullptr, "otherObj != NULL", CLIP_UNIT))
      continue;
    if (otherObj->objectId() != piece->objectId())
      return false;
    auto *other = qobject_cast<KxQLineData *>(otherObj);
    if (other == nullptr)
      continue;
    if ((other->startPoint() - piece->endPoint()).manhattanLength() <= 2)
    {
      other->setPoints(piece->startPoint(), other->endPoint());
      return true;
    }
    if ((other->endPoint() - piece->startPoint()).manhattanLength() <= 2)
    {
      other->setPoints(other->startPoint(), piece->endPoint());
      return true;
    }
  }
  return false;
}

/// What is left of the edges outside one clip area; null area test given
/// as a clipper.
template <class Clipper>
QList<QPair<QPointF, QPointF>> clipOutsideParts(const QList<QPair<QPointF, QPointF>> &edges,
                                                Clipper clip)
{
  QList<QPair<QPointF, QPointF>> left;
  for (const auto &edge : edges)
  {
    QPointF a = edge.first;
    QPointF b = edge.second;
    const int status = clip(a, b);
    if (status == KxQ::CLIP_OUTSIDE)
      left.append(edge);
    else if (status == KxQ::CLIP_CUT)
    {
      if (sameClipPoint(a, edge.first))
        left.append(qMakePair(b, edge.second));
      else if (sameClipPoint(b, edge.second))
        left.append(qMakePair(edge.first, a));
      else
      {
        left.append(qMakePair(edge.first, a));
        left.append(qMakePair(b, edge.second));
      }
    }
  }
  return left;
}
} // namespace

// ---------------------------------------------------------------- rectangles

void FWEMapInserter::findObjectChanges(const ObjectList &mapObjects,
                                       const ObjectList &insertObjects, const QRegion &region,
                                       const QVector<QRect> &rects, const QTransform &mapMatrix,
                                       const QTransform &insertMatrix, ObjectList *addObjects,
                                       ObjectList *removeObjects)
{
  if (mapObjects.isEmpty() && insertObjects.isEmpty())
    return;
  qDebug("FWEMapInserter::findObjectChanges() region contains %i rects", int(rects.size()));
  const KxQDoubleRect bounds = clipRectOf(region.boundingRect());
  const QTransform inverse = mapMatrix.inverted();
  ObjectList polygonCandidates;
  if (isOverlapRemoved())
    for (KxQCoordDataSubject *data : mapObjects)
    {
      if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", CLIP_UNIT))
        continue;
      KxQCoordDataSubject *dataCopy = clipCopy(data, mapMatrix, false);
      if (!KXQ_ASSERT_TEXT(dataCopy != nullptr, "dataCopy != NULL", CLIP_UNIT))
        continue;
      const KxQDoubleRect box = dataCopy->boundingRect();
      if (box.intersects(bounds))
        for (const QRect &rect : rects)
          if (box.intersects(clipRectOf(rect)))
          {
            (isClipSmall(dataCopy) ? removeObjects : &polygonCandidates)->append(data);
            break;
          }
      releaseClipCopy(dataCopy);
    }
  ObjectList work;
  for (KxQCoordDataSubject *data : *removeObjects)
  {
    KxQCoordDataSubject *copy = clipCopy(data, QTransform(), true);
    if (!KXQ_ASSERT_TEXT(copy != nullptr, "dataCopy != NULL", CLIP_UNIT))
      continue;
    copy->setObjectId(data->objectId());
    qDebug("FWEMapInserter::findObjectChanges() cloned %i to %i", data->objectId(),
           copy->objectId());
    work.append(copy);
  }
  qDebug("FWEMapInserter::findObjectChanges() about to check %i map lines for clipping",
         int(work.size()));
  for (const QRect &rect : rects)
  {
    ObjectList newPieces;
    ObjectList dropped;
    for (KxQCoordDataSubject *w : work)
    {
      KxQCoordDataSubject *working = clipCopy(w, mapMatrix, true);
      checkObjectClipping(w, working, mapMatrix, inverse, rect, &newPieces, &dropped);
      releaseClipCopy(working);
    }
    for (KxQCoordDataSubject *gone : dropped)
      if (work.removeOne(gone))
        releaseClipCopy(gone);
    work.append(newPieces);
  }
  addObjects->append(work);
  for (KxQCoordDataSubject *candidate : polygonCandidates)
  {
    KxQCoordDataSubject *copy = clipCopy(candidate, mapMatrix, true);
    if (copy != nullptr && isPolygonInRegion(copy, rects))
      removeObjects->append(candidate);
    releaseClipCopy(copy);
  }
  ObjectList taken;
  for (KxQCoordDataSubject *origData : insertObjects)
  {
    if (!KXQ_ASSERT_TEXT(origData != nullptr, "origData != NULL", CLIP_UNIT))
      continue;
    KxQCoordDataSubject *copy = clipCopy(origData, insertMatrix, true);
    if (!KXQ_ASSERT_TEXT(copy != nullptr, "dataCopy != NULL", CLIP_UNIT))
      continue;
    copy->setObjectId(origData->objectId());
    if (myIsWholeInsert)
    {
      taken.append(copy);
      continue;
    }
    const KxQDoubleRect box = copy->boundingRect();
    if (box.intersects(bounds))
    {
      if (isClipSmall(copy))
      {
        for (const QRect &rect : rects)
          if (box.intersects(clipRectOf(rect)) && clipInsertObject(copy, rect, &taken))
            break;
      }
      else if (isPolygonInRegion(copy, rects))
      {
        taken.append(copy);
        continue;
      }
    }
    releaseClipCopy(copy);
  }
  for (KxQCoordDataSubject *newObj : taken)
  {
    if (!KXQ_ASSERT_TEXT(newObj != nullptr, "newObj != NULL", CLIP_UNIT))
      continue;
    auto *pose = qobject_cast<KxQPoseData *>(newObj);
    if (pose != nullptr && pose->headingMode() != 0)
      qDebug("  POSE heading before xform: %f", pose->heading());
    KxQCoordDataSubject *placed = clipCopy(newObj, inverse, true);
    if (pose != nullptr && pose->headingMode() != 0)
      if (auto *placedPose = qobject_cast<KxQPoseData *>(placed))
        qDebug("  POSE heading after xform: %f", placedPose->heading());
    if (placed != nullptr)
      addObjects->append(placed);
    releaseClipCopy(newObj);
  }
}

void FWEMapInserter::checkObjectClipping(KxQCoordDataSubject *data,
                                         KxQCoordDataSubject *workingCopy,
                                         const QTransform &mapMatrix,
                                         const QTransform &inverseMapMatrix, const QRect &rect,
                                         ObjectList *newPieces, ObjectList *dropped)
{
  Q_UNUSED(mapMatrix);
  if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", CLIP_UNIT))
    return;
  if (qobject_cast<KxQLineData *>(data) != nullptr)
    checkLineClipping(data, workingCopy, inverseMapMatrix, rect, newPieces, dropped);
  else if (data->pointCount() == 1)
    checkPoseClipping(data, workingCopy, rect, dropped);
  else
    checkShapeClipping(data, workingCopy, rect, dropped);
}

void FWEMapInserter::checkLineClipping(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                       const QTransform &inverseMapMatrix, const QRect &rect,
                                       ObjectList *newPieces, ObjectList *dropped)
{
  auto *lineData = qobject_cast<KxQLineData *>(data);
  auto *rotatedLineData = qobject_cast<KxQLineData *>(workingCopy);
  if (!KXQ_ASSERT_TEXT((lineData != nullptr) && (rotatedLineData != nullptr),
                       "(lineData != NULL) && (rotatedLineData != NULL)", CLIP_UNIT))
    return;
  const QPoint start = rotatedLineData->startPoint();
  const QPoint end = rotatedLineData->endPoint();
  const int status = clipLineData(rotatedLineData, clipRectOf(rect));
  qDebug("FWEMapInserter::checkLineClipping() map line %i [(%i, %i) (%i, %i)] clipStatus = %s",
         lineData->objectId(), start.x(), start.y(), end.x(), end.y(), clipStatusText(status));
  if (status == KxQ::CLIP_INSIDE)
    dropped->append(data);
  else if (status == KxQ::CLIP_CUT)
  {
    const QByteArray tag = data->tag().toUtf8();
    if (rotatedLineData->startPoint() != start)
      if (auto *piece = qobject_cast<KxQLineData *>(data->clone(tag.constData())))
      {
        piece->setPoints(inverseMapMatrix.map(start),
                         inverseMapMatrix.map(rotatedLineData->startPoint()));
        piece->setObjectId(data->objectId());
        qDebug("    created segment 1 ");
        newPieces->append(piece);
      }
    if (rotatedLineData->endPoint() != end)
      if (auto *piece = qobject_cast<KxQLineData *>(data->clone(tag.constData())))
      {
        piece->setPoints(inverseMapMatrix.map(rotatedLineData->endPoint()),
                         inverseMapMatrix.map(end));
        piece->setObjectId(data->objectId());
        qDebug("    created segment 2 ");
        newPieces->append(piece);
      }
    dropped->append(data);
  }
}

void FWEMapInserter::checkPoseClipping(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                       const QRect &rect, ObjectList *dropped)
{
  if (!KXQ_ASSERT_TEXT((data != nullptr) && (workingCopy != nullptr),
                       "(poseData != NULL) && (rotatedPoseData != NULL)", CLIP_UNIT))
    return;
  if (workingCopy->pointCount() > 0 && clipRectOf(rect).contains(QPointF(workingCopy->point(0))))
    dropped->append(data);
}

void FWEMapInserter::checkShapeClipping(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                        const QRect &rect, ObjectList *dropped)
{
  if (!KXQ_ASSERT_TEXT((data != nullptr) && (workingCopy != nullptr),
                       "(data != NULL) && (rotatedData != NULL)", CLIP_UNIT))
    return;
  const KxQDoubleRect r = clipRectOf(rect);
  for (const QPoint &p : workingCopy->points())
    if (!r.contains(QPointF(p)))
      return;
  dropped->append(data);
}

bool FWEMapInserter::clipInsertObject(KxQCoordDataSubject *copy, const QRect &rect,
                                      ObjectList *newObjects)
{
  if (!KXQ_ASSERT_TEXT(copy != nullptr, "insertData != NULL", CLIP_UNIT))
    return true;
  if (qobject_cast<KxQLineData *>(copy) != nullptr)
    return clipInsertLine(copy, rect, newObjects);
  if (copy->pointCount() == 1)
    return clipInsertPose(copy, rect, newObjects);
  return clipInsertShape(copy, rect, newObjects);
}

bool FWEMapInserter::clipInsertLine(KxQCoordDataSubject *copy, const QRect &rect,
                                    ObjectList *newObjects)
{
  const QByteArray tag = copy->tag().toUtf8();
  auto *seg = qobject_cast<KxQLineData *>(copy->clone(tag.constData()));
  if (!KXQ_ASSERT_TEXT(seg != nullptr, "seg != NULL", CLIP_UNIT))
    return false;
  seg->setObjectId(copy->objectId());
  const int status = clipLineData(seg, clipRectOf(rect));
  if (status == KxQ::CLIP_OUTSIDE)
  {
    releaseClipCopy(seg);
    return false;
  }
  if (status == KxQ::CLIP_INSIDE)
  {
    newObjects->append(seg);
    return true;
  }
  if (joinClipPiece(seg, newObjects))
    releaseClipCopy(seg);
  else
    newObjects->append(seg);
  return false;
}

bool FWEMapInserter::clipInsertPose(KxQCoordDataSubject *copy, const QRect &rect,
                                    ObjectList *newObjects)
{
  Q_UNUSED(rect);
  const QByteArray tag = copy->tag().toUtf8();
  KxQCoordDataSubject *pose = copy->clone(tag.constData());
  if (pose == nullptr)
    return false;
  pose->setObjectId(copy->objectId());
  newObjects->append(pose);
  return true;
}

bool FWEMapInserter::clipInsertShape(KxQCoordDataSubject *copy, const QRect &rect,
                                     ObjectList *newObjects)
{
  Q_UNUSED(rect);
  if (qobject_cast<KxQRectData *>(copy) == nullptr)
    return false;
  const QByteArray tag = copy->tag().toUtf8();
  KxQCoordDataSubject *shape = copy->clone(tag.constData());
  if (shape == nullptr)
    return false;
  shape->setObjectId(copy->objectId());
  newObjects->append(shape);
  return true;
}

bool FWEMapInserter::isPolygonInRegion(KxQCoordDataSubject *data, const QVector<QRect> &rects)
{
  if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", CLIP_UNIT))
    return false;
  QList<QPair<QPointF, QPointF>> edges = clipEdgesOf(data);
  for (const QRect &rect : rects)
  {
    // A region's rectangles cover whole millimetres: side by side they
    // leave no seam, so each reaches to where the next begins.
    const KxQDoubleRect r(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    edges = clipOutsideParts(edges,
                             [&r](QPointF &a, QPointF &b) { return KxQ::clipLineToRect(a, b, r); });
    if (edges.isEmpty())
      return true;
  }
  return false;
}

// ---------------------------------------------------------------- polygons

void FWEMapInserter::findObjectChangesComplex(
    const ObjectList &mapObjects, const ObjectList &insertObjects, const QRegion &region,
    const QList<QPolygon> &regionPolygons, const QTransform &mapMatrix,
    const QTransform &insertMatrix, ObjectList *addObjects, ObjectList *removeObjects)
{
  if (mapObjects.isEmpty() && insertObjects.isEmpty())
    return;
  qDebug("FWEMapInserter::findObjectChangesComplex() checking %i polygons",
         int(regionPolygons.size()));
  const KxQDoubleRect bounds = clipRectOf(region.boundingRect());
  const QTransform inverse = mapMatrix.inverted();
  ObjectList polygonCandidates;
  if (isOverlapRemoved())
    for (KxQCoordDataSubject *data : mapObjects)
    {
      if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", CLIP_UNIT))
        continue;
      KxQCoordDataSubject *dataCopy = clipCopy(data, mapMatrix, true);
      if (!KXQ_ASSERT_TEXT(dataCopy != nullptr, "dataCopy != NULL", CLIP_UNIT))
        continue;
      const KxQDoubleRect box = dataCopy->boundingRect();
      if (box.intersects(bounds))
      {
        bool isClassified = false;
        for (const QPolygon &poly : regionPolygons)
          if (box.intersects(clipBoundsOf(poly)))
          {
            (isClipSmall(dataCopy) ? removeObjects : &polygonCandidates)->append(data);
            isClassified = true;
            break;
          }
        if (!isClassified)
          qDebug("FWEMapInserter::findObjectChangesComplex() %s not removable",
                 dataCopy->tag().toUtf8().constData());
      }
      else if (!dataCopy->tag().isEmpty())
        qDebug("FWEMapInserter::findObjectChangesComplex() %s does not intersect region "
               "bounding rect",
               dataCopy->tag().toUtf8().constData());
      releaseClipCopy(dataCopy);
    }
  ObjectList work;
  for (KxQCoordDataSubject *data : *removeObjects)
  {
    KxQCoordDataSubject *copy = clipCopy(data, QTransform(), true);
    if (!KXQ_ASSERT_TEXT(copy != nullptr, "dataCopy != NULL", CLIP_UNIT))
      continue;
    copy->setObjectId(data->objectId());
    qDebug("FWEMapInserter::findObjectChangesComplex() cloned %i to %i", data->objectId(),
           copy->objectId());
    work.append(copy);
  }
  qDebug("FWEMapInserter::findObjectChangesComplex() about to check %i map lines for clipping",
         int(work.size()));
  for (const QPolygon &poly : regionPolygons)
  {
    ObjectList newPieces;
    ObjectList dropped;
    for (KxQCoordDataSubject *w : work)
    {
      KxQCoordDataSubject *working = clipCopy(w, mapMatrix, true);
      checkObjectClippingComplex(w, working, mapMatrix, inverse, poly, &newPieces, &dropped);
      releaseClipCopy(working);
    }
    for (KxQCoordDataSubject *remData : dropped)
      if (KXQ_ASSERT_TEXT(remData != nullptr, "remData != NULL", CLIP_UNIT) &&
          work.removeOne(remData))
        releaseClipCopy(remData);
    for (KxQCoordDataSubject *addData : newPieces)
      if (KXQ_ASSERT_TEXT(addData != nullptr, "addData != NULL", CLIP_UNIT))
        work.append(addData);
  }
  addObjects->append(work);
  for (KxQCoordDataSubject *candidate : polygonCandidates)
  {
    KxQCoordDataSubject *copy = clipCopy(candidate, mapMatrix, true);
    if (copy != nullptr && isPolygonInRegionPolygons(copy, regionPolygons))
      removeObjects->append(candidate);
    releaseClipCopy(copy);
  }
  for (KxQCoordDataSubject *origData : insertObjects)
  {
    if (!KXQ_ASSERT_TEXT(origData != nullptr, "origData != NULL", CLIP_UNIT))
      continue;
    KxQCoordDataSubject *copy = clipCopy(origData, insertMatrix, true);
    if (!KXQ_ASSERT_TEXT(copy != nullptr, "dataCopy != NULL", CLIP_UNIT))
      continue;
    copy->setObjectId(origData->objectId());
    const KxQDoubleRect box = copy->boundingRect();
    if (box.intersects(bounds))
    {
      if (isClipSmall(copy))
      {
        for (const QPolygon &poly : regionPolygons)
          if (box.intersects(clipBoundsOf(poly)) && clipInsertObjectComplex(copy, poly, addObjects))
            break;
      }
      else if (isPolygonInRegionPolygons(copy, regionPolygons))
      {
        addObjects->append(copy);
        continue;
      }
    }
    releaseClipCopy(copy);
  }
}

void FWEMapInserter::checkObjectClippingComplex(KxQCoordDataSubject *data,
                                                KxQCoordDataSubject *workingCopy,
                                                const QTransform &mapMatrix,
                                                const QTransform &inverseMapMatrix,
                                                const QPolygon &poly, ObjectList *newPieces,
                                                ObjectList *dropped)
{
  Q_UNUSED(mapMatrix);
  if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", CLIP_UNIT))
    return;
  if (qobject_cast<KxQLineData *>(data) != nullptr)
    checkLineClippingComplex(data, workingCopy, inverseMapMatrix, poly, newPieces, dropped);
  else if (data->pointCount() == 1)
    checkPoseClippingComplex(data, workingCopy, poly, dropped);
  else
    checkShapeClippingComplex(data, workingCopy, poly, dropped);
}

void FWEMapInserter::checkLineClippingComplex(KxQCoordDataSubject *data,
                                              KxQCoordDataSubject *workingCopy,
                                              const QTransform &inverseMapMatrix,
                                              const QPolygon &poly, ObjectList *newPieces,
                                              ObjectList *dropped)
{
  auto *lineData = qobject_cast<KxQLineData *>(data);
  auto *rotatedLineData = qobject_cast<KxQLineData *>(workingCopy);
  if (!KXQ_ASSERT_TEXT((lineData != nullptr) && (rotatedLineData != nullptr),
                       "(lineData != NULL) && (rotatedLineData != NULL)", CLIP_UNIT))
    return;
  qDebug("FWEMapInserter::checkLineClippingComplex() about to clip %i", lineData->objectId());
  const QPointF start(rotatedLineData->startPoint());
  const QPointF end(rotatedLineData->endPoint());
  QPointF a = start;
  QPointF b = end;
  const int status = KxQ::clipLineToPolygon(a, b, poly);
  qDebug("FWEMapInserter::checkLineClippingComplex() map line %i [(%i, %i) (%i, %i)] "
         "clipStatus = %s",
         lineData->objectId(), int(start.x()), int(start.y()), int(end.x()), int(end.y()),
         clipStatusText(status));
  if (status == KxQ::CLIP_INSIDE)
    dropped->append(data);
  else if (status == KxQ::CLIP_CUT)
  {
    const QByteArray tag = data->tag().toUtf8();
    if (!sameClipPoint(a, start))
      if (auto *piece = qobject_cast<KxQLineData *>(data->clone(tag.constData())))
      {
        piece->setPoints(clipTruncated(inverseMapMatrix.map(start)),
                         clipTruncated(inverseMapMatrix.map(a)));
        piece->setObjectId(data->objectId());
        qDebug("    created segment 1 ");
        newPieces->append(piece);
      }
    if (!sameClipPoint(b, end))
      if (auto *piece = qobject_cast<KxQLineData *>(data->clone(tag.constData())))
      {
        piece->setPoints(clipTruncated(inverseMapMatrix.map(b)),
                         clipTruncated(inverseMapMatrix.map(end)));
        piece->setObjectId(data->objectId());
        qDebug("    created segment 2 ");
        newPieces->append(piece);
      }
    dropped->append(data);
  }
}

void FWEMapInserter::checkPoseClippingComplex(KxQCoordDataSubject *data,
                                              KxQCoordDataSubject *workingCopy,
                                              const QPolygon &poly, ObjectList *dropped)
{
  if (!KXQ_ASSERT_TEXT((data != nullptr) && (workingCopy != nullptr),
                       "(poseData != NULL) && (rotatedPoseData != NULL)", CLIP_UNIT))
    return;
  if (workingCopy->pointCount() > 0 && KxQ::isPointInPolygon(workingCopy->point(0), poly))
  {
    if (!data->tag().isEmpty())
      qDebug("FWEMapInserter::checkPoseClippingComplex() %s is in poly, not re-adding",
             data->tag().toUtf8().constData());
    dropped->append(data);
  }
}

void FWEMapInserter::checkShapeClippingComplex(KxQCoordDataSubject *data,
                                               KxQCoordDataSubject *workingCopy,
                                               const QPolygon &poly, ObjectList *dropped)
{
  if (!KXQ_ASSERT_TEXT((data != nullptr) && (workingCopy != nullptr),
                       "(data != NULL) && (rotatedData != NULL)", CLIP_UNIT))
    return;
  for (const QPoint &p : workingCopy->points())
    if (!KxQ::isPointInPolygon(p, poly))
      return;
  dropped->append(data);
}

bool FWEMapInserter::clipInsertObjectComplex(KxQCoordDataSubject *copy, const QPolygon &poly,
                                             ObjectList *newObjects)
{
  if (!KXQ_ASSERT_TEXT(copy != nullptr, "insertData != NULL", CLIP_UNIT))
    return true;
  if (qobject_cast<KxQLineData *>(copy) != nullptr)
    return clipInsertLineComplex(copy, poly, newObjects);
  if (copy->pointCount() == 1)
    return clipInsertPoseComplex(copy, poly, newObjects);
  return clipInsertShapeComplex(copy, poly, newObjects);
}

bool FWEMapInserter::clipInsertLineComplex(KxQCoordDataSubject *copy, const QPolygon &poly,
                                           ObjectList *newObjects)
{
  const QByteArray tag = copy->tag().toUtf8();
  auto *seg = qobject_cast<KxQLineData *>(copy->clone(tag.constData()));
  if (!KXQ_ASSERT_TEXT(seg != nullptr, "seg != NULL", CLIP_UNIT))
    return false;
  seg->setObjectId(copy->objectId());
  QPointF a(seg->startPoint());
  QPointF b(seg->endPoint());
  const int status = KxQ::clipLineToPolygon(a, b, poly);
  if (status == KxQ::CLIP_OUTSIDE)
  {
    releaseClipCopy(seg);
    return false;
  }
  if (status == KxQ::CLIP_INSIDE)
  {
    newObjects->append(seg);
    return true;
  }
  seg->setPoints(clipTruncated(a), clipTruncated(b));
  if (joinClipPiece(seg, newObjects))
    releaseClipCopy(seg);
  else
    newObjects->append(seg);
  return false;
}

bool FWEMapInserter::clipInsertPoseComplex(KxQCoordDataSubject *copy, const QPolygon &poly,
                                           ObjectList *newObjects)
{
  if (copy->pointCount() < 1 || !KxQ::isPointInPolygon(copy->point(0), poly))
    return false;
  const QByteArray tag = copy->tag().toUtf8();
  KxQCoordDataSubject *pose = copy->clone(tag.constData());
  if (pose == nullptr)
    return false;
  pose->setObjectId(copy->objectId());
  newObjects->append(pose);
  return true;
}

bool FWEMapInserter::clipInsertShapeComplex(KxQCoordDataSubject *copy, const QPolygon &poly,
                                            ObjectList *newObjects)
{
  if (!KXQ_ASSERT_TEXT(copy != nullptr, "data != nullptr", CLIP_UNIT))
    return false;
  bool isInside = false;
  for (const QPoint &p : copy->points())
    isInside = isInside || KxQ::isPointInPolygon(p, poly);
  if (!isInside)
    return false;
  const QByteArray tag = copy->tag().toUtf8();
  KxQCoordDataSubject *shape = copy->clone(tag.constData());
  if (shape == nullptr)
    return false;
  shape->setObjectId(copy->objectId());
  newObjects->append(shape);
  return true;
}

bool FWEMapInserter::isPolygonInRegionPolygons(KxQCoordDataSubject *data,
                                               const QList<QPolygon> &regionPolygons)
{
  if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", CLIP_UNIT))
    return false;
  QList<QPair<QPointF, QPointF>> edges = clipEdgesOf(data);
  for (const QPolygon &regionPoly : regionPolygons)
  {
    if (!KXQ_ASSERT_TEXT(!regionPoly.isEmpty(), "regionPoly != NULL", CLIP_UNIT))
      continue;
    edges = clipOutsideParts(edges, [&regionPoly](QPointF &a, QPointF &b)
                             { return KxQ::clipLineToPolygon(a, b, regionPoly); });
    if (edges.isEmpty())
      return true;
  }
  return false;
}
