#ifndef FWETOOLKITINITIALIZER_H
#define FWETOOLKITINITIALIZER_H

#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQUserInfo.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>

class FWEShowsToolkitInitStatus;
class FWEToolkitInitStatusMonitor;
class KxQHasRobotServerInfo;
class KxQRobotToolkit;
class KxQSubRobotListData;

/// Starts the toolkit of a robot server and waits, with the event loop
/// running, until it has connected, logged in and received its first data;
/// then connects the robots behind a central server. The toolkits' messages
/// go to a status target.
class FWEToolkitInitializer : public QObject
{
  Q_OBJECT

public:
  enum
  {
    POLL_MSEC = 50,
    DEFAULT_WAIT_TIMEOUT_MSEC = 10000,
    MAP_DOWNLOAD_WAIT_TIMEOUT_MSEC = 300000,
    POSTPONE_PAUSE_MSEC = 400,
    /// The longest the GUI thread makes a fleet's robots in one go.
    MAKE_SLICE_MSEC = 20
  };

  /// The one initializer, made on the first call; kept for the process.
  static FWEToolkitInitializer *getIt();
  /// Deletes it, bound to an environment that goes (a test program's next
  /// suite makes a fresh one); the next getIt makes a new one. Not while it
  /// waits for a robot.
  static void dropIt();

  virtual FWEShowsToolkitInitStatus *setInitStatusTarget(QObject *target);
  /// A robot id, 0 on failure. parentToolkit: the central server's toolkit
  /// of a robot reached through it.
  virtual int connectToRobot(const KxQUserInfo &userInfo, const KxQRobotServerInfo &serverInfo,
                             QObject *parentToolkit);
  virtual int connectToServer(const KxQUserInfo &userInfo, const KxQRobotServerInfo &serverInfo);
  /// Shuts the toolkit down, the robots behind a central server first.
  virtual void shutdownToolkit(KxQRobotToolkit *toolkit);
  virtual void cancelPendingConnections();
  /// Ends the current wait (the user pressed Esc).
  virtual void abortWait();
  virtual bool isLoginDialogDisplayed(const QString &serverName);
  virtual bool finishInitialization(KxQRobotToolkit *toolkit);

  /// Time-outs of the waits, in ms (a list of robots; a robot that
  /// downloads its map). A test's hook, as setPollInterval: the
  /// application keeps the defaults.
  void setWaitTimeouts(int defaultMs, int mapDownloadMs);
  /// The pause between two looks, and the pause after a postponement.
  void setPollInterval(int pollMs, int postponePauseMs);
  int waitTimeoutMs() const { return myWaitTimeoutMs; }

signals:
  void connectingToRobotId(int robotId);
  void loginDialogDisplayedChanged(QString serverName);

protected slots:
  virtual void handleToolkitInitialized();
  void handleRobotConnectionChanged(int robotId, bool isConnected);
  void handleSubRobotAdded(QString fullServerHostName, QString robotName);
  void handleAboutToRemoveSubRobot(QString fullServerHostName, QString robotName);
  void handleDownloadingMapData(int robotId);
  void handleRobotToolkitShutdown(int robotId, QString robotName);

protected:
  FWEToolkitInitializer();
  ~FWEToolkitInitializer() override;

  virtual bool waitsForInitialization();
  virtual bool waitForInitialization(KxQRobotToolkit *toolkit, KxQRobotToolkit *parentToolkit);
  virtual bool waitForSubRobots(const QList<int> &robotIds, KxQRobotToolkit *centralToolkit);
  virtual bool isCancelled();
  virtual bool connectToRobots(const KxQUserInfo &userInfo, KxQHasRobotServerInfo *serverInfoList,
                               QObject *parentToolkit);
  virtual void postponeInitialization(KxQRobotToolkit *toolkit);
  virtual void connectFailed(KxQRobotToolkit *toolkit);

private:
  /// A robot that joined a fleet's list and has no toolkit yet.
  struct JoiningRobot
  {
    QPointer<KxQSubRobotListData> list;
    bool isFromList;
    QString fullServerHostName;
    QString robotName;
  };
  /// Makes the toolkits of robots that joined, a slice at a time.
  void connectJoiningRobots();
  void connectJoiningRobot(KxQSubRobotListData *list, const QString &fullServerHostName,
                           const QString &robotName);
  /// Notes a robot as postponed and says so; whether it was said.
  bool notePostponed(KxQRobotToolkit *toolkit);
  void clearPostponed(KxQRobotToolkit *toolkit);
  void removeStatusConnections(KxQRobotToolkit *toolkit);
  /// One pause of the waits: the event loop runs for msec.
  void pause(int msec);
  bool isMainWindowClosing();

  /// Never held across a pause or anything else that lets the event loop
  /// run: a handler run there may take a lock whose holder waits for it.
  QMutex myMutex{QMutex::Recursive};
  QPointer<QObject> myStatusTarget;
  FWEShowsToolkitInitStatus *myStatusShower;
  QPointer<FWEToolkitInitStatusMonitor> myStatusMonitor;
  int myWaitTimeoutMs;
  int myDefaultWaitTimeoutMs;
  int myMapDownloadWaitTimeoutMs;
  int myPollMs;
  int myPostponePauseMs;
  int myWaitingRobotId;
  bool myIsCancelled;
  QList<QPointer<KxQRobotToolkit>> myPendingToolkits;
  QMap<QString, QPointer<KxQRobotToolkit>> myPostponedToolkits;
  bool myIsAbortRequested;
  QList<JoiningRobot> myJoiningRobots;
  bool myIsJoiningScheduled = false;
};

#endif // FWETOOLKITINITIALIZER_H
