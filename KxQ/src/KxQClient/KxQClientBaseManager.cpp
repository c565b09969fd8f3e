#include "KxQClient/KxQClientBaseManager.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPostBatch.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QtDebug>

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

namespace
{
std::atomic<KxQClientBaseManager*> ourInstance{nullptr};

std::mutex& instanceMutex()
{
  static std::mutex mutex;
  return mutex;
}

// The thread must have ended before the application and the statics it
// reads go away.
void joinAtExit()
{
  KxQClientBaseManager::joinIt();
}
} // namespace

KxQClientBaseManager::Record::Record(int robotId, KxClientBase* client)
  : myRobotId(robotId), myClient(client), myLoopTime(LOOP_TIME_WINDOW), mySlowCount(0),
    myIsWarned(false), myReady(KxClientBase::READY_ALL), myIsListed(false)
{
}

KxQClientBaseManager* KxQClientBaseManager::getIt()
{
  if (ourInstance.load() == nullptr)
  {
    std::lock_guard<std::mutex> locker(instanceMutex());
    if (ourInstance.load() == nullptr)
    {
      KxQClientBaseManager* manager = new KxQClientBaseManager();
      manager->runAsync();
      ourInstance.store(manager);
      if (QCoreApplication::instance() != nullptr)
        qAddPostRoutine(&joinAtExit);
      std::atexit(&joinAtExit);
    }
  }
  return ourInstance.load();
}

void KxQClientBaseManager::stopIt()
{
  KxQClientBaseManager* manager = ourInstance.load();
  if (manager != nullptr)
    manager->stopRunning();
}

void KxQClientBaseManager::joinIt()
{
  KxQClientBaseManager* manager = ourInstance.load();
  if (manager != nullptr)
    manager->stopAndJoin("KxQClientBaseManager::joinIt");
}

KxQClientBaseManager::KxQClientBaseManager()
  : myLockWaiters(0), myRecordCount(0), myCurrentRecord(nullptr), myExtraTurnCounter(0), myPassCounter(0),
    mySlowCheckCount(0), myPassTotal(0), myPassNext(myRecords.end()),
    myWatchFd(::epoll_create1(EPOLL_CLOEXEC))
{
  myClientMutex.setLogName("KxQClientBaseManager::myClientMutex");
  setThreadName("KxQClientBaseManager");
  if (myWatchFd < 0)
    KxLog::log(KxLog::Terse, "KxQClientBaseManager: cannot watch sockets (error %d), every "
                             "connection is read every pass", errno);
}

KxQClientBaseManager::~KxQClientBaseManager()
{
  stopAndJoin("KxQClientBaseManager::~KxQClientBaseManager");
  if (myWatchFd >= 0)
    ::close(myWatchFd);
}

std::unique_lock<KxMutex> KxQClientBaseManager::lockAsWaiter()
{
  ++myLockWaiters;
  std::unique_lock<KxMutex> locker(myClientMutex);
  --myLockWaiters;
  return locker;
}

void KxQClientBaseManager::yieldToWaiters()
{
  // A waiter is woken by the unlock but would lose the lock to the next
  // turn, every turn of the pass; it counts itself out once it holds it.
  while (myLockWaiters.load() > 0)
    std::this_thread::yield();
}

bool KxQClientBaseManager::addClientBase(int robotId, KxClientBase* client)
{
  std::unique_lock<KxMutex> locker = lockAsWaiter();
  bool isNew = true;
  for (const std::unique_ptr<Record>& record : myRecords)
  {
    if (record->myClient == client)
      isNew = false;
  }
  if (isNew)
  {
    if (client != nullptr)
      client->setReceiveBudget(TURN_MAX_PACKETS, TURN_MAX_MSEC);
    myRecords.push_back(std::make_unique<Record>(robotId, client));
  }
  myRecordCount = int(myRecords.size());
  return isNew;
}

bool KxQClientBaseManager::remClientBase(KxClientBase* client)
{
  const char* name = client != nullptr ? client->getRobotName() : "";
  qDebug("KxQClientBaseManager::remClientBase() %s", name);
  bool isFound = false;
  {
    std::unique_lock<KxMutex> locker = lockAsWaiter();
    qDebug("KxQClientBaseManager::remClientBase() %s locked", name);
    for (auto it = myRecords.begin(); it != myRecords.end(); ++it)
    {
      if ((*it)->myClient != client)
        continue;
      if (myCurrentRecord == it->get())
        myCurrentRecord = nullptr;
      // A pass under way goes on with the next one.
      if (myPassNext == it)
        ++myPassNext;
      watch(it->get(), KxClientBase::WaitSet());
      myReadyRecords.erase(std::remove(myReadyRecords.begin(), myReadyRecords.end(), it->get()),
                           myReadyRecords.end());
      myRecords.erase(it);
      isFound = true;
      break;
    }
    myRecordCount = int(myRecords.size());
  }
  qDebug("KxQClientBaseManager::remClientBase() %s returns %i", name, int(isFound));
  return isFound;
}

int KxQClientBaseManager::clientBaseCount()
{
  std::lock_guard<KxMutex> locker(myClientMutex);
  return myRecordCount;
}

void* KxQClientBaseManager::runThread(void*)
{
  threadStarted();
  // What a robot's turn changes reaches the GUI thread together.
  KxQPostBatch::begin();
  while (getRunning())
  {
    const int64_t passStarted = KxTime::clockNow();
    runPass();
    waitBetweenPasses(passStarted);
  }
  KxQPostBatch::end();
  threadFinished();
  return nullptr;
}

void KxQClientBaseManager::findCurrentRecord()
{
  const int currentId = KxQEnv::sharedCurrentRobotId();
  if (currentId == KxQ::NULL_ROBOT_ID)
  {
    myCurrentRecord = nullptr;
    return;
  }
  if (myCurrentRecord != nullptr && myCurrentRecord->myRobotId == currentId)
    return;
  myCurrentRecord = nullptr;
  for (const std::unique_ptr<Record>& record : myRecords)
  {
    if (record->myRobotId == currentId)
    {
      myCurrentRecord = record.get();
      break;
    }
  }
}

void KxQClientBaseManager::runPass()
{
  // Every connection has its turn; only sockets with something are read.
  bool isWatched = false;
  {
    std::lock_guard<KxMutex> locker(myClientMutex);
    const int count = waitReady(0);
    isWatched = count >= 0;
    noteReady(std::max(0, count));
    for (Record* record : myReadyRecords)
      record->myIsListed = false;
    myReadyRecords.clear();
    findCurrentRecord();
    myPassNext = myRecords.begin();
  }
  yieldToWaiters();
  KxTime sinceFlush;
  for (;;)
  {
    {
      // The lock is held for one connection's turn, not for the pass:
      // registering or removing a connection waits for a turn at most.
      std::lock_guard<KxMutex> locker(myClientMutex);
      if (myPassNext == myRecords.end())
        break;
      Record* record = myPassNext->get();
      ++myPassNext;
      serveInPass(record, isWatched);
    }
    yieldToWaiters();
    // A long pass hands over what it has so far.
    if (sinceFlush.elapsedMsec() >= SERVE_GATHER_MSEC)
    {
      KxQPostBatch::flush();
      sinceFlush.setToNow();
    }
  }
  KxQPostBatch::flush();
  std::lock_guard<KxMutex> locker(myClientMutex);
  ++myPassTotal;
  if (myRecordCount <= 1)
    myPassCounter = 0;
  else
    ++myPassCounter;
  if (myPassCounter > SLOW_CHECK_PASSES)
  {
    checkSlowConnections();
    myPassCounter = 0;
  }
}

void KxQClientBaseManager::serveInPass(Record* record, bool isWatched)
{
  KxClientBase* client = record->myClient;
  if (client == nullptr || client->isStopRequested())
  {
    watch(record, KxClientBase::WaitSet());
    return;
  }
  KxTime started;
  const int ready = record->myReady;
  record->myReady = 0;
  client->loopOnceOnReady(isWatched ? ready : int(KxClientBase::READY_ALL));
  if (myCurrentRecord != nullptr)
  {
    if (record == myCurrentRecord)
      myExtraTurnCounter = 0;
    else if (++myExtraTurnCounter > EXTRA_TURN_AFTER)
    {
      KxClientBase* current = myCurrentRecord->myClient;
      if (current != nullptr && !current->isStopRequested())
      {
        current->loopOnceOnReady(KxClientBase::READY_ALL);
        watch(myCurrentRecord, current->getWaitSet());
      }
      myExtraTurnCounter = 0;
    }
  }
  record->myLoopTime.add(started.elapsedMsec());
  // The turn may have closed or opened sockets.
  watch(record, client->getWaitSet());
}

void KxQClientBaseManager::waitBetweenPasses(int64_t passStarted)
{
  // A pass comes as often as one with a millisecond's pause after every
  // connection would; meanwhile a connection is served as soon as its
  // sockets have something, instead of waiting for its turn in the pass.
  KxTime started;
  int pauseMsec = 0;
  int roundMsec = SERVE_GATHER_MSEC;
  {
    std::lock_guard<KxMutex> locker(myClientMutex);
    pauseMsec = myRecordCount + 1;
    roundMsec = this->roundMsec(myRecordCount);
  }
  // The pass read every connection: it starts a round as well.
  int64_t roundStarted = passStarted;
  bool isAfterRound = true;
  while (getRunning())
  {
    const int left = pauseMsec - int(started.elapsedMsec());
    if (left <= 0)
      break;
    if (myWatchFd < 0)
    {
      KxUtil::sleepMilliseconds(left);
      break;
    }
    // A busy fleet is served a group of connections at a time, not one
    // wake for every packet. The time the round took counts, so that a
    // slow round (a loaded machine) does not also delay the next.
    const int gather = roundMsec - int(KxTime::clockNow() - roundStarted);
    if (gather > 0 || isAfterRound)
    {
      KxUtil::sleepMilliseconds(std::min(std::max(1, gather), left));
      isAfterRound = false;
      continue;
    }
    // Without the lock, so that registering and removing never wait for
    // the pause.
    const int count = waitReady(left);
    if (count < 0)
    {
      KxUtil::sleepMilliseconds(1);
      continue;
    }
    if (count == 0)
      continue;
    roundStarted = KxTime::clockNow();
    isAfterRound = true;
    {
      std::lock_guard<KxMutex> locker(myClientMutex);
      noteReady(count);
      serveReady();
      roundMsec = this->roundMsec(myRecordCount);
    }
    yieldToWaiters();
  }
}

int KxQClientBaseManager::roundMsec(int connections)
{
  return std::min<int>(SERVE_ROUND_MAX_MSEC,
                       SERVE_GATHER_MSEC + connections * SERVE_ROUND_USEC_PER_CONNECTION / 1000);
}

int KxQClientBaseManager::waitReady(int msec)
{
  if (myWatchFd < 0)
    return -1;
  myEvents.resize(MAX_EVENTS);
  const int count = ::epoll_wait(myWatchFd, myEvents.data(), int(myEvents.size()), msec);
  if (count < 0)
    return errno == EINTR ? 0 : -1;
  return count;
}

void KxQClientBaseManager::noteReady(int count)
{
  for (int i = 0; i < count; ++i)
  {
    const int fd = myEvents[size_t(i)].data.fd;
    auto owner = myFdOwners.find(fd);
    if (owner == myFdOwners.end())
    {
      // Nobody reads it any more: it must not wake the thread again.
      ::epoll_ctl(myWatchFd, EPOLL_CTL_DEL, fd, nullptr);
      continue;
    }
    Record* record = owner->second;
    if (!record->myIsListed)
    {
      record->myIsListed = true;
      myReadyRecords.push_back(record);
    }
    // Room to write alone is no reason to read: the turn only sends.
    if (fd != record->myWatched.tcpFd)
      record->myReady |= KxClientBase::READY_UDP;
    else if ((myEvents[size_t(i)].events & ~uint32_t(EPOLLOUT)) != 0)
      record->myReady |= KxClientBase::READY_TCP;
  }
}

void KxQClientBaseManager::serveReady()
{
  size_t served = 0;
  int64_t started = KxTime::clockNow();
  for (; served < myReadyRecords.size(); ++served)
  {
    // A queued waiter goes first; the rest stay listed (their sockets
    // still wake the next wait) and keep what was found ready.
    if (served > 0 && myLockWaiters.load() > 0)
      break;
    Record* record = myReadyRecords[served];
    record->myIsListed = false;
    KxClientBase* client = record->myClient;
    if (client == nullptr || client->isStopRequested())
    {
      record->myReady = 0;
      watch(record, KxClientBase::WaitSet());
      continue;
    }
    const int ready = record->myReady;
    record->myReady = 0;
    client->loopOnceOnReady(ready);
    // One clock read a turn: the end of one turn starts the next.
    const int64_t ended = KxTime::clockNow();
    record->myLoopTime.add(double(ended - started));
    started = ended;
    watch(record, client->getWaitSet());
  }
  myReadyRecords.erase(myReadyRecords.begin(), myReadyRecords.begin() + std::ptrdiff_t(served));
  // One hand-over for the round, not one for every robot.
  KxQPostBatch::flush();
}

void KxQClientBaseManager::watch(Record* record, const KxClientBase::WaitSet& now)
{
  if (myWatchFd < 0)
    return;
  KxClientBase::WaitSet& old = record->myWatched;
  KxClientBase::WaitSet watched = now;
  // Another state may mean other sockets under the same numbers.
  const bool isRenewed = now.stateSerial != old.stateSerial;
  if (isRenewed || now.tcpFd != old.tcpFd || now.isSending != old.isSending)
  {
    if (now.tcpFd != old.tcpFd)
      unwatchFd(record, old.tcpFd);
    // Only whether it is sending changed: the socket is watched already.
    const bool isWatched = !isRenewed && now.tcpFd == old.tcpFd && old.tcpFd >= 0;
    if (!watchFd(record, now.tcpFd, now.isSending, isWatched))
      watched.tcpFd = -1;
  }
  if (isRenewed || now.udpFd != old.udpFd)
  {
    if (now.udpFd != old.udpFd)
      unwatchFd(record, old.udpFd);
    if (!watchFd(record, now.udpFd, false))
      watched.udpFd = -1;
  }
  old = watched;
}

bool KxQClientBaseManager::watchFd(Record* record, int fd, bool isSending, bool isWatched)
{
  if (fd < 0)
    return true;
  epoll_event event{};
  event.events = EPOLLIN | (isSending ? EPOLLOUT : 0u);
  event.data.fd = fd;
  // One call in the usual case: a change to a watched socket, or a new one.
  bool isDone = isWatched && ::epoll_ctl(myWatchFd, EPOLL_CTL_MOD, fd, &event) == 0;
  if (!isDone)
    isDone = ::epoll_ctl(myWatchFd, EPOLL_CTL_ADD, fd, &event) == 0 ||
             (errno == EEXIST && ::epoll_ctl(myWatchFd, EPOLL_CTL_MOD, fd, &event) == 0);
  if (!isDone)
  {
    KxLog::log(KxLog::Verbose, "KxQClientBaseManager: cannot watch socket %d (error %d)", fd,
               errno);
    // Read on every turn until a later turn watches it.
    record->myReady = KxClientBase::READY_ALL;
    return false;
  }
  Record*& owner = myFdOwners[fd];
  // The number was closed and reused by another connection: the old
  // owner no longer has it.
  if (owner != nullptr && owner != record)
  {
    if (owner->myWatched.tcpFd == fd)
      owner->myWatched.tcpFd = -1;
    if (owner->myWatched.udpFd == fd)
      owner->myWatched.udpFd = -1;
  }
  owner = record;
  return true;
}

void KxQClientBaseManager::unwatchFd(Record* record, int fd)
{
  if (fd < 0)
    return;
  auto owner = myFdOwners.find(fd);
  if (owner == myFdOwners.end() || owner->second != record)
    return;
  // Fails harmlessly when the socket is closed already.
  ::epoll_ctl(myWatchFd, EPOLL_CTL_DEL, fd, nullptr);
  myFdOwners.erase(owner);
}

void KxQClientBaseManager::checkSlowConnections()
{
  ++mySlowCheckCount;
  Record* slowest = nullptr;
  double slowestAverage = -std::numeric_limits<double>::infinity();
  for (const std::unique_ptr<Record>& record : myRecords)
  {
    const double average = record->myLoopTime.getAverage();
    if (average > slowestAverage)
    {
      slowestAverage = average;
      slowest = record.get();
    }
  }
  const double currentAverage =
    myCurrentRecord != nullptr ? myCurrentRecord->myLoopTime.getAverage() : 0;
  if (slowest == nullptr || myCurrentRecord == nullptr || slowest == myCurrentRecord ||
      slowestAverage <= 2 * currentAverage)
    return;
  if (slowest->myLastSlowTime.elapsedMsec() >= SLOW_RESET_MSEC)
  {
    slowest->mySlowCount = 0;
    slowest->myIsWarned = false;
  }
  ++slowest->mySlowCount;
  slowest->myLastSlowTime.setToNow();
  if (slowest->mySlowCount == SLOW_WARNING_COUNT && !slowest->myIsWarned)
  {
    slowest->myIsWarned = true;
    KxLog::log(KxLog::Normal,
               "The connection to robot %s appears to be unusually slow (avg loop time = %.1f "
               "msecs)",
               slowest->myClient != nullptr ? slowest->myClient->getRobotName() : "",
               slowestAverage);
  }
  else if (slowest->mySlowCount > SLOW_COUNT_LIMIT)
  {
    slowest->mySlowCount = 0;
    slowest->myIsWarned = false;
  }
}
