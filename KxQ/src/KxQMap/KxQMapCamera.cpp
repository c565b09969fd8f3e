#include "KxQMap/KxQMapCamera.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQRobotData.h"

#include <QPainter>
#include <QtDebug>

namespace
{
const char *const UNIT = "src/KxQMap/KxQMapCamera";
} // namespace

KxQMapCamera::KxQMapCamera(KxQCoordDataSubject *cameraData, KxQMapItemUserPrefs *prefs, KxQMap *map,
                           int layerId)
    : KxQMapCoordItem(cameraData, prefs, map, layerId, false),
      myCameraData(qobject_cast<KxQCameraData *>(cameraData)), myPan(0)
{
  myIsPerViewVisible = true;
  KXQ_ASSERT_TEXT(!myCameraData.isNull(), "cameraData != NULL", UNIT);
  connectSubject();
  KxQMapCoordItem::handlePrefsChanged();
}

KxQMapCamera::~KxQMapCamera() {}

KxQCameraData *KxQMapCamera::cameraData()
{
  return myCameraData.data();
}

KxQMapRobot *KxQMapCamera::robotItem()
{
  // A robot item that left the scene is never used: the guarded pointer
  // clears when it is deleted, and an item taken out of the scene is
  // looked up again.
  if (!myRobotItem.isNull() && myRobotItem->map() != myMap)
    myRobotItem.clear();
  if (myRobotItem.isNull() && myMap != nullptr && !myCameraData.isNull() &&
      myMap->mapData() != nullptr)
    myRobotItem = myMap->findRobotItem(myCameraData->robotId());
  return myRobotItem.data();
}

void KxQMapCamera::updateFromSubject()
{
  if (!myCameraData.isNull())
    myPan = myCameraData->getPan();
}

void KxQMapCamera::calcBoundingRect()
{
  KxQMapRobot *robot = robotItem();
  myBoundingRect = robot != nullptr ? robot->boundingRect() : KxQDoubleRect();
}

void KxQMapCamera::draw(KxQMapView *view, const KxQDoubleRect &, QPainter *painter, int)
{
  if (myCameraData.isNull() || !myCameraData->isInitialized() || view == nullptr)
    return;
  KxQMapRobot *robot = robotItem();
  if (robot == nullptr || robot->robotData() == nullptr)
    return;
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  const QPointF p = view->mapPointToScreen(robot->position());
  const double s = view->zoom();
  const double W = robot->robotWidth() * s;
  const double L = robot->robotLength() * s;
  const double F = robot->robotLengthFront() * s;
  if (L < robot->minPixelSize())
    return;
  const int penWidth = L >= 4 * robot->minPixelSize() ? 2 : 1;
  const double heading = robot->robotData()->heading();

  painter->save();
  QTransform turn;
  turn.translate(p.x(), p.y());
  turn.rotate(view->rotation() + 90 - heading + myPan);
  painter->setWorldTransform(turn);
  painter->setPen(QPen(QBrush(myColor), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  const double h = W / 2 + 1;
  const double k = 2 * h / 3;
  painter->drawLine(QPointF(0, 0), QPointF(0, -k));
  painter->drawLine(QPointF(h / -3, 1 - k), QPointF(h / 3, 1 - k));
  painter->restore();

  painter->save();
  QTransform along;
  along.translate(p.x(), p.y());
  along.rotate(view->rotation() + 90 - heading);
  painter->setWorldTransform(along);
  const QColor second = robot->prefs() != nullptr
                            ? robot->prefs()->color(KxQMapItemUserPrefs::SECONDARY_COLOR)
                            : robot->secondaryColor();
  painter->setPen(QPen(QBrush(second), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter->drawLine(QPointF(0, 0), QPointF(0, -F));
  painter->restore();
}

KxQMapCoordItem *KxQMapCamera::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = subject;
  if (bound == nullptr && mySubject != nullptr)
    bound = mySubject->clone(nullptr);
  if (bound != nullptr && qobject_cast<KxQCameraData *>(bound) == nullptr)
  {
    qDebug("KxQMapCamera::clone() given subject was not camera data");
    dropClonedSubject(bound, subject);
    return nullptr;
  }
  return finishClone(new KxQMapCamera(bound, myPrefs, nullptr, myLayerId), bound, subject);
}

void KxQMapCamera::drawShape(const QPointF &center, double size, int, QPainter *painter, int, int)
{
  QPen pen(QBrush(myColor), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  painter->setPen(pen);
  painter->setBrush(QBrush(myColor));
  const double a = size / 2;
  const double b = size / 4;
  const double x = center.x();
  const double y = center.y();
  painter->drawLine(QPoint(int(x), int(y - b)), QPoint(int(x), int(y + a - b)));
  painter->drawLine(QPoint(int(x - a / 2), int(y + a - b)),
                    QPoint(int(x + a / 2 + 1), int(y + a - b)));
}
