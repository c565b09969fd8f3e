#ifndef CLIENTBASEDESTROYER_H
#define CLIENTBASEDESTROYER_H

#include <QObject>
#include <QString>

class KxClientBase;
class KxQClientConnectThread;

/// Deletes a dropped connection later, on the GUI thread: after the events
/// queued before its own, one deferred deletion later, and only once the
/// connect thread that worked on it has ended. A thread that does not end
/// within the wait leaves the connection (and itself) undeleted. Objects
/// that still use the connection (see waitFor) go before it, the network
/// thread lets go of its sockets first, and a thread of the connection's
/// own has ended first.
class ClientBaseDestroyer : public QObject
{
public:
  enum
  {
    DESTROY_EVENT = 1000,
    /// How often it asks whether the network thread has let go, or the
    /// connection's own thread has ended.
    LET_GO_POLL_MSEC = 5,
    /// A connection winding down is asked to disconnect this many times
    /// at least, this far apart, while it is still connected.
    DISCONNECT_TRIES = 10,
    DISCONNECT_POLL_MSEC = 25,
    /// Looks that do not count as tries while the network thread has not
    /// yet had a turn of the connection since its disconnect was asked for:
    /// a loaded machine can keep the thread from its turns for a while, and
    /// a connection taken off before its turn never tells its robot.
    TURN_WAIT_LOOKS = 400
  };

  /// Owns the connection and the thread (either may be null).
  ClientBaseDestroyer(KxClientBase *client, const QString &name,
                      KxQClientConnectThread *connectThread = nullptr, int waitMsecs = 0);
  ~ClientBaseDestroyer() override;

  /// The connection is not deleted while holder (null: nothing) exists;
  /// called before control returns to the event loop.
  void waitFor(QObject *holder);
  /// The connection is still served and its disconnect was asked for: the
  /// destroyer waits (without blocking the thread) until it is no longer
  /// connected, so that the server hears of the end, then takes it off the
  /// network thread (isOnNetworkThread) or tells its own thread to stop. A
  /// fleet's destroyers wait together, not one after another.
  void windDown(bool isOnNetworkThread);
  /// Ends a wind-down at once (the application goes).
  void windDownNow();

protected:
  void customEvent(QEvent *event) override;

private:
  void giveUp();
  /// Deletes itself now, or once the last holder is gone.
  void finish();
  void handleHolderGone();
  /// False while the connection is still winding down (a look is due).
  bool isWoundDown();

  KxClientBase *myClient;
  KxQClientConnectThread *myConnectThread;
  int myWaitMsecs;
  int myHolderCount = 0;
  bool myIsDue = false;
  bool myIsWindingDown = false;
  bool myIsOnNetworkThread = true;
  int myDisconnectLooks = 0;
  int myDisconnectTries = DISCONNECT_TRIES;
  int myTurnWaitLooks = 0;
  bool myIsLookDue = false;
};

#endif // CLIENTBASEDESTROYER_H
