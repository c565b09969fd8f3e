// The polygon item shapes: line, spokes, arrows, points and spokes with pose.
#include "KxQMap/KxQMapPolyArrows.h"
#include "KxQMap/KxQMapPolyLine.h"
#include "KxQMap/KxQMapPolyPoints.h"
#include "KxQMap/KxQMapPolySpokes.h"
#include "KxQMap/KxQMapPolySpokesPlusPose.h"

#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQPolyPlusPoseData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>
#include <QtDebug>

#include <cmath>

namespace
{
const char *const UNIT = "KxQMap/KxQMapPolySpokesPlusPose";
const QTransform Y_FLIP(1, 0, 0, -1, 0, 0);

/// The position of a robot item (its pose subject).
bool robotPosition(KxQMapCoordItem *robot, QPointF *at)
{
  auto *pose = robot != nullptr ? qobject_cast<KxQPoseData *>(robot->subject()) : nullptr;
  if (pose == nullptr)
    return false;
  *at = QPointF(pose->x(), pose->y());
  return true;
}
} // namespace

// ---------------------------------------------------------------- line

KxQMapPolyLine::KxQMapPolyLine(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                               KxQMap *map, int layerId, bool isLazySubjectUpdate)
    : KxQMapPolyItem(subject, prefs, map, layerId, isLazySubjectUpdate), myIsStartAtRobot(false),
      myLineWidth(2)
{
  connectSubject();
  KxQMapPolyLine::handlePrefsChanged();
}

KxQMapPolyLine::~KxQMapPolyLine() = default;

void KxQMapPolyLine::handlePrefsChanged()
{
  KxQMapPolyItem::handlePrefsChanged();
  if (myPrefs != nullptr)
    myLineWidth = myPrefs->dimension();
}

QString KxQMapPolyLine::shapeId()
{
  return QStringLiteral("polyLine");
}

KxQMapCoordItem *KxQMapPolyLine::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPolyData>(subject);
  if (bound == nullptr)
    return nullptr;
  auto *copy = new KxQMapPolyLine(bound, myPrefs, nullptr, myLayerId, myIsLazySubjectUpdate);
  copy->setStartAtRobot(myIsStartAtRobot);
  return finishClone(copy, bound, subject);
}

bool KxQMapPolyLine::isStartAtRobot()
{
  return myIsStartAtRobot;
}

void KxQMapPolyLine::setStartAtRobot(bool isStartAtRobot)
{
  myIsStartAtRobot = isStartAtRobot;
}

void KxQMapPolyLine::calcBoundingRect()
{
  myBoundingRect = grownBounds(myLineWidth + 50);
  if (myIsStartAtRobot && myRobotItemPtr)
    myBoundingRect = myBoundingRect.united(myRobotItemPtr->boundingRect());
}

void KxQMapPolyLine::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level)
{
  if (mySubject == nullptr || !mySubject->isDataCurrent())
    return;
  KxQMapCoordItem *robot = myIsStartAtRobot ? robotItem(view) : nullptr;
  painter->setPen(createPen(level, myColor, myLineWidth, Qt::SolidLine));
  painter->setBrush(Qt::NoBrush);
  QPointF at;
  if (robot != nullptr && !myPolygon.isEmpty() && robotPosition(robot, &at))
    painter->drawLine(QPoint(int(at.x()), int(at.y())), myPolygon.first());
  if (!myPolygon.isEmpty())
    painter->drawPolyline(drawnPolygon(rect));
}

void KxQMapPolyLine::drawShape(const QPointF &center, double width, int, QPainter *painter,
                               int level, int)
{
  painter->setPen(createPen(level, myColor, myLineWidth, Qt::SolidLine));
  const int h = int(width * 0.5);
  painter->drawLine(int(center.x() - h), int(center.y()), int(center.x() + h), int(center.y()));
}

// ---------------------------------------------------------------- spokes

KxQMapPolySpokes::KxQMapPolySpokes(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                   KxQMap *map, int layerId, bool isLazySubjectUpdate)
    : KxQMapPolyLine(subject, prefs, map, layerId, isLazySubjectUpdate)
{
}

KxQMapPolySpokes::~KxQMapPolySpokes() = default;

QString KxQMapPolySpokes::shapeId()
{
  return QStringLiteral("polySpokes");
}

KxQMapCoordItem *KxQMapPolySpokes::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPolyData>(subject);
  if (bound == nullptr)
    return nullptr;
  auto *copy = new KxQMapPolySpokes(bound, myPrefs, nullptr, myLayerId, myIsLazySubjectUpdate);
  copy->setStartAtRobot(myIsStartAtRobot);
  return finishClone(copy, bound, subject);
}

// ---------------------------------------------------------------- arrows

KxQMapPolyArrows::KxQMapPolyArrows(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                   KxQMap *map, int layerId)
    : KxQMapPolyItem(subject, prefs, map, layerId, true), myArrowSize(10)
{
  connectSubject();
  KxQMapPolyArrows::handlePrefsChanged();
}

KxQMapPolyArrows::~KxQMapPolyArrows() = default;

void KxQMapPolyArrows::handlePrefsChanged()
{
  KxQMapPolyItem::handlePrefsChanged();
  if (myPrefs != nullptr)
    myArrowSize = myPrefs->dimension();
}

QString KxQMapPolyArrows::shapeId()
{
  return QStringLiteral("polyArrows");
}

KxQMapCoordItem *KxQMapPolyArrows::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPolyData>(subject);
  if (bound == nullptr)
    return nullptr;
  return finishClone(new KxQMapPolyArrows(bound, myPrefs, nullptr, myLayerId), bound, subject);
}

void KxQMapPolyArrows::calcBoundingRect()
{
  myBoundingRect = grownBounds(myArrowSize + 50);
}

QPolygon KxQMapPolyArrows::arrowAt(const QPoint &p, const QPointF &target, int size)
{
  const double x = p.x();
  const double y = p.y();
  const double d = std::hypot(x - target.x(), y - target.y());
  // A point on the target gives no direction: the arrow degenerates to it.
  const double t = d > 0 ? std::max(0.0, size / d + 1) : 1;
  const double tipX = x * t + (1 - t) * target.x();
  const double tipY = y * t + (1 - t) * target.y();
  const double dx = tipX - x;
  const double dy = tipY - y;
  return QPolygon(QVector<QPoint>{QPoint(int(x), int(y)),
                                  QPoint(int(tipX - dy / 4), int(tipY + dx / 4)),
                                  QPoint(int(tipX + dy / 4), int(tipY - dx / 4))});
}

void KxQMapPolyArrows::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int)
{
  if (mySubject == nullptr || !mySubject->isDataCurrent())
    return;
  QPointF target;
  if (!robotPosition(robotItem(view), &target))
  {
    const KxQDoubleRect &b = myBoundingRect;
    target = QPointF(b.minX + (b.maxX - b.minX + 1) * 0.5, b.minY + (b.maxY - b.minY + 1) * 0.5);
  }
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  const bool isInRange = myBoundingRect.isInIntRange();
  for (const QPoint &p : qAsConst(myPolygon))
  {
    const QPolygon arrow = arrowAt(p, target, myArrowSize);
    if (!isInRange && !rect.contains(QPointF(arrow[0])) && !rect.contains(QPointF(arrow[1])) &&
        !rect.contains(QPointF(arrow[2])))
      continue;
    painter->drawPolygon(arrow, Qt::OddEvenFill);
  }
}

void KxQMapPolyArrows::drawShape(const QPointF &center, double s, int, QPainter *painter, int, int)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  const double cx = center.x();
  const double cy = center.y();
  painter->drawPolygon(QPolygon(QVector<QPoint>{
      QPoint(int(cx), int(cy + (s - 2) / 2)), QPoint(int(cx - (s - 2) / 4), int(cy - (s - 2) / 2)),
      QPoint(int(cx + (s - 2) / 4), int(cy - (s - 2) / 2))}));
}

// ---------------------------------------------------------------- points

KxQMapPolyPoints::KxQMapPolyPoints(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                   KxQMap *map, int layerId)
    : KxQMapPolyItem(subject, prefs, map, layerId, true)
{
  connectSubject();
  handlePrefsChanged();
}

KxQMapPolyPoints::~KxQMapPolyPoints() = default;

QString KxQMapPolyPoints::shapeId()
{
  return QStringLiteral("polyPoints");
}

KxQMapCoordItem *KxQMapPolyPoints::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPolyData>(subject);
  if (bound == nullptr)
    return nullptr;
  return finishClone(new KxQMapPolyPoints(bound, myPrefs, nullptr, myLayerId), bound, subject);
}

void KxQMapPolyPoints::draw(KxQMapView *, const KxQDoubleRect &rect, QPainter *painter, int level)
{
  if (mySubject != nullptr && !mySubject->isDataCurrent())
    return;
  painter->setPen(createPen(level, myColor, 1, Qt::SolidLine));
  painter->drawPoints(drawnPolygon(rect));
}

void KxQMapPolyPoints::drawShape(const QPointF &center, double s, int, QPainter *painter, int level,
                                 int)
{
  painter->setPen(createPen(level, myColor, 1, Qt::SolidLine));
  for (int c = 1; c < s - 1; c += 2)
    for (int r = (c % 3 != 0) ? 1 : 2; r < s - 1; r += 2)
      painter->drawPoint(int(center.x() - s / 2 + c), int(-r - (center.y() + s / 2)));
}

// ---------------------------------------------------------------- spokes with pose

KxQMapPolySpokesPlusPose::KxQMapPolySpokesPlusPose(KxQCoordDataSubject *subject,
                                                   KxQMapItemUserPrefs *prefs, KxQMap *map,
                                                   int layerId)
    : KxQMapPolyItem(subject, prefs, map, layerId, true), mySpokeWidth(1), myPoseX(0), myPoseY(0),
      myHasPose(false), myHeading(-1.0), myHeadingColor(Qt::black), myOutlineColor(Qt::black),
      myGlyphBrushStyle(Qt::SolidPattern), myGlyphSize(200), myMinHeadingSize(10),
      myIsSpokesDirty(true)
{
  connectSubject();
  KxQMapPolySpokesPlusPose::handlePrefsChanged();
}

KxQMapPolySpokesPlusPose::~KxQMapPolySpokesPlusPose() = default;

void KxQMapPolySpokesPlusPose::handlePrefsChanged()
{
  KxQMapPolyItem::handlePrefsChanged();
  if (myPrefs != nullptr)
    myGlyphSize = myPrefs->dimension();
}

QString KxQMapPolySpokesPlusPose::shapeId()
{
  return QStringLiteral("polySpokesPlusPose");
}

QString KxQMapPolySpokesPlusPose::toolTipText()
{
  return KxQMapCoordItem::toolTipText();
}

KxQMapCoordItem *KxQMapPolySpokesPlusPose::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPolyPlusPoseData>(subject);
  if (bound == nullptr)
    return nullptr;
  return finishClone(new KxQMapPolySpokesPlusPose(bound, myPrefs, nullptr, myLayerId), bound,
                     subject);
}

void KxQMapPolySpokesPlusPose::updateFromSubject()
{
  auto *polyPlusPose = qobject_cast<KxQPolyPlusPoseData *>(mySubject);
  if (!KXQ_ASSERT_TEXT(polyPlusPose != nullptr, "polyPlusPose != NULL", UNIT))
    return;
  const QPolygon points = polyPlusPose->points();
  const KxPose pose = polyPlusPose->pose();
  const QPoint at(int(pose.getX()), int(pose.getY()));
  myPolygon = QPolygon();
  myPolygon.reserve(points.size() * 2);
  for (const QPoint &p : points)
    myPolygon << at << p;
  myPoseX = pose.getX();
  myPoseY = pose.getY();
  myHeading = pose.getTh();
  myHasPose = true;
  myIsSpokesDirty = true;
}

void KxQMapPolySpokesPlusPose::calcBoundingRect()
{
  const double half = myGlyphSize * 0.5 + 1;
  myGlyphRect =
      KxQDoubleRect::fromCorners(myPoseX - half, myPoseY - half, myPoseX + half, myPoseY + half);
  if (myPolygon.isEmpty())
    myBoundingRect = myGlyphRect;
  else
    myBoundingRect = grownBounds(mySpokeWidth * mySpokeWidth + 50).united(myGlyphRect);
}

bool KxQMapPolySpokesPlusPose::intersects(const KxQDoubleRect &rect)
{
  if (!myBoundingRect.intersects(rect))
    return false;
  if (myGlyphRect.intersects(rect))
    return true;
  rebuildVisibleSpokes();
  for (int k = 0; k + 1 < myVisibleSpokes.size(); k += 2)
  {
    QPointF a(myVisibleSpokes[k]);
    QPointF b(myVisibleSpokes[k + 1]);
    if (KxQ::clipLineToRect(a, b, rect) != KxQ::CLIP_OUTSIDE)
      return true;
  }
  return false;
}

bool KxQMapPolySpokesPlusPose::isIndexVisible(int index)
{
  if (!KXQ_ASSERT_TEXT(mySubject != nullptr, "subject() != NULL", UNIT))
    return false;
  if (mySpokeVisibility.empty())
    return true;
  if (index > mySubject->pointCount())
    return false;
  if (index < 0 || size_t(index) >= mySpokeVisibility.size())
    return true;
  return mySpokeVisibility[size_t(index)];
}

void KxQMapPolySpokesPlusPose::setIndexVisible(int index, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(mySubject != nullptr, "subject() != NULL", UNIT))
    return;
  const int count = mySubject->pointCount();
  if (index < 0 || index >= count)
  {
    qDebug("KxQMapPolySpokesPlusPose::setIndexVisible() %s index %i pointCount %i",
           qPrintable(mySubject->tag()), index, count);
    return;
  }
  // A list never sized, or sized before points were added, grows with
  // shown spokes.
  if (size_t(index) >= mySpokeVisibility.size())
    mySpokeVisibility.resize(size_t(count), true);
  mySpokeVisibility[size_t(index)] = isVisible;
  myIsSpokesDirty = true;
}

void KxQMapPolySpokesPlusPose::setAllIndexesVisible(bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(mySubject != nullptr, "subject() != NULL", UNIT))
    return;
  mySpokeVisibility.assign(size_t(mySubject->pointCount()), isVisible);
  myIsSpokesDirty = true;
}

void KxQMapPolySpokesPlusPose::rebuildVisibleSpokes()
{
  if (!myIsSpokesDirty)
    return;
  myVisibleSpokes = QPolygon();
  for (int k = 0; k < myPolygon.size(); ++k)
    if (isIndexVisible(k / 2))
      myVisibleSpokes << myPolygon[k];
  myIsSpokesDirty = false;
}

void KxQMapPolySpokesPlusPose::paintWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                              QPainter *painter, int level)
{
  const QColor kept = color();
  if (myIsSelected)
  {
    drawBox(painter, selectionColor());
    KxQMapData *data = mySubject != nullptr ? mySubject->mapData() : nullptr;
    if (data != nullptr && data->prototypeMgr()->isMapDataItem(mySubject->type()))
    {
      if (kept.hsvSaturation() >= 150)
        setColor(kept.lighter());
      else
        setColor(QColor::fromHsv(kept.hsvHue(), 255, kept.value(), 255));
    }
  }
  else if (myIsHighlighted)
  {
    setColor(kept.lighter());
    drawBox(painter, highlightBoxColor());
  }
  else if (!myIsEnabled)
    setColor(disabledColor(kept));
  draw(view, rect, painter, level);
  setColor(kept);
}

void KxQMapPolySpokesPlusPose::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                    int level)
{
  if (mySubject != nullptr && !mySubject->isDataCurrent())
    return;
  painter->setPen(
      createPen(level, myColor, myIsSelected ? 2 * mySpokeWidth : mySpokeWidth, Qt::SolidLine));
  rebuildVisibleSpokes();
  if (!myVisibleSpokes.isEmpty())
  {
    if (myBoundingRect.isInIntRange())
      painter->drawLines(myVisibleSpokes);
    else
      for (int k = 0; k + 1 < myVisibleSpokes.size(); k += 2)
      {
        QPointF a(myVisibleSpokes[k]);
        QPointF b(myVisibleSpokes[k + 1]);
        if (KxQ::clipLineToRect(a, b, rect) != KxQ::CLIP_OUTSIDE)
          painter->drawLine(QPoint(int(a.x()), int(a.y())), QPoint(int(b.x()), int(b.y())));
      }
  }
  drawPoseGlyph(view, rect, painter, level);
  drawHeading(view, rect, painter, level);
}

void KxQMapPolySpokesPlusPose::drawPoseGlyph(KxQMapView *view, const KxQDoubleRect &,
                                             QPainter *painter, int level)
{
  const int option = view != nullptr ? view->renderHint() : 0;
  if (view == nullptr || view->rotation() == 0)
  {
    const int pixels = view != nullptr ? int(view->scaleByZoom(myGlyphSize)) : myGlyphSize;
    drawShape(QPointF(myPoseX, myPoseY), myGlyphSize, pixels, painter, level, option);
    return;
  }
  painter->save();
  const QPointF s = view->mapPointToScreen(QPointF(myPoseX, myPoseY));
  painter->setWorldTransform(Y_FLIP * QTransform::fromTranslate(s.x(), s.y()));
  const double scaled = myGlyphSize * view->zoom();
  drawShape(QPointF(0, 0), scaled, int(scaled), painter, level, option);
  painter->restore();
}

void KxQMapPolySpokesPlusPose::drawShape(const QPointF &c, double size, int, QPainter *painter,
                                         int level, int)
{
  painter->setBrush(QBrush(myColor, Qt::BrushStyle(myGlyphBrushStyle)));
  painter->setPen(createPen(level, myOutlineColor, 1, Qt::SolidLine));
  const KxQDoubleRect square = KxQDoubleRect::fromCorners(c.x() - size / 2, c.y() - size / 2,
                                                          c.x() + size / 2, c.y() + size / 2);
  painter->drawRect(square.toRect());
}

void KxQMapPolySpokesPlusPose::drawHeading(KxQMapView *view, const KxQDoubleRect &,
                                           QPainter *painter, int level)
{
  const double px = view != nullptr ? view->scaleByZoom(myGlyphSize) : myGlyphSize;
  if (px < myMinHeadingSize)
    return;
  painter->setPen(
      createPen(level, myHeadingColor, px >= 2 * myMinHeadingSize ? 2 : 1, Qt::SolidLine));
  if (myHasPose)
  {
    const int r = myGlyphSize / 2;
    const double h = myHeading * KxQ::RADIANS_PER_DEGREE;
    painter->drawLine(int(myPoseX), int(myPoseY), int(myPoseX + std::cos(h) * r),
                      int(myPoseY + std::sin(h) * r));
  }
  else
    painter->drawPoint(int(myPoseX), int(myPoseY));
}
