#ifndef KXQENV_H
#define KXQENV_H

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QString>

#include <mutex>
#include <set>
#include <string>

class DerivedSettings;
class KxQEnvPrivate;
class KxQLocationUserPrefs;
class KxQLogUserPrefs;
class KxQMainWindowUserPrefs;
class KxQMapData;
class KxQRobotServerUserPrefs;
class KxQRobotToolkit;
class KxQUserNameUserPrefs;
class KxQUserPrefs;
class KxQKeyboardUserPrefs;
class QTimer;

/// The process-wide environment of the client library: robot toolkits by
/// robot id, the current robot, settings, icons, language and the log.
class KxQEnv : public QObject
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_SHUTDOWN_COMPLETE = 98712,
    SIGNAL_DELETE_MAP_DATA = 98713
  };

  static KxQEnv *getIt();
  /// Schedules the singleton's deletion; the next getIt() makes a new one.
  static void deleteIt();

  bool isShuttingDown();
  void deleteToolkits();

  // Identity
  virtual void setOrganization(const QString &organization);
  virtual QString organization();
  virtual void setAppName(const QString &appName);
  virtual QString appName();
  virtual void setVersion(const QString &version);
  virtual QString version();

  // Settings
  virtual DerivedSettings *createSettings(QSettings::Format format, QSettings::Scope scope,
                                          const QString &organization);
  virtual QSettings *createSettings();
  virtual int settingsFormat();
  virtual void setSettingsFormat(int format);
  virtual int settingsScope();
  virtual void setSettingsScope(int scope);

  virtual void setMainWindowUserPrefs(KxQMainWindowUserPrefs *prefs);
  virtual KxQMainWindowUserPrefs *mainWindowUserPrefs();
  /// The preferences whose prefsChanged follows a change of the coordinate
  /// display mode (the main window's); may be null.
  virtual void setCoordDisplayPrefs(KxQUserPrefs *prefs);
  virtual KxQUserPrefs *coordDisplayPrefs();
  virtual KxQLogUserPrefs *logUserPrefs(bool initLogWhenCreated = true, bool readSettings = true);
  virtual KxQLocationUserPrefs *locationUserPrefs();
  virtual KxQRobotServerUserPrefs *robotServerUserPrefs();
  virtual QString logFileName();
  virtual bool hasLogFileError();

  // Robots
  virtual int currentRobotId();
  /// The current robot id read without the environment, so that a worker
  /// thread never makes a new environment (0 while there is none).
  static int sharedCurrentRobotId();
  virtual void setCurrentRobotId(int robotId, bool force = false);
  virtual bool isMultiRobot();
  virtual int findRobotId(const QString &name, bool matchReportedName = true);
  virtual int subRobotId(const QString &robotName, int centralServerId);
  virtual int findCentralServerId(int robotId, bool selfIfNone);
  virtual QString findCentralServerName(const QString &robotName, bool fallBackToName);
  virtual QString robotName(int robotId);
  virtual QString robotDisplayName(int robotId);
  virtual QList<int> robotIdsWithName(const QString &name, bool onlyInitialized, bool topLevelOnly);
  virtual QList<int> robotIds(bool onlyInitialized);
  /// How many robotIds would list, without making the list.
  int robotCount(bool onlyInitialized);
  /// A toolkit's isInit() changed (called outside its lock); nothing
  /// without an environment.
  static void toolkitInitChanged(KxQRobotToolkit *toolkit);
  /// A registered toolkit's names changed.
  void robotNamesChanged(int robotId);
  virtual int nextRobotId();
  /// An integer setting of the environment; the toolkit manager sets 1 when
  /// it is made.
  virtual void setToolkitManagerMode(int mode);
  virtual int toolkitManagerMode();
  virtual bool isRobotIdCleared(int robotId);
  virtual void addRobotIdListener(QObject *listener, const char *slot = nullptr);
  virtual void removeRobotIdListener(QObject *listener);
  virtual QString centralServerName();
  virtual QString centralServerShortName();
  virtual void dumpToolkits();
  virtual KxQUserNameUserPrefs *userNameUserPrefs();
  /// The keyboard preferences the map and video windows read; made on
  /// first use with the defaults, not read from the settings.
  virtual KxQKeyboardUserPrefs *keyboardPrefs();
  virtual KxQRobotToolkit *getRobotToolkit(int robotId);

  // Map data by map name, shared by the robots on one map. A null name and
  // the empty name are two names.
  virtual KxQMapData *findMapData(const QString &mapName);
  virtual KxQMapData *mapDataOfRobot(int robotId);
  /// Makes and registers the map data of a name; an existing one is kept
  /// and returned.
  virtual KxQMapData *createMapData(const QString &mapName, QObject *producer);
  /// Unregisters the map data and posts its deletion, which is announced by
  /// aboutToDeleteMapData first; false when there is none of that name.
  virtual bool deleteMapData(const QString &mapName);
  virtual bool isProcessingEvents();
  virtual void setAutoDeleteMapData(bool isAutoDelete);
  virtual bool isAutoDeleteMapData();
  /// The map the robot uses; null when none.
  virtual QString robotMapName(int robotId);
  virtual void setRobotMap(int robotId, const QString &mapName);
  /// The robot leaves its map (a central server's robots on the same map
  /// with it); the last robot to leave deletes the map data when
  /// auto-deletion is on.
  virtual void clearRobotMap(int robotId);

  // Icons
  virtual QPixmap pixmap(const QString &fileName, const QString &relPathName,
                         QObject *receiver = nullptr, const char *slot = nullptr);
  virtual QIcon icon(const QString &fileName, const QString &subDir, bool hasOnState = false,
                     QObject *receiver = nullptr, const char *slot = nullptr);
  virtual QString iconPath();
  virtual void setDefaultIconPath(const QString &path);
  virtual void setIconPath(const QString &path);

  virtual void lock();
  virtual void unlock();

  // Identity, language and log (non-virtual)
  void setHelpFileName(const QString &fileName);
  QString helpFileName();
  QString language();
  QString localeName();
  void setLanguage(const QString &code);
  void initLog(bool reinit);
  static void deleteOldLogFiles(const QString &logFileName, const QDateTime &olderThan);

public slots:
  virtual void renameMap(const QString &newMapName, const QString &oldMapName);
  virtual void shutdown();
  virtual void freeMemory();

protected slots:
  virtual void handleToolkitConnectionChanged(int robotId, bool isConnected);

public:
  virtual void toolkitShutdown(int robotId, bool addToDeleteList);

protected slots:
  virtual void handleToolkitShutdown(int robotId);

public:
  virtual void emitToolkitInitialized(KxQRobotToolkit *toolkit);

protected slots:
  virtual void handleToolkitInitialized();
  virtual void handleToolkitTimeout();
  virtual void handleLogTimeout();
  virtual void handleMemoryTimeout();
  virtual void handleLogUserPrefsChanged();
  virtual void handleSetCurrentRobotTimeout();

public:
  virtual void clearRobotToolkit(int robotId);
  virtual bool setRobotToolkit(KxQRobotToolkit *toolkit);

signals:
  void currentRobotIdChanged(int robotId);
  void robotConnectionChanged(int robotId, bool isConnected);
  void robotToolkitInitialized(int robotId, QString robotName);
  void robotToolkitShutdown(int robotId, QString robotName);
  void shutdownComplete();
  void iconPathChanged();
  void aboutToDeleteMapData(QString mapName);
  void logFileError();

protected:
  KxQEnv();
  ~KxQEnv() override;
  void customEvent(QEvent *event) override;

private:
  static void deleteAtExit();
  // The indexes of the registered toolkits; under myMutex.
  void noteInitLocked(int robotId, KxQRobotToolkit *toolkit);
  void indexNamesLocked(int robotId, KxQRobotToolkit *toolkit);
  void unindexLocked(int robotId);
  /// The registered robots that may carry the name, in id order.
  std::set<int> idsNamedLocked(const QString &name);
  /// Announces and schedules the deletion of map data that deleteMapData
  /// took out of use.
  void finishDeleteMapData(const QString &mapName);
  /// Schedules the deletion of toolkits of the delete list whose connect
  /// thread has ended, at most maxCount (-1: all); under myMutex.
  QList<QPointer<KxQRobotToolkit>> destroyReadyToolkitsLocked(int maxCount);
  /// Once the last batch of deletions has gone, schedules the next batch
  /// of ready toolkits, sized to the time the last one took; whether a
  /// batch is on its way. Under myMutex.
  bool destroyNextBatchLocked();
  /// One turn of the shutdown: registered toolkits are told to shut down
  /// and finished once their connection has closed, the finished ones
  /// deleted a batch at a time; the last one gone completes the shutdown.
  void continueShutdown();

  /// Taken before a toolkit's lock, never after: the environment asks its
  /// toolkits under it, a toolkit never enters the environment under its own.
  /// Taken before the maps' and the data subjects' locks too (a map data is
  /// made under it), never under them. Never held across an event loop.
  std::recursive_mutex myMutex;
  KxQEnvPrivate *myImpl;
  int myCurrentRobotId;
  int myRobotIdCounter;
  bool myIsShuttingDown;
  bool myIsChangingRobot;
  bool myIsRobotChangePending;
  int myPendingRobotId;
  QTimer *myPendingRobotTimer;
  KxQRobotToolkit *myNullToolkit;

  QString myLanguage;
  QString myLocaleName;
  std::string myOrganization;
  std::string myAppName;
  std::string myVersion;
  std::string myHelpFileName;
  int mySettingsFormat;
  int mySettingsScope;
  std::string myIconPath;
  std::string myDefaultIconPath;
  QString myCentralServerName;
  QString myCentralServerShortName;
  KxQMainWindowUserPrefs *myMainWindowUserPrefs;
  KxQUserPrefs *myCoordDisplayPrefs = nullptr;
  KxQLogUserPrefs *myLogUserPrefs;
  KxQLogUserPrefs *myPrevLogUserPrefs;
  KxQUserNameUserPrefs *myUserNameUserPrefs;
  bool myHasLogFileError;
  std::string myLogFileName;
  bool myIsAutoDeleteMapData;
  int myProcessingEventsDepth;
  int myToolkitManagerMode = 0;
};

#endif // KXQENV_H
