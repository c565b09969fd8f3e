#include "KxQClient/KxQClientSubRobotListProducer.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "platform/KxDescriptorLimit.h"

#include <QSet>
#include <QtDebug>

#include <algorithm>

#include <mutex>
#include <vector>

namespace
{
const char *UNIT = "KxQClient/KxQClientSubRobotListProducer";
const char *LIST = "clientList";
const char *ADDED = "clientAdded";
const char *REMOVED = "clientRemoved";
} // namespace

KxQClientSubRobotListProducer::KxQClientSubRobotListProducer(const QString &centralHost,
                                                             KxClientBase *client)
    : myCentralHost(centralHost.toUtf8()), myClient(client), mySubRobotListData(nullptr),
      myIsExpected(false), myIsReceived(false), myIsRefused(false),
      myListHandler(this, &KxQClientSubRobotListProducer::handleRobotListPacket),
      myAddedHandler(this, &KxQClientSubRobotListProducer::handleRobotAddedPacket),
      myRemovedHandler(this, &KxQClientSubRobotListProducer::handleRobotRemovedPacket)
{
  KXQ_ASSERT_TEXT(client != nullptr, "myClient", UNIT);
}

KxQClientSubRobotListProducer::~KxQClientSubRobotListProducer() = default;

const char *KxQClientSubRobotListProducer::requestName()
{
  return LIST;
}

int KxQClientSubRobotListProducer::maxSubRobots()
{
  const long limit = KxDescriptorLimit::current();
  if (limit <= 0)
    return MAX_SUB_ROBOTS;
  const long room = (limit - RESERVED_DESCRIPTORS) / DESCRIPTORS_PER_ROBOT;
  return int(std::max(0L, std::min(room, long(MAX_SUB_ROBOTS))));
}

const char *KxQClientSubRobotListProducer::prefix()
{
  return KxQ::robotName(mySubRobotListData != nullptr ? mySubRobotListData->robotId() : 0);
}

void KxQClientSubRobotListProducer::startProduction(KxQSubRobotListData *data)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(data != nullptr, "subRobotListData != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(mySubRobotListData == nullptr, "mySubRobotListData == NULL", UNIT))
      return;
    mySubRobotListData = data;
    myIsExpected = true;
    myIsRefused = false;
    myListed.clear();
    markInitialized();
  }
  myClient->addHandler(LIST, &myListHandler);
  myClient->addHandler(ADDED, &myAddedHandler);
  myClient->addHandler(REMOVED, &myRemovedHandler);
  myClient->requestOnce(LIST);
  myClient->request(ADDED, -1);
  myClient->request(REMOVED, -1);
}

void KxQClientSubRobotListProducer::stopProduction()
{
  // The server is not told: it sends to whoever listens.
  if (myClient != nullptr)
  {
    myClient->remHandler(LIST, &myListHandler);
    myClient->remHandler(ADDED, &myAddedHandler);
    myClient->remHandler(REMOVED, &myRemovedHandler);
  }
  std::lock_guard<QMutex> locker(producerMutex());
  if (mySubRobotListData != nullptr)
  {
    mySubRobotListData->clearProducer();
    mySubRobotListData = nullptr;
  }
  myListed.clear();
  clearInitialized();
}

void KxQClientSubRobotListProducer::restartProduction() {}

void KxQClientSubRobotListProducer::pauseProduction() {}

void KxQClientSubRobotListProducer::resumeProduction() {}

bool KxQClientSubRobotListProducer::isPaused()
{
  return false;
}

bool KxQClientSubRobotListProducer::isReady(KxNetPacket *packet)
{
  return KXQ_ASSERT_TEXT(mySubRobotListData != nullptr && packet != nullptr && isInitialized(),
                         "(mySubRobotListData != NULL) && (packet != NULL) && (myIsInit)", UNIT);
}

bool KxQClientSubRobotListProducer::parseRobotInfo(KxNetPacket *packet, const char *callerName,
                                                   KxQRobotServerInfo *info)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT) || info == nullptr)
    return false;
  std::lock_guard<QMutex> locker(producerMutex());
  // Texts are read whole; a record cut short anywhere is refused.
  KxQPacketText host;
  KxQPacketText name;
  KxQPacketText flags;
  KxQPacketText address;
  host.read(packet);
  if (!KXQ_ASSERT_TEXT(packet->isValid(), "packet->isValid()", UNIT))
    return false;
  const int port = packet->bufToUByte2();
  name.read(packet);
  if (!KXQ_ASSERT_TEXT(packet->isValid(), "packet->isValid()", UNIT))
    return false;
  flags.read(packet);
  if (!KXQ_ASSERT_TEXT(packet->isValid(), "packet->isValid()", UNIT))
    return false;
  address.read(packet);
  if (!KXQ_ASSERT_TEXT(packet->isValid(), "packet->isValid()", UNIT))
    return false;
  const QByteArray hostName = host.text()[0] != '\0' ? QByteArray(host.text()) : myCentralHost;
  qDebug("%sKxQClientSubRobotListProducer::%s() robot %s (%s:%i): flags = %s ipAddress = %s",
         prefix(), callerName, name.text(), hostName.constData(), port, flags.text(),
         address.text());
  info->set(QString::fromUtf8(hostName), port, QString::fromUtf8(name.text()));
  return true;
}

void KxQClientSubRobotListProducer::handleRobotListPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isReady(packet))
    return;
  qDebug("%sKxQClientSubRobotListProducer::handleRobotListPacket() receiving robot list...",
         prefix());
  const int count = packet->bufToUByte2();
  // Read whole before any of it is taken: a list holding more robots than
  // are served, counted with those earlier packets brought, is refused in
  // no part (its count alone may promise more than it holds). It still
  // counts as received, so that the central server's own connection goes
  // on.
  const int bound = maxSubRobots();
  std::vector<KxQRobotServerInfo> robots;
  QSet<QString> fresh;
  bool isOver = myIsRefused;
  for (int i = 0; i < count && !isOver; ++i)
  {
    KxQRobotServerInfo info;
    if (!parseRobotInfo(packet, "handleRobotListPacket", &info))
    {
      // The packet ends here: the entries it announces beyond are not there.
      KxLog::log(KxLog::Normal, "Error processing clientList entry #%i", i);
      if (count - i > 1)
        KxLog::log(KxLog::Normal,
                   "%sKxQClientSubRobotListProducer::handleRobotListPacket() list announces %i "
                   "robots but holds %i",
                   prefix(), count, i);
      break;
    }
    if (!myListed.contains(info.displayName()))
      fresh.insert(info.displayName());
    isOver = myListed.size() + fresh.size() > bound;
    robots.push_back(info);
  }
  if (isOver)
    refuseList(bound);
  else
  {
    for (const KxQRobotServerInfo &info : robots)
    {
      myListed.insert(info.displayName(), info);
      mySubRobotListData->append(info);
    }
  }
  qDebug("%sKxQClientSubRobotListProducer::handleRobotListPacket() finished receiving robot "
         "list",
         prefix());
  if (myIsReceived)
    return;
  myIsReceived = true;
  if (myIsExpected)
    mySubRobotListData->setInitialized(true);
}

void KxQClientSubRobotListProducer::handleRobotAddedPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isReady(packet))
    return;
  KxQRobotServerInfo info;
  if (parseRobotInfo(packet, "handleRobotAddedPacket", &info))
  {
    const int bound = maxSubRobots();
    if (myIsRefused)
      KxLog::log(KxLog::Normal,
                 "%sKxQClientSubRobotListProducer::handleRobotAddedPacket() robot %s refused: "
                 "the list was refused",
                 prefix(), info.displayName().toUtf8().constData());
    else if (myListed.size() >= bound && !myListed.contains(info.displayName()))
      KxLog::log(KxLog::Normal,
                 "%sKxQClientSubRobotListProducer::handleRobotAddedPacket() robot %s refused: "
                 "the list holds %i robots already",
                 prefix(), info.displayName().toUtf8().constData(), bound);
    else
    {
      myListed.insert(info.displayName(), info);
      mySubRobotListData->append(info);
    }
  }
  else
    qWarning("%sKxQClientSubRobotListProducer::handleRobotAddedPacket() error parsing robot info",
             prefix());
}

void KxQClientSubRobotListProducer::handleRobotRemovedPacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isReady(packet))
    return;
  KxQRobotServerInfo info;
  if (parseRobotInfo(packet, "handleRobotRemovedPacket", &info))
  {
    myListed.remove(info.displayName());
    mySubRobotListData->remove(info);
  }
  else
    qWarning("%sKxQClientSubRobotListProducer::handleRobotRemovedPacket() error parsing robot "
             "info",
             prefix());
}

void KxQClientSubRobotListProducer::refuseList(int bound)
{
  // A packet's count is its own robots, and no packet tells the list's
  // end: all that is known is that the list holds more than the bound.
  KxLog::log(KxLog::Normal,
             "%sKxQClientSubRobotListProducer::handleRobotListPacket() list of more than %i "
             "robots refused: at most %i are served",
             prefix(), bound, bound);
  if (myIsRefused)
    return;
  myIsRefused = true;
  // What earlier packets of the list brought goes too: the list drops
  // every row with the refusal, some of them still on their way to it.
  myListed.clear();
  mySubRobotListData->setRefusal(
      tr("The fleet server lists more than the %1 robots this client serves: its list was "
         "refused and no robot of it is shown.")
          .arg(bound));
}
