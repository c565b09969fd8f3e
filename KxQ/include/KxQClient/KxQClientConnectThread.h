#ifndef KXQCLIENTCONNECTTHREAD_H
#define KXQCLIENTCONNECTTHREAD_H

#include "KxQCore/KxQThread.h"

#include <QString>

#include <mutex>

class KxClientBase;
class KxQClientRobotToolkit;

/// Connects and logs one client toolkit in, away from the GUI thread: retries
/// until the robot accepts, the server rejects the login, the toolkit goes or
/// the thread is told to quit. Reports through the toolkit's thread-safe
/// setters; on success posts one plain event of type 1324 to the toolkit.
class KxQClientConnectThread : public KxQThread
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
    SUB_ROBOT_PAUSE_FACTOR = 100
  };

  KxQClientConnectThread(KxQClientRobotToolkit* toolkit, KxClientBase* client, bool retry,
                         int retryPause);
  ~KxQClientConnectThread() override;

  /// The connection the attempts are made on.
  KxClientBase* client() const { return myClient; }
  /// Lets go of the toolkit: after this returns, the thread neither calls
  /// nor posts to it.
  void forgetToolkit();

public slots:
  void handleRobotToolkitShutdown(int robotId, const QString& robotName);

protected:
  void run() override;

private:
  /// Sleeps in short slices; false when told to stop meanwhile.
  bool pause(int msecs);
  bool isToolkitGone();
  /// The message and exit code of a rejection reason.
  QString rejectionMessage(int reason, const QString& robotName, const QString& text,
                           int* exitCode);

  std::mutex myMutex;
  KxQClientRobotToolkit* myToolkit;
  int myRobotId;
  KxClientBase* myClient;
  bool myIsRetry;
  int myRetryPause;
  QString myAppName;
  QString myCentralServerName;
  bool myIsShowUserDetails;
};

#endif // KXQCLIENTCONNECTTHREAD_H
