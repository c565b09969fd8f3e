#ifndef FWEROBOTRESTARTMANAGER_H
#define FWEROBOTRESTARTMANAGER_H

#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQUserInfo.h"

#include "base/KxTime.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <map>

class KxQMapData;
class KxQRobotStatusData;
class KxQRobotToolkit;

/// Reconnects robots whose server restarts: a dropped connection of a robot
/// expected to restart shuts its toolkit down, a new toolkit logs in with
/// the same user under a new robot id, and the windows of the old id carry
/// on with the new one. Shows the robots' start-up state on the status bar
/// and retries a reconnection that does not finish its initialisation.
class FWERobotRestartManager : public QObject
{
  Q_OBJECT

public:
  enum
  {
    RECONNECT_SIGNAL_ID = 342355,
    MAP_CHECK_SIGNAL_ID = 342356,
    TOOLKIT_INITIALIZED_SIGNAL_ID = 342357,
    TOOLKIT_INIT_TIMER_MSEC = 60000,
    TOOLKIT_INIT_RETRY_MSEC = 121000
  };

  struct RestartData
  {
    /// The robot's name, or its host[:port] when it has none: the key the
    /// windows and the toolkits know the robot by.
    QByteArray serverName;
    /// Where the robot is reached again; an empty host (a record of a
    /// toolkit that knows none) reads the server name as host[:port].
    QByteArray hostName;
    int port = 0;
    KxQUserInfo userInfo;
    bool isSubRobot = false;
    /// 1: check the map after the reconnection, 2: do not; 0 in a default
    /// record.
    int mapCheck = 0;
    QByteArray mapName;
    QByteArray mapChecksum;
  };

  /// The one manager, made on the first call (or the first manager made
  /// before it); kept for the process.
  static FWERobotRestartManager *getIt();
  /// The manager when it has been made, else null; makes none.
  static FWERobotRestartManager *existingIt();
  /// Deletes the manager that getIt made, bound to an environment that goes
  /// (a test program's next suite makes a fresh one); the next getIt makes
  /// a new one.
  static void dropIt();

  virtual int findRestartingRobotId(const QString &serverName);
  virtual bool isServerRestarting(const QString &serverName);
  virtual bool isRobotRestarting(int robotId);
  virtual bool isRobotReconnecting(int robotId, int maxSecs);
  virtual void removeRestartingRobot(const QString &serverName);
  virtual void removeReconnectingRobot(int robotId);
  virtual bool addRestartingRobot(int robotId, const QString &serverName,
                                  const KxQUserInfo &userInfo, int mapCheckRequest,
                                  const char *mapName, const char *mapChecksum);
  virtual void showStartupState(KxQRobotStatusData *statusData, int state,
                                const QString &subStateInfo, int secsToRestart);
  virtual void noteConfigRestart(int robotId, int restartType);
  virtual void restartRobot(int robotId, const QString &message);

  /// The look at uninitialised reconnections, and the age from which one is
  /// retried, in ms. A test's hook: the application keeps the defaults.
  void setToolkitInitTimeouts(int timerMs, int retryMs);

signals:
  void robotAboutToRestart(int robotId, QString serverName);
  void robotMapChanged(int robotId, QString mapName, bool isOnlyChecksumChange);

protected slots:
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  virtual void handleRobotToolkitInitialized(int robotId, const QString &robotName);
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);
  virtual void handleStartupChanged(int state, QString subStateInfo, int secsToRestart);
  virtual void handleConfigAboutToRestart(int restartType);
  virtual void handleConnectingToRobotId(int robotId);
  virtual void handleMapDataLoaded();
  virtual void handleMapDataInit();
  virtual void handleToolkitInitTimeout();

protected:
  FWERobotRestartManager();
  ~FWERobotRestartManager() override;

  /// The clock of reconnection ages.
  virtual KxTime now();
  /// The map data of a robot's current map (the receiver's slot hears
  /// mapDataLoaded), or null.
  virtual KxQMapData *robotMapData(KxQRobotToolkit *toolkit, QObject *receiver = nullptr,
                                   const char *slot = nullptr);

  void customEvent(QEvent *event) override;
  void doRobotToolkitInitialized(int robotId, const QString &robotName);
  void reconnect(const QString &serverName, const QString &userName, const QString &password);
  /// The server a restarting server name is reconnected to. Caller holds
  /// myMutex.
  KxQRobotServerInfo reconnectTarget(const QString &serverName);
  void replaceRobotId(int oldRobotId, int newRobotId);
  /// True when the check is done, false while it waits for the map.
  bool checkMapChanges(int robotId, KxQMapData *mapData, const RestartData &record);
  void removePendingMapCheck(int robotId);
  void startToolkitInitTimer();

  std::map<int, RestartData> myRestartingRobotIdToDataMap;
  std::map<QByteArray, int> myRestartingServerToRobotIdMap;
  std::map<int, RestartData> myPendingMapCheckIdToDataMap;
  std::map<int, KxTime> myReconnectingRobotIdToTimeMap;
  std::map<int, int> myReplacedRobotIdMap;
  bool myIsReconnectInProgress;
  QMutex myMutex{QMutex::Recursive};
  QTimer *myToolkitInitTimer;
  int myToolkitInitTimerMs;
  int myToolkitInitRetryMs;
};

#endif // FWEROBOTRESTARTMANAGER_H
