#ifndef FWEMAINWINDOW_H
#define FWEMAINWINDOW_H

#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEWindowKinds.h"

#include "KxQGui/KxQMessageBox.h"
#include "KxQRobot/KxQRobotData.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

class FWEMainWindowUserPrefs;
class FWEStatusCursorPosition;
class FWEStatusDominorReplay;
class FWEStatusIdleProcessing;
class FWEStatusMapLine;
class FWEStatusMapPose;
class FWEStatusMapRect;
class FWEStatusMapScan;
class FWEStatusMapScanId;
class FWEStatusMapping;
class FWEStatusRobotConnection;
class FWEStatusRobotTemperature;
class FWEStatusRobotVoltage;
class FWERobotStartupStatusDialog;
class KxQActionSet;
class KxQImageUserPrefs;
class KxQRobotStatusData;
class KxQCustomizeToolBarDialog;
class KxQMotorsStatusDialog;
class KxQToolBarRobotCommand;
class KxQUserPrefs;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QAction;
class QMenu;
class QTimer;
class QToolBar;
class QUndoGroup;

/// The application's one main window: a tabbed document area holding the
/// edit windows, with menus, tool bars and status bar. It makes the edit
/// windows, keeps their bookkeeping and that of local copies of robot
/// files, follows the active window and closes everything in order.
/// The windows reach it through FWEMainWindowServices.
class FWEMainWindow : public QMainWindow, public FWEMainWindowServices
{
  Q_OBJECT

public:
  enum
  {
    ACTION_SET_COUNT = 9,
    TOOL_BAR_COUNT = 2,
    USER_PREFS_TYPE_COUNT = 24
  };
  enum
  {
    SHUTDOWN_TIMEOUT_MS = 10000,
    /// How often a deferred close looks whether what runs modally ended.
    DEFERRED_CLOSE_POLL_MS = 20
  };

  /// Kinds of robot notice; the values key the notice table.
  enum MessageType
  {
    EMPTY_MAP_MESSAGE = 0,
    MAPPING_MESSAGE = 1,
    LOW_VOLTAGE_MESSAGE = 2,
    HIGH_TEMPERATURE_MESSAGE = 3,
    OVER_TEMPERATURE_MESSAGE = 4,
    AUDIO_ERROR_MESSAGE = 5,
    LOCATION_ERROR_MESSAGE = 6,
    SERVER_ONLY_MESSAGE = 7,
    NEW_FEATURES_MESSAGE = 8,
    INSUFFICIENT_RESOURCES_MESSAGE = 9,
    SCREENSHOT_ERROR_MESSAGE = 13,
    ROBOT_MAP_CHANGED_MESSAGE = 14
  };
  /// A notice within 300 s of its last showing is not shown again.
  enum
  {
    NOTICE_REPEAT_SECS = 300
  };

  /// One notice of one robot: its text, its box and where it stands.
  struct MessageInfo
  {
    QString text;
    QPointer<KxQMessageBox> box;
    bool isPending = false;
    bool isShown = false;
    bool isShowOnce = false;
    bool isRaise = false;
    QDateTime shownTime;
  };

  /// The status-bar widgets, made by init in their fixed order.
  struct StatusWidgets
  {
    QPointer<FWEStatusMapping> mapping;
    QPointer<FWEStatusIdleProcessing> idleProcessing;
    QPointer<FWEStatusMapScanId> mapScanId;
    QPointer<FWEStatusMapScan> mapScan;
    QPointer<FWEStatusRobotTemperature> temperature;
    QPointer<FWEStatusRobotVoltage> voltage;
    QPointer<FWEStatusRobotConnection> connection;
    QPointer<FWEStatusMapLine> mapLine;
    QPointer<FWEStatusMapPose> mapPose;
    QPointer<FWEStatusMapRect> mapRect;
    QPointer<FWEStatusCursorPosition> cursorPosition;
    QPointer<FWEStatusDominorReplay> replay;
  };

  /// The main window, built on the first call; never null.
  static FWEMainWindow *getIt();
  /// The main window when it has been built, else null; builds nothing.
  static FWEMainWindow *existingIt();
  /// A logout, a shutdown or Ctrl+C: the main window closes as its close
  /// button closes it; before there is one, the event loop ends.
  static void quitRequested();
  /// Whether a close waits for the top-level turn: for what runs modally
  /// over the windows to end, or for a handler's wait to return.
  bool isCloseDeferred() const;
  QMainWindow *mainWindow() override { return this; }

  FWEEditWindow *activeEditWindow() override;
  QUndoGroup *undoGroup() override;
  QMdiArea *mdiArea() override;
  QToolBar *toolBar(int index) override;
  KxQActionSet *actionSet(int index) override;
  FWEMainWindowUserPrefs *userPrefs() override;
  KxQUserPrefs *userPrefsOfType(int type) override;
  bool canCut() override;
  virtual bool canDraw();
  virtual bool canSnap();
  bool canSelect() override;
  virtual bool canSave();
  bool isClosing() override;
  bool isQuitRequested() override;
  virtual bool hasEditWindow(const QString &name);
  bool isRemoteFile(const QString &localPath) override;
  QString remoteRobotNameOf(const QString &localPath) override;
  QString remoteFilePathNameOf(const QString &localPath) override;
  virtual QString localFilePathNameOf(const QString &robotName, const QString &remotePath);
  virtual QString adjustFilePathName(const QString &path);
  virtual void addRemoteFile(const QString &robotName, const QString &remotePath,
                             const QString &localPath);
  virtual void removeRemoteFile(const QString &localPath);
  QString editWindowBaseName(const QString &name) override;
  bool replaceRobotId(int oldRobotId, int newRobotId) override;
  virtual void activateEditWindow(QWidget *window);
  void closeSubWindow(FWEEditWindow *window) override;
  virtual QMdiSubWindow *subWindowOf(QWidget *window);
  virtual QString robotDisplayName(int robotId);
  virtual int currentRobotId();
  virtual int activeRemoteRobotId();
  /// Whether robots' screenshot requests are honoured; one flag for every
  /// window.
  bool isAcceptingMapScreenshots() override;
  void setAcceptingMapScreenshots(bool isAccepting) override;
  /// The floating map insert and scan processing palettes (hidden until
  /// their actions show them).
  QDockWidget *insertToolBar() const;
  QDockWidget *scanToolBar() const override;

  /// The path lies in the file transfer folder, where robot files are
  /// copied for editing.
  bool isInTransferTempPath(const QString &path) override;
  /// The preferences object exists already (userPrefs() makes it).
  bool hasUserPrefs() const override;
  void finishEditWindow(QWidget *editWindow, const QString &name);
  FWEEditWindow *findRemoteEditWindow(int robotId, int targetType) override;
  QList<QPointer<FWEEditWindow>> findRemoteEditWindows(int robotId) override;
  QList<QPointer<FWEEditWindow>> findRobotEditWindows(const QString &robotName);
  bool closeActiveEditWindow();
  void setRobotId(int prevRobotId, int newRobotId);
  /// Binds the one start-up status dialog to the active window's robot,
  /// making it when that robot has status data.
  void updateStartupStatusDialog();
  FWERobotStartupStatusDialog *startupStatusDialog() const;

  /// Robots the safety wizard is commissioning: the motors status dialog
  /// does not follow them, so pressing the ESTOP in a test raises none.
  void addCommissioningRobot(int robotId) override;
  void removeCommissioningRobot(int robotId) override;
  FWEConfigChecker *configChecker(const QString &robotName) override;
  bool openRemoteFile(int robotId, const QString &robotName, const QString &remoteFilePathName,
                      FWEEditWindow **editWindowOut, bool isCancellable,
                      FWEEditWindow *reuseWindow) override;
  bool isLoginDialogDisplayed() override;
  bool saveEditWindow(FWEEditWindow *editWindow) override;
  KxQAction *saveAsAction() override;
  bool saveEditWindowAs(FWEEditWindow *editWindow, QString *savedFileName, bool isBlocking,
                        bool isCopy) override;
  virtual bool isCommissioningRobot(int robotId);
  /// The motors status dialog, made on the first switch to a robot that
  /// reports its motors after the first show; null until then.
  KxQMotorsStatusDialog *motorsStatusDialog() const;
  void updateMotorsStatusDialog();
  /// Brings the docking status dialog to the current robot, making it for a
  /// robot with docking status data.
  void updateDockingStatusDialog();

  const StatusWidgets &statusWidgets() const { return myStatusWidgets; }
  /// Points the robot indicators of the status bar at a robot (0: none).
  void setStatusRobotId(int robotId);

  // Robot notices.
  virtual void showMessageBox(int robotId, int type, const QString &text, QMessageBox::Icon icon,
                              const QString &settingsKey, bool isShowOnce, bool isEmitPending,
                              const char *buttonSlot, const QString &buttonText, bool isRaise);
  virtual void hideMessageBox(int robotId, int type, const QString &text);
  /// The robot's name from its toolkit; empty without one.
  QString robotName(int robotId);
  /// The record of a robot's notice, or null when there is none.
  const MessageInfo *messageInfo(int robotId, int type) const;
  /// Moves a notice's last showing (the 300 s rules count from it). A
  /// test's hook: the application notes the time itself when it shows one.
  void setMessageShownTime(int robotId, int type, const QDateTime &time);

  /// The custom robot commands tool bar (hidden at first).
  KxQToolBarRobotCommand *commandToolBar() const { return myCommandToolBar; }
  KxQCustomizeToolBarDialog *customizeDialog() const { return myCustomizeDialog; }
  QMenu *createPopupMenu() override;

  /// The longest a quit waits for one step (a window, the robot toolkits'
  /// shutdown), the user's answers not counted; shortened by tests.
  void setShutdownTimeoutMs(int msecs);
  int shutdownTimeoutMs() const;

  /// Makes the edit window of one kind of document: a kind of the table of
  /// window kinds (FWEWindowKinds). Kinds register in the order their
  /// extensions are tested; the first matching suffix wins.
  /// A test's hook for a kind of its own: the application's kinds come with
  /// FWEWindowKinds::registerAll.
  using EditWindowCreator = FWEWindowKinds::FileCreator;
  static void registerEditWindowKind(const QString &format, const QString &extension,
                                     EditWindowCreator creator);
  static void unregisterEditWindowKind(const QString &format);
  /// Whether addRemoteEditSpecialWindow can open a robot view of the format.
  static bool hasRemoteEditSpecialKind(const QString &format);

  // Menus, window arrangement, theme and screenshots (FWEMainWindowMenus.cpp).
  QMenu *windowMenu() const { return myWindowMenu; }
  /// Gives the document area's tab bars close buttons (never twice).
  void connectTabCloseButtons();
  /// Shows the scan package of a map package window in its place.
  virtual bool morphEditWindow(const QString &fileName, FWEEditWindow *originalWindow);
  virtual bool unmorphEditWindow(FWEEditWindow *morphWindow, FWEEditWindow *originalWindow);
  /// Applies the "FWE...<theme>...qss" style sheets; empty: the default.
  void setTheme(const QString &theme);
  virtual KxQImageUserPrefs *imageUserPrefs();
  /// A robot's start-up state: its windows are usable while it failed to
  /// start, is about to run or runs.
  virtual void handleRobotStartupState(int robotId, int state, const QString &subStateInfo,
                                       int secsToRestart);
  void setRobotWindowsEnabled(int robotId, bool isEnabled);
  /// The path a screenshot was last written to (empty after a failure).
  QString lastScreenshotPath() const { return myLastScreenshotPath; }
  /// Opens the command line's file as File > Open does, once the loop
  /// turns: a box about it comes over the window shown. Empty: nothing.
  void openFileAtStart(const QString &fileName);

public slots:
  FWEEditWindow *addEditWindow(const QString &fileName,
                               FWEEditWindow::EditWindowAddAction addAction,
                               QVariant *extraInfo = nullptr) override;
  virtual FWEEditWindow *addNewEditWindow(const QString &format = QStringLiteral("Map"));
  FWEEditWindow *addRemoteEditSpecialWindow(const QString &fullServerName,
                                            const QString &format) override;
  virtual FWEEditWindow *addRemoteEditWindow(const QString &fullServerName,
                                             const QString &remoteFilePathName,
                                             const QString &localFilePathName);
  virtual FWEEditWindow *addNewRemoteEditWindow(const QString &fullServerName,
                                                const QString &format = QStringLiteral("Map"));
  virtual void saveMainWindowState();
  virtual void handleSubWindowActivated(QMdiSubWindow *w);
  void handleEditWindowActivated(QWidget *w) override;
  void notifyActiveWindowObservers() override;
  /// Runs the tool bar customizing dialog.
  virtual void customize();

  void showLowVoltageMessage(int robotId, KxQRobotData::VoltageType voltageType,
                             double shutdown) override;
  void hideLowVoltageMessage(int robotId) override;
  void showHighTemperatureMessage(int robotId, int disabledMotorsTemp,
                                  bool areMotorsDisabled) override;
  void hideTemperatureMessage(int robotId) override;
  virtual bool isMessagePending(int robotId);
  virtual bool isMessageVisible(int robotId);
  virtual void showAllMessageBoxes(int robotId);
  virtual void hideAllMessageBoxes(int robotId);
  virtual void showEmptyMapMessage(int robotId);
  virtual void hideEmptyMapMessage(int robotId);
  virtual void showMappingMessage(int robotId, int status);
  virtual void hideMappingMessage(int robotId);
  virtual void showAudioErrorMessage(int robotId);
  virtual void showLocationErrorMessage(int robotId, const QString &location);
  virtual void showServerOnlyMessage(int robotId);
  virtual void showNewFeaturesMessage(int robotId);
  virtual void showInsufficientResourcesMessage();
  virtual void showLogFileErrorMessage();
  QString translate(const QString &context, const QString &sourceText);

protected slots:
  virtual void handleEditWindowNameChanged(const QString &newName, const QString &oldName);
  virtual void handleEditWindowCancellingClose(QWidget *w);
  virtual void handlePrefsChanged();
  void handleTimerShowEvent();
  void handleEnvShutdownComplete();
  void handleShutdownTimeout();
  void continueDeferredClose();
  virtual void handleEditWindowDestroyed(const QString &filePathName);
  void handleWindowPopupAboutToShow();
  void handleWindowPopupTriggered(QAction *action);
  void handleWindowPopupHovered(QAction *action);
  void handleTabCloseRequested(int tab);
  virtual void handleRobotToolkitInitialized(int robotId, const QString &robotName);
  virtual void handleRobotStatusStartupChanged(int state, const QString &subStateInfo,
                                               int secsToRestart);
  virtual void handleRobotStatusConfigAboutToRestart(int restartType);
  virtual void handleRobotMapChanged(int robotId, const QString &mapName,
                                     bool isOnlyChecksumChange);
  virtual void handleScreenshotRequested(const QString &fileName, int screenshotId);

signals:
  void editWindowActivated(QWidget *w);
  void editWindowAdded(QWidget *w);
  void editWindowClosed(QWidget *w);
  void canCutChanged(bool isEnabled);
  void canDrawChanged(bool isEnabled);
  void canSelectChanged(bool isEnabled);
  void canSaveChanged(bool isEnabled);
  void aboutToShow();
  void replacingRobotId(int oldRobotId, int newRobotId);
  void acceptingMapScreenshotsChanged(bool isAccepting);
  void messagePending(int robotId);
  void messageClosed(int robotId);
  /// A quit has been asked for, by any way (the close button, File > Exit,
  /// a quit signal); once a quit, again after one given up. A handler that
  /// waits in a loop of its own ends its wait (FWEQuitWatch).
  void quitting();

protected:
  FWEMainWindow();
  ~FWEMainWindow() override;

  void init();
  bool event(QEvent *e) override;
  void customEvent(QEvent *evt) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool focusNextPrevChild(bool next) override;

private:
  /// Takes the quit's next step from the top-level loop, once what runs
  /// modally has ended and no handler's wait runs.
  void deferClose();
  /// Every way of quitting comes here: the close event (the close button,
  /// File > Exit), the quit signals, and each step's end. The next step
  /// runs now when this is the top-level turn, else from it.
  void closeFromTopLevel();
  /// One step of the quit, from the top-level turn: the active edit window
  /// closes; with none left, the robot toolkits shut down; once they have,
  /// the main window closes.
  void closeStep();
  /// Notes the quit, starts its time bound and tells the waits (quitting).
  void noteQuitRequested();
  /// Starts the quit's time bound again: from the request, from each
  /// window it closed, and from the toolkits' shutdown.
  void startQuitBound();
  QString generateNewName(const QString &format);
  FWEEditWindow *createEditWindowOfKind(const QString &fileName,
                                        FWEEditWindow::EditWindowAddAction addAction,
                                        bool *hasKind);
  void showWarning(const QString &text);
  void createPalettes();
  void createStatusWidgets();
  /// Escaped for the notices' rich text.
  QString noticeRobotName(int robotId);
  void createMenus();
  QWidget *windowOfMenuEntry(QAction *action);
  bool saveMapScreenshot(const QString &fileName, int robotId, bool *isFound);

  FWEMainWindowUserPrefs *myUserPrefs;
  KxQActionSet *myActionSets[ACTION_SET_COUNT];
  QToolBar *myToolBars[TOOL_BAR_COUNT];
  KxQUserPrefs *myUserPrefsOfType[USER_PREFS_TYPE_COUNT];
  QMdiArea *myMdiArea;
  QPointer<FWEEditWindow> myActiveEditWindow;
  QMap<QString, QPointer<FWEEditWindow>> myEditWindowMap;
  QMap<QString, QString> myLocalFilePathToRobotNameMap;
  QMap<QString, QString> myLocalFilePathToRemoteFilePathMap;
  int myNewDocumentCounter;
  bool myIsFirstShow;
  bool myIsClosing;
  bool myIsQuitRequested = false;
  bool myIsShutdownStarted;
  bool myIsEnvShutdownFinished;
  /// The quit's last step: its close event is let through.
  bool myIsFinalClose = false;
  /// The bound ran out while the user's answer was awaited: it runs anew
  /// once none is.
  bool myIsBoundHeld = false;
  /// The quit's time bound (10 s; a test shortens it).
  QTimer *myShutdownTimer;
  /// Ends what runs modally, then closes from the top-level loop.
  QTimer *myDeferredCloseTimer = nullptr;
  int myShutdownTimeoutMs;
  QUndoGroup *myUndoGroup;
  QList<QPointer<QWidget>> myWindowsToShow;
  KxQToolBarRobotCommand *myCommandToolBar = nullptr;
  KxQCustomizeToolBarDialog *myCustomizeDialog = nullptr;
  QPointer<QWidget> myStartupStatusDialog;
  QMap<int, bool> myCommissioningRobots;
  QPointer<KxQMotorsStatusDialog> myMotorsStatusDialog;
  bool myIsAcceptingMapScreenshots = false;
  QPointer<QDockWidget> myInsertToolBar;
  QPointer<QDockWidget> myScanToolBar;
  StatusWidgets myStatusWidgets;
  QMap<int, QMap<int, MessageInfo>> myMessages;
  QMenu *myWindowMenu = nullptr;
  KxQImageUserPrefs *myImageUserPrefs = nullptr;
  QString myLastScreenshotPath;
};

#endif // FWEMAINWINDOW_H
