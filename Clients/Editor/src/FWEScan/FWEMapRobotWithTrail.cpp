#include "FWEScan/FWEMapRobotWithTrail.h"

#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "FWEScan/FWERobotWithTrailData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapView.h"
#include "base/KxPose.h"

#include <QPainter>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
const char *UNIT = "src/FWEMap/FWEMapRobotWithTrail";
const QRgb TRAIL_RGB = 0x0099FF;

/// Bounds (left, top, right, bottom) of a segment's points.
KxQDoubleRect trailPointBounds(const QPolygon &points)
{
  const QRect r = points.boundingRect();
  return KxQDoubleRect::fromCorners(r.left(), r.top(), r.right(), r.bottom());
}
} // namespace

FWEMapRobotWithTrail::FWEMapRobotWithTrail(KxQCoordDataSubject *robotData,
                                           KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId)
    : KxQMapRobot(robotData, prefs, map, layerId), myNewestScanId(-1), myLastTakenScanId(-1),
      myTrailColor(QColor::fromRgb(TRAIL_RGB)), myIsTrailActive(true), myIsShowDetails(true)
{
  FWERobotWithTrailData *data = trailData();
  KXQ_ASSERT_TEXT(data != nullptr, "robotData != NULL", UNIT);
  if (data != nullptr)
  {
    connect(data, &FWERobotWithTrailData::dataCleared, this,
            &FWEMapRobotWithTrail::handleDataCleared);
    connect(data, &FWERobotWithTrailData::dataRefreshed, this,
            &FWEMapRobotWithTrail::handleDataRefreshed);
  }
  if (FWEMapScannerUserPrefs *scanPrefs = FWEMapScanner::getIt()->userPrefs())
  {
    connect(scanPrefs, &KxQUserPrefs::prefsChanged, this,
            &FWEMapRobotWithTrail::handleMapScannerPrefsChanged);
    handleMapScannerPrefsChanged();
  }
  setNameShown(false);
  setEnabled(false, true);
}

FWEMapRobotWithTrail::~FWEMapRobotWithTrail()
{
  qDeleteAll(mySegments);
}

FWERobotWithTrailData *FWEMapRobotWithTrail::trailData()
{
  return qobject_cast<FWERobotWithTrailData *>(mySubject);
}

int FWEMapRobotWithTrail::newestScanId()
{
  return myNewestScanId;
}

void FWEMapRobotWithTrail::clearTrail()
{
  qDeleteAll(mySegments);
  mySegments.clear();
  myTrailBounds = KxQDoubleRect();
  myRobotBounds = KxQDoubleRect();
  myNewestScanId = -1;
  myLastTakenScanId = -1;
}

void FWEMapRobotWithTrail::setTrailActive(bool isActive)
{
  if (isActive == myIsTrailActive)
    return;
  myIsTrailActive = isActive;
  if (isActive)
    myTrailColor = QColor::fromRgb(TRAIL_RGB);
  else
    myTrailColor = QColor::fromHsv(myTrailColor.hue(), 50, myTrailColor.value(), 255);
}

void FWEMapRobotWithTrail::logTrail()
{
  int previous = INT_MIN;
  for (const TrailSegment *segment : mySegments)
    for (int i = 0; i < segment->points.size(); ++i)
      if (segment->scanIds[i] != previous)
      {
        previous = segment->scanIds[i];
        qDebug("FWEMapRobotWithTrail::logTrail() scan %i x = %i y = %i", previous,
               segment->points[i].x(), segment->points[i].y());
      }
}

bool FWEMapRobotWithTrail::isPoseInside(const KxQDoubleRect &rect, KxQMapView *)
{
  return KxQMapPose::isInside(rect);
}

QPolygon FWEMapRobotWithTrail::segmentPoints(int index) const
{
  return (index >= 0 && index < mySegments.size()) ? mySegments[index]->points : QPolygon();
}

void FWEMapRobotWithTrail::handleMapScannerPrefsChanged()
{
  FWEMapScannerUserPrefs *scanPrefs = FWEMapScanner::getIt()->userPrefs();
  if (scanPrefs == nullptr)
    return;
  const bool isShow = scanPrefs->isShowRobotTrailDetails();
  if (isShow == myIsShowDetails)
    return;
  myIsShowDetails = isShow;
  if (isVisible())
    update();
}

void FWEMapRobotWithTrail::handleDataCleared()
{
  clearTrail();
}

void FWEMapRobotWithTrail::handleDataRefreshed()
{
  addDirtyRect(myBoundingRect);
  KxQMapRobot::calcBoundingRect();
  myRobotBounds = myBoundingRect;
  KxQDoubleRect bounds = myBoundingRect;
  if (mySegments.isEmpty() && myLastTakenScanId > 0)
    qDebug("FWEMapRobotWithTrail::handleDataRefreshed() no trail for max scan ID = %i",
           myLastTakenScanId);
  for (int i = 0; i < mySegments.size(); ++i)
  {
    const TrailSegment *segment = mySegments[i];
    const bool isLast = i == mySegments.size() - 1;
    bounds = bounds.united(isLast ? trailPointBounds(segment->points) : segment->bounds);
  }
  myBoundingRect = bounds;
  myTrailBounds = bounds;
  if (myMap != nullptr)
    update();
}

void FWEMapRobotWithTrail::handleSubjectChanged()
{
  addDirtyRect(myRobotBounds);
  takeNewPoses();
  calcBoundingRect();
  update();
}

void FWEMapRobotWithTrail::takeNewPoses()
{
  FWERobotWithTrailData *data = trailData();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", UNIT))
    return;
  myNewestScanId = data->scanId();
  if (myNewestScanId < 0)
    return;
  updateFromSubject();
  if (myLastTakenScanId >= myNewestScanId)
    return;
  myLastTakenScanId = myNewestScanId;
  QList<KxPose *> poses;
  QList<int> scanIds;
  data->takeTrail(&poses, &scanIds, true);
  if (!KXQ_ASSERT_TEXT(poses.count() == scanIds.count(),
                       "robotPoseList.count() == scanIdList.count()", UNIT))
  {
    qDeleteAll(poses);
    return;
  }
  for (int i = 0; i < poses.count(); ++i)
  {
    const KxPose *pose = poses[i];
    const int scanId = scanIds[i];
    if (scanId < 0 || (pose->getX() == 0 && pose->getY() == 0))
      continue;
    const QPoint at(int(pose->getX()), int(pose->getY()));
    if (mySegments.isEmpty())
    {
      TrailSegment *segment = new TrailSegment;
      segment->points.reserve(SEGMENT_SIZE);
      segment->scanIds.reserve(SEGMENT_SIZE);
      segment->points.append(at);
      segment->scanIds.append(scanId);
      mySegments.append(segment);
      continue;
    }
    TrailSegment *last = mySegments.last();
    last->points.append(at);
    last->scanIds.append(scanId);
    if (last->points.size() >= SEGMENT_SIZE)
    {
      // A full segment is finished; the next one starts at the same
      // position so the polylines join.
      last->bounds = KxQ::boundsFromRect(last->points.boundingRect());
      myTrailBounds =
          KxQ::isEmptyBounds(myTrailBounds) ? last->bounds : myTrailBounds.united(last->bounds);
      TrailSegment *next = new TrailSegment;
      next->points.reserve(SEGMENT_SIZE);
      next->scanIds.reserve(SEGMENT_SIZE);
      next->points.append(at);
      next->scanIds.append(scanId);
      mySegments.append(next);
    }
  }
  qDeleteAll(poses);
}

void FWEMapRobotWithTrail::calcBoundingRect()
{
  if (myNewestScanId < myLastTakenScanId)
    return;
  KxQMapRobot::calcBoundingRect();
  myRobotBounds = myBoundingRect;
  KxQDoubleRect bounds = myBoundingRect;
  if (!KxQ::isEmptyBounds(myTrailBounds))
    bounds = bounds.united(myTrailBounds);
  myBoundingRect = bounds;
  myTrailBounds = bounds;
}

bool FWEMapRobotWithTrail::intersects(const KxQDoubleRect &rect, KxQMapView *, bool)
{
  return myBoundingRect.intersects(rect);
}

bool FWEMapRobotWithTrail::isInside(const KxQDoubleRect &rect)
{
  return rect.minX <= myBoundingRect.minX && rect.minY <= myBoundingRect.minY &&
         rect.maxX >= myBoundingRect.maxX && rect.maxY >= myBoundingRect.maxY;
}

bool FWEMapRobotWithTrail::hasToolTipText()
{
  return true;
}

bool FWEMapRobotWithTrail::isToolTipShown()
{
  return myIsShowDetails;
}

QString FWEMapRobotWithTrail::toolTipText()
{
  return QString();
}

QString FWEMapRobotWithTrail::toolTipText(const QPointF &point, KxQMapView *view)
{
  if (view == nullptr)
    return QString();
  const int id = scanIdAt(point.x(), point.y(), view, 12);
  return id >= 0 ? tr("Scan #%1").arg(id) : QString();
}

int FWEMapRobotWithTrail::scanIdAt(double x, double y, KxQMapView *view, int radius)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "view != NULL", UNIT))
    return -1;
  const double r = view->scaleByInverseZoom(radius);
  const KxQDoubleRect search(x - r, y - r, x + r, y + r);
  const int px = int(x);
  const int py = int(y);
  const TrailSegment *bestSegment = nullptr;
  int bestIndex = -1;
  long long bestLength = 0;
  for (int s = 0; s < mySegments.size(); ++s)
  {
    const TrailSegment *segment = mySegments[s];
    if (!KXQ_ASSERT_TEXT(segment != nullptr, "trail != NULL", UNIT))
      continue;
    if (s != mySegments.size() - 1 && !segment->bounds.intersects(search))
      continue;
    for (int i = 0; i < segment->points.size(); ++i)
    {
      const QPoint &p = segment->points[i];
      const long long length = std::llabs(static_cast<long long>(p.x()) - px) +
                               std::llabs(static_cast<long long>(p.y()) - py);
      if (bestSegment == nullptr || length < bestLength)
      {
        bestSegment = segment;
        bestIndex = i;
        bestLength = length;
      }
    }
  }
  if (bestSegment == nullptr)
    return -1;
  const QPoint &best = bestSegment->points[bestIndex];
  const double distance = std::hypot(best.x() - x, best.y() - y);
  if (!(radius > view->scaleByZoom(distance)))
    return -1;
  const int id = bestSegment->scanIds[bestIndex];
  return id >= 0 ? id : -1;
}

void FWEMapRobotWithTrail::drawTrailPoints(const QPolygon &points, QPainter *painter,
                                           double globalDotSize)
{
  const int size = int(globalDotSize);
  const double half = globalDotSize * 0.5 + 0.5;
  for (const QPoint &p : points)
    painter->drawEllipse(int(p.x() - half), int(p.y() - half), size, size);
}

void FWEMapRobotWithTrail::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                int level)
{
  if (view != nullptr && painter != nullptr && !mySegments.isEmpty())
  {
    painter->save();
    painter->setPen(createPen(level, myTrailColor, 1.0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    const bool isDots = myIsShowDetails && view->scaleByInverseZoom(3) <= 150;
    QList<const TrailSegment *> drawn;
    for (int i = 0; i < mySegments.size(); ++i)
      if (i == mySegments.size() - 1 || mySegments[i]->bounds.intersects(rect))
        drawn.append(mySegments[i]);
    for (const TrailSegment *segment : drawn)
      painter->drawPolyline(segment->points);
    if (isDots)
    {
      painter->setPen(Qt::NoPen);
      painter->setBrush(QBrush(myTrailColor, Qt::SolidPattern));
      for (const TrailSegment *segment : drawn)
        drawTrailPoints(segment->points, painter, 50);
    }
    painter->restore();
  }
  KxQMapRobot::draw(view, rect, painter, level);
}

KxQMapCoordItem *FWEMapRobotWithTrail::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubject(subject);
  if (qobject_cast<FWERobotWithTrailData *>(bound) == nullptr)
  {
    qDebug("KxQMapRobot::clone() given subject was not robot data");
    dropClonedSubject(bound, subject);
    return nullptr;
  }
  return finishClone(new FWEMapRobotWithTrail(bound, myPrefs, nullptr, myLayerId), bound, subject);
}
