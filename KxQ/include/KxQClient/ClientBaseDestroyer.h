#ifndef CLIENTBASEDESTROYER_H
#define CLIENTBASEDESTROYER_H

#include <QObject>
#include <QString>

class KxClientBase;
class KxQClientConnectThread;

/// Deletes a dropped connection later, on the GUI thread: after the events
/// queued before its own, one deferred deletion later, and only once the
/// connect thread that worked on it has ended. A thread that does not end
/// within the wait leaves the connection (and itself) undeleted.
class ClientBaseDestroyer : public QObject
{
public:
  enum
  {
    DESTROY_EVENT = 1000
  };

  /// Owns the connection and the thread (either may be null).
  ClientBaseDestroyer(KxClientBase* client, const QString& name,
                      KxQClientConnectThread* connectThread = nullptr, int waitMsecs = 0);
  ~ClientBaseDestroyer() override;

protected:
  void customEvent(QEvent* event) override;

private:
  void giveUp();

  KxClientBase* myClient;
  KxQClientConnectThread* myConnectThread;
  int myWaitMsecs;
};

#endif // CLIENTBASEDESTROYER_H
