#ifndef KXQCLIENTBASEMANAGER_H
#define KXQCLIENTBASEMANAGER_H

#include "base/KxASyncTask.h"
#include "base/KxMovingAverage.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"
#include "net/KxClientBase.h"

#include <atomic>
#include <list>
#include <memory>
#include <vector>

/// The network thread: one background task that services the connections
/// of every registered robot in turn, gives the current robot extra turns
/// and warns about a connection much slower than the current robot's.
class KxQClientBaseManager : public KxASyncTask
{
public:
  enum
  {
    /// What one turn reads from a connection at most, so that a robot
    /// flooding its connection cannot hold the thread for the others.
    TURN_MAX_PACKETS = 500,
    TURN_MAX_MSEC = 20,
    /// Passes between two slow-connection checks.
    SLOW_CHECK_PASSES = 100,
    /// A turn of the current robot after this many turns of others.
    EXTRA_TURN_AFTER = 7,
    SLOW_RESET_MSEC = 61000,
    SLOW_WARNING_COUNT = 3,
    SLOW_COUNT_LIMIT = 10000,
    LOOP_TIME_WINDOW = 100,
    /// After serving connections whose sockets woke it, the thread waits
    /// this long before it waits on the sockets again, so that what a busy
    /// fleet sends meanwhile is read together.
    SERVE_GATHER_MSEC = 10
  };

  /// The process-wide manager; the first call starts its thread.
  static KxQClientBaseManager* getIt();
  /// Lets the loop end after its current pass (nothing when never made).
  static void stopIt();
  /// Stops the loop and waits for its thread to end.
  static void joinIt();

  /// A manager of its own (getIt gives the shared one); start it with
  /// runAsync. The destructor stops and joins its thread.
  KxQClientBaseManager();
  ~KxQClientBaseManager() override;

  void* runThread(void* arg) override;

  /// Registers a robot's connection; false (and no change) when it is
  /// already registered.
  virtual bool addClientBase(int robotId, KxClientBase* client);
  /// Unregisters a connection, waiting for the current pass to end with it.
  virtual bool remClientBase(KxClientBase* client);

  int clientBaseCount();
  /// Slow-connection checks made so far (for tests and measurements).
  int slowCheckCount() const { return mySlowCheckCount; }
  /// Passes made so far.
  long passCount() const { return myPassTotal; }

private:
  struct Record
  {
    Record(int robotId, KxClientBase* client);
    int myRobotId;
    KxClientBase* myClient;
    KxMovingAverage myLoopTime;
    int mySlowCount;
    KxTime myLastSlowTime;
    bool myIsWarned;
  };

  void runPass();
  void findCurrentRecord();
  void checkSlowConnections();
  void waitBetweenPasses();
  void collectWaitSets();
  void serveReady();

  KxMutex myClientMutex;
  std::list<std::unique_ptr<Record>> myRecords;
  int myRecordCount;
  Record* myCurrentRecord;
  int myExtraTurnCounter;
  int myPassCounter;
  std::atomic<int> mySlowCheckCount;
  std::atomic<long> myPassTotal;
  /// Counts changes of the registrations.
  long myRegistration;
  /// What the pause between passes waits on (the thread's own), taken
  /// at registration count myWaitRegistration.
  std::vector<Record*> myWaitRecords;
  std::vector<KxClientBase::WaitSet> myWaitSets;
  std::vector<char> myReady;
  long myWaitRegistration;
};

#endif // KXQCLIENTBASEMANAGER_H
