#ifndef FWEMAINWINDOWSERVICES_H
#define FWEMAINWINDOWSERVICES_H

#include "FWECore/FWEEditWindow.h"

#include <QMainWindow>
#include <QString>

class FWEMainWindowUserPrefs;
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
/// registers itself while it exists.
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

  virtual bool canSelect() = 0;
  virtual bool isClosing() = 0;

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
  virtual void closeSubWindow(FWEEditWindow *window) = 0;
  virtual void handleEditWindowActivated(QWidget *w) = 0;
  virtual void notifyActiveWindowObservers() = 0;

  // Robots.
  virtual bool replaceRobotId(int oldRobotId, int newRobotId) = 0;
  virtual void addCommissioningRobot(int robotId) = 0;
  virtual void removeCommissioningRobot(int robotId) = 0;

protected:
  virtual ~FWEMainWindowServices();
};

#endif // FWEMAINWINDOWSERVICES_H
