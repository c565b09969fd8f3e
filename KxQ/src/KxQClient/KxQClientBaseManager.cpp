#include "KxQClient/KxQClientBaseManager.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPostBatch.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>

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
    myIsWarned(false)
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
  : myRecordCount(0), myCurrentRecord(nullptr), myExtraTurnCounter(0), myPassCounter(0),
    mySlowCheckCount(0), myPassTotal(0), myRegistration(0), myWaitRegistration(0)
{
  myClientMutex.setLogName("KxQClientBaseManager::myClientMutex");
  setThreadName("KxQClientBaseManager");
}

KxQClientBaseManager::~KxQClientBaseManager()
{
  stopAndJoin("KxQClientBaseManager::~KxQClientBaseManager");
}

bool KxQClientBaseManager::addClientBase(int robotId, KxClientBase* client)
{
  std::lock_guard<KxMutex> locker(myClientMutex);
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
    ++myRegistration;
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
    std::lock_guard<KxMutex> locker(myClientMutex);
    qDebug("KxQClientBaseManager::remClientBase() %s locked", name);
    for (auto it = myRecords.begin(); it != myRecords.end(); ++it)
    {
      if ((*it)->myClient != client)
        continue;
      if (myCurrentRecord == it->get())
        myCurrentRecord = nullptr;
      myRecords.erase(it);
      ++myRegistration;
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
    runPass();
    waitBetweenPasses();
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
  std::lock_guard<KxMutex> locker(myClientMutex);
  findCurrentRecord();
  for (const std::unique_ptr<Record>& record : myRecords)
  {
    KxClientBase* client = record->myClient;
    if (client == nullptr || client->isStopRequested())
      continue;
    KxTime started;
    client->loopOnce();
    if (myCurrentRecord != nullptr)
    {
      if (record.get() == myCurrentRecord)
        myExtraTurnCounter = 0;
      else if (++myExtraTurnCounter > EXTRA_TURN_AFTER)
      {
        KxClientBase* current = myCurrentRecord->myClient;
        if (current != nullptr && !current->isStopRequested())
          current->loopOnce();
        myExtraTurnCounter = 0;
      }
    }
    KxQPostBatch::flush();
    record->myLoopTime.add(started.elapsedMsec());
  }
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

void KxQClientBaseManager::waitBetweenPasses()
{
  // A pass comes as often as one with a millisecond's pause after every
  // connection would; meanwhile a connection is served as soon as its
  // sockets have something, instead of waiting for its turn in the pass.
  KxTime started;
  int pauseMsec = 0;
  {
    std::lock_guard<KxMutex> locker(myClientMutex);
    pauseMsec = myRecordCount + 1;
    collectWaitSets();
  }
  while (getRunning())
  {
    const int left = pauseMsec - int(started.elapsedMsec());
    if (left <= 0)
      break;
    // Without the lock, so that registering and removing never wait for
    // the pause.
    const int ready = KxClientBase::waitForAny(myWaitSets, myReady, left);
    if (ready < 0)
    {
      KxUtil::sleepMilliseconds(1);
      continue;
    }
    if (ready == 0)
      continue;
    {
      std::lock_guard<KxMutex> locker(myClientMutex);
      serveReady();
    }
    // A busy fleet is served a group of connections at a time, not one
    // wake (a poll over every socket) for every packet.
    KxUtil::sleepMilliseconds(std::min<int>(SERVE_GATHER_MSEC, std::max(1, left)));
  }
}

void KxQClientBaseManager::collectWaitSets()
{
  myWaitRecords.clear();
  myWaitSets.clear();
  for (const std::unique_ptr<Record>& record : myRecords)
  {
    KxClientBase* client = record->myClient;
    if (client == nullptr || client->isStopRequested())
      continue;
    myWaitRecords.push_back(record.get());
    myWaitSets.push_back(client->getWaitSet());
  }
  myWaitRegistration = myRegistration;
}

void KxQClientBaseManager::serveReady()
{
  // Registrations changed during the wait: the records taken before may
  // be gone; the next pass serves what is registered now.
  if (myWaitRegistration != myRegistration)
  {
    collectWaitSets();
    return;
  }
  for (size_t i = 0; i < myWaitRecords.size(); ++i)
  {
    if (myReady[i] == 0)
      continue;
    Record* record = myWaitRecords[i];
    KxClientBase* client = record->myClient;
    if (client->isStopRequested())
      continue;
    KxTime started;
    client->loopOnce();
    KxQPostBatch::flush();
    record->myLoopTime.add(started.elapsedMsec());
    // The turn may have closed or opened sockets.
    myWaitSets[i] = client->getWaitSet();
  }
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
