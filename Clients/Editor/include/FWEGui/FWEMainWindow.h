#ifndef FWEMAINWINDOW_H
#define FWEMAINWINDOW_H

#include "FWEGui/FWEEditWindow.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

class FWEMainWindowUserPrefs;
class FWERobotStartupStatusDialog;
class KxQActionSet;
class KxQCustomizeToolBarDialog;
class KxQMotorsStatusDialog;
class KxQToolBarRobotCommand;
class KxQUserPrefs;
class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QUndoGroup;

/// The application's one main window: a tabbed document area holding the
/// edit windows, with menus, tool bars and status bar. It makes the edit
/// windows, keeps their bookkeeping and that of local copies of robot
/// files, follows the active window and closes everything in order.
class FWEMainWindow : public QMainWindow
{
  Q_OBJECT

public:
  enum { ACTION_SET_COUNT = 9, TOOL_BAR_COUNT = 2, USER_PREFS_TYPE_COUNT = 24 };
  enum { SHUTDOWN_TIMEOUT_MS = 10000 };

  /// The main window, built on the first call; never null.
  static FWEMainWindow* getIt();
  /// The main window when it has been built, else null; builds nothing.
  static FWEMainWindow* existingIt();

  virtual FWEEditWindow* activeEditWindow();
  virtual QUndoGroup* undoGroup();
  virtual QMdiArea* mdiArea();
  virtual QToolBar* toolBar(int index);
  virtual KxQActionSet* actionSet(int index);
  virtual FWEMainWindowUserPrefs* userPrefs();
  virtual KxQUserPrefs* userPrefsOfType(int type);
  virtual bool canCut();
  virtual bool canDraw();
  virtual bool canSnap();
  virtual bool canSelect();
  virtual bool canSave();
  virtual bool isClosing();
  virtual bool hasEditWindow(const QString& name);
  virtual bool isRemoteFile(const QString& localPath);
  virtual QString remoteRobotNameOf(const QString& localPath);
  virtual QString remoteFilePathNameOf(const QString& localPath);
  virtual QString localFilePathNameOf(const QString& robotName, const QString& remotePath);
  virtual QString adjustFilePathName(const QString& path);
  virtual void addRemoteFile(const QString& robotName, const QString& remotePath,
                             const QString& localPath);
  virtual void removeRemoteFile(const QString& localPath);
  virtual QString editWindowBaseName(const QString& name);
  virtual bool replaceRobotId(int oldRobotId, int newRobotId);
  virtual void activateEditWindow(QWidget* window);
  virtual void closeSubWindow(FWEEditWindow* window);
  virtual QMdiSubWindow* subWindowOf(QWidget* window);
  virtual QString robotDisplayName(int robotId);
  virtual int currentRobotId();
  virtual int activeRemoteRobotId();
  /// Whether robots' screenshot requests are honoured; one flag for every
  /// window.
  virtual bool isAcceptingMapScreenshots();
  virtual void setAcceptingMapScreenshots(bool isAccepting);
  /// The floating map insert and scan processing palettes (hidden until
  /// their actions show them).
  QDockWidget* insertToolBar() const;
  QDockWidget* scanToolBar() const;

  /// The path lies in the file transfer folder, where robot files are
  /// copied for editing.
  bool isInTransferTempPath(const QString& path);
  /// The preferences object exists already (userPrefs() makes it).
  bool hasUserPrefs() const;
  void finishEditWindow(QWidget* editWindow, const QString& name);
  FWEEditWindow* findRemoteEditWindow(int robotId, int targetType);
  QList<QPointer<FWEEditWindow>> findRemoteEditWindows(int robotId);
  QList<QPointer<FWEEditWindow>> findRobotEditWindows(const QString& robotName);
  bool closeActiveEditWindow();
  void setRobotId(int prevRobotId, int newRobotId);
  /// Binds the one start-up status dialog to the active window's robot,
  /// making it when that robot has status data.
  void updateStartupStatusDialog();
  FWERobotStartupStatusDialog* startupStatusDialog() const;

  /// Robots the safety wizard is commissioning: the motors status dialog
  /// does not follow them, so pressing the ESTOP in a test raises none.
  virtual void addCommissioningRobot(int robotId);
  virtual void removeCommissioningRobot(int robotId);
  virtual bool isCommissioningRobot(int robotId);
  /// The motors status dialog, made on the first switch to a robot that
  /// reports its motors after the first show; null until then.
  KxQMotorsStatusDialog* motorsStatusDialog() const;
  void updateMotorsStatusDialog();

  /// The custom robot commands tool bar (hidden at first).
  KxQToolBarRobotCommand* commandToolBar() const { return myCommandToolBar; }
  KxQCustomizeToolBarDialog* customizeDialog() const { return myCustomizeDialog; }
  QMenu* createPopupMenu() override;

  /// Wait for the robot toolkits' shutdown at quit; shortened by tests.
  void setShutdownTimeoutMs(int msecs);
  int shutdownTimeoutMs() const;

  /// Makes the edit window of one kind of document. Kinds register in the
  /// order their extensions are tested; the first matching suffix wins.
  using EditWindowCreator = FWEEditWindow* (*)(const QString& filePathName, bool isNew,
                                               const QString& format,
                                               FWEEditWindow::EditWindowAddAction addAction);
  static void registerEditWindowKind(const QString& format, const QString& extension,
                                     EditWindowCreator creator);
  static void unregisterEditWindowKind(const QString& format);

public slots:
  virtual FWEEditWindow* addEditWindow(const QString& fileName,
                                       FWEEditWindow::EditWindowAddAction addAction,
                                       QVariant* extraInfo = nullptr);
  virtual FWEEditWindow* addNewEditWindow(const QString& format = QStringLiteral("Map"));
  virtual FWEEditWindow* addRemoteEditSpecialWindow(const QString& fullServerName,
                                                    const QString& format);
  virtual FWEEditWindow* addRemoteEditWindow(const QString& fullServerName,
                                             const QString& remoteFilePathName,
                                             const QString& localFilePathName);
  virtual FWEEditWindow* addNewRemoteEditWindow(const QString& fullServerName,
                                                const QString& format = QStringLiteral("Map"));
  virtual void saveMainWindowState();
  virtual void handleSubWindowActivated(QMdiSubWindow* w);
  virtual void handleEditWindowActivated(QWidget* w);
  virtual void notifyActiveWindowObservers();
  /// Runs the tool bar customizing dialog.
  virtual void customize();

protected slots:
  virtual void handleEditWindowNameChanged(const QString& newName, const QString& oldName);
  virtual void handleEditWindowCancellingClose(QWidget* w);
  virtual void handlePrefsChanged();
  void handleTimerShowEvent();
  void handleEnvShutdownComplete();
  void handleShutdownTimeout();
  virtual void handleEditWindowDestroyed(const QString& filePathName);

signals:
  void editWindowActivated(QWidget* w);
  void editWindowAdded(QWidget* w);
  void editWindowClosed(QWidget* w);
  void canCutChanged(bool isEnabled);
  void canDrawChanged(bool isEnabled);
  void canSelectChanged(bool isEnabled);
  void canSaveChanged(bool isEnabled);
  void aboutToShow();
  void replacingRobotId(int oldRobotId, int newRobotId);
  void acceptingMapScreenshotsChanged(bool isAccepting);

protected:
  FWEMainWindow();
  ~FWEMainWindow() override;

  void init();
  bool event(QEvent* e) override;
  void customEvent(QEvent* evt) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;

private:
  QString generateNewName(const QString& format);
  FWEEditWindow* createEditWindowOfKind(const QString& fileName,
                                        FWEEditWindow::EditWindowAddAction addAction,
                                        bool* hasKind);
  void showWarning(const QString& text);
  void createPalettes();

  FWEMainWindowUserPrefs* myUserPrefs;
  KxQActionSet* myActionSets[ACTION_SET_COUNT];
  QToolBar* myToolBars[TOOL_BAR_COUNT];
  KxQUserPrefs* myUserPrefsOfType[USER_PREFS_TYPE_COUNT];
  QMdiArea* myMdiArea;
  QPointer<FWEEditWindow> myActiveEditWindow;
  QMap<QString, QPointer<FWEEditWindow>> myEditWindowMap;
  QMap<QString, QString> myLocalFilePathToRobotNameMap;
  QMap<QString, QString> myLocalFilePathToRemoteFilePathMap;
  int myNewDocumentCounter;
  bool myIsFirstShow;
  bool myIsClosing;
  bool myIsShutdownStarted;
  bool myIsEnvShutdownFinished;
  QTimer* myShutdownTimer;
  int myShutdownTimeoutMs;
  QUndoGroup* myUndoGroup;
  QList<QPointer<QWidget>> myWindowsToShow;
  KxQToolBarRobotCommand* myCommandToolBar = nullptr;
  KxQCustomizeToolBarDialog* myCustomizeDialog = nullptr;
  QPointer<QWidget> myStartupStatusDialog;
  QMap<int, bool> myCommissioningRobots;
  QPointer<KxQMotorsStatusDialog> myMotorsStatusDialog;
  bool myIsAcceptingMapScreenshots = false;
  QPointer<QDockWidget> myInsertToolBar;
  QPointer<QDockWidget> myScanToolBar;
};

#endif // FWEMAINWINDOW_H
