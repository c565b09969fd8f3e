#ifndef FWEMAINWINDOWSERVICES_H
#define FWEMAINWINDOWSERVICES_H

#include "FWECore/FWEEditWindow.h"
#include "KxQRobot/KxQRobotData.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

class FWEConfigChecker;
class FWEMainWindowUserPrefs;
class KxQAction;
class KxQActionSet;
class KxQUserPrefs;
class QDockWidget;
class QMdiArea;
class QToolBar;
class QUndoGroup;
class QVariant;
class QWidget;

/// What the windows and the base folders ask of the main window, without
/// depending on the main window itself. The main window implements it and
/// registers itself while it exists. Its signals are the main window's own
/// (editWindowActivated, canCutChanged, replacingRobotId,
/// acceptingMapScreenshotsChanged ...): connectTo() reaches them by name.
/// Among them quitting(): a quit has been asked for, by any way; a handler
/// that waits in a loop of its own hears it through FWEQuitWatch.
class FWEMainWindowServices
{
public:
  using Builder = FWEMainWindowServices *(*)();

  /// The main window, built on the first call by the registered builder;
  /// null only when no builder is registered.
  static FWEMainWindowServices *getIt();
  /// The main window when it has been built, else null; builds nothing.
  static FWEMainWindowServices *existingIt();
  /// The main window as a widget (the parent of dialogs and message boxes),
  /// or null when there is none; builds nothing.
  static QMainWindow *existingWindow();
  /// The main window as a widget, built as getIt() builds it.
  static QMainWindow *builtWindow();

  /// Called by the main window: when it is built and when it goes.
  static void setExisting(FWEMainWindowServices *services);
  static void setBuilder(Builder builder);

  /// Connects a signal of the main window, in SIGNAL() form, to a slot or
  /// signal of the receiver in SLOT()/SIGNAL() form; false, with the ASSERT
  /// warning, when the main window has no such signal.
  bool connectTo(const char *signal, const QObject *receiver, const char *method,
                 Qt::ConnectionType type = Qt::AutoConnection);

  virtual QMainWindow *mainWindow() = 0;
  virtual FWEEditWindow *activeEditWindow() = 0;
  virtual QUndoGroup *undoGroup() = 0;
  virtual QMdiArea *mdiArea() = 0;
  virtual QToolBar *toolBar(int index) = 0;
  virtual KxQActionSet *actionSet(int index) = 0;
  virtual QDockWidget *scanToolBar() const = 0;

  virtual FWEMainWindowUserPrefs *userPrefs() = 0;
  /// The preferences object exists already (userPrefs() makes it).
  virtual bool hasUserPrefs() const = 0;
  virtual KxQUserPrefs *userPrefsOfType(int type) = 0;

  virtual bool canCut() = 0;
  virtual bool canSelect() = 0;
  virtual bool isClosing() = 0;
  /// A quit has been asked for and not given up: what is in flight (a
  /// connect, a login) ends, and nothing that would hold it up is started.
  virtual bool isQuitRequested() = 0;
  /// Whether robots' screenshot requests are honoured; one flag for every
  /// window.
  virtual bool isAcceptingMapScreenshots() = 0;
  virtual void setAcceptingMapScreenshots(bool isAccepting) = 0;

  // Local copies of robot files.
  virtual bool isRemoteFile(const QString &localPath) = 0;
  virtual QString remoteRobotNameOf(const QString &localPath) = 0;
  virtual QString remoteFilePathNameOf(const QString &localPath) = 0;
  virtual bool isInTransferTempPath(const QString &path) = 0;

  // Edit windows.
  virtual FWEEditWindow *addEditWindow(const QString &fileName,
                                       FWEEditWindow::EditWindowAddAction addAction,
                                       QVariant *extraInfo = nullptr) = 0;
  virtual QString editWindowBaseName(const QString &name) = 0;
  virtual FWEEditWindow *findRemoteEditWindow(int robotId, int targetType) = 0;
  virtual QList<QPointer<FWEEditWindow>> findRemoteEditWindows(int robotId) = 0;
  /// Opens (or raises) a robot's window that is not a file, by format.
  virtual FWEEditWindow *addRemoteEditSpecialWindow(const QString &fullServerName,
                                                    const QString &format) = 0;
  virtual void closeSubWindow(FWEEditWindow *window) = 0;
  virtual void handleEditWindowActivated(QWidget *w) = 0;
  virtual void notifyActiveWindowObservers() = 0;

  // Robots.
  virtual bool replaceRobotId(int oldRobotId, int newRobotId) = 0;
  virtual void addCommissioningRobot(int robotId) = 0;
  virtual void removeCommissioningRobot(int robotId) = 0;
  /// The robot's configuration checker, kept by the robot actions.
  virtual FWEConfigChecker *configChecker(const QString &robotName) = 0;
  /// Downloads a robot file and opens it (in reuseWindow when given).
  virtual bool openRemoteFile(int robotId, const QString &robotName,
                              const QString &remoteFilePathName, FWEEditWindow **editWindowOut,
                              bool isCancellable, FWEEditWindow *reuseWindow) = 0;
  /// The connect tool bar shows the login dialog of a refused login.
  virtual bool isLoginDialogDisplayed() = 0;

  // Files.
  /// Saves the window to its own target (Save As when it has none); false
  /// when nothing was saved.
  virtual bool saveEditWindow(FWEEditWindow *editWindow) = 0;
  /// The main window's Save As: its action, and the save of one window
  /// under a name the user gives (false when nothing was written).
  virtual KxQAction *saveAsAction() = 0;
  virtual bool saveEditWindowAs(FWEEditWindow *editWindow, QString *savedFileName, bool isBlocking,
                                bool isCopy) = 0;

  // Robot notices.
  virtual void showLowVoltageMessage(int robotId, KxQRobotData::VoltageType voltageType,
                                     double shutdown) = 0;
  virtual void hideLowVoltageMessage(int robotId) = 0;
  virtual void showHighTemperatureMessage(int robotId, int disabledMotorsTemp,
                                          bool areMotorsDisabled) = 0;
  virtual void hideTemperatureMessage(int robotId) = 0;

protected:
  virtual ~FWEMainWindowServices();
};

#endif // FWEMAINWINDOWSERVICES_H
