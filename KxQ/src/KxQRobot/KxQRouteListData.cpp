#include "KxQRobot/KxQRouteListData.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRouteListProducer.h"
#include "KxQTaskModel/KxQRouteData.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQRouteListData";
const int LIST_KIND = 2;
const int MAP_LIST_INDEX = 4;
typedef std::lock_guard<KxQDataSubject> Guard;
} // namespace

KxQRouteListData::KxQRouteListData(int robotId, QObject *producer)
    : KxQTaskListData(tr("Routes"), LIST_KIND, nullptr, -1, nullptr, "Robot Route List Data"),
      myConstructorRobotId(robotId), myTaskIndexInProgress(-1), myIsRouteInProgress(false),
      myIsRouteResumable(false)
{
  if (KXQ_ASSERT_TEXT(producer != nullptr, "producer != NULL", UNIT))
    setProducer(producer);
  KxQRouteListProducer *routeProducer = qobject_cast<KxQRouteListProducer *>(producer);
  setRobotId(routeProducer != nullptr ? routeProducer->robotId() : robotId);
  setWaitForInitialized(true);
  addWatchedSignal("2routeInProgressChanged(QString,int)");
  addWatchedSignal("2goalInProgressChanged(QString)");
  addWatchedSignal("2routeResumableChanged(QString,bool)");
}

KxQRouteListData::KxQRouteListData(QObject *owner, QObject *parent, const char *objectName)
    : KxQTaskListData(tr("Routes"), LIST_KIND, owner, MAP_LIST_INDEX, parent,
                      objectName != nullptr ? objectName : "Map Route List Data"),
      myConstructorRobotId(0), myTaskIndexInProgress(-1), myIsRouteInProgress(false),
      myIsRouteResumable(false)
{
}

KxQRouteListData::~KxQRouteListData()
{
  if (isRobotList())
    qDebug("KxQRouteListData::dtor() destroying route list for robot %s", whose().constData());
  else
    qDebug("KxQRouteListData::dtor() destroying route list in map");
}

bool KxQRouteListData::isRobotList() const
{
  return const_cast<KxQRouteListData *>(this)->taskListType() < 0;
}

QByteArray KxQRouteListData::whose() const
{
  const int id = robotId();
  return id != 0 ? QByteArray(KxQ::robotName(id)) : QByteArray();
}

int KxQRouteListData::constructorRobotId()
{
  return myConstructorRobotId;
}

KxQRouteListProducer *KxQRouteListData::routeListProducer()
{
  return qobject_cast<KxQRouteListProducer *>(producer());
}

QList<KxQRouteData *> KxQRouteListData::routes()
{
  QList<KxQRouteData *> result;
  const int count = taskCount();
  for (int i = 0; i < count; ++i)
  {
    KxQRouteData *route = qobject_cast<KxQRouteData *>(taskAt(i));
    if (KXQ_ASSERT_TEXT(route != nullptr, "route != NULL", UNIT))
      result.append(route);
  }
  return result;
}

QStringList KxQRouteListData::routeNames()
{
  return taskNames();
}

KxQRouteData *KxQRouteListData::findRoute(const QString &name)
{
  return qobject_cast<KxQRouteData *>(findTask(name));
}

QString KxQRouteListData::routeInProgress()
{
  Guard guard(*this);
  return QString::fromUtf8(myRouteInProgress);
}

int KxQRouteListData::taskIndexInProgress()
{
  Guard guard(*this);
  return myTaskIndexInProgress;
}

QString KxQRouteListData::goalInProgress()
{
  Guard guard(*this);
  return QString::fromUtf8(myGoalInProgress);
}

QString KxQRouteListData::resumableRoute()
{
  Guard guard(*this);
  return QString::fromUtf8(myResumableRoute);
}

bool KxQRouteListData::isRouteInProgress(const QString &name)
{
  Guard guard(*this);
  return myIsRouteInProgress && !name.isEmpty() && name.toUtf8() == myRouteInProgress;
}

bool KxQRouteListData::isRouteResumable(const QString &name)
{
  Guard guard(*this);
  return myIsRouteResumable && !name.isEmpty() && name.toUtf8() == myResumableRoute;
}

void KxQRouteListData::setRouteInProgress(const QString &name, int taskIndex, bool isInProgress)
{
  {
    Guard guard(*this);
    myRouteInProgress = name.toUtf8();
    myTaskIndexInProgress = taskIndex;
    myIsRouteInProgress = isInProgress;
  }
  postEvent(new KxQEmitSignalEvent(SIGNAL_ROUTE_IN_PROGRESS, new QVariant(name),
                                   new QVariant(taskIndex)));
}

void KxQRouteListData::setGoalInProgress(const QString &name)
{
  {
    Guard guard(*this);
    myGoalInProgress = name.toUtf8();
  }
  postEvent(new KxQEmitSignalEvent(SIGNAL_GOAL_IN_PROGRESS, new QVariant(name)));
}

void KxQRouteListData::setRouteResumable(const QString &name, bool isResumable)
{
  {
    Guard guard(*this);
    myResumableRoute = name.toUtf8();
    myIsRouteResumable = isResumable;
  }
  postEvent(new KxQEmitSignalEvent(SIGNAL_ROUTE_RESUMABLE, new QVariant(name),
                                   new QVariant(isResumable)));
}

void KxQRouteListData::clear(bool emitSignals, bool deleteTasks)
{
  if (isRobotList())
    qDebug("KxQRouteListData::clear() for route list for robot %s (autoDelete = %i)",
           whose().constData(), int(deleteTasks));
  else
    qDebug("KxQRouteListData::clear() for route list in map (autoDelete = %i)", int(deleteTasks));
  KxQTaskListData::clear(emitSignals, deleteTasks);
}

void KxQRouteListData::destroyLater()
{
  if (isRobotList())
    qDebug("KxQRouteListData::destroy() for route list for robot %s", whose().constData());
  else
    qDebug("KxQRouteListData::destroy() for route list in map");
  KxQTaskListData::destroyLater();
}

void KxQRouteListData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *signal = static_cast<KxQEmitSignalEvent *>(event);
    switch (signal->mySignalCode)
    {
    case SIGNAL_ROUTE_IN_PROGRESS:
      if (signal->myArg1 != nullptr && signal->myArg2 != nullptr)
      {
        emit routeInProgressChanged(signal->myArg1->toString(), signal->myArg2->toInt());
        return;
      }
      break;
    case SIGNAL_GOAL_IN_PROGRESS:
      if (signal->myArg1 != nullptr)
      {
        emit goalInProgressChanged(signal->myArg1->toString());
        return;
      }
      break;
    case SIGNAL_ROUTE_RESUMABLE:
      if (signal->myArg1 != nullptr && signal->myArg2 != nullptr)
      {
        emit routeResumableChanged(signal->myArg1->toString(), signal->myArg2->toBool());
        return;
      }
      break;
    default:
      break;
    }
  }
  KxQTaskListData::customEvent(event);
}
