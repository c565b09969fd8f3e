#ifndef KXQCLIENTTOOLKITMANAGER_H
#define KXQCLIENTTOOLKITMANAGER_H

#include <QObject>

#include <mutex>

class KxQRobotServerInfo;
class KxQRobotToolkit;
class KxQUserInfo;

/// The one place where a connection to a robot server is asked for: finds
/// the toolkit of a robot and restarts it when it is disconnected (taking a
/// new address), or makes, registers and starts a new toolkit under a new
/// robot id; a toolkit with a parent is a robot behind that central server.
/// Passes on the toolkits' shutdown and exit errors. GUI thread only.
class KxQClientToolkitManager : public QObject
{
  Q_OBJECT

public:
  /// The process-wide manager, made on first use.
  static KxQClientToolkitManager *getIt();

  /// The toolkit registered for a robot id, or null.
  static KxQRobotToolkit *getToolkit(int robotId);

  /// The toolkit of the robot at that server: an existing one (restarted
  /// when disconnected) or a new one.
  virtual KxQRobotToolkit *connectToRobot(const KxQUserInfo &userInfo,
                                          const KxQRobotServerInfo &serverInfo,
                                          KxQRobotToolkit *parent = nullptr);
  /// Starts the shutdown of a robot's toolkit; false when there is none.
  virtual bool shutdownToolkit(int robotId);

signals:
  void toolkitAddedSignal(int rid);
  void toolkitRemovedSignal(int rid);
  void toolkitErrorCodeSignal(int rid, int errorCode);

protected slots:
  virtual void handleToolkitShutdown(int robotId);
  virtual void handleToolkitErrorCodeChanged(int robotId, int errorCode);

private:
  KxQClientToolkitManager();
  ~KxQClientToolkitManager() override;

  std::recursive_mutex myMutex;
};

#endif // KXQCLIENTTOOLKITMANAGER_H
