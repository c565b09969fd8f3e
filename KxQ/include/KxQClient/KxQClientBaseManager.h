#ifndef KXQCLIENTBASEMANAGER_H
#define KXQCLIENTBASEMANAGER_H

#include "base/KxASyncTask.h"
#include "base/KxMovingAverage.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"
#include "net/KxClientBase.h"

#include <sys/epoll.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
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
    /// Serving the connections whose sockets woke it (or a pass) starts a
    /// round; the thread waits on the sockets again when the round is
    /// SERVE_GATHER_MSEC old and a little more for every connection, up to
    /// SERVE_ROUND_MAX_MSEC: what a fleet sends meanwhile is read
    /// together, as every read of a connection costs about as much as the
    /// few packets it brings. A packet waits half a round on average.
    SERVE_GATHER_MSEC = 20,
    SERVE_ROUND_USEC_PER_CONNECTION = 100,
    SERVE_ROUND_MAX_MSEC = 40,
    /// Sockets one wait reports at most; the rest are the next wait's.
    MAX_EVENTS = 1024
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
    /// The sockets watched for this connection.
    KxClientBase::WaitSet myWatched;
    /// What the last wait found ready (KxClientBase::Ready bits).
    int myReady;
    /// In myReadyRecords.
    bool myIsListed;
  };

  void runPass();
  /// Takes the lock for a thread other than a pass: the pass lets it in
  /// before its next turn instead of retaking the lock at once.
  std::unique_lock<KxMutex> lockAsWaiter();
  /// Between two turns (lock free): lets the queued waiters take the lock.
  void yieldToWaiters();
  /// A connection's turn in a pass (lock held).
  void serveInPass(Record* record, bool isWatched);
  void findCurrentRecord();
  void checkSlowConnections();
  /// Serves ready connections in rounds until the next pass is due.
  void waitBetweenPasses(int64_t passStarted);
  /// How long a round lasts for a fleet of so many connections.
  static int roundMsec(int connections);
  /// Waits up to msec for watched sockets to be ready (without the
  /// lock); how many are, -1 on an error of the wait.
  int waitReady(int msec);
  /// Notes in each connection's myReady what the wait found (lock held).
  void noteReady(int count);
  void serveReady();
  /// One turn of a connection, reading what its sockets hold.
  void serve(Record* record);
  /// Watches the sockets the connection has now (none when it stops).
  void watch(Record* record, const KxClientBase::WaitSet& now);
  /// False when the socket cannot be watched (it is read every turn).
  bool watchFd(Record* record, int fd, bool isSending, bool isWatched = false);
  void unwatchFd(Record* record, int fd);

  KxMutex myClientMutex;
  /// Threads queued on myClientMutex through lockAsWaiter.
  std::atomic<int> myLockWaiters;
  std::list<std::unique_ptr<Record>> myRecords;
  int myRecordCount;
  Record* myCurrentRecord;
  int myExtraTurnCounter;
  int myPassCounter;
  std::atomic<int> mySlowCheckCount;
  std::atomic<long> myPassTotal;
  /// The connection whose turn comes next in the pass under way (end
  /// between passes; under myClientMutex).
  std::list<std::unique_ptr<Record>>::iterator myPassNext;
  /// Every registered connection's sockets, kept between passes: a wait
  /// costs what is ready, not what is registered.
  int myWatchFd;
  /// Which connection each watched socket is of (under myClientMutex).
  std::unordered_map<int, Record*> myFdOwners;
  /// Connections found ready by the last wait (the thread's own).
  std::vector<Record*> myReadyRecords;
  std::vector<epoll_event> myEvents;
};

#endif // KXQCLIENTBASEMANAGER_H
