#include "KxQClient/KxQClientRouteListProducer.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQRobot/KxQDownloadInfoEvent.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQRouteListData.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQRouteData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QCoreApplication>
#include <QtDebug>

#include <functional>

namespace
{
const char *UNIT = "KxQ/src/KxQClient/KxQClientRouteListProducer";
const char *ROUTES = "getRoutes";
const char *UPDATED = "routesUpdated";
typedef std::lock_guard<std::recursive_mutex> RouteGuard;
} // namespace

KxQClientRouteListProducer::KxQClientRouteListProducer(int robotId, KxClientBase *client)
    : myRobotId(robotId), myClient(client), myRouteListData(nullptr), myIsProgressPaused(false),
      myRoutesHandler(this, &KxQClientRouteListProducer::handleRoutesPacket),
      myUpdateHandler(this, &KxQClientRouteListProducer::handleRoutesUpdated),
      myProgress{{"patrolInProgress", nullptr},
                 {"gotoGoalInProgress", nullptr},
                 {"patrolResumable", nullptr}},
      myIsDownloadInProgress(false), myIsDownloadAgain(false),
      myPendingNotices(0), myExpected{false, false, false, false}, myReceived{false, false, false,
                                                                              false}
{
  KXQ_ASSERT_TEXT(client != nullptr, "client != NULL", UNIT);
}

KxQClientRouteListProducer::~KxQClientRouteListProducer() = default;

const char *KxQClientRouteListProducer::requestName()
{
  return ROUTES;
}

int KxQClientRouteListProducer::robotId()
{
  return myRobotId;
}

bool KxQClientRouteListProducer::classFlag()
{
  return true;
}

void KxQClientRouteListProducer::startProduction(KxQRouteListData *routeListData)
{
  if (!KXQ_ASSERT_TEXT(routeListData != nullptr, "routeListData != nullptr", UNIT) ||
      !KXQ_ASSERT_TEXT(myRouteListData == nullptr, "myRouteListData == nullptr", UNIT) ||
      !KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  {
    RouteGuard guard(myRouteMutex);
    myRouteListData = routeListData;
    myExpected[ROUTES_SLOT] = true;
    for (int i = 0; i < 3; ++i)
    {
      myExpected[PATROL_SLOT + i] = myClient->dataExists(myProgress[i].name);
      myReceived[PATROL_SLOT + i] = false;
    }
    myReceived[ROUTES_SLOT] = false;
    myIsDownloadInProgress = true;
    markInitialized();
  }
  myClient->addHandler(ROUTES, &myRoutesHandler);
  myClient->requestOnce(ROUTES);
  myClient->addHandler(UPDATED, &myUpdateHandler);
  myClient->request(UPDATED, -1);
  static const decltype(&KxQClientRouteListProducer::handlePatrolInProgressPacket) HANDLERS[] = {
      &KxQClientRouteListProducer::handlePatrolInProgressPacket,
      &KxQClientRouteListProducer::handleGotoGoalInProgressPacket,
      &KxQClientRouteListProducer::handlePatrolResumablePacket};
  for (int i = 0; i < 3; ++i)
  {
    Progress &progress = myProgress[i];
    if (!myClient->dataExists(progress.name))
      continue;
    if (!progress.handler)
      progress.handler.reset(new Handler(this, HANDLERS[i]));
    myClient->addHandler(progress.name, progress.handler.get());
    myClient->requestOnce(progress.name);
    std::lock_guard<QMutex> locker(producerMutex());
    myIsProgressPaused = true;
  }
}

void KxQClientRouteListProducer::pauseProduction()
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (myIsProgressPaused)
      return;
    myIsProgressPaused = true;
  }
  for (Progress &progress : myProgress)
    if (progress.handler)
      myClient->requestStop(progress.name);
}

void KxQClientRouteListProducer::resumeProduction()
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!myIsProgressPaused)
      return;
    myIsProgressPaused = false;
  }
  for (Progress &progress : myProgress)
    if (progress.handler)
    {
      myClient->requestOnce(progress.name);
      myClient->request(progress.name, -1);
    }
}

void KxQClientRouteListProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  myClient->remHandler(ROUTES, &myRoutesHandler);
  myClient->remHandler(UPDATED, &myUpdateHandler);
  for (Progress &progress : myProgress)
    if (progress.handler)
      myClient->remHandler(progress.name, progress.handler.get());
  KxQRouteListData *data = nullptr;
  {
    RouteGuard guard(myRouteMutex);
    data = myRouteListData;
    myRouteListData = nullptr;
  }
  if (data != nullptr)
    data->clearProducer();
}

// ---------------------------------------------------------------------------
// Packets (the connection's thread)
// ---------------------------------------------------------------------------

void KxQClientRouteListProducer::markReceived(int slot)
{
  myReceived[slot] = true;
  if (myRouteListData == nullptr || myRouteListData->isInitialized())
    return;
  for (int i = 0; i < SLOT_COUNT; ++i)
    if (myExpected[i] && !myReceived[i])
      return;
  myRouteListData->setInitialized(true);
}

void KxQClientRouteListProducer::handleRoutesPacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  if (packet->getDataLength() == 0)
  {
    // The routes are built on the GUI thread from the events posted before
    // this one: the download counts as received once they are (routesEnded).
    QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_ROUTES_ENDED));
    KxLog::log(KxLog::Normal, "Routes ended");
    return;
  }
  KxQPacketText text;
  const QString name = QString::fromUtf8(text.read(packet));
  QStringList goals;
  while (packet->isValid() && packet->getDataReadLength() < packet->getDataLength())
  {
    const char *goal = text.read(packet);
    if (packet->isValid())
      goals.append(QString::fromUtf8(goal));
  }
  if (!packet->isValid())
  {
    qWarning("KxQClientRouteListProducer::handleRoutesPacket() route %s ends inside a goal name",
             name.toUtf8().constData());
    return;
  }
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_ROUTE_ARRIVED, new QVariant(name), new QVariant(goals)));
}

void KxQClientRouteListProducer::handleRoutesUpdated(KxNetPacket *)
{
  RouteGuard guard(myRouteMutex);
  if (myIsDownloadInProgress)
  {
    myIsDownloadAgain = true;
    return;
  }
  myIsDownloadInProgress = true;
  QCoreApplication::postEvent(this, new KxQCustomEvent(DOWNLOAD_EVENT));
}

template <class Read>
void KxQClientRouteListProducer::handleProgress(KxNetPacket *packet, int slot, const char *caller,
                                                const Read &read)
{
  RouteGuard guard(myRouteMutex);
  if (!KXQ_ASSERT_TEXT(myRouteListData != nullptr && packet != nullptr,
                       "(myRouteListData != NULL) && (packet != NULL)", UNIT))
    return;
  KxQPacketText text;
  const QString name = QString::fromUtf8(text.read(packet));
  // Reads the rest and returns how to store it.
  const std::function<void()> store = read(name);
  if (!packet->isValid())
  {
    qWarning("KxQClientRouteListProducer::%s() short packet dropped", caller);
    return;
  }
  store();
  markReceived(slot);
}

void KxQClientRouteListProducer::handlePatrolInProgressPacket(KxNetPacket *packet)
{
  handleProgress(packet, PATROL_SLOT, "handlePatrolInProgressPacket",
                 [&](const QString &name)
                 {
                   const int taskIndex = packet->bufToByte4();
                   packet->bufToUByte();
                   const bool isInProgress = packet->bufToUByte() != 0;
                   return std::function<void()>(
                       [=] { myRouteListData->setRouteInProgress(name, taskIndex, isInProgress); });
                 });
}

void KxQClientRouteListProducer::handleGotoGoalInProgressPacket(KxNetPacket *packet)
{
  handleProgress(packet, GOTO_GOAL_SLOT, "handleGotoGoalInProgressPacket",
                 [&](const QString &name) {
                   return std::function<void()>([=] { myRouteListData->setGoalInProgress(name); });
                 });
}

void KxQClientRouteListProducer::handlePatrolResumablePacket(KxNetPacket *packet)
{
  handleProgress(packet, RESUMABLE_SLOT, "handlePatrolResumablePacket",
                 [&](const QString &name)
                 {
                   const bool isResumable = packet->bufToUByte() != 0;
                   return std::function<void()>(
                       [=] { myRouteListData->setRouteResumable(name, isResumable); });
                 });
}

// ---------------------------------------------------------------------------
// The GUI thread
// ---------------------------------------------------------------------------

void KxQClientRouteListProducer::postDownloadInfo(int robotId, const QString &text, int type)
{
  QCoreApplication::postEvent(this, new KxQDownloadInfoEvent(robotId, text, type));
}

void KxQClientRouteListProducer::notifyDownloadInfo(const QString &title, const QString &message,
                                                    int type)
{
  postDownloadInfo(myRobotId, title, type);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQSubRobotListData *subRobots = toolkit->getSubRobotListData();
  if (subRobots == nullptr)
    return;
  std::lock_guard<KxQDataSubject> guard(*subRobots);
  const int count = subRobots->robotServerInfoCount();
  for (int i = 0; i < count; ++i)
  {
    const int subRobotId =
        KxQEnv::getIt()->subRobotId(subRobots->robotServerInfo(i).displayName(), myRobotId);
    if (KXQ_ASSERT_TEXT(subRobotId != KxQ::NULL_ROBOT_ID, "subRobotId != KxQ::NULL_ROBOT_ID", UNIT))
      postDownloadInfo(subRobotId, message, type);
  }
}

void KxQClientRouteListProducer::addRoute(const QString &name, const QStringList &goalNames)
{
  if (!KXQ_ASSERT_TEXT(!name.isEmpty(), "!KxQ::isStringEmpty(routeName)", UNIT))
    return;
  RouteGuard guard(myRouteMutex);
  if (myRouteListData == nullptr)
    return;
  KxQRouteData *route = new KxQRouteData(name, nullptr);
  if (!KXQ_ASSERT_TEXT(route->taskListCount() > 0, "route->taskListCount() > 0", UNIT))
  {
    delete route;
    return;
  }
  KxQTaskListData *steps = route->taskList(0);
  for (const QString &goalName : goalNames)
  {
    KxQGoalData *goal = new KxQGoalData(1);
    goal->setGoalName(goalName);
    goal->setInitialized(true);
    KxQGoalTaskData *goalTask = new KxQGoalTaskData(goal);
    goal->setParent(goalTask);
    if (!steps->append(goalTask, false))
      delete goalTask;
  }
  route->setInitialized(true);
  if (!myRouteListData->append(route, true))
  {
    qWarning("KxQClientRouteListProducer: route %s not taken (name already listed)",
             name.toUtf8().constData());
    delete route;
  }
}

void KxQClientRouteListProducer::routesEnded()
{
  bool isAgain = false;
  {
    RouteGuard guard(myRouteMutex);
    if (myRouteListData != nullptr && !myRouteListData->isInitialized())
      markReceived(ROUTES_SLOT);
    if (myPendingNotices > 0)
    {
      --myPendingNotices;
      const QString server = KxQEnv::getIt()->centralServerName();
      notifyDownloadInfo(tr("Routes download complete"),
                         tr("%1 routes download complete").arg(server),
                         KxQDownloadStatusData::ADD_TYPE_INFO);
    }
    myIsDownloadInProgress = false;
    isAgain = myIsDownloadAgain;
    myIsDownloadAgain = false;
  }
  if (isAgain)
    handleRoutesUpdated();
}

void KxQClientRouteListProducer::customEvent(QEvent *event)
{
  KxQRouteListData *data = nullptr;
  {
    RouteGuard guard(myRouteMutex);
    data = myRouteListData;
  }
  if (!KXQ_ASSERT_TEXT(event != nullptr && data != nullptr,
                       "(evt != NULL) && (myRouteListData != NULL)", UNIT))
    return;
  const int type = int(event->type());
  if (type == DOWNLOAD_EVENT)
  {
    {
      RouteGuard guard(myRouteMutex);
      const QString server = KxQEnv::getIt()->centralServerName();
      notifyDownloadInfo(tr("Routes updated"), tr("%1 routes updated").arg(server),
                         KxQDownloadStatusData::ADD_TYPE_INFO);
      ++myPendingNotices;
      data->clear(true, true);
    }
    myClient->requestOnce(ROUTES);
    return;
  }
  if (type == KxQDownloadInfoEvent::EVENT_TYPE)
  {
    KxQDownloadInfoEvent *info = static_cast<KxQDownloadInfoEvent *>(event);
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(info->myRobotId);
    KxQDownloadStatusData *status = toolkit != nullptr ? toolkit->getDownloadStatusData() : nullptr;
    if (status == nullptr)
      return;
    status->addDownloadInfo(info->myText, info->myInfoType);
    if (info->myRobotId != KxQEnv::getIt()->currentRobotId() && toolkit->parentRobotId() != 0 &&
        !status->isInProgress())
      status->setAcked(true);
    return;
  }
  if (type == KxQEmitSignalEvent::EVENT_TYPE)
  {
    KxQEmitSignalEvent *signal = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (!KXQ_ASSERT_TEXT(signal != nullptr, "sigEvt != NULL", UNIT))
      return;
    if (signal->mySignalCode == SIGNAL_ROUTE_ARRIVED)
    {
      if (KXQ_ASSERT_TEXT(signal->myArg1 != nullptr && signal->myArg2 != nullptr,
                          "(sigEvt->getSignalParam() != NULL) && (sigEvt->getSignalParam2() != "
                          "NULL)",
                          UNIT))
        addRoute(signal->myArg1->toString(), signal->myArg2->toStringList());
    }
    else if (signal->mySignalCode == SIGNAL_ROUTES_ENDED)
      routesEnded();
    return;
  }
  KxQRouteListProducer::customEvent(event);
}
