#ifndef KXQROBOTTOOLKIT_H
#define KXQROBOTTOOLKIT_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQHasRobotId.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <string>

class KxQClientConfigData;
class KxQAudioData;
class KxQBlockDrivingData;
class KxQBlockDrivingProducer;
class KxQCameraCollectionData;
class KxQCameraCollectionProducer;
class KxQCameraData;
class KxQClientActionData;
class KxQClientActionProducer;
class KxQClientDistanceRemainingData;
class KxQClientVolumeData;
class KxQCommMonitorData;
class KxQCommMonitorProducer;
class KxQDataProducer;
class KxQDataStoreData;
class KxQDataStoreProducer;
class KxQDataSubject;
class KxQDebugReplayData;
class KxQDebugReplayProducer;
class KxQDigitalIOProducer;
class KxQDigitalInputData;
class KxQDigitalOutputData;
class KxQDistanceRemainingProducer;
class KxQDownloadStatusData;
class KxQDockingStatusData;
class KxQDockingStatusProducer;
class KxQFaultData;
class KxQFaultProducer;
class KxQMainStatus;
class KxQMapData;
class KxQMapProducer;
class KxQMapRobotPrototypeMgr;
class KxQMappingStatusData;
class KxQMappingStatusProducer;
class KxQQueueData;
class KxQQueueGoalsStatus;
class KxQQueueProducer;
class KxQPayloadData;
class KxQPayloadProducer;
class KxQRobotAuxPolyData;
class KxQRobotAuxPolyProducer;
class KxQRobotCommander;
class KxQRobotData;
class KxQRobotProducer;
class KxQRobotStatusData;
class KxQRobotStatusProducer;
class KxQRobotTaskData;
class KxQRobotTaskListProducer;
class KxQRobotTraceTasksData;
class KxQRobotTraceTasksProducer;
class KxQRouteListData;
class KxQRouteListProducer;
class KxQSafetyStatusData;
class KxQSafetyStatusProducer;
class KxQDirData;
class KxQFileTransferMgr;
class KxQMessageMgr;
class KxQSubRobotListData;
class KxQSubRobotListProducer;
class KxQVideoData;
class KxQTaskListData;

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
  static KxQRobotToolkit *getIt(int robotId);
  /// Registers a toolkit with the environment.
  static void setIt(KxQRobotToolkit *it);

  int robotId() const override;
  void destroyLater() override;

  virtual ConnectionState connectionState();
  virtual QString robotName();
  virtual QString fullServerHostName();
  /// The robot model code of the safety status (0 without it).
  virtual int robotModelType();
  /// The robot model text of the safety status (null without it).
  virtual QString robotModel();
  virtual QString robotDisplayName(bool capitalised = true);
  virtual int parentRobotId();
  virtual int centralServerId();
  virtual int connectionId();
  virtual void requestRestart() = 0;
  virtual void doSuspendConnection();
  virtual void setStartupComplete();
  virtual void init() = 0;
  virtual bool connectInitialized(QObject *receiver, const char *initializedSlot,
                                  const char *destroyedSlot);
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
  /// Whether the robot connection is closed (or there is none): once a
  /// shutdown has told the robot, the connection closes by itself.
  virtual bool isConnectionClosed();
  virtual KxQMainStatus *getMainStatus() = 0;
  virtual KxQRobotCommander *getRobotCommander() = 0;
  virtual bool isDataAvailable(const QString &dataTypeName) = 0;

  // Data of the robot: one subject per kind, made on first use together
  // with its producer; null while the kind cannot be served.
  virtual KxQRobotData *getRobotData();
  virtual KxQClientDistanceRemainingData *getClientDistanceRemainingData();
  virtual KxQCommMonitorData *getCommMonitorData();
  virtual KxQDockingStatusData *getDockingStatusData();
  /// The map data of the robot's current map, or null. A receiver's slot
  /// hears mapDataLoaded.
  virtual KxQMapData *getMapData(QObject *receiver = nullptr, const char *slot = nullptr);
  /// The producer of the robot's map data; none in the base.
  virtual KxQMapProducer *getMapProducer();
  /// The item types that show this robot's live data, made on first use
  /// (with the built-in kinds unless the toolkit serves a fleet server).
  virtual KxQMapRobotPrototypeMgr *getPrototypeMgr();
  /// The robot whose job queue holds this robot's jobs: the fleet server
  /// for a robot reached through one, else the robot itself.
  virtual int queueRobotId();
  virtual bool isManagingOwnMapData();
  virtual bool isMapCategorySupported(const QString &category);
  virtual bool isMapDataAvailable();
  virtual KxQMappingStatusData *getMappingStatusData();
  virtual KxQRobotStatusData *getRobotStatusData();
  virtual KxQSafetyStatusData *getSafetyStatusData();
  /// The names of the robot's custom drawings.
  virtual QStringList auxDataNames() = 0;
  // Job queue (tree shaped), debug replay, task trace and, on a fleet
  // server, the robots behind it; null in a toolkit without their producers.
  virtual KxQQueueData *getQueueData();
  virtual KxQDebugReplayData *getDebugReplayData();
  virtual KxQRobotTraceTasksData *getRobotTraceTasksData();
  virtual KxQSubRobotListData *getSubRobotListData();
  virtual KxQQueueProducer *getQueueProducer();
  virtual KxQDebugReplayProducer *getDebugReplayProducer();
  virtual KxQRobotTraceTasksProducer *getRobotTraceTasksProducer();
  virtual KxQSubRobotListProducer *getSubRobotListProducer();
  // The queue per goal (once both queue and map data exist), the robot's
  // routes and the task classes it offers (as task model or task list).
  virtual KxQQueueGoalsStatus *getQueueGoalsStatus();
  virtual KxQRouteListData *getRouteListData();
  virtual KxQRobotTaskData *getRobotTaskData();
  virtual KxQTaskListData *getTaskListData();
  virtual KxQRouteListProducer *getRouteListProducer();
  virtual KxQRobotTaskListProducer *getTaskListProducer();

  // Configuration, data store, digital I/O and download notices. The
  // configuration is the robot's ("Config Data") or, on a fleet server, the
  // server's ("Server Config Data"); a toolkit without a connection has none.
  virtual KxQClientConfigData *getConfigData();
  virtual KxQClientConfigData *getServerConfigData();
  virtual KxQDataStoreData *getDataStoreData();
  virtual KxQDigitalInputData *getDigitalInputData();
  virtual KxQDigitalOutputData *getDigitalOutputData();
  /// Made on first use, without a producer, and initialised at once.
  virtual KxQDownloadStatusData *getDownloadStatusData();
  virtual KxQDataStoreProducer *getDataStoreProducer();
  virtual KxQDigitalIOProducer *getDigitalInputProducer();
  virtual KxQDigitalIOProducer *getDigitalOutputProducer();
  /// The robot's directories, file transfers and messages (null here).
  virtual KxQDirData *getDirData();
  virtual KxQFileTransferMgr *getFileTransferMgr();
  virtual KxQMessageMgr *getMessageMgr();

  // Cameras: the collection, and one camera's data and pictures (null
  // without a collection or for a camera it does not hold).
  virtual KxQCameraCollectionData *getCameraCollectionData();
  virtual KxQCameraData *getCameraData(const QString &cameraName);
  virtual KxQVideoData *getVideoData(const QString &cameraName);
  /// Null here; a client toolkit makes it when the server lists cameras.
  virtual KxQCameraCollectionProducer *getCameraCollectionProducer();
  /// Two-way audio and the robot's loudspeaker volume: a client toolkit's.
  virtual KxQAudioData *getAudioData();
  virtual KxQClientVolumeData *getVolumeData();
  // Faults and the causes that block driving; their producers are null
  // here, a client toolkit makes them.
  virtual KxQFaultData *getFaultData();
  virtual KxQBlockDrivingData *getBlockDrivingData();
  virtual KxQFaultProducer *getFaultProducer();
  virtual KxQBlockDrivingProducer *getBlockDrivingProducer();
  /// What the robot's server asks of the client (beep, screenshot).
  virtual KxQClientActionData *getClientActionData();
  virtual KxQClientActionProducer *getClientActionProducer();
  /// The robot's payload counts.
  virtual KxQPayloadData *getPayloadData();
  virtual KxQPayloadProducer *getPayloadProducer();
  /// The robot's planned path, its localisation points and its further
  /// point lists by name (those of the drawing list).
  virtual KxQRobotAuxPolyData *getPathData();
  virtual KxQRobotAuxPolyData *getLocalizationData();
  virtual KxQRobotAuxPolyData *getAuxData(const QString &name);
  virtual KxQRobotAuxPolyProducer *getPathProducer();
  virtual KxQRobotAuxPolyProducer *getLocalizationProducer();
  virtual KxQRobotAuxPolyProducer *getAuxDataProducer(const QString &name);

  // Producers of the data kinds
  virtual KxQRobotProducer *getRobotProducer() = 0;
  virtual KxQDistanceRemainingProducer *getClientDistanceRemainingProducer() = 0;
  virtual KxQCommMonitorProducer *getCommMonitorProducer() = 0;
  virtual KxQDockingStatusProducer *getDockingStatusProducer() = 0;
  virtual KxQMappingStatusProducer *getMappingStatusProducer() = 0;
  virtual KxQRobotStatusProducer *getRobotStatusProducer() = 0;
  virtual KxQSafetyStatusProducer *getSafetyStatusProducer() = 0;
  /// "queueDataCentral" when the central queue is available, else
  /// "queueDataLocal".
  virtual QString queueDataName();

  virtual bool isInitResetOnDisconnect();
  /// Detaches every data subject from its producer and deletes the
  /// producers and the commander; the subjects stay.
  virtual void deleteProducers();
  virtual void lock(const char *tag);
  virtual void unlock(const char *tag);
  virtual void setConnectionState(KxQRobotToolkit::ConnectionState state);
  virtual void finishInit();
  /// The state change itself, under the toolkit's lock: false when there
  /// is none. A disconnection clears the initialised flag with it
  /// (isInitReset tells).
  bool changeConnectionStateLocked(ConnectionState state, bool *isInitReset);
  /// What a state change sets off (the environment told of the flag, the
  /// signal), outside the toolkit's lock.
  void announceConnectionState(ConnectionState state, bool isInitReset);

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
  void mapDataLoaded(const QString &mapId, bool isReload);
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
  virtual void handleSubRobotListRowsInserted(const QModelIndex &parent, int first, int last);
  virtual void handleConfigAboutToRestart(int);
  virtual void handleStartupStateChanged(int state, QString subStateInfo, int secsToRestart);

protected:
  void customEvent(QEvent *event) override;

  /// The data kinds whose subject and producer the toolkit holds, in the
  /// order they are released. A new kind adds a row here and its getters.
  enum DataKind
  {
    ROBOT_KIND,
    DISTANCE_REMAINING_KIND,
    COMM_MONITOR_KIND,
    DOCKING_STATUS_KIND,
    MAPPING_STATUS_KIND,
    ROBOT_STATUS_KIND,
    SAFETY_STATUS_KIND,
    QUEUE_KIND,
    DEBUG_REPLAY_KIND,
    TRACE_TASKS_KIND,
    SUB_ROBOT_LIST_KIND,
    CONFIG_KIND,
    DATA_STORE_KIND,
    DIGITAL_INPUT_KIND,
    DIGITAL_OUTPUT_KIND,
    DOWNLOAD_STATUS_KIND,
    CAMERA_COLLECTION_KIND,
    FAULT_KIND,
    BLOCK_DRIVING_KIND,
    CLIENT_ACTION_KIND,
    PAYLOAD_KIND,
    PATH_KIND,
    LOCALIZATION_KIND,
    ROUTE_LIST_KIND,
    ROBOT_TASK_KIND,
    TASK_LIST_KIND,
    DATA_KIND_COUNT
  };

  /// The common form of a data getter: the subject of a kind, made with its
  /// producer on first use; a subject that lost its producer gets a new one
  /// (on the toolkit's thread, while connected unless anyThread).
  template <class Data, class Producer>
  Data *dataOf(DataKind kind, Producer *(KxQRobotToolkit::*producerOf)(), bool anyThread,
               void (*setUp)(Data *) = nullptr);
  /// The same, with the subject made by make (robot id and producer given).
  template <class Data, class Producer, class Make>
  Data *dataMadeBy(DataKind kind, Producer *(KxQRobotToolkit::*producerOf)(), bool anyThread,
                   const Make &make);

  /// Taken after the environment's lock, never before: nothing that enters
  /// the environment (KxQEnv, getIt) is called while it is held, and no
  /// signal is emitted under it (the environment's slots take its lock).
  /// What a change under it sets off (setInit, setConnectionState, a
  /// signal) runs once it is let go. Taken before the maps' and the data
  /// subjects' locks, never under them. Never held across an event loop.
  std::recursive_mutex myMutex;
  /// The map producer, made on demand by getMapData.
  QPointer<KxQMapProducer> myMapProducerPtr;
  std::atomic<KxQMapRobotPrototypeMgr *> myPrototypeMgr{nullptr};
  ConnectionState myConnectionState;
  bool myIsInit;
  bool myIsConnected;
  bool myIsShutdownStarted;
  bool myIsShutdownFinished;
  std::atomic<int> myExitErrorCode;
  std::string myErrorMessage;
  int myRobotId;
  std::string myLogPrefix;
  bool myIsUserDisconnectPending;
  std::atomic<KxQRobotCommander *> myRobotCommander;
  std::atomic<KxQDataSubject *> myData[DATA_KIND_COUNT];
  std::atomic<KxQDataProducer *> myProducers[DATA_KIND_COUNT];
  QPointer<KxQQueueGoalsStatus> myQueueGoalsStatus;
};

#endif // KXQROBOTTOOLKIT_H
