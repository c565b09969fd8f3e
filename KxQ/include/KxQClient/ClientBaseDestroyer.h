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
/// that still use the connection (see waitFor) go before it, and the
/// network thread lets go of its sockets first.
class ClientBaseDestroyer : public QObject
{
public:
  enum
  {
    DESTROY_EVENT = 1000,
    /// How often it asks whether the network thread has let go.
    LET_GO_POLL_MSEC = 5
  };

  /// Owns the connection and the thread (either may be null).
  ClientBaseDestroyer(KxClientBase* client, const QString& name,
                      KxQClientConnectThread* connectThread = nullptr, int waitMsecs = 0);
  ~ClientBaseDestroyer() override;

  /// The connection is not deleted while holder (null: nothing) exists;
  /// called before control returns to the event loop.
  void waitFor(QObject* holder);

protected:
  void customEvent(QEvent* event) override;

private:
  void giveUp();
  /// Deletes itself now, or once the last holder is gone.
  void finish();
  void handleHolderGone();

  KxClientBase* myClient;
  KxQClientConnectThread* myConnectThread;
  int myWaitMsecs;
  int myHolderCount = 0;
  bool myIsDue = false;
};

#endif // CLIENTBASEDESTROYER_H
