#ifndef KXQCLIENTCONNECTTHREAD_H
#define KXQCLIENTCONNECTTHREAD_H

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>

class KxClientBase;
class KxQClientConnectPool;
class KxQClientRobotToolkit;

/// Connects and logs one client toolkit in, away from the GUI thread: retries
/// until the robot accepts, the server rejects the login, the toolkit goes or
/// it is told to quit. Reports through the toolkit's thread-safe setters; on
/// success posts one plain event of type 1324 to the toolkit.
///
/// Each attempt runs on one of a few threads that the attempts of every
/// toolkit share (POOL_THREADS at most), the earliest due first. Between two
/// attempts an unreachable robot holds no thread and no descriptor, so a
/// fleet of them costs no more threads or sockets than a few robots.
class KxQClientConnectThread : public QObject
{
  Q_OBJECT

public:
  enum
  {
    CONNECTED_EVENT = 1324,
    FIRST_ATTEMPT_DELAY = 100,
    MAX_DOTS = 80,
    /// Attempt lines are logged on the first attempt and every 51st after.
    LOG_EVERY = 50,
    /// A sub-robot past its last dot waits this many pauses per attempt.
    SUB_ROBOT_PAUSE_FACTOR = 100,
    /// Threads that run the attempts of all toolkits.
    POOL_THREADS = 8
  };

  KxQClientConnectThread(KxQClientRobotToolkit *toolkit, KxClientBase *client, bool retry,
                         int retryPause);
  /// Ends the attempts, waiting for one that runs.
  ~KxQClientConnectThread() override;

  /// The connection the attempts are made on.
  KxClientBase *client() const { return myClient; }
  /// Lets go of the toolkit: after this returns, the attempts neither call
  /// nor post to it.
  void forgetToolkit();

  /// Queues the first attempt, FIRST_ATTEMPT_DELAY ms from now.
  void start();
  /// From start until the attempts have ended, waits between them included.
  bool isRunning() const;
  bool isQuitting() const;
  /// Blocks until the attempts have ended (after handleQuit, at most one).
  void wait();

  /// Pool threads made so far, for every toolkit together.
  static int poolThreadCount();

signals:
  /// The attempts have ended; emitted on the object's thread.
  void finished();

public slots:
  void handleQuit();
  void handleRobotToolkitShutdown(int robotId, const QString &robotName);

protected:
  void customEvent(QEvent *event) override;

private:
  friend class KxQClientConnectPool;

  enum
  {
    FINISHED_EVENT = 1325
  };
  enum PoolState
  {
    POOL_IDLE,
    POOL_QUEUED,
    POOL_ATTEMPTING,
    POOL_FINISHED
  };

  /// One attempt, on a pool thread: the pause before the next in ms, or -1
  /// when the attempts end.
  int attempt();
  /// The message and exit code of a rejection reason.
  QString rejectionMessage(int reason, const QString &robotName, const QString &text,
                           int *exitCode);

  std::mutex myMutex;
  KxQClientRobotToolkit *myToolkit;
  int myRobotId;
  KxClientBase *myClient;
  bool myIsRetry;
  int myRetryPause;
  QString myAppName;
  QString myCentralServerName;
  bool myIsShowUserDetails;
  std::atomic<bool> myIsQuitting;

  // Kept across attempts; one attempt runs at a time.
  QString myMessage;
  int myDots;
  int myLogCountdown;
  bool myIsLog;

  // The pool's, under its lock.
  PoolState myPoolState;
  std::chrono::steady_clock::time_point myDue;
};

#endif // KXQCLIENTCONNECTTHREAD_H
