#ifndef KXQCLIENTROBOTTOOLKIT_H
#define KXQCLIENTROBOTTOOLKIT_H

#include "KxQClient/KxQClientDistanceRemainingProducer.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"

#include "base/KxFunctor.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <string>

class KxClientBase;
class KxNetPacket;
class KxQAudioData;
class KxQCameraProducer;
class KxQClientConnectThread;
class KxQClientDirData;
class KxQClientRobotCommander;
class KxQClientRobotUserPrefs;
class KxQDataProducer;
class KxQDataSubject;
class KxQVideoProducer;

/// The toolkit of a robot reached over the network: owns the connection to
/// the robot's server, logs in on a connect thread of its own, learns what
/// the server offers, requests the data and reports when every awaited kind
/// has arrived; sends commands through its commander. Connection loss,
/// cancel, restart, suspend and the non-blocking shutdown end a connection;
/// nothing reconnects by itself.
class KxQClientRobotToolkit : public KxQRobotToolkit
{
  Q_OBJECT

  friend class KxQClientConnectThread;

public:
  enum FleetSize
  {
    SMALL_FLEET = 0,
    MODERATE_FLEET = 1,
    LARGE_FLEET = 2
  };

  enum
  {
    MIN_MODULATED_INTERVAL = 100,
    MAX_MODULATED_INTERVAL = 10000,
    /// Pause between connect attempts, in ms.
    DEFAULT_CONNECTION_TIMEOUT = 100,
    /// The connect thread's event: connected and logged in.
    CONNECTED_EVENT = 1324,
    /// A shutdown finishes this long after it starts (at once while
    /// suspended); a restart follows a cancel this much later.
    FINISH_SHUTDOWN_MSEC = 1000,
    RESTART_DELAY_MSEC = 2000,
    /// Production switches: everything on, everything off.
    ALL_PRODUCTION = 255,
    NO_PRODUCTION = 0
  };

  /// Codes of the list replies posted from the network thread.
  enum ListEvent
  {
    LIST_DRAWINGS_EVENT = 1,
    DRAWING_LIST_EVENT = 2,
    COMMAND_LIST_EVENT = 3,
    STRING_COMMAND_LIST_EVENT = 4,
    MAP_CATEGORY_LIST_EVENT = 5
  };

  /// The toolkit registered for the id when it is a client toolkit (null
  /// when it is of another class), else a new one.
  static KxQClientRobotToolkit *create(int robotId, const KxQUserInfo &userInfo,
                                       const KxQRobotServerInfo &serverInfo,
                                       const QStringList &excludedDataNames = QStringList());

  KxQClientRobotToolkit(int robotId, const KxQUserInfo &userInfo,
                        const KxQRobotServerInfo &serverInfo,
                        const QStringList &excludedDataNames = QStringList());
  ~KxQClientRobotToolkit() override;

  // Request intervals (static: the producers ask them)
  /// The preferred interval of a data kind, unscaled (-1 when none is set).
  static int getRequestInterval(const QString &dataTypeName);
  /// The same, scaled to the fleet size when the robot's toolkit is a client
  /// toolkit.
  static int getRequestInterval(const QString &dataTypeName, int robotId);
  /// The class of the fleet of initialised robots.
  static int getFleetSize();
  static QString fleetSizeName(int fleetSize);
  /// A positive interval times the fleet's timing factor, kept to
  /// 100..10000 ms; other values unchanged.
  static int modulateTimingInterval(int interval);

  // Set-up
  void setManagesSubRobots(bool isManaging);
  bool updateServerInfo(const KxQRobotServerInfo &serverInfo);
  void requestRestart() override;
  void init() override;
  void setConnectionTimeout(int milliseconds) override;

  // Identity and state
  QString robotName() override;
  QString fullServerHostName() override;
  int connectionId() override;
  bool hasPassword() override;
  bool isCentralServer() override;
  bool isCentralQueueAvailable() override;
  bool isConnectThreadFinished() override;
  bool isManagingOwnMapData() override;
  bool isMapCategorySupported(const QString &category) override;
  virtual KxQUserInfo userInfo();
  virtual void setUserInfo(const KxQUserInfo &userInfo);
  virtual QString serverHostName();
  virtual int serverPort();
  virtual bool isRestartPending();
  virtual bool isSuspended();
  virtual int dataProductionFlags();
  /// The connection (null while there is none).
  KxClientBase *clientBase();

  // Ending a connection
  virtual void cancelConnection();
  virtual void requestShutdown();
  virtual void restartConnection();
  void shutdown() override;
  bool shutdownForRestart() override;
  void startNonBlockingShutdown() override;
  void finishNonBlockingShutdown() override;
  bool isConnectionClosed() override;
  void deleteProducers() override;

  // Data
  bool isDataAvailable(const QString &dataTypeName) override;
  QStringList auxDataNames() override;
  KxQMainStatus *getMainStatus() override;
  KxQRobotCommander *getRobotCommander() override;
  KxQRobotProducer *getRobotProducer() override;
  KxQClientDistanceRemainingProducer *getClientDistanceRemainingProducer() override;
  KxQCommMonitorProducer *getCommMonitorProducer() override;
  KxQDockingStatusProducer *getDockingStatusProducer() override;
  KxQMappingStatusProducer *getMappingStatusProducer() override;
  KxQRobotStatusProducer *getRobotStatusProducer() override;
  KxQSafetyStatusProducer *getSafetyStatusProducer() override;
  KxQClientConfigData *getConfigData() override;
  KxQClientConfigData *getServerConfigData() override;
  KxQDataStoreProducer *getDataStoreProducer() override;
  KxQDigitalIOProducer *getDigitalInputProducer() override;
  KxQDigitalIOProducer *getDigitalOutputProducer() override;
  // Job queue (local or central), task trace and debug replay
  KxQQueueProducer *getQueueProducer() override;
  KxQRobotTraceTasksProducer *getRobotTraceTasksProducer() override;
  KxQDebugReplayProducer *getDebugReplayProducer() override;
  KxQRouteListProducer *getRouteListProducer() override;
  KxQRobotTaskListProducer *getTaskListProducer() override;
  KxQSubRobotListProducer *getSubRobotListProducer() override;
  /// The robot map producer, made on first use on the current connection.
  KxQMapProducer *getMapProducer() override;
  /// Directories (when "dirData" is offered), file transfers (with "getFile"
  /// or "putFile") and messages (popups or a message of the day), each made
  /// on first use on the current connection.
  KxQDirData *getDirData() override;
  KxQFileTransferMgr *getFileTransferMgr() override;
  KxQMessageMgr *getMessageMgr() override;
  void logAwaitedData() override;

  // Cameras
  /// The server's camera list, or else the one fixed camera of a server
  /// with the older camera requests.
  KxQCameraCollectionData *getCameraCollectionData() override;
  KxQCameraCollectionProducer *getCameraCollectionProducer() override;
  KxQFaultProducer *getFaultProducer() override;
  KxQBlockDrivingProducer *getBlockDrivingProducer() override;
  KxQClientActionProducer *getClientActionProducer() override;
  KxQPayloadProducer *getPayloadProducer() override;
  KxQRobotAuxPolyData *getAuxData(const QString &name) override;
  KxQRobotAuxPolyProducer *getPathProducer() override;
  KxQRobotAuxPolyProducer *getLocalizationProducer() override;
  KxQRobotAuxPolyProducer *getAuxDataProducer(const QString &name) override;
  /// The interval of a camera command; stores the camera's data-kind
  /// intervals in the connection preferences where none are held.
  virtual int getCameraRequestInterval(const QString &cameraName, const QString &command,
                                       int interval);
  virtual KxQCameraProducer *getCameraProducer(const QString &cameraName);
  virtual KxQVideoProducer *getVideoProducer(const QString &cameraName);
  virtual void createVideoProducers();

  // Audio
  KxQAudioData *getAudioData() override;
  KxQClientVolumeData *getVolumeData() override;
  /// The serial port of a push-to-talk button for audio made from now on
  /// (empty: none).
  void setMicrophonePort(const QString &port);

  /// The connection preferences, with their interval changes reaching this
  /// toolkit.
  virtual KxQClientRobotUserPrefs *connectRequestIntervalPrefs();

  // Data requests and initialisation
  virtual void checkDataExists();
  virtual void requestData(bool isMapData, bool isRouteList, bool isDrawings, bool isCameras,
                           bool isPath, bool isTaskList);
  virtual void requestData();
  virtual void requestDataObject(KxQDataSubject *subject, bool isAwaited);
  virtual bool requestList(const char *requestName, const char *dataName,
                           KxFunctor1<KxNetPacket *> *handler);
  virtual void remDataFromInitList(const QString &dataName);
  void addDataToInitList(const QString &dataName);
  /// With only the queue data outstanding and a server whose queue manager
  /// never says it is active, the queue is taken as complete.
  virtual void checkWaitingForQueueData();
  virtual bool isDataRequired(const QString &dataTypeName);
  /// Checks a custom drawing's size and layer, resolves its layer and
  /// display name, and registers it as a map item type.
  virtual bool registerAuxDataPrototype(const QString &name, const QString &shape,
                                        const QColor &primaryColor, const QColor &secondaryColor,
                                        int size, int layer, int visibility);
  virtual void setLocationInfo(bool isPrefsChange);
  void setStartupComplete() override;
  void finishInit() override;
  /// Clears what a connection learnt: counts, flags, availability, awaited
  /// names.
  virtual void resetDataState();

  // Handlers of the network thread (they only post or take the lock)
  virtual void handleConnectionId(KxNetPacket *packet);
  virtual void handleListDrawingsPacket(KxNetPacket *packet);
  virtual void handleDrawingListPacket(KxNetPacket *packet);
  virtual void handleListCommandsPacket(KxNetPacket *packet);
  virtual void handleListStringCommandsPacket(KxNetPacket *packet);
  virtual void handleMapCategoryListPacket(KxNetPacket *packet);

  // Readers of the list replies (GUI thread)
  virtual void handleCommandList(KxNetPacket *packet, bool isStringCommands);
  /// The "listDrawings" reply: every drawing in one packet.
  virtual void handleAuxDataList(KxNetPacket *packet);
  /// One "getDrawingList" reply: one drawing, or the empty end of the list.
  virtual void handleAuxDataListItem(KxNetPacket *packet);
  virtual void processCommandList(KxNetPacket *packet);
  virtual void processStringCommandList(KxNetPacket *packet);
  virtual void unpackMapCategoryList(KxNetPacket *packet);

signals:
  void beginShutdown();
  void beginRestart();
  void beginCancelConnection();

public slots:
  virtual void handleMapDataLoaded(const QString &mapId, bool isReload);
  /// Pictures come slowly while the robot's audio is on.
  virtual void handleListening();
  virtual void handleAboutToQuit();
  virtual void handleServerShutdown();
  virtual void handleServerDisconnectOnError();
  virtual void handleDataInitialized();
  virtual void handleDataInitialized(const QString &dataName);
  virtual void handleLogPrefsChanged();
  virtual void handleDataRequestIntervalChanged(const QString &type, int interval);
  virtual void setDataProductionFlags(int flags);
  void doSuspendConnection() override;

protected slots:
  void handleSuspendConnection() override;
  void handleResumeConnection() override;
  virtual void handleBeginCancelConnection();
  void handleStartupStateChanged(int state, QString subStateInfo, int secsToRestart) override;
  virtual void handleBeginRestart();
  void setInit(bool isInit = true) override;
  void setMapDataLoaded(bool isReload) override;
  /// A map download ended, also with an error: the map is no longer
  /// awaited.
  void handleMapDownloadEnded(int robotId);
  virtual void handleLocationPrefsChanged();
  virtual void handleFinishShutdown();
  virtual void handleSubRobotMessageChanged(int robotId, QString msg);
  virtual void handleSubRobotErrorChanged(int robotId, QString msg);
  virtual void handleSubRobotShuttingDown(int robotId);
  virtual void handleSubRobotInitialized(int robotId);
  virtual void handleBeginShutdown();
  void handleConfigAboutToRestart(int restartState) override;

protected:
  /// A toolkit without server or login (tests and local stand-ins).
  explicit KxQClientRobotToolkit(int robotId);

  void customEvent(QEvent *event) override;

  /// Ends the other threads' calls into this toolkit: the connection
  /// attempts' (stopConnectAttempts) and the connection's callbacks and
  /// handlers. Every subclass's destructor calls it first, while those
  /// threads may still call its overrides. Calling it again does nothing more.
  void stopThreadCalls();
  /// Ends the connection attempts' use of this toolkit. Calling it again
  /// does nothing more.
  void stopConnectAttempts();

  virtual void initInternal(KxClientBase *client);
  virtual void connectLogPrefs();
  virtual void startShutdownClient();
  /// True when the connection may be deleted.
  virtual bool finishShutdownClient();
  /// Hands the connection (and the connect thread that worked on it) to a
  /// ClientBaseDestroyer.
  virtual void destroyClientBase();
  /// In the destructor, in place of finishShutdownClient: the wait for the
  /// disconnect and the connection's removal from its thread are left to
  /// its destroyer (destroyClientBase).
  void handOverShutdownClient();
  /// Takes this toolkit's callbacks and handlers off the connection.
  void removeClientCallbacks(KxClientBase *client);
  /// The connected event: the data requests in the GUI thread.
  /// A connection the connect made after the shutdown began: closed.
  void closeConnectionMadeInShutdown();
  virtual void handleConnected();
  /// A lost connection initialises the toolkit (its waiters stop waiting)
  /// once the disconnection has reached the GUI thread.
  void setInitAfterLoss();

  /// The common form of a producer getter: null while the kind is not
  /// available (an empty gate: always) or there is no connection; made
  /// once and registered in the producer table under its name.
  template <class Producer, class Made, class... Args>
  Producer *producerOf(DataKind kind, const char *gate, const char *tableName, Args... args);

  /// Keeps a commander made outside the lock as the toolkit's, unless
  /// another came first (which is returned); turns on its tracing as the
  /// log preferences ask.
  KxQRobotCommander *adoptCommander(KxQClientRobotCommander *made);

  /// Keeps a service made outside the lock in its member, unless another
  /// came first; the one kept.
  template <class Service, class Made>
  Service *adoptService(QPointer<Service> &member, Made *made);

  typedef KxFunctor1C<KxQClientRobotToolkit, KxNetPacket *> PacketHandler;

  /// The drawings the auxiliary producers serve, by drawing name.
  QMap<QString, QPointer<KxQDataProducer>> myAuxProducers;
  /// The drawings' point lists, by drawing name.
  QMap<QString, QPointer<KxQRobotAuxPolyData>> myAuxData;

private:
  void construct();
  /// Whether every robot behind the server is initialised or failed.
  bool isEverySubRobotSettled();
  /// Posts a list reply to the GUI thread.
  void postPacket(int code, KxNetPacket *packet);
  /// The configuration subject of the robot (isServer false) or of the
  /// fleet server (true); null for the other kind of toolkit.
  KxQClientConfigData *configDataOf(bool isServer);
  /// Reads one drawing; false when the packet ends before a text.
  bool readDrawing(KxNetPacket *packet, bool hasVisibility);
  void resetDataStateLocked();
  /// Restarts one producer so it reads its interval again, keeping it
  /// paused when it was.
  void restartKeepingPause(KxQDataProducer *producer, bool isResumeFirst);
  /// The number of names still awaited (lock held).
  void checkInitComplete();
  /// The central server's robots are connected as sub-robot toolkits.
  void connectSubRobots();
  /// Lets go of the connection in the directory, transfer and message
  /// services before the connection goes; the transfer and message services
  /// are made anew for the next one.
  void releaseServices();
  /// Restarts every camera's camera or video producer, keeping each paused
  /// when it was.
  void restartCameraProducers(bool isVideo);
  /// Hands the audio and volume data, which hold the connection, to
  /// deferred deletion.
  void releaseConnectionData();
  /// The fixed camera of a server with the older camera requests.
  KxQCameraCollectionData *makeFixedCameraCollection(KxClientBase *client);

  QPointer<KxQClientConnectThread> myConnectThread;
  int myConnectionTimeout;
  bool myIsRestartPending;
  bool myIsSuspended;
  KxQRobotServerInfo myServerInfo;
  KxQUserInfo myUserInfo;
  bool myHasPassword;
  int myConnectionId;
  KxClientBase *myClient;
  bool myIsUsingClientBaseManager;
  int myAddedCount;
  int myReceivedCount;
  QMap<QString, bool> myAvailability;
  QStringList myExcludedDataNames;
  QStringList myMapCategories;
  PacketHandler myConnectionIdHandler;
  PacketHandler myListDrawingsHandler;
  PacketHandler myDrawingListHandler;
  PacketHandler myListCommandsHandler;
  PacketHandler myListStringCommandsHandler;
  PacketHandler myMapCategoryListHandler;
  /// Awaited names, sorted bytewise.
  QMap<QByteArray, int> myInitList;
  bool myIsRequestComplete;
  bool myIsClientShutdownStarted;
  bool myIsClientShutdown;
  /// Shut down by the destructor: its destroyer takes it off its thread.
  bool myIsClientWindingDown = false;
  std::string myLastSelfId;
  std::string myLastNearestGoal;
  QList<QPointer<KxQDataSubject>> myPausedSubjects;
  KxFunctorC<KxQClientRobotToolkit> myDisconnectOnErrorCB;
  KxFunctorC<KxQClientRobotToolkit> myServerShutdownCB;
  bool myIsCallbacksAdded;
  bool myManagesSubRobots;
  QList<int> mySubRobotIds;
  /// How many of mySubRobotIds, from the first, were settled at the last
  /// look: the next look starts there.
  int mySettledSubRobots = 0;
  bool myIsAllSubRobotsInit;
  int myDataProductionFlags;
  /// Producers by data-type name.
  QMap<QString, QPointer<KxQDataProducer>> myProducerTable;
  /// The drawing list: name and default refresh interval.
  QList<QPair<QByteArray, int>> myDrawingList;
  bool myIsAboutToQuitConnected;
  std::atomic<KxQMainStatus *> myMainStatus{nullptr};
  QPointer<KxQClientDirData> myDirData;
  QPointer<KxQFileTransferMgr> myFileTransferMgr;
  QPointer<KxQMessageMgr> myMessageMgr;
  /// Audio and volume belong to one connection; made on first use.
  QPointer<KxQAudioData> myAudioData;
  QPointer<KxQClientVolumeData> myVolumeData;
  /// Released audio and volume data not yet deleted: the connection they
  /// hold is deleted after them.
  QList<QPointer<QObject>> myConnectionHolders;
  QString myMicrophonePort;
};

#endif // KXQCLIENTROBOTTOOLKIT_H
