#include "KxQEnvPrivate.h"

#include "KxQCore/KxQHooks.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "platform/KxHeapTrim.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Robots
// ---------------------------------------------------------------------------

void KxQEnv::lock()
{
  myMutex.lock();
}

void KxQEnv::unlock()
{
  myMutex.unlock();
}

int KxQEnv::sharedCurrentRobotId()
{
  return KxQEnvDetail::sharedCurrentRobotId().load();
}

int KxQEnv::currentRobotId()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myCurrentRobotId;
}

KxQRobotToolkit *KxQEnv::getRobotToolkit(int robotId)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
  {
    if (myNullToolkit == nullptr)
    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      auto makeNullToolkit = KxQHooks::get().makeNullRobotToolkit;
      if (myNullToolkit == nullptr && makeNullToolkit != nullptr)
      {
        KxQRobotToolkit *toolkit = makeNullToolkit();
        if (QThread::currentThread() != thread())
          toolkit->moveToThread(thread());
        myNullToolkit = toolkit;
      }
    }
    return myNullToolkit;
  }
  // Other threads look toolkits up too: the registry is read under the lock.
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  auto it = myImpl->myIdToToolkitMap.find(robotId);
  if (it == myImpl->myIdToToolkitMap.end())
    return nullptr;
  return it->second.data();
}

bool KxQEnv::setRobotToolkit(KxQRobotToolkit *toolkit)
{
  if (!KXQ_ASSERT(toolkit != NULL, ENV_UNIT))
    return false;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const int id = toolkit->robotId();
  auto iter = myImpl->myIdToToolkitMap.find(id);
  if (!KXQ_ASSERT_TEXT(iter == myImpl->myIdToToolkitMap.end(),
                       "iter == myImpl->myIdToToolkitMap.end()", ENV_UNIT))
    return false;
  connect(toolkit, SIGNAL(connectionChanged(int, bool)), this,
          SLOT(handleToolkitConnectionChanged(int, bool)));
  // The toolkit is known here: sender() walks every connection the
  // environment holds, three for each robot of a fleet.
  connect(toolkit, QOverload<>::of(&KxQRobotToolkit::initialized), this,
          [this, toolkit] { emitToolkitInitialized(toolkit); });
  connect(toolkit, SIGNAL(shutdownComplete(int)), this, SLOT(handleToolkitShutdown(int)));
  // A toolkit deleted while registered counts no more as initialised.
  connect(
      toolkit, &QObject::destroyed, this,
      [this, id]
      {
        std::lock_guard<std::recursive_mutex> locker(myMutex);
        auto it = myImpl->myIdToToolkitMap.find(id);
        if (it != myImpl->myIdToToolkitMap.end() && it->second.isNull())
          myImpl->myInitIds.erase(id);
      },
      Qt::DirectConnection);
  myImpl->myIdToToolkitMap[id] = QPointer<KxQRobotToolkit>(toolkit);
  myImpl->myClearedIds.erase(id);
  noteInitLocked(id, toolkit);
  indexNamesLocked(id, toolkit);
  return true;
}

void KxQEnv::noteInitLocked(int robotId, KxQRobotToolkit *toolkit)
{
  if (toolkit != nullptr && toolkit->isInit())
    myImpl->myInitIds.insert(robotId);
  else
    myImpl->myInitIds.erase(robotId);
}

void KxQEnv::indexNamesLocked(int robotId, KxQRobotToolkit *toolkit)
{
  unindexLocked(robotId);
  QStringList names;
  for (const QString &name : {toolkit->robotName(), toolkit->fullServerHostName()})
    if (!name.isEmpty() && !names.contains(name))
      names.append(name);
  for (const QString &name : names)
    myImpl->myIdsByName[name].insert(robotId);
  myImpl->myNamesById[robotId] = names;
}

void KxQEnv::unindexLocked(int robotId)
{
  auto it = myImpl->myNamesById.find(robotId);
  if (it == myImpl->myNamesById.end())
    return;
  for (const QString &name : it->second)
  {
    auto named = myImpl->myIdsByName.find(name);
    if (named == myImpl->myIdsByName.end())
      continue;
    named->second.erase(robotId);
    if (named->second.empty())
      myImpl->myIdsByName.erase(named);
  }
  myImpl->myNamesById.erase(it);
}

std::set<int> KxQEnv::idsNamedLocked(const QString &name)
{
  auto it = myImpl->myIdsByName.find(name);
  return it != myImpl->myIdsByName.end() ? it->second : std::set<int>();
}

void KxQEnv::robotNamesChanged(int robotId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  auto it = myImpl->myIdToToolkitMap.find(robotId);
  if (it != myImpl->myIdToToolkitMap.end() && !it->second.isNull())
    indexNamesLocked(robotId, it->second.data());
}

int KxQEnv::nextRobotId()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return ++myRobotIdCounter;
}

void KxQEnv::setToolkitManagerMode(int mode)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myToolkitManagerMode = mode;
}

int KxQEnv::toolkitManagerMode()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myToolkitManagerMode;
}

bool KxQEnv::isRobotIdCleared(int robotId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myImpl->myClearedIds.count(robotId) != 0;
}

QString KxQEnv::robotName(int robotId)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return QString("");
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->robotName() : QString("");
}

QString KxQEnv::robotDisplayName(int robotId)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return QString("");
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->robotName() : QString("");
}

int KxQEnv::findRobotId(const QString &name, bool /*matchReportedName*/)
{
  if (name.isEmpty())
    return KxQ::NULL_ROBOT_ID;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QList<int> topLevel;
  QList<int> subRobots;
  for (int id : idsNamedLocked(name))
  {
    auto entry = myImpl->myIdToToolkitMap.find(id);
    KxQRobotToolkit *toolkit =
        entry != myImpl->myIdToToolkitMap.end() ? entry->second.data() : nullptr;
    if (toolkit == nullptr)
      continue;
    if (toolkit->robotName() == name || toolkit->fullServerHostName() == name)
    {
      if (toolkit->isSubRobot())
        subRobots.append(id);
      else
        topLevel.append(id);
    }
  }
  const QByteArray nameBytes = name.toUtf8();
  if (!topLevel.isEmpty())
  {
    if (topLevel.size() > 1)
      KxLog::log(KxLog::Normal, "KxQEnv::findRobotId() multiple toolkits (%i) exist for %s",
                 topLevel.size(), nameBytes.constData());
    return topLevel.last();
  }
  if (!subRobots.isEmpty())
  {
    KxLog::log(KxLog::Normal,
               "KxQEnv::findRobotId() only found a sub toolkit (i.e. no top-level ones) for %s",
               nameBytes.constData());
    if (subRobots.size() > 1)
      KxLog::log(KxLog::Normal, "KxQEnv::findRobotId() multiple sub toolkits (%i) exist for %s",
                 subRobots.size(), nameBytes.constData());
    return subRobots.last();
  }
  return KxQ::NULL_ROBOT_ID;
}

int KxQEnv::subRobotId(const QString &robotName, int centralServerId)
{
  if (robotName.isEmpty())
    return KxQ::NULL_ROBOT_ID;
  if (!KXQ_ASSERT(centralServerId != KxQ::NULL_ROBOT_ID, ENV_UNIT))
    return KxQ::NULL_ROBOT_ID;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  for (int id : idsNamedLocked(robotName))
  {
    auto entry = myImpl->myIdToToolkitMap.find(id);
    KxQRobotToolkit *toolkit =
        entry != myImpl->myIdToToolkitMap.end() ? entry->second.data() : nullptr;
    if (toolkit != nullptr && toolkit->robotName() == robotName &&
        toolkit->centralServerId() == centralServerId)
      return id;
  }
  return KxQ::NULL_ROBOT_ID;
}

int KxQEnv::findCentralServerId(int robotId, bool selfIfNone)
{
  int result = KxQ::NULL_ROBOT_ID;
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit *toolkit = getRobotToolkit(robotId);
    if (toolkit != nullptr)
      result = toolkit->isCentralServer() ? robotId : toolkit->centralServerId();
  }
  if (result == KxQ::NULL_ROBOT_ID && selfIfNone)
    result = robotId;
  return result;
}

QString KxQEnv::findCentralServerName(const QString &robotName, bool fallBackToName)
{
  const QString result = this->robotName(findCentralServerId(findRobotId(robotName, false), false));
  if (result.isEmpty() && fallBackToName)
    return robotName;
  return result;
}

QList<int> KxQEnv::robotIds(bool onlyInitialized)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QList<int> ids;
  for (const auto &entry : myImpl->myIdToToolkitMap)
  {
    KxQRobotToolkit *toolkit = entry.second.data();
    if (toolkit != nullptr && (!onlyInitialized || toolkit->isInit()))
      ids.append(entry.first);
  }
  return ids;
}

int KxQEnv::robotCount(bool onlyInitialized)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (onlyInitialized)
    return int(myImpl->myInitIds.size());
  int count = 0;
  for (const auto &entry : myImpl->myIdToToolkitMap)
    if (!entry.second.isNull())
      ++count;
  return count;
}

QList<int> KxQEnv::robotIdsWithName(const QString &name, bool onlyInitialized, bool topLevelOnly)
{
  QList<int> result;
  for (int id : robotIds(onlyInitialized))
  {
    KxQRobotToolkit *toolkit = getRobotToolkit(id);
    if (toolkit == nullptr || toolkit->robotName() != name)
      continue;
    if (topLevelOnly && toolkit->isSubRobot())
      continue;
    result.append(id);
  }
  return result;
}

bool KxQEnv::isMultiRobot()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const size_t count = myImpl->myIdToToolkitMap.size();
  if (count >= 2)
    return true;
  if (count == 1)
  {
    KxQRobotToolkit *toolkit = myImpl->myIdToToolkitMap.begin()->second.data();
    return toolkit != nullptr && toolkit->isCentralServer();
  }
  return false;
}

void KxQEnv::addRobotIdListener(QObject *listener, const char *slot)
{
  if (!KXQ_ASSERT(listener != NULL, ENV_UNIT))
    return;
  const char *slotName = slot;
  if (slotName == nullptr)
  {
    slotName = "1setRobotId(int)";
    if (dynamic_cast<KxQHasModifiableRobotId *>(listener) == nullptr)
      qDebug("KxQEnv::addRobotIdListener() listener is not KxQHasModifiableRobotId, is a %s",
             listener->metaObject()->className());
  }
  disconnect(this, SIGNAL(currentRobotIdChanged(int)), listener, slotName);
  connect(this, SIGNAL(currentRobotIdChanged(int)), listener, slotName);
}

void KxQEnv::removeRobotIdListener(QObject *listener)
{
  if (!KXQ_ASSERT(listener != NULL, ENV_UNIT))
    return;
  disconnect(this, nullptr, listener, nullptr);
}

void KxQEnv::dumpToolkits()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const QString dashes(24, QLatin1Char('-'));
  const QString format = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9 (%10)");
  qDebug("%s", qPrintable(dashes));
  qDebug("%s", qPrintable(format
                              .arg("Index", "RobotID", "CentralID", "ParentID", "ConnID",
                                   "CentSrvr", "SubRobot", "CentQData", "RobotName")
                              .arg("FullName")));
  for (const auto &entry : myImpl->myIdToToolkitMap)
  {
    KxQRobotToolkit *t = entry.second.data();
    if (t == nullptr)
      continue;
    qDebug("%s", qPrintable(format.arg(entry.first)
                                .arg(t->robotId())
                                .arg(t->centralServerId())
                                .arg(t->parentRobotId())
                                .arg(t->connectionId())
                                .arg(int(t->isCentralServer()))
                                .arg(int(t->isSubRobot()))
                                .arg(int(t->isCentralQueueAvailable()))
                                .arg(t->robotName())
                                .arg(t->robotDisplayName(true))));
  }
  qDebug("%s", qPrintable(dashes));
}

void KxQEnv::handleToolkitConnectionChanged(int robotId, bool isConnected)
{
  KxQRobotToolkit *toolkit = getRobotToolkit(robotId);
  if (!KXQ_ASSERT(toolkit != NULL, ENV_UNIT))
    return;
  const bool present = toolkit->isConnected();
  const QByteArray cur = prefixOf(currentRobotId());
  const QByteArray own = prefixOf(robotId);
  if (present != isConnected)
    KxLog::log(KxLog::Normal,
               "%sKxQEnv robot %i connected state has changed (from %i to %i) for %s",
               cur.constData(), robotId, int(isConnected), int(present), own.constData());
  KxLog::log(KxLog::Normal, "%sKxQEnv emits robotConnectionChanged(%i, %i) for %s", cur.constData(),
             robotId, int(present), own.constData());
  emit robotConnectionChanged(robotId, present);
  KxLog::log(KxLog::Normal, "%sKxQEnv completed robotConnectionChanged(%i, %i) for %s",
             cur.constData(), robotId, int(present), own.constData());
}

void KxQEnv::handleToolkitInitialized()
{
  QObject *senderObj = sender();
  if (!KXQ_ASSERT(senderObj != NULL, ENV_UNIT))
    return;
  KxQRobotToolkit *senderToolkit = qobject_cast<KxQRobotToolkit *>(senderObj);
  if (!KXQ_ASSERT(senderToolkit != NULL, ENV_UNIT))
    return;
  emitToolkitInitialized(senderToolkit);
}

void KxQEnv::emitToolkitInitialized(KxQRobotToolkit *toolkit)
{
  if (!KXQ_ASSERT(toolkit != NULL, ENV_UNIT))
    return;
  const int id = toolkit->robotId();
  const QByteArray cur = prefixOf(currentRobotId());
  const QByteArray own = prefixOf(id);
  KxLog::log(KxLog::Normal, "%sKxQEnv emits robotToolkitInitialized(%i) for %s", cur.constData(),
             id, own.constData());
  emit robotToolkitInitialized(id, toolkit->robotName());
  KxLog::log(KxLog::Normal, "%sKxQEnv completed robotToolkitInitialized(%i) for %s",
             cur.constData(), id, own.constData());
}

void KxQEnv::handleToolkitShutdown(int robotId)
{
  toolkitShutdown(robotId, true);
}

void KxQEnv::toolkitShutdown(int robotId, bool addToDeleteList)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  QPointer<KxQRobotToolkit> toolkit;
  QString name;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    auto it = myImpl->myIdToToolkitMap.find(robotId);
    if (it == myImpl->myIdToToolkitMap.end() || it->second.isNull())
      return;
    toolkit = it->second;
    if (myIsRobotChangePending && myPendingRobotId == robotId)
      myIsRobotChangePending = false;
    name = toolkit->robotName();
  }
  const QByteArray cur = prefixOf(currentRobotId());
  const QByteArray own = prefixOf(robotId);
  KxLog::log(KxLog::Normal, "%sKxQEnv emits robotToolkitShutdown(%i) for %s", cur.constData(),
             robotId, own.constData());
  emit robotToolkitShutdown(robotId, name);
  KxLog::log(KxLog::Normal, "%sKxQEnv completed robotToolkitShutdown(%i) for %s", cur.constData(),
             robotId, own.constData());

  if (!isShuttingDown() && robotId == currentRobotId())
  {
    KxLog::log(KxLog::Normal,
               "%sKxQEnv about to process events after shutting down current robot %s",
               cur.constData(), own.constData());
    QCoreApplication::processEvents();
    KxLog::log(KxLog::Normal,
               "%sKxQEnv completed processing events after shutting down current robot %s",
               cur.constData(), own.constData());
  }

  clearRobotMap(robotId);
  clearRobotToolkit(robotId);

  if (addToDeleteList)
  {
    KxLog::log(KxLog::Normal, "KxQEnv::handleToolkitShutdown() adding %i to delete list", robotId);
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myImpl->myDeleteList.append(toolkit);
    if (!myIsShuttingDown)
      myImpl->myToolkitTimer->start(1000);
  }
}

void KxQEnv::clearRobotToolkit(int robotId)
{
  KxLog::log(KxLog::Normal, "KxQEnv::clearRobotToolkit(%i)", robotId);
  bool isEmpty = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    auto it = myImpl->myIdToToolkitMap.find(robotId);
    if (it == myImpl->myIdToToolkitMap.end())
    {
      qWarning("KxQEnv::clearRobotToolkit(%i) toolkit already erased", robotId);
      return;
    }
    myImpl->myIdToToolkitMap.erase(it);
    myImpl->myInitIds.erase(robotId);
    unindexLocked(robotId);
    myImpl->myClearedIds.insert(robotId);
    isEmpty = myImpl->myIdToToolkitMap.empty();
  }
  if (isEmpty)
    setCurrentRobotId(KxQ::NULL_ROBOT_ID, false);
}

void KxQEnv::handleToolkitTimeout()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myIsShuttingDown)
    return;
  if (myIsChangingRobot)
    myImpl->myToolkitTimer->start(1000);
  else
    deleteToolkits();
}

namespace
{
/// What one turn of the shutdown does at most, so that a fleet's
/// toolkits do not hold the GUI thread.
const int SHUTDOWN_TURN_MSEC = 20;
/// How often the shutdown looks for connections that have closed.
const int SHUTDOWN_POLL_MSEC = 10;
/// A batch of deletions should take about this long in the loop's turn:
/// well under the 50 ms a user notices, with room for a loaded machine.
const int DESTROY_BATCH_MSEC = 15;
const int DESTROY_BATCH_MAX = 256;
} // namespace

bool KxQEnv::destroyNextBatchLocked()
{
  QList<QPointer<KxQRobotToolkit>> &destroying = myImpl->myDestroyingToolkits;
  destroying.removeAll(QPointer<KxQRobotToolkit>());
  if (!destroying.isEmpty())
    return true;
  // The next batch is sized to take about DESTROY_BATCH_MSEC at the pace
  // the last one went, growing at most twofold: halved only past twice the
  // aim, batches settled anywhere up to 40 ms and a loaded machine took
  // them past 50.
  if (myImpl->myDestroyingSince.isValid())
  {
    const double tookMs = std::max(0.1, double(myImpl->myDestroyingSince.nsecsElapsed()) / 1e6);
    const int batch = myImpl->myDestroyBatch;
    const int sized = int(batch * DESTROY_BATCH_MSEC / tookMs);
    myImpl->myDestroyBatch = std::max(1, std::min({sized, 2 * batch, DESTROY_BATCH_MAX}));
    myImpl->myDestroyingSince.invalidate();
  }
  destroying = destroyReadyToolkitsLocked(myImpl->myDestroyBatch);
  if (destroying.isEmpty())
    return false;
  myImpl->myDestroyingSince.start();
  return true;
}

void KxQEnv::deleteToolkits()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  // A fleet's toolkits deleted in one turn held the GUI thread: they go a
  // batch at a time, the next batch from a zero timer once the last has gone.
  if (destroyNextBatchLocked())
  {
    myImpl->myMemoryTimer->start(5000);
    myImpl->myToolkitTimer->start(0);
  }
  else if (!myImpl->myDeleteList.isEmpty())
    myImpl->myToolkitTimer->start(1000);
}

QList<QPointer<KxQRobotToolkit>> KxQEnv::destroyReadyToolkitsLocked(int maxCount)
{
  QList<KxQRobotToolkit *> ready;
  for (const QPointer<KxQRobotToolkit> &entry : myImpl->myDeleteList)
  {
    KxQRobotToolkit *toolkit = entry.data();
    if (toolkit != nullptr && toolkit->isConnectThreadFinished())
    {
      if (!ready.contains(toolkit) && (maxCount < 0 || ready.size() < maxCount))
        ready.append(toolkit);
    }
    // The shutdown looks every few milliseconds: it does not say so each time.
    else if (!myIsShuttingDown)
      KxLog::log(KxLog::Normal, "KxQEnv:deleteToolkits() still waiting to delete toolkit for %i",
                 toolkit != nullptr ? toolkit->robotId() : 0);
  }
  // Entries whose toolkit went by other means are dropped too.
  for (int i = myImpl->myDeleteList.size() - 1; i >= 0; --i)
  {
    KxQRobotToolkit *toolkit = myImpl->myDeleteList.at(i).data();
    if (ready.contains(toolkit) || (toolkit == nullptr && myIsShuttingDown))
      myImpl->myDeleteList.removeAt(i);
  }
  QList<QPointer<KxQRobotToolkit>> destroyed;
  for (KxQRobotToolkit *toolkit : ready)
  {
    KxLog::log(KxLog::Normal, "KxQEnv::deleteToolkits() calling delete later on %i",
               toolkit->robotId());
    destroyed.append(toolkit);
    toolkit->destroyLater();
  }
  return destroyed;
}

void KxQEnv::setCurrentRobotId(int robotId, bool force)
{
  myMutex.lock();
  if (!force && robotId == myCurrentRobotId)
  {
    myMutex.unlock();
    return;
  }
  if (myIsChangingRobot)
  {
    if (myPendingRobotTimer == nullptr)
    {
      myPendingRobotTimer = new QTimer(this);
      myPendingRobotTimer->setSingleShot(true);
      connect(myPendingRobotTimer, SIGNAL(timeout()), this, SLOT(handleSetCurrentRobotTimeout()));
    }
    KxLog::log(KxLog::Normal,
               "KxQEnv::setRobotId() postponing setting %s because other robot %s is in progress",
               prefixOf(robotId).constData(), prefixOf(myCurrentRobotId).constData());
    myPendingRobotTimer->start(50);
    myPendingRobotId = robotId;
    myIsRobotChangePending = true;
    myMutex.unlock();
    return;
  }
  if (KxQRobotToolkit::getIt(robotId) == nullptr)
  {
    qWarning("KxQEnv::setCurrentRobotId(%i) cannot set robot, toolkit does not exist", robotId);
    myMutex.unlock();
    return;
  }
  myIsChangingRobot = true;
  const int previous = myCurrentRobotId;
  myCurrentRobotId = robotId;
  KxQEnvDetail::sharedCurrentRobotId() = robotId;
  KxLog::log(KxLog::Normal, "%s", QByteArray(67, '-').constData());
  KxLog::log(KxLog::Normal,
             "KxQEnv::setCurrentRobotId() new current robot is %s (id = %i) map = %s",
             robotName(robotId).toUtf8().constData(), robotId, "");
  if (previous != KxQ::NULL_ROBOT_ID)
    KxLog::log(KxLog::Normal,
               "                            previous robot was %s (id = %i) map = %s",
               robotName(previous).toUtf8().constData(), previous, "");
  const bool shuttingDown = myIsShuttingDown;
  myMutex.unlock();
  if (!shuttingDown)
  {
    const QByteArray own = prefixOf(robotId);
    KxLog::log(KxLog::Normal, "%sKxQEnv emits currentRobotIdChanged(%i) for %s", own.constData(),
               robotId, own.constData());
    emit currentRobotIdChanged(robotId);
    KxLog::log(KxLog::Normal, "%sKxQEnv completed currentRobotIdChanged(%i) for %s",
               own.constData(), robotId, own.constData());
  }
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myIsChangingRobot = false;
}

void KxQEnv::handleSetCurrentRobotTimeout()
{
  myMutex.lock();
  if (!myIsRobotChangePending)
  {
    myMutex.unlock();
    return;
  }
  if (!KXQ_ASSERT(myPendingRobotTimer != NULL, ENV_UNIT))
  {
    myMutex.unlock();
    return;
  }
  if (myIsChangingRobot)
  {
    KxLog::log(KxLog::Normal,
               "KxQEnv::handleSetCurrentRobotTimeout() postponing setting %s again...",
               prefixOf(myPendingRobotId).constData());
    myPendingRobotTimer->start(50);
    myMutex.unlock();
    return;
  }
  const int id = myPendingRobotId;
  myIsRobotChangePending = false;
  myMutex.unlock();
  KxLog::log(KxLog::Normal,
             "KxQEnv::handleSetCurrentRobotTimeout() calling setCurrentRobotId for %s...",
             prefixOf(id).constData());
  setCurrentRobotId(id, false);
}

void KxQEnv::shutdown()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myIsShuttingDown)
      return;
    myIsShuttingDown = true;
    if (myImpl->myShutdownTimer == nullptr)
    {
      myImpl->myShutdownTimer = new QTimer(this);
      myImpl->myShutdownTimer->setObjectName(QStringLiteral("EnvShutdownTimer"));
      myImpl->myShutdownTimer->setSingleShot(true);
      connect(myImpl->myShutdownTimer, &QTimer::timeout, this, [this] { continueShutdown(); });
    }
  }
  myImpl->myToolkitTimer->stop();
  KxLog::log(KxLog::Normal, "KxQEnv::shutdown() shutting down %i toolkits", robotCount(false));
  // The connections close from the network thread, which runs in the idle
  // class: a busy machine would leave their closing without a processor.
  const KxQHooks &hooks = KxQHooks::get();
  if (hooks.hurryNetworkThread != nullptr)
    hooks.hurryNetworkThread();
  continueShutdown();
}

void KxQEnv::continueShutdown()
{
  // A slot of a toolkit's signal may run the event loop.
  if (myImpl->myIsShutdownTurnRunning || myImpl->myIsShutdownComplete)
    return;
  myImpl->myIsShutdownTurnRunning = true;
  QElapsedTimer turn;
  turn.start();
  bool isTurnFull = false;

  // Each toolkit still registered is told to shut down (its robot hears
  // of it from the network thread), and finished once its connection has
  // closed; finished, it leaves the registry for the delete list.
  // A central server's robots go before it: its shutdown would shut down
  // every one of them at once, a fleet's in one turn.
  QList<QPointer<KxQRobotToolkit>> registered;
  QList<QPointer<KxQRobotToolkit>> centrals;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    for (const auto &entry : myImpl->myIdToToolkitMap)
      if (!entry.second.isNull())
        (entry.second->isCentralServer() ? centrals : registered).append(entry.second);
  }
  registered.append(centrals);
  for (const QPointer<KxQRobotToolkit> &toolkit : registered)
  {
    if (turn.elapsed() >= SHUTDOWN_TURN_MSEC)
    {
      isTurnFull = true;
      break;
    }
    if (toolkit.isNull())
      continue;
    if (!toolkit->isShuttingDown())
      toolkit->startNonBlockingShutdown();
    if (toolkit.isNull() || !toolkit->isConnectionClosed())
      continue;
    const int id = toolkit->robotId();
    toolkit->finishNonBlockingShutdown();
    // One that had finished before, without leaving the registry.
    if (!toolkit.isNull() && getRobotToolkit(id) == toolkit.data())
      toolkitShutdown(id, true);
  }

  // The finished toolkits are deleted a batch at a time, each batch once
  // the last has gone, in a later turn of the loop.
  bool isDone = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    const bool isDestroying = destroyNextBatchLocked();
    bool isAnyRegistered = false;
    for (const auto &entry : myImpl->myIdToToolkitMap)
      isAnyRegistered = isAnyRegistered || !entry.second.isNull();
    isDone = !isAnyRegistered && myImpl->myDeleteList.isEmpty() && !isDestroying;
    isTurnFull = isTurnFull || isDestroying;
  }
  if (!isDone)
  {
    myImpl->myShutdownTimer->start(isTurnFull ? 0 : SHUTDOWN_POLL_MSEC);
    myImpl->myIsShutdownTurnRunning = false;
    return;
  }
  myImpl->myIsShutdownComplete = true;
  myImpl->myIsShutdownTurnRunning = false;
  KxLog::log(KxLog::Normal, "KxQEnv::shutdown() every toolkit is gone");
  // The network thread ends after its current pass, and is joined as the
  // application goes: the quit does not wait for it once every connection
  // has closed.
  const KxQHooks &hooks = KxQHooks::get();
  if (hooks.stopNetworkThread != nullptr)
    hooks.stopNetworkThread();
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_SHUTDOWN_COMPLETE));
}

void KxQEnv::freeMemory()
{
  KxQMainWindowUserPrefs *prefs = mainWindowUserPrefs();
  auto isMinimizeMemory = KxQHooks::get().isMinimizeMemory;
  if (prefs == nullptr || isMinimizeMemory == nullptr || !isMinimizeMemory(prefs))
    return;
  KxLog::log(KxLog::Normal, "KxQEnv freeing unused memory");
  // Hands the heap's free pages back to the system, on the release thread:
  // after a fleet has gone that takes tens of milliseconds.
  KxQWorkerRelease::run([] { KxHeapTrim::trim(); });
}

void KxQEnv::handleMemoryTimeout()
{
  freeMemory();
}

void KxQEnv::customEvent(QEvent *event)
{
  if (event == nullptr)
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    QObject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *sigEvt = dynamic_cast<KxQEmitSignalEvent *>(event);
  if (!KXQ_ASSERT(sigEvt != NULL, ENV_UNIT))
    return;
  if (sigEvt->mySignalCode == SIGNAL_SHUTDOWN_COMPLETE)
    emit shutdownComplete();
  else if (sigEvt->mySignalCode == SIGNAL_DELETE_MAP_DATA && sigEvt->myArg1 != nullptr)
    finishDeleteMapData(sigEvt->myArg1->toString());
}
