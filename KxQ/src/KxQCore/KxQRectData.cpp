#include "KxQCore/KxQRectData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace
{
const char *UNIT = "KxQCore/KxQRectData";
typedef std::lock_guard<KxQDataSubject> Guard;

int toIntClamped(double v)
{
  if (std::isnan(v))
    return 0;
  return int(std::max(double(INT_MIN), std::min(double(INT_MAX), v)));
}
} // namespace

KxQRectData::KxQRectData(int robotId, bool tagRequired)
    : KxQCoordDataSubject(4, robotId, tagRequired), myLocalCorners(4, QPointF(0, 0)), myX(0),
      myY(0), myRotation(0)
{
}

KxQCoordDataSubject *KxQRectData::clone(const char *newTag)
{
  return fillClone(new KxQRectData(0, false), newTag);
}

void KxQRectData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQRectData *targetRect = dynamic_cast<KxQRectData *>(target);
  if (!KXQ_ASSERT(targetRect != NULL, UNIT))
    return;
  // The base copy reaches the map, whose lock comes first: ours after.
  KxQCoordDataSubject::copyDataTo(target, newTag);
  Guard guard(*this);
  targetRect->myLocalCorners = myLocalCorners;
  targetRect->myX = myX;
  targetRect->myY = myY;
  targetRect->myRotation = myRotation;
  targetRect->myMatrix = myMatrix;
}

void KxQRectData::rebuildMatrix(double x, double y)
{
  myX = x;
  myY = y;
  myMatrix = QTransform();
  myMatrix.translate(x, y);
  myMatrix.rotate(myRotation);
}

void KxQRectData::moveBy(double dx, double dy)
{
  rebuildMatrix(dx + myMatrix.dx(), dy + myMatrix.dy());
  updateGlobalPoints();
}

void KxQRectData::moveByUnlocked(double dx, double dy)
{
  rebuildMatrix(dx + myMatrix.dx(), dy + myMatrix.dy());
  KxQWMatrix(myMatrix).mapPoints(&myPoints, myLocalCorners);
  emit subjectChanged();
}

void KxQRectData::transform(const QTransform &matrix, bool notify)
{
  {
    Guard guard(*this);
    myMatrix *= matrix;
    myRotation = KxQWMatrix(matrix).mapHeading(myRotation);
    updateGlobalPoints();
  }
  if (notify)
    postSubjectChanged();
}

QPoint KxQRectData::corner(int index)
{
  Guard guard(*this);
  if (!KXQ_ASSERT((index >= 0) && (index < 4), UNIT))
    return QPoint(0, 0);
  return myPoints[size_t(index)].toPoint();
}

QPoint KxQRectData::center()
{
  const KxQDoubleRect box = localRect();
  return myMatrix.map(QPointF((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2)).toPoint();
}

QPoint KxQRectData::firstCorner()
{
  return corner(0);
}

QPoint KxQRectData::thirdCorner()
{
  return corner(2);
}

const QTransform &KxQRectData::matrix()
{
  return myMatrix;
}

KxQDoubleRect KxQRectData::localRect()
{
  return KxQDoubleRect::fromCorners(myLocalCorners[0].x(), myLocalCorners[0].y(),
                                    myLocalCorners[2].x(), myLocalCorners[2].y());
}

double KxQRectData::rotation()
{
  Guard guard(*this);
  return myRotation;
}

void KxQRectData::setLocalRect(const QPoint &p1, const QPoint &p2)
{
  setLocalCorners(p1.x(), p1.y(), p2.x(), p2.y());
}

void KxQRectData::setLocalCorners(double x1, double y1, double x2, double y2)
{
  myLocalCorners[0] = QPointF(x1, y1);
  myLocalCorners[1] = QPointF(x2, y1);
  myLocalCorners[2] = QPointF(x2, y2);
  myLocalCorners[3] = QPointF(x1, y2);
}

void KxQRectData::setRect(const QPoint &p1, const QPoint &p2, double rotation)
{
  Guard guard(*this);
  myRotation = rotation;
  setLocalRect(p1, p2);
  rebuildMatrix(0, 0);
  KxQWMatrix(myMatrix).mapPoints(&myPoints, myLocalCorners);
}

void KxQRectData::normalizeLocalCoords()
{
  Guard guard(*this);
  rebuildMatrix(0, 0);
  KxQWMatrix(myMatrix.inverted()).mapPoints(&myLocalCorners, myPoints);
}

void KxQRectData::updateGlobalPoints()
{
  {
    Guard guard(*this);
    KxQWMatrix(myMatrix).mapPoints(&myPoints, myLocalCorners);
  }
  postSubjectChanged();
}

void KxQRectData::postRotationChanged()
{
  // Straight to the queue: the rotation is announced even while signals are
  // blocked.
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_ROTATION_CHANGED));
}

QPointF KxQRectData::mappedBoxCenter(const QTransform &matrix)
{
  QPolygon local;
  for (const QPointF &c : myLocalCorners)
    local.append(c.toPoint());
  const KxQDoubleRect box = KxQWMatrix(matrix).mapRect(KxQ::boundsFromRect(local.boundingRect()));
  return QPointF(box.minX + (box.maxX - box.minX + 1) / 2,
                 box.minY + (box.maxY - box.minY + 1) / 2);
}

void KxQRectData::rotateBy(double degrees)
{
  if (degrees == 0 || degrees == 360)
    return;
  {
    Guard guard(*this);
    const QPointF c1 = mappedBoxCenter(myMatrix);
    double rotation = std::fmod(myRotation + degrees, 360.0);
    if (rotation < 0)
      rotation += 360;
    if (rotation >= 360)
      rotation = 0;
    myRotation = rotation;
    rebuildMatrix(myMatrix.dx(), myMatrix.dy());
    const QPointF c2 = mappedBoxCenter(myMatrix);
    moveBy(c1.x() - c2.x(), c1.y() - c2.y());
  }
  postRotationChanged();
}

void KxQRectData::setRotation(double degrees)
{
  const double current = myRotation;
  if (degrees == current)
    return;
  if (degrees > current)
    rotateBy(degrees - current);
  else
    rotateBy(360 - (current - degrees));
}

KxQRectData::Placement KxQRectData::placement()
{
  Guard guard(*this);
  Placement p;
  p.localCorners = myLocalCorners;
  p.x = myX;
  p.y = myY;
  p.rotation = myRotation;
  return p;
}

void KxQRectData::setPlacement(const Placement &placement)
{
  if (placement.localCorners.size() != 4)
    return;
  {
    Guard guard(*this);
    myLocalCorners = placement.localCorners;
    myRotation = placement.rotation;
    rebuildMatrix(placement.x, placement.y);
    updateGlobalPoints();
  }
  postRotationChanged();
}

void KxQRectData::setCorner(int index, const QPoint &mapPoint)
{
  {
    Guard guard(*this);
    const QPoint p = myMatrix.inverted().map(mapPoint);
    double x1 = myLocalCorners[0].x(), y1 = myLocalCorners[0].y();
    double x2 = myLocalCorners[2].x(), y2 = myLocalCorners[2].y();
    const double px = p.x(), py = p.y();
    switch (index)
    {
    case 0:
      x1 = std::min(px, x2);
      y1 = std::min(py, y2);
      break;
    case 1:
      y1 = std::min(py, y2);
      x2 = std::max(x1, px);
      break;
    case 2:
      x2 = std::max(x1, px);
      y2 = std::max(y1, py);
      break;
    case 3:
      x1 = std::min(px, x2);
      y2 = std::max(y1, py);
      break;
    default:
      break;
    }
    setLocalCorners(x1, y1, x2, y2);
  }
  updateGlobalPoints();
}

void KxQRectData::setCornerPoints(const QPoint &p1, const QPoint &p2)
{
  {
    Guard guard(*this);
    const QTransform inverse = myMatrix.inverted();
    const QPoint l1 = inverse.map(p1);
    const QPoint l2 = inverse.map(p2);
    static const int ORDER[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 3, 0, 1}, {1, 0, 3, 2}};
    int quarter = -1;
    if (myRotation == 0)
      quarter = 0;
    else if (myRotation == 90)
      quarter = 1;
    else if (myRotation == 180)
      quarter = 2;
    else if (myRotation == 270)
      quarter = 3;
    if (quarter < 0)
    {
      KXQ_ASSERT_TEXT((toIntClamped(myRotation) % 90) == 0, "((int) myRotation % 90) == 0", UNIT);
      return;
    }
    const int *order = ORDER[quarter];
    myLocalCorners[size_t(order[0])] = QPointF(l1.x(), l1.y());
    myLocalCorners[size_t(order[1])] = QPointF(l2.x(), l1.y());
    myLocalCorners[size_t(order[2])] = QPointF(l2.x(), l2.y());
    myLocalCorners[size_t(order[3])] = QPointF(l1.x(), l2.y());
  }
  updateGlobalPoints();
}

void KxQRectData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE) &&
      static_cast<KxQEmitSignalEvent *>(event)->mySignalCode == SIGNAL_ROTATION_CHANGED)
  {
    emit rotationChanged(myRotation);
    return;
  }
  KxQCoordDataSubject::customEvent(event);
}
