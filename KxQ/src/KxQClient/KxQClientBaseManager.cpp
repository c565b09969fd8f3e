#include "KxQClient/KxQClientBaseManager.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHooks.h"
#include "KxQCore/KxQPostBatch.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QtDebug>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>

namespace
{
std::atomic<KxQClientBaseManager *> ourInstance{nullptr};

std::mutex &instanceMutex()
{
  static std::mutex mutex;
  return mutex;
}

/// Which of a connection's sockets have something to read now
/// (KxClientBase::Ready bits); all of them when the look fails.
int readyNow(const KxClientBase::WaitSet &set)
{
  pollfd fds[2];
  nfds_t count = 0;
  if (set.tcpFd >= 0)
    fds[count++] = {set.tcpFd, POLLIN, 0};
  if (set.udpFd >= 0)
    fds[count++] = {set.udpFd, POLLIN, 0};
  if (count == 0)
    return 0;
  if (::poll(fds, count, 0) < 0)
    return KxClientBase::READY_ALL;
  int ready = 0;
  for (nfds_t i = 0; i < count; ++i)
    if (fds[i].revents != 0)
      ready |= fds[i].fd == set.tcpFd ? KxClientBase::READY_TCP : KxClientBase::READY_UDP;
  return ready;
}

/// From the socket's opening until it closes.
bool isOpenState(int state)
{
  return state == KxClientBase::STATE_OPENED_SOCKET ||
         state == KxClientBase::STATE_EXCHANGED_INTROS ||
         state == KxClientBase::STATE_WAITING_LIST || state == KxClientBase::STATE_CONNECTED;
}

// The thread must have ended before the application and the statics it
// reads go away.
void joinAtExit()
{
  KxQClientBaseManager::joinIt();
}

// The environment's shutdown hurries the thread and stops it (KxQHooks).
const bool networkHooksSet = []
{
  KxQHooks::get().stopNetworkThread = &KxQClientBaseManager::stopIt;
  KxQHooks::get().hurryNetworkThread = &KxQClientBaseManager::hurryIt;
  return true;
}();

/// Set on the thread that hurry started.
thread_local bool tlsIsHurriedLoop = false;
/// Set while the calling thread holds its manager's loop.
thread_local bool tlsHoldsLoop = false;
} // namespace

/// The loop moved off the idle class: it takes the loop as soon as the idle
/// thread lets it go, at its next wait or turn.
class KxQClientBaseManager::HurriedLoop : public KxASyncTask
{
public:
  explicit HurriedLoop(KxQClientBaseManager *manager) : myManager(manager)
  {
    setThreadName("KxQClientBaseManager");
  }
  ~HurriedLoop() override { stopAndJoin("KxQClientBaseManager::HurriedLoop"); }

  void *runThread(void *) override
  {
    threadStarted();
    tlsIsHurriedLoop = true;
    myManager->myIsHurried.store(true);
    myManager->wakeThread();
    myManager->myLoopMutex.lock();
    tlsHoldsLoop = true;
    myManager->runLoop();
    if (tlsHoldsLoop)
      myManager->myLoopMutex.unlock();
    tlsHoldsLoop = false;
    myManager->myLoopThreads.fetch_sub(1);
    threadFinished();
    return nullptr;
  }
  /// Its loop is the manager's: stopping it stops the manager.
  void stopRunning() override
  {
    KxASyncTask::stopRunning();
    myManager->stopRunning();
  }

private:
  KxQClientBaseManager *myManager;
};

KxQClientBaseManager::Record::Record(int robotId, KxClientBase *client)
    : myRobotId(robotId), myClient(client), myLoopTime(LOOP_TIME_WINDOW), mySlowCount(0),
      myIsWarned(false), myReady(KxClientBase::READY_ALL), myIsListed(false), myIsRemoved(false),
      myIsClosing(false)
{
}

KxQClientBaseManager *KxQClientBaseManager::getIt()
{
  if (ourInstance.load() == nullptr)
  {
    std::lock_guard<std::mutex> locker(instanceMutex());
    if (ourInstance.load() == nullptr)
    {
      KxQClientBaseManager *manager = new KxQClientBaseManager();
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
  KxQClientBaseManager *manager = ourInstance.load();
  if (manager != nullptr)
    manager->stopRunning();
}

void KxQClientBaseManager::stopRunning()
{
  KxASyncTask::stopRunning();
  // A thread waiting on quiet sockets sees the stop at once.
  wakeThread();
}

void KxQClientBaseManager::wakeThread()
{
  if (myWakeFd < 0 || myIsWoken.exchange(true))
    return;
  const uint64_t one = 1;
  if (::write(myWakeFd, &one, sizeof one) < 0)
    KxLog::log(KxLog::Verbose, "KxQClientBaseManager: cannot wake the thread (error %d)", errno);
}

void KxQClientBaseManager::joinIt()
{
  KxQClientBaseManager *manager = ourInstance.load();
  if (manager == nullptr)
    return;
  manager->stopAndJoin("KxQClientBaseManager::joinIt");
  manager->joinHurried();
}

void KxQClientBaseManager::restartIt()
{
  KxQClientBaseManager *manager = ourInstance.load();
  if (manager == nullptr || (manager->getRunning() && !manager->isHurried()))
    return;
  manager->stopAndJoin("KxQClientBaseManager::restartIt");
  manager->joinHurried();
  manager->runAsync();
}

void KxQClientBaseManager::hurryIt()
{
  KxQClientBaseManager *manager = ourInstance.load();
  if (manager != nullptr)
    manager->hurry();
}

void KxQClientBaseManager::hurry()
{
  std::lock_guard<std::mutex> locker(myHurryMutex);
  if (myHurriedLoop != nullptr || !getRunning())
    return;
  auto loop = std::make_unique<HurriedLoop>(this);
  // Known as the loop's before it runs a turn.
  myHurriedThread.store(loop.get());
  myLoopThreads.fetch_add(1);
  // A thread takes its creator's scheduling class: this one the caller's.
  if (loop->create(true, false) != 0)
  {
    myLoopThreads.fetch_sub(1);
    myHurriedThread.store(nullptr);
    KxLog::log(KxLog::Terse, "KxQClientBaseManager: cannot move the loop off the idle class");
    return;
  }
  KxLog::log(KxLog::Normal, "KxQClientBaseManager: the loop moves off the idle class");
  myHurriedLoop = std::move(loop);
}

void KxQClientBaseManager::joinHurried()
{
  std::unique_ptr<HurriedLoop> loop;
  {
    std::lock_guard<std::mutex> locker(myHurryMutex);
    loop.swap(myHurriedLoop);
  }
  // Its destructor stops the loop and waits for the thread.
  loop.reset();
  myHurriedThread.store(nullptr);
  myIsHurried.store(false);
}

bool KxQClientBaseManager::isLoopOn() const
{
  return getRunning() && (tlsIsHurriedLoop || !myIsHurried.load());
}

bool KxQClientBaseManager::isLoopThread() const
{
  const KxThread *self = KxThread::self();
  return self != nullptr && (self == this || self == myHurriedThread.load());
}

void KxQClientBaseManager::letLoopGo()
{
  tlsHoldsLoop = false;
  myLoopMutex.unlock();
}

bool KxQClientBaseManager::takeLoopBack()
{
  // The idle thread whose loop has moved leaves it as it is.
  if (!tlsIsHurriedLoop && myIsHurried.load())
    return false;
  myLoopMutex.lock();
  tlsHoldsLoop = true;
  // Moved while it waited for the lock.
  return isLoopOn() || !getRunning();
}

bool KxQClientBaseManager::sleepLetGo(int msec)
{
  letLoopGo();
  KxUtil::sleepMilliseconds(msec);
  return takeLoopBack();
}

int KxQClientBaseManager::waitReadyLetGo(int msec, bool *isOwn)
{
  *isOwn = true;
  if (myWatchFd < 0)
    return -1;
  // The wait's own: the loop's list is another thread's meanwhile.
  thread_local std::vector<epoll_event> events;
  events.resize(MAX_EVENTS);
  letLoopGo();
  const int count = ::epoll_wait(myWatchFd, events.data(), int(events.size()), msec);
  const int error = errno;
  *isOwn = takeLoopBack();
  // What it found stays ready for the thread that took the loop.
  if (!*isOwn)
    return 0;
  if (count < 0)
    return error == EINTR ? 0 : -1;
  myEvents.assign(events.begin(), events.begin() + count);
  return count;
}

KxQClientBaseManager::KxQClientBaseManager()
    : myHasChanges(false), myServing(nullptr), myRecordCount(0), myCurrentRecord(nullptr),
      myExtraTurnCounter(0), myPassCounter(0), mySlowCheckCount(0), myPassTotal(0),
      myPassNext(myRecords.end()), myWatchFd(::epoll_create1(EPOLL_CLOEXEC)),
      myWakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
  setThreadName("KxQClientBaseManager");
  if (myWatchFd < 0)
    KxLog::log(KxLog::Terse,
               "KxQClientBaseManager: cannot watch sockets (error %d), every "
               "connection is read every pass",
               errno);
  if (myWatchFd >= 0 && myWakeFd >= 0)
  {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = myWakeFd;
    ::epoll_ctl(myWatchFd, EPOLL_CTL_ADD, myWakeFd, &event);
  }
}

KxQClientBaseManager::~KxQClientBaseManager()
{
  stopAndJoin("KxQClientBaseManager::~KxQClientBaseManager");
  joinHurried();
  if (myWatchFd >= 0)
    ::close(myWatchFd);
  if (myWakeFd >= 0)
    ::close(myWakeFd);
}

bool KxQClientBaseManager::addClientBase(int robotId, KxClientBase *client)
{
  std::lock_guard<std::mutex> locker(myChangeMutex);
  if (!myRegistered.insert(client).second)
    return false;
  // The thread uses the connection only once it has taken it on.
  if (client != nullptr)
    client->setReceiveBudget(TURN_MAX_PACKETS, TURN_MAX_MSEC);
  myAdded.emplace_back(robotId, client);
  myHasChanges.store(true);
  return true;
}

bool KxQClientBaseManager::remClientBase(KxClientBase *client)
{
  const char *name = client != nullptr ? client->getRobotName() : "";
  qDebug("KxQClientBaseManager::remClientBase() %s", name);
  // From its own turn nothing waits.
  const bool isOwnThread = isLoopThread();
  bool isFound = false;
  {
    std::lock_guard<std::mutex> locker(myChangeMutex);
    qDebug("KxQClientBaseManager::remClientBase() %s locked", name);
    isFound = myRegistered.erase(client) > 0;
    if (isFound)
    {
      // Not closed when another connection comes at the same address.
      myClosingAsked.erase(client);
      auto added = std::find_if(myAdded.begin(), myAdded.end(),
                                [client](const std::pair<int, KxClientBase *> &entry)
                                { return entry.second == client; });
      if (added != myAdded.end())
        myAdded.erase(added);
      else
        myRemoved.push_back(client);
      myHasChanges.store(true);
    }
  }
  // A turn of it under way ends first. A turn that begins after the
  // removal was asked for sees it as it begins (under the serve lock),
  // so none begins once this wait is over.
  if (isFound && !isOwnThread)
  {
    std::unique_lock<std::mutex> locker(myServeMutex);
    myTurnEnded.wait(locker, [this, client] { return myServing != client; });
  }
  qDebug("KxQClientBaseManager::remClientBase() %s returns %i", name, int(isFound));
  return isFound;
}

bool KxQClientBaseManager::isLetGo(KxClientBase *client)
{
  if (myLoopThreads.load() == 0)
    return true;
  std::lock_guard<std::mutex> locker(myChangeMutex);
  return myRegistered.count(client) == 0 &&
         std::find(myRemoved.begin(), myRemoved.end(), client) == myRemoved.end();
}

bool KxQClientBaseManager::isLetGoByAll(KxClientBase *client)
{
  KxQClientBaseManager *manager = ourInstance.load();
  return manager == nullptr || manager->isLetGo(client);
}

bool KxQClientBaseManager::isServingByAll()
{
  KxQClientBaseManager *manager = ourInstance.load();
  return manager != nullptr && manager->myLoopThreads.load() > 0 && manager->getRunning();
}

int KxQClientBaseManager::clientBaseCount()
{
  std::lock_guard<std::mutex> locker(myChangeMutex);
  return int(myRegistered.size());
}

int KxQClientBaseManager::clientBaseCountByAll()
{
  KxQClientBaseManager *manager = ourInstance.load();
  return manager != nullptr ? manager->clientBaseCount() : 0;
}

void KxQClientBaseManager::closeSoon(KxClientBase *client)
{
  if (client == nullptr)
    return;
  client->disconnectSoon();
  {
    std::lock_guard<std::mutex> locker(myChangeMutex);
    if (myRegistered.count(client) == 0 || !myClosingAsked.insert(client).second)
      return;
    myHasChanges.store(true);
  }
  // A thread waiting on quiet sockets takes it on at once.
  wakeThread();
}

void KxQClientBaseManager::holdPasses(bool isHeld)
{
  myIsPassHeld.store(isHeld);
  if (!isHeld)
    wakeThread();
}

void KxQClientBaseManager::closeSoonByAll(KxClientBase *client)
{
  KxQClientBaseManager *manager = ourInstance.load();
  if (manager != nullptr)
    manager->closeSoon(client);
  else if (client != nullptr)
    client->disconnectSoon();
}

int KxQClientBaseManager::openClientBaseCount()
{
  std::lock_guard<std::mutex> locker(myChangeMutex);
  // A registered connection is not deleted before it is unregistered,
  // which takes this lock.
  return int(std::count_if(myRegistered.begin(), myRegistered.end(),
                           [](KxClientBase *client)
                           { return client != nullptr && isOpenState(client->getState()); }));
}

void KxQClientBaseManager::applyChanges()
{
  if (!myHasChanges.load())
    return;
  // The lists are taken out under the lock and applied outside it: the
  // thread, preempted on a loaded machine while it held the lock through
  // a thousand removals, kept the GUI thread waiting.
  std::vector<KxClientBase *> removed;
  std::vector<std::pair<int, KxClientBase *>> added;
  std::unordered_set<KxClientBase *> closing;
  {
    std::lock_guard<std::mutex> locker(myChangeMutex);
    myHasChanges.store(false);
    // Copied, not taken: a removal is let go (isLetGo) once it is applied.
    removed = myRemoved;
    added.swap(myAdded);
    closing.swap(myClosingAsked);
    myRecordCount = int(myRegistered.size());
  }
  for (KxClientBase *client : removed)
  {
    auto of = myRecordOf.find(client);
    if (of == myRecordOf.end())
      continue;
    Record *record = of->second;
    myRecordOf.erase(of);
    record->myIsRemoved = true;
    ++myRemovedRecordCount;
    watch(record, KxClientBase::WaitSet());
  }
  if (!removed.empty())
  {
    // Other threads only append to the list.
    std::lock_guard<std::mutex> locker(myChangeMutex);
    myRemoved.erase(myRemoved.begin(), myRemoved.begin() + ptrdiff_t(removed.size()));
  }
  for (const std::pair<int, KxClientBase *> &entry : added)
  {
    myRecords.push_back(std::make_unique<Record>(entry.first, entry.second));
    myRecordOf[entry.second] = myRecords.back().get();
  }
  for (KxClientBase *client : closing)
  {
    auto of = myRecordOf.find(client);
    if (of == myRecordOf.end() || of->second->myIsClosing)
      continue;
    of->second->myIsClosing = true;
    myClosingRecords.push_back(of->second);
  }
}

bool KxQClientBaseManager::beginTurn(Record *record)
{
  std::lock_guard<std::mutex> locker(myServeMutex);
  applyChanges();
  if (record->myIsRemoved)
    return false;
  myServing = record->myClient;
  return true;
}

bool KxQClientBaseManager::endTurn(Record *record)
{
  {
    std::lock_guard<std::mutex> locker(myServeMutex);
    myServing = nullptr;
    applyChanges();
  }
  myTurnEnded.notify_all();
  return !record->myIsRemoved;
}

void KxQClientBaseManager::dropRemoved()
{
  applyChanges();
  // Most passes have nothing to drop: the list is not walked for them.
  if (myRemovedRecordCount == 0)
    return;
  myRemovedRecordCount = 0;
  for (auto it = myRecords.begin(); it != myRecords.end();)
  {
    Record *record = it->get();
    if (!record->myIsRemoved)
    {
      ++it;
      continue;
    }
    if (myCurrentRecord == record)
      myCurrentRecord = nullptr;
    if (myPassNext == it)
      ++myPassNext;
    watch(record, KxClientBase::WaitSet());
    myReadyRecords.erase(std::remove(myReadyRecords.begin(), myReadyRecords.end(), record),
                         myReadyRecords.end());
    if (record->myIsClosing)
      myClosingRecords.erase(std::remove(myClosingRecords.begin(), myClosingRecords.end(), record),
                             myClosingRecords.end());
    it = myRecords.erase(it);
  }
}

void *KxQClientBaseManager::runThread(void *)
{
  threadStarted();
  myLoopThreads.fetch_add(1);
  myLoopMutex.lock();
  tlsHoldsLoop = true;
  runLoop();
  if (tlsHoldsLoop)
    myLoopMutex.unlock();
  tlsHoldsLoop = false;
  myLoopThreads.fetch_sub(1);
  threadFinished();
  return nullptr;
}

void KxQClientBaseManager::runLoop()
{
  // What a robot's turn changes reaches the GUI thread together.
  KxQPostBatch::begin();
  while (isLoopOn())
  {
    const int64_t passStarted = KxTime::clockNow();
    runPass();
    waitBetweenPasses(passStarted);
  }
  KxQPostBatch::end();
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
  for (const std::unique_ptr<Record> &record : myRecords)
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
  dropRemoved();
  const int count = waitReady(0);
  const bool isWatched = count >= 0;
  noteReady(std::max(0, count));
  for (Record *record : myReadyRecords)
    record->myIsListed = false;
  myReadyRecords.clear();
  findCurrentRecord();
  myPassNext = myRecords.begin();
  KxTime sinceFlush;
  // A loop moved off the idle thread goes on from its next turn.
  while (myPassNext != myRecords.end() && isLoopOn())
  {
    Record *record = myPassNext->get();
    ++myPassNext;
    serveInPass(record, isWatched);
    // A long pass hands over what it has so far.
    if (sinceFlush.elapsedMsec() >= SERVE_GATHER_MSEC)
    {
      KxQPostBatch::flush();
      sinceFlush.setToNow();
    }
  }
  KxQPostBatch::flush();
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

void KxQClientBaseManager::serveInPass(Record *record, bool isWatched)
{
  if (!beginTurn(record))
    return;
  KxClientBase *client = record->myClient;
  if (client == nullptr || client->isStopRequested())
  {
    watch(record, KxClientBase::WaitSet());
    endTurn(record);
    return;
  }
  KxTime started;
  const int ready = record->myReady;
  record->myReady = 0;
  client->loopOnceOnReady(isWatched ? ready : int(KxClientBase::READY_ALL));
  // The turn may have closed or opened sockets.
  if (!record->myIsRemoved)
    watch(record, client->getWaitSet());
  if (!endTurn(record))
    return;
  if (myCurrentRecord != nullptr)
  {
    if (record == myCurrentRecord)
      myExtraTurnCounter = 0;
    else if (++myExtraTurnCounter > EXTRA_TURN_AFTER)
    {
      if (beginTurn(myCurrentRecord))
      {
        KxClientBase *current = myCurrentRecord->myClient;
        if (current != nullptr && !current->isStopRequested())
        {
          // So soon after its last turn it mostly has nothing: a look at
          // its sockets costs one system call, a read of each one apiece.
          const int ready =
              isWatched ? readyNow(current->getWaitSet()) : int(KxClientBase::READY_ALL);
          // What it reads now its turn in this pass need not read again.
          myCurrentRecord->myReady &= ~ready;
          current->loopOnceOnReady(ready);
          if (!myCurrentRecord->myIsRemoved)
            watch(myCurrentRecord, current->getWaitSet());
        }
        endTurn(myCurrentRecord);
      }
      myExtraTurnCounter = 0;
    }
  }
  record->myLoopTime.add(started.elapsedMsec());
}

void KxQClientBaseManager::waitBetweenPasses(int64_t passStarted)
{
  // A pass comes as often as one with a millisecond's pause after every
  // connection would, but in a large fleet at least every passPeriodMsec
  // from its start, so that no connection waits long for its turn;
  // meanwhile a connection is served as soon as its sockets have
  // something, instead of waiting for its turn in the pass.
  KxTime started;
  const int sincePass = int(KxTime::clockNow() - passStarted);
  const int pauseMsec =
      std::max(1, std::min(myRecordCount + 1, passPeriodMsec(myRecordCount) - sincePass));
  int roundMsec = this->roundMsec(myRecordCount);
  // The pass read every connection: it starts a round as well.
  int64_t roundStarted = passStarted;
  bool isAfterRound = true;
  while (isLoopOn())
  {
    int left = pauseMsec - int(started.elapsedMsec());
    if (left <= 0 && myIsPassHeld.load())
    {
      // Held by a test: rounds go on, the next pass waits.
      myIsHoldingPasses.store(true);
      left = SERVE_GATHER_MSEC;
    }
    if (left <= 0)
    {
      // A gather that slept past the pause (a loaded machine) still serves
      // what came meanwhile, instead of leaving it to its turn in the pass.
      if (!isAfterRound && myWatchFd >= 0)
      {
        const int count = waitReady(0);
        if (count > 0)
        {
          noteReady(count);
          serveReady();
          serveClosing();
        }
      }
      break;
    }
    if (myWatchFd < 0)
    {
      if (!sleepLetGo(left))
        return;
      break;
    }
    // A busy fleet is served a group of connections at a time, not one
    // wake for every packet. The time the round took counts, so that a
    // slow round (a loaded machine) does not also delay the next.
    const int gather = roundMsec - int(KxTime::clockNow() - roundStarted);
    if (gather > 0 || isAfterRound)
    {
      if (!sleepLetGo(std::min(std::max(1, gather), left)))
        return;
      isAfterRound = false;
      continue;
    }
    // Connections closing are served a round apart, quiet as they are.
    bool isOwn = true;
    const int count = waitReadyLetGo(
        myClosingRecords.empty() ? left : std::min<int>(left, SERVE_GATHER_MSEC), &isOwn);
    if (!isOwn)
      return;
    if (count < 0)
    {
      if (!sleepLetGo(1))
        return;
      continue;
    }
    if (count == 0)
    {
      serveClosing();
      continue;
    }
    roundStarted = KxTime::clockNow();
    isAfterRound = true;
    noteReady(count);
    serveReady();
    serveClosing();
    roundMsec = this->roundMsec(myRecordCount);
  }
  myIsHoldingPasses.store(false);
}

int KxQClientBaseManager::passPeriodMsec(int connections)
{
  return std::max<int>(PASS_PERIOD_MSEC, connections * PASS_PERIOD_USEC_PER_CONNECTION / 1000);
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
    if (fd == myWakeFd)
    {
      myIsWoken.store(false);
      uint64_t wakes = 0;
      if (::read(myWakeFd, &wakes, sizeof wakes) < 0 && errno != EAGAIN)
        KxLog::log(KxLog::Verbose, "KxQClientBaseManager: cannot read its wake-up (error %d)",
                   errno);
      continue;
    }
    auto owner = myFdOwners.find(fd);
    if (owner == myFdOwners.end())
    {
      // Nobody reads it any more: it must not wake the thread again.
      ::epoll_ctl(myWatchFd, EPOLL_CTL_DEL, fd, nullptr);
      continue;
    }
    Record *record = owner->second;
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
  // By index: a removal during a turn only marks its record, the list
  // stays as it is until the next pass.
  for (; served < myReadyRecords.size(); ++served)
  {
    Record *record = myReadyRecords[served];
    record->myIsListed = false;
    if (!beginTurn(record))
      continue;
    KxClientBase *client = record->myClient;
    if (client == nullptr || client->isStopRequested())
    {
      record->myReady = 0;
      watch(record, KxClientBase::WaitSet());
      endTurn(record);
      continue;
    }
    const int ready = record->myReady;
    record->myReady = 0;
    client->loopOnceOnReady(ready);
    // One clock read a turn: the end of one turn starts the next.
    const int64_t ended = KxTime::clockNow();
    record->myLoopTime.add(double(ended - started));
    started = ended;
    if (!record->myIsRemoved)
      watch(record, client->getWaitSet());
    endTurn(record);
  }
  myReadyRecords.clear();
  // One hand-over for the round, not one for every robot.
  KxQPostBatch::flush();
}

void KxQClientBaseManager::serveClosing()
{
  applyChanges();
  if (myClosingRecords.empty())
    return;
  // By index: a turn's changes may add to the list.
  for (size_t i = 0; i < myClosingRecords.size(); ++i)
  {
    Record *record = myClosingRecords[i];
    bool isClosed = true;
    if (beginTurn(record))
    {
      KxClientBase *client = record->myClient;
      if (client != nullptr && !client->isStopRequested())
      {
        client->loopOnceOnReady(0);
        if (!record->myIsRemoved)
          watch(record, client->getWaitSet());
        isClosed = !isOpenState(client->getState());
      }
      if (!endTurn(record))
        isClosed = true;
    }
    if (isClosed)
      record->myIsClosing = false;
  }
  myClosingRecords.erase(std::remove_if(myClosingRecords.begin(), myClosingRecords.end(),
                                        [](const Record *record) { return !record->myIsClosing; }),
                         myClosingRecords.end());
  KxQPostBatch::flush();
}

void KxQClientBaseManager::watch(Record *record, const KxClientBase::WaitSet &now)
{
  if (myWatchFd < 0)
    return;
  KxClientBase::WaitSet &old = record->myWatched;
  KxClientBase::WaitSet watched = now;
  // Another state may mean other sockets under the same numbers.
  const bool isRenewed = now.stateSerial != old.stateSerial;
  // Closed sockets left the watch set as they closed. The empty set of a
  // connection that stops or goes is not the connection's: it closed none.
  const bool isOwnSet = now.stateSerial != 0 || now.closeSerial != 0;
  const bool isClosed = isOwnSet && now.closeSerial != old.closeSerial;
  if (isRenewed || now.tcpFd != old.tcpFd || now.isSending != old.isSending)
  {
    if (now.tcpFd != old.tcpFd)
      unwatchFd(record, old.tcpFd, isClosed);
    // Only whether it is sending changed: the socket is watched already.
    const bool isWatched = !isRenewed && now.tcpFd == old.tcpFd && old.tcpFd >= 0;
    if (!watchFd(record, now.tcpFd, now.isSending, isWatched))
      watched.tcpFd = -1;
  }
  if (isRenewed || now.udpFd != old.udpFd)
  {
    if (now.udpFd != old.udpFd)
      unwatchFd(record, old.udpFd, isClosed);
    if (!watchFd(record, now.udpFd, false))
      watched.udpFd = -1;
  }
  old = watched;
}

bool KxQClientBaseManager::watchFd(Record *record, int fd, bool isSending, bool isWatched)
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
  Record *&owner = myFdOwners[fd];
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

void KxQClientBaseManager::unwatchFd(Record *record, int fd, bool isClosed)
{
  if (fd < 0)
    return;
  auto owner = myFdOwners.find(fd);
  if (owner == myFdOwners.end() || owner->second != record)
    return;
  // A closed socket's number may be another thread's file by now.
  if (!isClosed)
    ::epoll_ctl(myWatchFd, EPOLL_CTL_DEL, fd, nullptr);
  myFdOwners.erase(owner);
}

void KxQClientBaseManager::checkSlowConnections()
{
  ++mySlowCheckCount;
  Record *slowest = nullptr;
  double slowestAverage = -std::numeric_limits<double>::infinity();
  for (const std::unique_ptr<Record> &record : myRecords)
  {
    if (record->myIsRemoved)
      continue;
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
    // Its name is read as in a turn of it: it may be being removed.
    if (!beginTurn(slowest))
      return;
    KxLog::log(KxLog::Normal,
               "The connection to robot %s appears to be unusually slow (avg loop time = %.1f "
               "msecs)",
               slowest->myClient != nullptr ? slowest->myClient->getRobotName() : "",
               slowestAverage);
    endTurn(slowest);
  }
  else if (slowest->mySlowCount > SLOW_COUNT_LIMIT)
  {
    slowest->mySlowCount = 0;
    slowest->myIsWarned = false;
  }
}
