#ifndef KXQROBOTTOOLKIT_H
#define KXQROBOTTOOLKIT_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQHasRobotId.h"

#include <QModelIndex>
#include <QObject>
#include <QString>

#include <mutex>
#include <string>

class KxQMainStatus;
class KxQMapData;
class KxQRobotCommander;

/// Everything the client knows and does for one robot. Registered with the
/// environment under its robot id; reached through getIt(robotId).
class KxQRobotToolkit : public QObject, public KxQDestroyable, public KxQHasRobotId
{
  Q_OBJECT

public:
  enum ConnectionState
  {
    STATE_NONE = 0,
    STATE_DISCONNECTED = 1,
    STATE_CONNECTING = 2,
    STATE_CONNECTED = 3,
    STATE_LOADING_DATA = 4,
    STATE_READY = 5
  };
  Q_ENUM(ConnectionState)

  enum SignalCode
  {
    SIGNAL_INITIALIZED = 79701,
    SIGNAL_CONNECTED = 79702,
    SIGNAL_STATUS_MESSAGE = 79703,
    SIGNAL_ERROR_MESSAGE = 79704,
    SIGNAL_MAP_DATA_LOADED = 79705,
    SIGNAL_EXIT_ERROR_CODE = 79707,
    SIGNAL_DESTROY = 79708
  };

  explicit KxQRobotToolkit(int robotId);
  ~KxQRobotToolkit() override;

  /// The toolkit of a robot, or null; getIt(0) is the null toolkit.
  static KxQRobotToolkit* getIt(int robotId);
  /// Registers a toolkit with the environment.
  static void setIt(KxQRobotToolkit* it);

  int robotId() const override;
  void destroyLater() override;

  virtual ConnectionState connectionState();
  virtual QString robotName();
  virtual QString fullServerHostName();
  virtual QString robotDisplayName(bool capitalised = true);
  virtual int parentRobotId();
  virtual int centralServerId();
  virtual int connectionId();
  virtual void requestRestart() = 0;
  virtual void doSuspendConnection();
  virtual void setStartupComplete();
  virtual void init() = 0;
  virtual bool connectInitialized(QObject* receiver, const char* initializedSlot,
                                  const char* destroyedSlot);
  virtual bool isInit();
  virtual void logAwaitedData();
  virtual void setConnectionTimeout(int milliseconds);
  virtual bool isConnected();
  virtual bool hasPassword();
  virtual bool isCentralServer();
  virtual bool isSubRobot();
  virtual bool isCentralQueueAvailable();
  virtual int exitErrorCode();
  virtual QString errorMessage();
  virtual bool isShuttingDown();
  virtual void shutdown();
  virtual bool shutdownForRestart();
  virtual void startNonBlockingShutdown();
  virtual void finishNonBlockingShutdown();
  virtual bool isConnectThreadFinished();
  virtual KxQMainStatus* getMainStatus() = 0;
  virtual KxQRobotCommander* getRobotCommander() = 0;
  /// The map data of the robot's current map, or null. A receiver's slot
  /// hears mapDataLoaded.
  virtual KxQMapData* getMapData(QObject* receiver = nullptr, const char* slot = nullptr);
  virtual bool isDataAvailable(const QString& dataTypeName) = 0;

  virtual bool isInitResetOnDisconnect();
  virtual void lock(const char* tag);
  virtual void unlock(const char* tag);
  virtual void setConnectionState(KxQRobotToolkit::ConnectionState state);
  virtual void finishInit();

  void setUserDisconnectPending(bool isPending);
  bool isUserDisconnectPending();

  /// Text written at the start of the toolkit's log lines.
  std::string logPrefix();

signals:
  void initialized();
  void initialized(int robotId);
  void connectionStateChanged(int robotId, KxQRobotToolkit::ConnectionState newState);
  void connectionChanged(bool isConnected);
  void connectionChanged(int robotId, bool isConnected);
  void aboutToShutdown(int robotId);
  void shutdownComplete(int robotId);
  void exitErrorCodeChanged(int errorCode);
  void exitErrorCodeChanged(int robotId, int errorCode);
  void statusMessageChanged(QString msg);
  void statusMessageChanged(int robotId, QString msg);
  void errorMessageChanged(QString msg);
  void errorMessageChanged(int robotId, QString msg);
  void subRobotInitialized(int toolkitId, int subRobotId);
  void allSubRobotsInitialized(int toolkitId);
  void mapDataLoaded(const QString& mapId, bool isReload);
  void downloadingMapData(int robotId);
  void downloadMapDataComplete(int robotId);

protected slots:
  virtual void handleSuspendConnection();
  virtual void handleResumeConnection();
  virtual void setInit(bool isInit = true);
  virtual void setConnected(bool isConnected);
  virtual void setExitErrorCode(int errorCode);
  virtual void setErrorMessage(QString msg);
  virtual void setStatusMessage(QString msg);
  virtual void setMapDataLoaded(bool isReload);
  virtual void handleSubRobotListRowsInserted(const QModelIndex& parent, int first, int last);
  virtual void handleConfigAboutToRestart(int);
  virtual void handleStartupStateChanged(int state, QString subStateInfo, int secsToRestart);

protected:
  void customEvent(QEvent* event) override;

  std::recursive_mutex myMutex;
  ConnectionState myConnectionState;
  bool myIsInit;
  bool myIsConnected;
  bool myIsShutdownStarted;
  bool myIsShutdownFinished;
  int myExitErrorCode;
  std::string myErrorMessage;
  int myRobotId;
  std::string myLogPrefix;
  bool myIsUserDisconnectPending;
};

#endif // KXQROBOTTOOLKIT_H
