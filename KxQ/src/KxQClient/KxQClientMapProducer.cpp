#include "KxQClient/KxQClientMapProducer.h"

#include "KxQClient/KxQClientConfigData.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQDownloadInfoEvent.h"
#include "KxQRobot/KxQDownloadStatusData.h"
#include "KxQRobot/KxQPacketEvent.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include "base/KxLog.h"
#include "map/KxMapSimple.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QtDebug>

#include <cstring>
#include <mutex>

namespace
{
const char *const UNIT = "KxQClient/KxQClientMapProducer";
/// The highest map file category this client reads.
const char *const MAX_CATEGORY = "2D-Map-Ex2";
/// Role of a configuration model's root: the robot whose map data its map
/// item editors use.
const int MAP_ROBOT_ID_ROLE = 267;

/// myStateMutex through lockState / unlockState, released on every exit.
class StateGuard
{
public:
  StateGuard(KxQClientMapProducer *producer, const char *label)
      : myProducer(producer), myLabel(label), myIsLocked(true)
  {
    myProducer->lockState(myLabel);
  }
  ~StateGuard() { unlock(); }
  void unlock()
  {
    if (myIsLocked)
      myProducer->unlockState(myLabel);
    myIsLocked = false;
  }
  StateGuard(const StateGuard &) = delete;
  StateGuard &operator=(const StateGuard &) = delete;

private:
  KxQClientMapProducer *myProducer;
  const char *myLabel;
  bool myIsLocked;
};

bool isGuiThread()
{
  return QCoreApplication::instance() != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

/// A map deleted under its robots is loaded afresh from each of them
/// (KxQEnv::deleteMapData, through KxQHooks).
void reloadFromRobot(KxQRobotToolkit *toolkit, const char *mapName)
{
  auto *producer = qobject_cast<KxQClientMapProducer *>(toolkit->getMapProducer());
  if (producer == nullptr)
    return;
  qWarning("KxQEnv::deleteMapData(%s) - calling updateMap for attached robot %s", mapName,
           QByteArray(KxQ::robotName(toolkit->robotId())).constData());
  producer->updateMap();
}

const bool mapHooksSet = []
{
  KxQHooks::get().reloadRobotMap = &reloadFromRobot;
  return true;
}();
} // namespace

KxQClientMapProducer::KxQClientMapProducer(int robotId, KxClientBase *client, bool isMapEditable)
    : KxQKestrixMapProducer(QString(), QString(), isMapEditable), myRobotId(robotId),
      myDmRobotId(KxQ::NULL_ROBOT_ID), myIsFirstPacket(true), myClient(client),
      myMapNameHandler(nullptr), myMapDataHandler(nullptr), myBinaryHandler(nullptr),
      myMultiScansHandler(nullptr), myExtendedHandler(nullptr), myMapUpdatedHandler(nullptr),
      myPointCount(0), myIsPointsDone(false), myIsLinesDone(false), myPendingNoticeCount(0),
      myIsUpdateInProgress(false), myIsUpdatePending(false), myIsCSUpdate(false),
      myRetryCreateMapTimer(nullptr), myIsRetryPending(false), myRetryIsCreatable(false),
      myPostponeCount(0), myPendingMapUpdateTimer(nullptr), myIsDownloadFailed(false)
{
  myLineBuffer.assign(1, '\0');
  KXQ_ASSERT_TEXT(client != nullptr, "client != NULL", UNIT);
  if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
  {
    myRobotDisplayName = toolkit->robotName().toUtf8().constData();
    myDmRobotId = dmIdOfRobot(robotId);
  }
  myLogPrefix = KxQ::robotName(robotId);
  myMapNameHandler = new Handler(this, &KxQClientMapProducer::handleMapNamePacket);
  myMapDataHandler = new Handler(this, &KxQClientMapProducer::handleMapDataPacket);
  myBinaryHandler = new Handler(this, &KxQClientMapProducer::forwardBinaryPacket);
  myMultiScansHandler = new Handler(this, &KxQClientMapProducer::handleMapDataMultiScansPacket);
  myExtendedHandler = new Handler(this, &KxQClientMapProducer::doHandleExtendedMap);
  myMapUpdatedHandler = new Handler(this, &KxQClientMapProducer::handleMapUpdatePacket);
}

KxQClientMapProducer::~KxQClientMapProducer()
{
  endWriting();
  delete myMapNameHandler;
  delete myMapDataHandler;
  delete myBinaryHandler;
  delete myMultiScansHandler;
  delete myExtendedHandler;
  delete myMapUpdatedHandler;
}

const char *KxQClientMapProducer::mapRequestName()
{
  return "getMapWithMaxCategory";
}

QString KxQClientMapProducer::mapKey(const QString &serverIdentity, const QString &mapName)
{
  return serverIdentity + QLatin1Char('/') + mapName;
}

QString KxQClientMapProducer::serverIdentity()
{
  if (myClient == nullptr)
    return QString::number(myRobotId);
  return QString::fromStdString(myClient->getHost()) + QLatin1Char(':') +
         QString::number(myClient->getPort());
}

QString KxQClientMapProducer::lastError()
{
  StateGuard guard(this, "KxQClientMapProducer::lastError");
  return myLastError;
}

std::string KxQClientMapProducer::robotPrefix()
{
  return myLogPrefix;
}

int KxQClientMapProducer::robotId()
{
  return myRobotId;
}

void KxQClientMapProducer::lockState(const char *)
{
  myStateMutex.lock();
}

void KxQClientMapProducer::unlockState(const char *)
{
  myStateMutex.unlock();
}

void KxQClientMapProducer::saveData()
{
  qWarning("KxQClientMapProducer::saveData() not implemented");
}

void KxQClientMapProducer::refreshMap()
{
  QCoreApplication::postEvent(this, new KxQCustomEvent(MAP_UPDATED_EVENT_TYPE));
}

// ---------------------------------------------------------------------------
// Start and stop
// ---------------------------------------------------------------------------

void KxQClientMapProducer::startProduction()
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr.isNull(), "!myMapDataPtr", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient", UNIT))
    return;
  {
    StateGuard guard(this, "KxQClientMapProducer::startProduction");
    myIsUpdateInProgress = true;
    markInitialized();
  }
  myClient->addHandler("getMap", myMapDataHandler);
  myClient->addHandler("getMapBinary", myBinaryHandler);
  myClient->addHandler("getMapMultiScans", myMultiScansHandler);
  myClient->addHandler("getMapWithMaxCategory", myExtendedHandler);
  myClient->addHandler("getMapName", myMapNameHandler);
  myClient->addHandler("mapUpdated", myMapUpdatedHandler);
  myClient->requestOnce("getMapName");
  myClient->request("mapUpdated", -1);
}

void KxQClientMapProducer::stopProduction()
{
  if (myClient == nullptr)
    return;
  qDebug("KxQClientMapProducer::stopProduction()");
  myClient->remHandler("getMapName", myMapNameHandler);
  myClient->remHandler("getMap", myMapDataHandler);
  myClient->remHandler("getMapBinary", myBinaryHandler);
  myClient->remHandler("getMapMultiScans", myMultiScansHandler);
  myClient->remHandler("getMapWithMaxCategory", myExtendedHandler);
  myClient->remHandler("mapUpdated", myMapUpdatedHandler);
  if (!myMapDataPtr.isNull())
  {
    myMapDataPtr->clearProducer();
    myMapDataPtr.clear();
  }
}

void KxQClientMapProducer::handleMapDataInit()
{
  qDebug("%sKxQClientMapProducer::handleMapDataInit()", robotPrefix().c_str());
  requestSubRobotMapNames();
}

void KxQClientMapProducer::handleMapDataDestroyed()
{
  qDebug("KxQClientMapProducer::handleMapDataDestroyed()");
}

// ---------------------------------------------------------------------------
// Network thread
// ---------------------------------------------------------------------------

bool KxQClientMapProducer::readText(KxNetPacket *packet)
{
  // A packet holds at most a few ten thousand bytes: the buffer takes the
  // rest of the body, so the text arrives whole however long it is.
  const int remaining = int(packet->getDataLength()) - int(packet->getDataReadLength());
  myLineBuffer.assign(size_t(remaining > 0 ? remaining : 0) + 1, '\0');
  if (remaining <= 0)
    return true;
  packet->bufToStr(myLineBuffer.data(), remaining + 1);
  if (packet->isValid())
    return true;
  KxLog::log(KxLog::Terse, "%sKxQClientMapProducer: map text of %i bytes without its end",
             robotPrefix().c_str(), remaining);
  return false;
}

bool KxQClientMapProducer::readMapLine(KxNetPacket *packet)
{
  if (readText(packet))
    return true;
  // The line runs to the end of its packet: it was cut, and so would the
  // map be.
  failDownloadLocked(tr("A map line did not fit its packet."));
  return false;
}

void KxQClientMapProducer::handleMapNamePacket(KxNetPacket *packet)
{
  QString mapId;
  int dmRobotId;
  {
    StateGuard guard(this, "KxQClientMapProducer::handleMapNamePacket");
    if (!isInitialized())
    {
      KxLog::log(KxLog::Terse,
                 "KxQClientMapProducer::handleMapNamePacket called before initialized");
      return;
    }
    if (!readText(packet))
    {
      // A cut name would name another map: the request ends here, and the
      // next map update asks again.
      myIsUpdateInProgress = false;
      return;
    }
    const char *name = myLineBuffer.data();
    qDebug("%sKxQClientMapProducer::handleMapNamePacket() MapFile: %s\n", robotPrefix().c_str(),
           name);
    myMapFileName = name;
    mapId = mapKey(serverIdentity(), QString::fromUtf8(name));
    dmRobotId = myDmRobotId;
  }
  bool creatable = true;
  if (dmRobotId != KxQ::NULL_ROBOT_ID && myClient != nullptr &&
      myClient->dataExists("centralServerPushMap"))
  {
    const QString centralId = KxQEnv::getIt()->robotMapName(dmRobotId);
    if (centralId != mapId)
    {
      qDebug("%sKxQClientMapProducer::handleMapNamePacket() Robot has wrong map: %s, overriding\n",
             robotPrefix().c_str(), mapId.toUtf8().constData());
      mapId = centralId;
    }
    creatable = false;
  }
  postCreateMap(mapId, creatable);
  StateGuard guard(this, "KxQClientMapProducer::handleMapNamePacket - 2");
  requestSubRobotMapNames();
}

void KxQClientMapProducer::handleMapDataPacket(KxNetPacket *packet)
{
  bool report = false;
  {
    StateGuard guard(this, "KxQClientMapProducer::handleMapDataPacket");
    if (!isInitialized())
    {
      KxLog::log(KxLog::Terse,
                 "KxQClientMapProducer::handleMapDataPacket called before initialized");
      return;
    }
    if (myKestrixMap == nullptr || myIsDownloadFailed)
      return;
    if (myIsApplying)
    {
      // The download's end came: what follows is not applied to the core
      // map the GUI thread is turning into map data meanwhile.
      KxLog::log(KxLog::Normal, "%sKxQClientMapProducer: map packet after the end dropped",
                 robotPrefix().c_str());
      return;
    }
    if (!readMapLine(packet))
      return;
    if (myLineBuffer[0] == '\0')
    {
      KxLog::log(KxLog::Terse,
                 "KxQClientMapProducer::handleMapDataPacket() %s end map packet received",
                 myRobotDisplayName.c_str());
      myIsPointsDone = true;
      KxLog::log(KxLog::Normal,
                 "%sKxQClientMapProducer::handleMapDataPacket pointCount = %i, endPacketRcvd = %i",
                 robotPrefix().c_str(), myPointCount, 1);
      myKestrixMap->mapChangedLocked();
      QCoreApplication::postEvent(this, new KxQCustomEvent(PROCESS_MAP_EVENT_TYPE));
    }
    else
    {
      if (myIsFirstPacket)
      {
        myIsFirstPacket = false;
        myPointCount = 0;
        report = true;
      }
      if (myKestrixMap->isLoadingDataStarted())
        ++myPointCount;
      myKestrixMap->parseLine(myLineBuffer.data());
    }
  }
  if (report)
    emit statusMessageChanged(tr("Downloading map..."));
}

void KxQClientMapProducer::forwardBinaryPacket(KxNetPacket *packet)
{
  QCoreApplication::postEvent(this, new KxQPacketEvent(1, packet));
}

void KxQClientMapProducer::handleMapDataMultiScansPacket(KxNetPacket *packet)
{
  handleExtendedMapPacket(packet, "KxQClientMapProducer::handleMapDataMultiScansPacket");
}

void KxQClientMapProducer::doHandleExtendedMap(KxNetPacket *packet)
{
  handleExtendedMapPacket(packet, "KxQClientMapProducer::doHandleExtendedMap");
}

void KxQClientMapProducer::failDownloadLocked(const QString &reason)
{
  myIsDownloadFailed = true;
  myDownloadError = reason;
  myIsPointsDone = true;
  myIsLinesDone = true;
  qWarning("%sKxQClientMapProducer map download failed: %s", robotPrefix().c_str(),
           reason.toUtf8().constData());
  QCoreApplication::postEvent(this, new KxQCustomEvent(PROCESS_MAP_EVENT_TYPE));
}

bool KxQClientMapProducer::readBlock(KxNetPacket *packet, bool isPoints, const char *handlerName,
                                     int *count)
{
  const int remaining = int(packet->getDataLength()) - int(packet->getDataReadLength());
  if (remaining < 4)
  {
    failDownloadLocked(tr("%1 block without a count").arg(isPoints ? "points" : "lines"));
    return false;
  }
  const int n = packet->bufToByte4();
  *count = n;
  if (n <= 0)
    return true;
  const int width = isPoints ? 8 : 16;
  if (n > (remaining - 4) / width)
  {
    KxLog::log(KxLog::Terse, "%s%s block of %i %s does not fit its packet of %i bytes",
               robotPrefix().c_str(), handlerName, n, isPoints ? "points" : "lines", remaining);
    failDownloadLocked(
        tr("The map download ended with a broken %1 block (%2 announced, room for %3)")
            .arg(isPoints ? tr("points") : tr("lines"))
            .arg(n)
            .arg((remaining - 4) / width));
    return false;
  }
  for (int i = 0; i < n; ++i)
  {
    if (isPoints)
    {
      const double x = packet->bufToByte4();
      const double y = packet->bufToByte4();
      myKestrixMap->loadDataPoint(x, y);
    }
    else
    {
      const double x1 = packet->bufToByte4();
      const double y1 = packet->bufToByte4();
      const double x2 = packet->bufToByte4();
      const double y2 = packet->bufToByte4();
      myKestrixMap->loadLineSegment(x1, y1, x2, y2);
    }
  }
  if (isPoints)
    myPointCount += n;
  return true;
}

void KxQClientMapProducer::handleMapDataBinaryPacket(KxNetPacket *packet)
{
  bool report = false;
  {
    StateGuard guard(this, "KxQClientMapProducer::handleMapDataBinaryPacket");
    if (!isInitialized())
    {
      KxLog::log(KxLog::Terse,
                 "KxQClientMapProducer::handleMapDataBinaryPacket called before initialized");
      return;
    }
    if (myKestrixMap == nullptr)
    {
      if (!myIsPointsDone)
        KxLog::log(KxLog::Terse, "%sKxQClientMapProducer::handleMapDataBinaryPacket null KxMap",
                   robotPrefix().c_str());
      return;
    }
    if (myIsPointsDone || myIsDownloadFailed)
      return;
    if (myIsApplying)
    {
      // The download's end came: what follows is not applied to the core
      // map the GUI thread is turning into map data meanwhile.
      KxLog::log(KxLog::Normal, "%sKxQClientMapProducer: map packet after the end dropped",
                 robotPrefix().c_str());
      return;
    }
    if (myIsFirstPacket)
    {
      qDebug("%sKxQClientMapProducer::handleMapDataBinaryPacket(%s) first packet received ",
             robotPrefix().c_str(), myMapFileName.c_str());
      myIsFirstPacket = false;
      myPointCount = 0;
      report = true;
    }
    int n = 0;
    if (!myKestrixMap->isLoadingDataStarted() && !myKestrixMap->isLoadingLinesAndDataStarted())
    {
      if (readMapLine(packet))
        myKestrixMap->parseLine(myLineBuffer.data());
    }
    else if (myKestrixMap->isLoadingDataStarted())
    {
      if (readBlock(packet, true, "KxQClientMapProducer::handleMapDataBinaryPacket", &n) && n <= 0)
      {
        myIsPointsDone = true;
        KxLog::log(KxLog::Terse,
                   "%sKxQClientMapProducer::handleMapDataPacketBinary end map packet received",
                   robotPrefix().c_str());
        KxLog::log(
            KxLog::Normal,
            "%sKxQClientMapProducer::handleMapDataPacketBinary pointCount = %i, endPacketRcvd = %i",
            robotPrefix().c_str(), myPointCount, 1);
        myKestrixMap->mapChangedLocked();
        QCoreApplication::postEvent(this, new KxQCustomEvent(PROCESS_MAP_EVENT_TYPE));
      }
    }
    else if (!myIsLinesDone && myKestrixMap->isLoadingLinesAndDataStarted())
    {
      if (readBlock(packet, false, "KxQClientMapProducer::handleMapDataBinaryPacket", &n) && n <= 0)
        myIsLinesDone = true;
    }
    else
    {
      if (readMapLine(packet))
        myKestrixMap->parseLine(myLineBuffer.data());
    }
  }
  if (report)
    emit statusMessageChanged(tr("Downloading map..."));
}

void KxQClientMapProducer::handleExtendedMapPacket(KxNetPacket *packet, const char *handlerName)
{
  bool report = false;
  {
    StateGuard guard(this, nullptr);
    if (!isInitialized())
    {
      KxLog::log(KxLog::Terse, "%s called before initialized", handlerName);
      return;
    }
    if (myKestrixMap == nullptr)
    {
      if (!myIsPointsDone)
        KxLog::log(KxLog::Terse, "%s%s null KxMap", handlerName, robotPrefix().c_str());
      return;
    }
    if (myIsDownloadFailed)
      return;
    if (myIsApplying)
    {
      // The download's end came: what follows is not applied to the core
      // map the GUI thread is turning into map data meanwhile.
      KxLog::log(KxLog::Normal, "%sKxQClientMapProducer: map packet after the end dropped",
                 robotPrefix().c_str());
      return;
    }
    if (myIsFirstPacket)
    {
      qDebug("%s%s(%s) first packet received ", robotPrefix().c_str(), handlerName,
             myMapFileName.c_str());
      myIsFirstPacket = false;
      myPointCount = 0;
      report = true;
    }
    const int remaining = int(packet->getDataLength()) - int(packet->getDataReadLength());
    int n = 0;
    if (remaining <= 0)
    {
      KxLog::log(KxLog::Terse, "%s%s end map packet received", robotPrefix().c_str(), handlerName);
      KxLog::log(KxLog::Normal, "%s%s pointCount = %i, endPacketRcvd = %i", robotPrefix().c_str(),
                 handlerName, myPointCount, int(myIsPointsDone));
      myKestrixMap->mapChangedLocked();
      // The map is complete: later packets of this reply are not applied.
      myIsDownloadFailed = false;
      myIsPointsDone = true;
      myIsLinesDone = true;
      QCoreApplication::postEvent(this, new KxQCustomEvent(PROCESS_MAP_EVENT_TYPE));
    }
    else if (!myKestrixMap->isLoadingDataStarted() && !myKestrixMap->isLoadingLinesAndDataStarted())
    {
      if (readMapLine(packet))
        myKestrixMap->parseLine(myLineBuffer.data());
    }
    else if (!myIsPointsDone && myKestrixMap->isLoadingDataStarted())
    {
      if (readBlock(packet, true, handlerName, &n) && n <= 0)
        myIsPointsDone = true;
    }
    else if (!myIsLinesDone && myKestrixMap->isLoadingLinesAndDataStarted())
    {
      if (readBlock(packet, false, handlerName, &n) && n <= 0)
        myIsLinesDone = true;
    }
    else
    {
      if (readMapLine(packet))
      {
        myKestrixMap->parseLine(myLineBuffer.data());
        if (strstr(myLineBuffer.data(), "LINES") != nullptr)
          myIsLinesDone = false;
        else if (strstr(myLineBuffer.data(), "DATA") != nullptr)
          myIsPointsDone = false;
      }
    }
  }
  if (report)
    emit statusMessageChanged(tr("Downloading map..."));
}

void KxQClientMapProducer::handleMapUpdatePacket(KxNetPacket *)
{
  bool post = false;
  {
    StateGuard guard(this, "KxQClientMapProducer::handleMapUpdatePacket");
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
    if (toolkit != nullptr && toolkit->isSubRobot() && isCentralServerPushMap())
    {
      qDebug("%sKxQClientMapProducer::handleMapUpdatePacket() ignoring mapUpdate, since central "
             "server controls map",
             robotPrefix().c_str());
      return;
    }
    if (myIsUpdateInProgress)
    {
      myIsUpdatePending = true;
      qDebug("%sKxQClientMapProducer::handleMapUpdatePacket() update already in progress",
             robotPrefix().c_str());
    }
    else
    {
      myIsUpdateInProgress = true;
      qDebug("%sKxQClientMapProducer::handleMapUpdatePacket() posting update event",
             robotPrefix().c_str());
      post = true;
    }
  }
  if (post)
    QCoreApplication::postEvent(this, new KxQCustomEvent(MAP_UPDATED_EVENT_TYPE));
}

void KxQClientMapProducer::updateMap()
{
  bool post = false;
  {
    StateGuard guard(this, "KxQClientMapProducer::updateMap");
    myIsCSUpdate = true;
    if (myIsUpdateInProgress)
      myIsUpdatePending = true;
    else
    {
      myIsUpdateInProgress = true;
      post = true;
    }
  }
  if (post)
    QCoreApplication::postEvent(this, new KxQCustomEvent(MAP_UPDATED_EVENT_TYPE));
}

void KxQClientMapProducer::updateMapName(const QString &mapId)
{
  StateGuard guard(this, "KxQClientMapProducer::updateMapName");
  if (myDmRobotId != KxQ::NULL_ROBOT_ID && isCentralServerPushMap())
  {
    guard.unlock();
    qDebug() << "KxQClientMapProducer::updateMapName()"
             << "sub robot " << robotPrefix().c_str() << "is using central map" << mapId;
    postCreateMap(mapId, false);
    return;
  }
  qDebug() << "KxQClientMapProducer::updateMapName()" << robotPrefix().c_str()
           << "is not using central map";
}

void KxQClientMapProducer::postCreateMap(const QString &mapId, bool isCreatable)
{
  QCoreApplication::postEvent(
      this,
      new KxQEmitSignalEvent(CREATE_MAP_SIGNAL_ID, new QVariant(mapId), new QVariant(isCreatable)));
}

// ---------------------------------------------------------------------------
// GUI thread
// ---------------------------------------------------------------------------

void KxQClientMapProducer::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  const int type = int(event->type());
  // While a download is applied a slice per loop turn, what would replace
  // or drop its core map or map data waits for its end, as it waited for a
  // load in one go.
  const bool isDeferred = isLoading();
  if (type == KxQEmitSignalEvent::EVENT_TYPE)
  {
    KxQEmitSignalEvent *sigEvt = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (!KXQ_ASSERT_TEXT(sigEvt != nullptr, "sigEvt != NULL", UNIT))
      return;
    if (sigEvt->mySignalCode != CREATE_MAP_SIGNAL_ID)
      return;
    if (!KXQ_ASSERT_TEXT(sigEvt->myArg1 != nullptr, "sigEvt->getSignalParam() != NULL", UNIT))
      return;
    const QString mapId = sigEvt->myArg1->toString();
    const bool isCreatable = sigEvt->myArg2 != nullptr ? sigEvt->myArg2->toBool() : false;
    if (isDeferred)
      myAfterLoad.push_back([this, mapId, isCreatable] { postCreateMap(mapId, isCreatable); });
    else
      handleCreateMap(mapId, isCreatable);
    return;
  }
  if (type == PROCESS_MAP_EVENT_TYPE || type == MAP_UPDATED_EVENT_TYPE)
  {
    if (isDeferred)
      myAfterLoad.push_back([this, type]
                            { QCoreApplication::postEvent(this, new KxQCustomEvent(type)); });
    else if (type == PROCESS_MAP_EVENT_TYPE)
      handleProcessMap();
    else
      handleMapUpdated();
    return;
  }
  if (type == SUB_ROBOT_MAP_NAMES_EVENT_TYPE)
  {
    updateSubRobotMapNames();
    return;
  }
  if (type == KxQPacketEvent::EVENT_TYPE)
  {
    KxQPacketEvent *packetEvt = dynamic_cast<KxQPacketEvent *>(event);
    if (!KXQ_ASSERT_TEXT(packetEvt != nullptr, "packetEvt != NULL", UNIT))
      return;
    if (packetEvt->packet() != nullptr)
      handleMapDataBinaryPacket(packetEvt->packet());
    return;
  }
  if (type == DOWNLOAD_INFO_EVENT_TYPE)
  {
    KxQDownloadInfoEvent *info = dynamic_cast<KxQDownloadInfoEvent *>(event);
    if (info == nullptr)
      return;
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(info->myRobotId);
    KxQDownloadStatusData *status = toolkit != nullptr ? toolkit->getDownloadStatusData() : nullptr;
    if (status != nullptr)
      status->addDownloadInfo(info->myText, info->myInfoType);
    return;
  }
  QObject::customEvent(event);
}

void KxQClientMapProducer::handleCreateMap(const QString &mapIdText, bool isCreatable)
{
  KxQEnv *env = KxQEnv::getIt();
  const QString mapId = mapIdText;
  StateGuard guard(this, "KxQClientMapProducer::customEvent(CREATE_MAP_SIGNAL_ID)");
  if (!myMapDataPtr.isNull())
    disconnect(myMapDataPtr.data(), nullptr, this, nullptr);
  myMapDataPtr = env->findMapData(mapId);
  bool created = false;
  if (myMapDataPtr.isNull())
  {
    env->lock();
    myMapDataPtr = env->findMapData(mapId);
    if (myMapDataPtr.isNull() && isCreatable)
    {
      qDebug("%sKxQClientMapProducer::customEvent() creating map data for %s",
             robotPrefix().c_str(), mapId.toUtf8().constData());
      myMapDataPtr = env->createMapData(mapId, this);
      myMapDataPtr->setMapToolkitId(myRobotId);
      KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
      if (toolkit != nullptr)
      {
        if (KxQClientConfigData *config = toolkit->getConfigData())
          config->setData(QModelIndex(), myRobotId, MAP_ROBOT_ID_ROLE);
      }
      else
        qDebug("%sKxQClientMapProducer::customEvent() CREATE_MAP_SIGNAL_ID could not find robot "
               "toolkit",
               robotPrefix().c_str());
      created = true;
    }
    env->unlock();
  }
  if (!myMapDataPtr.isNull())
  {
    connect(myMapDataPtr.data(), SIGNAL(initialized()), this, SLOT(handleMapDataInit()),
            Qt::UniqueConnection);
    connect(myMapDataPtr.data(), SIGNAL(destroyed()), this, SLOT(handleMapDataDestroyed()),
            Qt::UniqueConnection);
    if (created)
    {
      env->setRobotMap(myRobotId, mapId);
      emit mapDataLoaded(false);
      if (myKestrixMap != nullptr)
      {
        qDebug("%sKxQClientMapProducer::customEvent() create map %s, about to delete Kestrix map",
               robotPrefix().c_str(), mapId.toUtf8().constData());
        KxMapSimple *old = myKestrixMap;
        old->lock();
        myKestrixMap = nullptr;
        old->unlock();
        delete old;
        qDebug("%sKxQClientMapProducer::customEvent() create map %s, done deleting Kestrix map",
               robotPrefix().c_str(), mapId.toUtf8().constData());
      }
      qDebug("%sKxQClientMapProducer::customEvent() creating Kestrix map %s", robotPrefix().c_str(),
             mapId.toUtf8().constData());
      myKestrixMap = new KxMapSimple("./");
      myKestrixMap->setQuiet(true);
      myKestrixMap->setSourceFileName(KxQEnv::getIt()->robotName(myRobotId).toUtf8().constData(),
                                      myMapFileName.c_str(), false);
      myIsPointsDone = false;
      myIsLinesDone = false;
      myIsDownloadFailed = false;
      myDownloadError.clear();
      guard.unlock();
      requestDownload();
      emit downloadingMapData(myRobotId);
      return;
    }
    qDebug("%sKxQClientMapProducer::handleMapNamePacket mapData already exists",
           robotPrefix().c_str());
    env->setRobotMap(myRobotId, mapId);
    emit mapDataLoaded(false);
    finishDownloadNotice(false);
    myIsUpdateInProgress = false;
    if (myIsUpdatePending)
    {
      qDebug("%sKxQClientMapProducer::customEvent(CREATE_MAP_SIGNAL_ID) map update is pending",
             robotPrefix().c_str());
      myIsUpdateInProgress = true;
      QCoreApplication::postEvent(this, new KxQCustomEvent(MAP_UPDATED_EVENT_TYPE));
      myIsUpdatePending = false;
    }
    return;
  }
  if (isCreatable)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit == nullptr || !toolkit->isConnected())
    qDebug("%sKxQClientMapProducer::customEvent() CREATE_MAP_SIGNAL_ID robot is not connected",
           robotPrefix().c_str());
  if (myIsRetryPending)
  {
    qDebug("%sKxQClientMapProducer::customEvent() CREATE_MAP_SIGNAL_ID retry is already pending",
           robotPrefix().c_str());
    return;
  }
  if (myRetryCreateMapTimer == nullptr)
  {
    myRetryCreateMapTimer = new QTimer(this);
    myRetryCreateMapTimer->setObjectName("RetryCreateMap");
    myRetryCreateMapTimer->setSingleShot(true);
    connect(myRetryCreateMapTimer, SIGNAL(timeout()), this, SLOT(handleRetryCreateMapTimeout()));
  }
  myIsRetryPending = true;
  myRetryMapId = mapId;
  myRetryIsCreatable = false;
  myRetryCreateMapTimer->start(50);
}

void KxQClientMapProducer::handleRetryCreateMapTimeout()
{
  if (!myIsRetryPending)
  {
    qDebug("%sKxQClientMapProducer::handleRetryCreateMapTimeout() retry create map not pending",
           robotPrefix().c_str());
    return;
  }
  if (myRetryMapId.isNull())
  {
    qDebug("%sKxQClientMapProducer::handleRetryCreateMapTimeout() retry create map ID is null",
           robotPrefix().c_str());
    return;
  }
  if (myRetryIsCreatable)
  {
    qDebug("%sKxQClientMapProducer::handleRetryCreateMapTimeout() retry create map was creatable",
           robotPrefix().c_str());
    return;
  }
  myIsRetryPending = false;
  postCreateMap(myRetryMapId, myRetryIsCreatable);
}

void KxQClientMapProducer::requestDownload()
{
  if (myClient == nullptr)
    return;
  if (myClient->dataExists("getMapWithMaxCategory"))
  {
    KxNetPacket packet(KxNetPacket::sizeFor(int(std::strlen(MAX_CATEGORY)) + 1));
    packet.strToBuf(MAX_CATEGORY);
    myClient->requestOnce("getMapWithMaxCategory", &packet);
  }
  else if (myClient->dataExists("getMapMultiScans"))
    myClient->requestOnce("getMapMultiScans");
  else if (myClient->dataExists("getMapBinary"))
    myClient->requestOnce("getMapBinary");
  else
    myClient->requestOnce("getMap");
}

void KxQClientMapProducer::handleProcessMap()
{
  KxQMapData *mapData = myMapDataPtr.data();
  bool skip = false;
  QString failure;
  {
    StateGuard guard(this, "KxQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE)");
    if (mapData == nullptr || KxQEnv::getIt()->mapDataOfRobot(myRobotId) != mapData)
    {
      qDebug("%sKxQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) it appears that the "
             "map data has been deleted",
             robotPrefix().c_str());
      if (myIsUpdatePending)
      {
        qDebug("%sKxQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) skipping processing "
               "because map name pending",
               robotPrefix().c_str());
        qDebug("%sKxQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) error processing "
               "map: %s",
               robotPrefix().c_str(), "");
        skip = true;
      }
    }
    if (myIsDownloadFailed)
    {
      failure = myDownloadError;
      skip = true;
    }
  }
  if (!skip && mapData != nullptr)
  {
    qDebug("%sKxQClientMapProducer calling process map", robotPrefix().c_str());
    // Applied a slice per loop turn, as a file's load: a fleet's robots
    // downloading big maps never hold the GUI thread for long. The state
    // lock is not held across the load.
    myLoadErrorText.clear();
    if (beginLoad())
    {
      {
        StateGuard guard(this, "KxQClientMapProducer::handleProcessMap");
        myIsApplying = true;
      }
      applyProcessSlice();
      return;
    }
    endProcessMap(false);
    return;
  }
  if (!skip)
    failure = tr("The map data is no longer available.");
  reportProcessMap(failure, false, false);
}

void KxQClientMapProducer::applyProcessSlice()
{
  bool ok = false;
  if (isLoading() && !applyLoadSlice(loadSliceMsec(), &ok, myLoadErrorText))
  {
    // The rest at a later turn of the loop; nothing when this producer has
    // gone by then.
    QTimer::singleShot(0, this, &KxQClientMapProducer::applyProcessSlice);
    return;
  }
  {
    StateGuard guard(this, "KxQClientMapProducer::applyProcessSlice");
    myIsApplying = false;
  }
  startWriteAfterLoad();
  endProcessMap(ok);
}

void KxQClientMapProducer::endProcessMap(bool ok)
{
  qDebug("%sKxQClientMapProducer process map complete (success = %i)", robotPrefix().c_str(),
         int(ok));
  QString errorText = std::move(myLoadErrorText);
  myLoadErrorText.clear();
  const bool success = ok && errorText.isEmpty();
  if (!ok && errorText.isEmpty())
    errorText = tr("The map could not be processed.");
  // What waited for the load, in the order it came, ahead of what the
  // report posts.
  std::vector<std::function<void()>> waited;
  waited.swap(myAfterLoad);
  for (const std::function<void()> &post : waited)
    post();
  // What could be read is in the map data.
  reportProcessMap(errorText.trimmed(), success, true);
}

void KxQClientMapProducer::reportProcessMap(const QString &failure, bool success, bool isPartial)
{
  if (!failure.isEmpty())
  {
    qWarning("%sKxQClientMapProducer map download error: %s", robotPrefix().c_str(),
             failure.toUtf8().constData());
    emit statusMessageChanged(isPartial ? tr("Map downloaded with errors: %1").arg(failure)
                                        : tr("Map download failed: %1").arg(failure));
  }
  else
    emit statusMessageChanged(tr("Map download complete"));
  emit downloadMapDataComplete(myRobotId);

  StateGuard guard(this, "KxQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) - 2");
  myLastError = failure;
  finishDownloadNotice(success);
  myIsUpdateInProgress = false;
  if (myIsUpdatePending)
  {
    qDebug("%sKxQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) map name request is "
           "pending (isCSUpdate = %i isSuccess = %i)",
           robotPrefix().c_str(), int(myIsCSUpdate), int(success));
    if (!(myIsCSUpdate && success))
    {
      qDebug("%sKxQClientMapProducer::customEvent(PROCESS_MAP_EVENT_TYPE) map update is pending",
             robotPrefix().c_str());
      myIsUpdateInProgress = true;
      QCoreApplication::postEvent(this, new KxQCustomEvent(MAP_UPDATED_EVENT_TYPE));
    }
    myIsUpdatePending = false;
  }
  myIsCSUpdate = false;
}

void KxQClientMapProducer::handleMapUpdated()
{
  KxQEnv *env = KxQEnv::getIt();
  StateGuard guard(this, "KxQClientMapProducer::MAP_UPDATED_EVENT_TYPE - 1");
  if (env->isProcessingEvents() && myPostponeCount < 10)
  {
    qDebug("%sKxQClientMapProducer::customEvent MAP_UPDATED_EVENT_TYPE during map deletion, "
           "postponing...",
           robotPrefix().c_str());
    if (myPendingMapUpdateTimer == nullptr)
    {
      myPendingMapUpdateTimer = new QTimer(this);
      myPendingMapUpdateTimer->setSingleShot(true);
      connect(myPendingMapUpdateTimer, SIGNAL(timeout()), this,
              SLOT(handlePendingMapUpdateTimeout()));
    }
    myPendingMapUpdateTimer->start(100);
    ++myPostponeCount;
    return;
  }
  if (myPostponeCount >= 10)
    qDebug("%sKxQClientMapProducer::customEvent MAP_UPDATED_EVENT_TYPE max postponement, "
           "proceeding...",
           robotPrefix().c_str());
  myPostponeCount = 0;
  const QString mapId = env->robotMapName(myRobotId);
  const bool pushed = isCentralServerPushMap();
  guard.unlock();

  bool deleteMapData = true;
  KxQClientMapProducer *centralProducer = nullptr;
  const int dmId = dmIdOfRobot(myRobotId);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (dmId != KxQ::NULL_ROBOT_ID)
  {
    if (pushed)
      deleteMapData = false;
    else
    {
      KxQRobotToolkit *dmToolkit = KxQRobotToolkit::getIt(dmId);
      KxQMapData *own = toolkit != nullptr ? toolkit->getMapData() : nullptr;
      if (dmToolkit != nullptr && own != nullptr && !own->mapId().isNull() &&
          dmToolkit->getMapData() == own)
      {
        qWarning("%sKxQClientMapProducer::MAP_UPDATED_EVENT_TYPE() sub robot using same map as "
                 "CS, but not pushed",
                 robotPrefix().c_str());
        centralProducer = qobject_cast<KxQClientMapProducer *>(dmToolkit->getMapProducer());
      }
    }
  }
  qDebug("%sKxQClientMapProducer::MAP_UPDATED_EVENT_TYPE, clearing %i", robotPrefix().c_str(),
         myRobotId);
  env->clearRobotMap(myRobotId);
  if (centralProducer != nullptr)
    centralProducer->updateMap();
  else
  {
    clearAndUpdateSubRobotMaps();
    if (deleteMapData)
    {
      qDebug("%sKxQClientMapProducer::customEvent() deleting map data for update",
             robotPrefix().c_str());
      env->deleteMapData(mapId);
    }
  }
  {
    StateGuard again(this, "KxQClientMapProducer::MAP_UPDATED_EVENT_TYPE - 2");
    if (deleteMapData)
      postDownloadInfoToAll(tr("Map updated"), tr("%1 map updated").arg(env->centralServerName()),
                            0);
    ++myPendingNoticeCount;
    myIsFirstPacket = true;
  }
  if (deleteMapData || toolkit == nullptr || toolkit->parentRobotId() == KxQ::NULL_ROBOT_ID)
  {
    qDebug("%sKxQClientMapProducer::customEvent() requests getMapName", robotPrefix().c_str());
    if (myClient != nullptr)
      myClient->requestOnce("getMapName");
  }
}

void KxQClientMapProducer::handlePendingMapUpdateTimeout()
{
  qDebug("%sKxQClientMapProducer::handlePendingMapUpdateTimeout()", robotPrefix().c_str());
  QCoreApplication::postEvent(this, new KxQCustomEvent(MAP_UPDATED_EVENT_TYPE));
}

// ---------------------------------------------------------------------------
// Fleet servers and sub-robots
// ---------------------------------------------------------------------------

bool KxQClientMapProducer::isCentralServerPushMap()
{
  return myClient != nullptr && myClient->dataExists("centralServerPushMap");
}

int KxQClientMapProducer::dmIdOfRobot(int robotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
    return KxQ::NULL_ROBOT_ID;
  if (toolkit->isSubRobot())
    return toolkit->parentRobotId();
  KxQRobotData *robotData = toolkit->getRobotData();
  const QString host = robotData != nullptr ? robotData->dmAddress() : QString();
  if (host.isEmpty())
    return KxQ::NULL_ROBOT_ID;
  const int id = KxQEnv::getIt()->findRobotId(host, false);
  qDebug() << robotPrefix().c_str() << "KxQClientMapProducer::dmIdOfRobot on DM" << host
           << "id =" << id;
  if (id == KxQ::NULL_ROBOT_ID)
    return id;
  // The reported host alone proves nothing: the fleet server must list the
  // robot among its clients.
  KxQRobotToolkit *dmToolkit = KxQRobotToolkit::getIt(id);
  KxQSubRobotListData *list = dmToolkit != nullptr ? dmToolkit->getSubRobotListData() : nullptr;
  KxQClientRobotToolkit *client = qobject_cast<KxQClientRobotToolkit *>(toolkit);
  bool isListed = false;
  if (list != nullptr)
  {
    // The toolkit is asked before the list's lock is taken: its lock ranks
    // above the subjects'.
    const QString host = client != nullptr ? client->serverHostName() : QString();
    const int port = client != nullptr ? client->serverPort() : 0;
    const QString name = toolkit->robotName();
    list->lock();
    for (int i = 0; i < list->robotServerInfoCount() && !isListed; ++i)
    {
      const KxQRobotServerInfo info = list->robotServerInfo(i);
      if (!host.isEmpty() && info.serverHostName() == host && info.serverPort() == port)
        isListed = true;
      else if (!info.robotName().isEmpty() && info.robotName() == name)
        isListed = true;
    }
    list->unlock();
  }
  if (!isListed)
  {
    qDebug() << robotPrefix().c_str() << "KxQClientMapProducer::dmIdOfRobot" << host
             << "does not list this robot";
    return KxQ::NULL_ROBOT_ID;
  }
  return id;
}

QList<int> KxQClientMapProducer::subRobotIds()
{
  QList<int> ids;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return ids;
  KxQSubRobotListData *list = toolkit->getSubRobotListData();
  if (list == nullptr)
    return ids;
  KxQEnv *env = KxQEnv::getIt();
  // The names under the list's lock, the robots looked up after it: the
  // environment's lock ranks above the subjects'.
  QStringList names;
  list->lock();
  for (int i = 0; i < list->robotServerInfoCount(); ++i)
    names.append(list->robotServerInfo(i).displayName());
  list->unlock();
  for (const QString &name : qAsConst(names))
  {
    const int subRobotId = env->subRobotId(name, myRobotId);
    if (!KXQ_ASSERT_TEXT(subRobotId != KxQ::NULL_ROBOT_ID, "subRobotId != KxQ::NULL_ROBOT_ID",
                         UNIT))
      continue;
    ids.append(subRobotId);
  }
  for (int id : env->robotIds(true))
    if (id != KxQ::NULL_ROBOT_ID && !ids.contains(id) && id != myRobotId &&
        dmIdOfRobot(id) == myRobotId)
      ids.append(id);
  return ids;
}

void KxQClientMapProducer::clearAndUpdateRobotMaps(const QList<int> &robotIds, KxQMapData *mapData,
                                                   int skipRobotId)
{
  KxQEnv *env = KxQEnv::getIt();
  QList<int> work = robotIds;
  QList<int> cleared;
  for (int pass = 0; pass < 2; ++pass)
  {
    for (int id : work)
    {
      if (!KXQ_ASSERT_TEXT(id != KxQ::NULL_ROBOT_ID, "curRobotId != KxQ::NULL_ROBOT_ID", UNIT))
        continue;
      if (id == skipRobotId)
        continue;
      cleared.append(id);
      qDebug("%sKxQClientMapProducer::clearAndUpdateRobotMaps, clearing %i", robotPrefix().c_str(),
             id);
      env->clearRobotMap(id);
    }
    if (mapData == nullptr)
      break;
    work = mapData->robotIds();
    QString names;
    for (int id : work)
      if (id != skipRobotId)
        names += tr("%1[%2] ").arg(env->robotName(id)).arg(id);
    if (!names.isEmpty())
      qDebug("KxQClientMapProducer::clearAndUpdateRobotMaps() about to clear extraneous robots: %s",
             names.toUtf8().constData());
  }
  for (int id : cleared)
  {
    if (!KXQ_ASSERT_TEXT(id != KxQ::NULL_ROBOT_ID, "curRobotId != KxQ::NULL_ROBOT_ID", UNIT))
      continue;
    if (id == skipRobotId)
      continue;
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    KxQClientMapProducer *producer =
        toolkit != nullptr ? qobject_cast<KxQClientMapProducer *>(toolkit->getMapProducer())
                           : nullptr;
    if (producer != nullptr)
      producer->updateMap();
  }
}

void KxQClientMapProducer::clearAndUpdateSubRobotMaps()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit == nullptr)
    return;
  const QList<int> ids = subRobotIds();
  if (!ids.isEmpty())
    clearAndUpdateRobotMaps(ids, toolkit->getMapData(), myRobotId);
}

void KxQClientMapProducer::requestSubRobotMapNames()
{
  if (myMapDataPtr.isNull())
    return;
  if (isGuiThread())
    updateSubRobotMapNames();
  else
    QCoreApplication::postEvent(this, new KxQCustomEvent(SUB_ROBOT_MAP_NAMES_EVENT_TYPE));
}

void KxQClientMapProducer::updateSubRobotMapNames()
{
  if (myMapDataPtr.isNull())
    return;
  const QString mapId = myMapDataPtr->mapId();
  if (KxQRobotToolkit::getIt(myRobotId) == nullptr)
    return;
  for (int id : subRobotIds())
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    if (toolkit == nullptr)
    {
      qDebug() << robotPrefix().c_str() << "KxQClientMapProducer::updateSubRobotMapNames()"
               << "null toolkit for sub-robot id" << id;
      continue;
    }
    KxQClientMapProducer *producer =
        qobject_cast<KxQClientMapProducer *>(toolkit->getMapProducer());
    if (producer == nullptr)
    {
      qDebug() << robotPrefix().c_str() << "KxQClientMapProducer::updateSubRobotMapNames()"
               << "null map producer for sub-robot id" << id;
      continue;
    }
    producer->updateMapName(mapId);
  }
}

// ---------------------------------------------------------------------------
// Download notices
// ---------------------------------------------------------------------------

void KxQClientMapProducer::postDownloadInfo(int robotId, const QString &text, int kind)
{
  QCoreApplication::postEvent(this, new KxQDownloadInfoEvent(robotId, text, kind));
}

void KxQClientMapProducer::postDownloadInfoToAll(const QString &ownText,
                                                 const QString &subRobotText, int kind)
{
  postDownloadInfo(myRobotId, ownText, kind);
  for (int id : subRobotIds())
    postDownloadInfo(id, subRobotText, kind == 0 ? 1 : kind);
}

void KxQClientMapProducer::finishDownloadNotice(bool)
{
  if (myPendingNoticeCount <= 0)
    return;
  --myPendingNoticeCount;
  postDownloadInfoToAll(tr("Map download complete"),
                        tr("%1 map download complete").arg(KxQEnv::getIt()->centralServerName()),
                        2);
}
