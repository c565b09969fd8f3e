#ifndef KXQCLIENTBASEMANAGER_H
#define KXQCLIENTBASEMANAGER_H

#include "base/KxASyncTask.h"
#include "base/KxMovingAverage.h"
#include "base/KxMutex.h"
#include "base/KxTime.h"
#include "net/KxClientBase.h"

#include <sys/epoll.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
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
    /// few packets it brings. A packet waits half a round on average: 15 ms
    /// in a fleet of 50, 30 ms in one of 200 or more, whose reads cost
    /// most of the thread's time.
    SERVE_GATHER_MSEC = 20,
    SERVE_ROUND_USEC_PER_CONNECTION = 200,
    SERVE_ROUND_MAX_MSEC = 60,
    /// A pass, a turn of every connection, starts at least every
    /// PASS_PERIOD_MSEC, or every PASS_PERIOD_USEC_PER_CONNECTION per
    /// connection in a fleet so large that this is longer: a packet then
    /// waits about half that for its turn (20 ms in a fleet of 200), and
    /// the turns of idle connections cost a bounded share of the thread.
    /// Passes that a millisecond's pause after each connection spaces
    /// further apart (a fleet of up to 39) are not brought closer.
    PASS_PERIOD_MSEC = 40,
    PASS_PERIOD_USEC_PER_CONNECTION = 200,
    /// Sockets one wait reports at most; the rest are the next wait's.
    MAX_EVENTS = 1024
  };

  /// The process-wide manager; the first call starts its thread.
  static KxQClientBaseManager *getIt();
  /// Lets the loop end after its current pass (nothing when never made);
  /// the thread is joined as the application goes (joinIt).
  static void stopIt();
  /// Stops the loop and waits for its thread to end.
  static void joinIt();
  /// Runs the loop again, in the idle class, when an environment's shutdown
  /// stopped it or moved it (nothing when never made): for a later
  /// environment in the same process.
  static void restartIt();
  /// hurry() of the process-wide manager (nothing when never made).
  static void hurryIt();

  /// A manager of its own (getIt gives the shared one); start it with
  /// runAsync. The destructor stops and joins its thread.
  KxQClientBaseManager();
  ~KxQClientBaseManager() override;

  void *runThread(void *arg) override;
  /// Ends the loop after its current pass, waking a wait on quiet sockets.
  void stopRunning() override;
  /// Moves the loop off the idle class, to a thread started here with the
  /// caller's priority (the GUI thread's): a quit's closing of every
  /// connection is not left to a class that a busy machine leaves without
  /// a processor for seconds. The idle thread ends at its next turn and
  /// the new one goes on from there, until the loop is stopped. Nothing
  /// when the loop does not run or has moved already.
  void hurry();
  /// Whether hurry has started the loop's thread of normal priority (until
  /// a restart).
  bool isHurried() const { return myHurriedThread.load() != nullptr; }

  /// Registers a robot's connection; false (and no change) when it is
  /// already registered. Never waits for a turn: the thread takes the
  /// connection on before its next one.
  virtual bool addClientBase(int robotId, KxClientBase *client);
  /// Unregisters a connection: when it returns the thread no longer uses
  /// the connection, though it may watch its sockets until between turns
  /// (isLetGo). Waits only while that connection's own turn is under way,
  /// never for the turns of others.
  virtual bool remClientBase(KxClientBase *client);

  /// Whether the thread has let go of a connection's sockets, so that they
  /// may be closed: the connection is neither registered nor waiting for
  /// its removal to be taken on (between turns), or the thread does not run.
  bool isLetGo(KxClientBase *client);
  /// The same of the process-wide manager (true when there is none).
  static bool isLetGoByAll(KxClientBase *client);
  /// Whether the process-wide manager's thread runs and serves its
  /// connections (false once it has been told to stop).
  static bool isServingByAll();

  int clientBaseCount();
  /// The same of the process-wide manager (0 when there is none).
  static int clientBaseCountByAll();
  /// Asks a connection to tell its robot and close: a registered one is
  /// then served every round until it has closed, not only in the passes,
  /// which a large fleet makes a second or more apart.
  void closeSoon(KxClientBase *client);
  /// The same through the process-wide manager (only the connection asked
  /// when there is none).
  static void closeSoonByAll(KxClientBase *client);
  /// Registered connections still open (from the socket's opening until
  /// they close).
  int openClientBaseCount();
  /// Slow-connection checks made so far (for tests and measurements).
  int slowCheckCount() const { return mySlowCheckCount; }
  /// Passes made so far.
  long passCount() const { return myPassTotal; }
  /// For tests: while held no pass begins, and the thread goes on serving
  /// between passes the connections that are ready or asked to close.
  void holdPasses(bool isHeld);
  /// Whether the thread waits between passes for the hold to end.
  bool isHoldingPasses() const { return myIsHoldingPasses; }

private:
  /// Ends a wait of the thread on its sockets.
  void wakeThread();
  /// The loop, on the thread that holds myLoopMutex.
  void runLoop();
  /// Whether the calling thread's loop goes on: the manager runs, and the
  /// loop has not moved off the calling (idle) thread.
  bool isLoopOn() const;
  /// Whether the caller is a thread of the loop.
  bool isLoopThread() const;
  /// Lets the loop go for a wait, so that the thread hurry started may take
  /// it meanwhile; takeLoopBack after the wait: false when it has moved,
  /// and the caller then touches none of the loop's members.
  void letLoopGo();
  bool takeLoopBack();
  /// A sleep and a wait on the sockets with the loop let go.
  bool sleepLetGo(int msec);
  int waitReadyLetGo(int msec, bool *isOwn);
  /// Ends the thread hurry started, once the loop is stopped.
  void joinHurried();

  class HurriedLoop;
  /// The thread hurry started; made and reset under myHurryMutex.
  std::unique_ptr<HurriedLoop> myHurriedLoop;
  std::atomic<KxThread *> myHurriedThread{nullptr};
  std::mutex myHurryMutex;
  /// Set by the hurried thread as it starts: the idle one leaves the loop.
  std::atomic<bool> myIsHurried{false};
  /// Threads that run the loop or are about to: the hurried one counts
  /// from before its start, so the loop is never seen ended in the move.
  std::atomic<int> myLoopThreads{0};
  /// Held by the thread that runs the loop, which alone uses the members
  /// below, except across its waits.
  std::mutex myLoopMutex;

  struct Record
  {
    Record(int robotId, KxClientBase *client);
    int myRobotId;
    KxClientBase *myClient;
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
    /// Unregistered: its client is not used any more.
    bool myIsRemoved;
    /// In myClosingRecords.
    bool myIsClosing;
  };

  void runPass();
  /// Takes on the registrations and removals asked for since the last
  /// call, if any (it takes myChangeMutex then): a removed connection's
  /// record keeps no client and goes at the next pass.
  void applyChanges();
  /// Before a connection's turn: false when it is no longer registered.
  bool beginTurn(Record *record);
  /// After the turn: false when the connection was removed meanwhile (from
  /// its own turn), so that it is not used any more.
  bool endTurn(Record *record);
  /// Drops the records of removed connections (between passes).
  void dropRemoved();
  /// A connection's turn in a pass.
  void serveInPass(Record *record, bool isWatched);
  void findCurrentRecord();
  void checkSlowConnections();
  /// Serves ready connections in rounds until the next pass is due.
  void waitBetweenPasses(int64_t passStarted);
  /// How long a round lasts for a fleet of so many connections.
  static int roundMsec(int connections);
  /// The longest time from one pass's start to the next's for a fleet of
  /// so many connections.
  static int passPeriodMsec(int connections);
  /// Waits up to msec for watched sockets to be ready (without the
  /// lock); how many are, -1 on an error of the wait.
  int waitReady(int msec);
  /// Notes in each connection's myReady what the wait found.
  void noteReady(int count);
  void serveReady();
  /// A turn of every connection asked to close, until it has closed.
  void serveClosing();
  /// One turn of a connection, reading what its sockets hold.
  void serve(Record *record);
  /// Watches the sockets the connection has now (none when it stops).
  void watch(Record *record, const KxClientBase::WaitSet &now);
  /// False when the socket cannot be watched (it is read every turn).
  bool watchFd(Record *record, int fd, bool isSending, bool isWatched = false);
  /// Forgets a socket; takes it off the watch set unless it is closed.
  void unwatchFd(Record *record, int fd, bool isClosed);

  /// Guards what other threads ask of the network thread (the members up
  /// to myClosingAsked). It is never held during a turn, so registering or
  /// removing a connection does not wait for another connection's turn,
  /// however long a loaded machine keeps the thread from running it; the
  /// thread takes it only when myHasChanges says there is something to
  /// take on, so the GUI thread seldom meets it held.
  std::mutex myChangeMutex;
  std::atomic<bool> myHasChanges;
  /// The registered connections, as callers see them.
  std::unordered_set<KxClientBase *> myRegistered;
  /// Registered, and not yet taken on by the thread.
  std::vector<std::pair<int, KxClientBase *>> myAdded;
  /// Unregistered, and not yet taken off by the thread.
  std::vector<KxClientBase *> myRemoved;
  /// Asked to close, and not yet taken on by the thread (each once).
  std::unordered_set<KxClientBase *> myClosingAsked;
  /// Guards myServing: the thread holds it as a turn begins and ends, a
  /// removal waits on it for the connection's turn to end. Taken before
  /// myChangeMutex where both are held.
  std::mutex myServeMutex;
  std::condition_variable myTurnEnded;
  /// The connection whose turn is under way.
  KxClientBase *myServing;

  /// The thread's own from here on.
  std::list<std::unique_ptr<Record>> myRecords;
  /// Records marked removed since the last pass dropped them.
  int myRemovedRecordCount = 0;
  int myRecordCount;
  Record *myCurrentRecord;
  int myExtraTurnCounter;
  int myPassCounter;
  std::atomic<int> mySlowCheckCount;
  std::atomic<long> myPassTotal;
  /// The connection whose turn comes next in the pass under way (end
  /// between passes).
  std::list<std::unique_ptr<Record>>::iterator myPassNext;
  /// Every registered connection's sockets, kept between passes: a wait
  /// costs what is ready, not what is registered.
  int myWatchFd;
  /// Wakes a wait on the sockets when a connection is asked to close;
  /// set while a wake-up is on its way.
  int myWakeFd;
  std::atomic<bool> myIsWoken{false};
  std::atomic<bool> myIsPassHeld{false};
  std::atomic<bool> myIsHoldingPasses{false};
  /// Which connection each watched socket is of.
  std::unordered_map<int, Record *> myFdOwners;
  /// Connections found ready by the last wait (the thread's own).
  std::vector<Record *> myReadyRecords;
  /// Connections asked to close that have not closed yet.
  std::vector<Record *> myClosingRecords;
  /// The record of each registered connection taken on.
  std::unordered_map<KxClientBase *, Record *> myRecordOf;
  std::vector<epoll_event> myEvents;
};

#endif // KXQCLIENTBASEMANAGER_H
