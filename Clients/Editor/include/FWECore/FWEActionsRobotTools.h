#ifndef FWEACTIONSROBOTTOOLS_H
#define FWEACTIONSROBOTTOOLS_H

#include "FWECore/FWEWindowKinds.h"
#include "KxQGui/KxQActionsRobotTools.h"

#include <QMap>
#include <QPointer>
#include <QVariant>

class KxQRobotToolkit;
class QWidget;

/// The actions of an edit window that open the robot's tool windows: the
/// safety commissioning wizard and fifteen non-modal windows, one window
/// per kind and set, each bound to a robot when shown. Each kind of window,
/// its action and its creator are a row of the table of window kinds
/// (FWEWindowKinds); a kind without a creator is not offered and its action
/// stays disabled.
class FWEActionsRobotTools : public KxQActionsRobotTools
{
  Q_OBJECT

public:
  enum DialogType
  {
    DIGITAL_IO_DIALOG = 0,
    DATA_STORE_DIALOG = 1,
    CENTRAL_DATA_STORE_DIALOG = 2,
    AUDIO_DIALOG = 3,
    VIDEO_DIALOG = 4,
    TASKS_DIALOG = 5,
    DASHBOARD_DIALOG = 6,
    MACROS_DIALOG = 7,
    ROUTES_DIALOG = 8,
    TRACE_TASKS_DIALOG = 9,
    DEBUG_TOOLS_DIALOG = 10,
    TESK_DIALOG = 11,
    CENTRAL_TESK_DIALOG = 12,
    DEBUG_REPLAY_DIALOG = 13,
    CENTRAL_DEBUG_REPLAY_DIALOG = 14
  };

  /// Makes the tool window of a kind; the window takes its robot through
  /// KxQHasModifiableRobotId and reports its end through finished(int).
  using DialogCreator = FWEWindowKinds::ToolCreator;
  /// Makes the safety commissioning wizard of a robot.
  using WizardCreator = FWEWindowKinds::WizardCreator;

  /// The creator of a tool window's kind in the table of window kinds
  /// (null: none). A test's hook: the application's creators are the rows
  /// FWEWindowKinds::registerAll puts in the table.
  static void setDialogCreator(int dialogType, DialogCreator creator);
  static DialogCreator dialogCreator(int dialogType);
  /// A test's hook, as setDialogCreator: replaces the wizard's kind.
  static void setWizardCreator(WizardCreator creator);
  static WizardCreator wizardCreator();
  /// A setting of the robot's text server set-up (its central server's for
  /// a central server); invalid when there is none.
  static QVariant textServerSetting(KxQRobotToolkit *toolkit, const char *name);
  /// The boolean "OpenTextServer" of the robot's text server set-up.
  static bool isTextServerOpen(KxQRobotToolkit *toolkit);
  static bool isTextServerOpen(int robotId);

  FWEActionsRobotTools(int robotId, QObject *parent, bool isRobotIdListener);
  ~FWEActionsRobotTools() override;

  virtual KxQAction *safetyCommissioningAction();
  virtual KxQAction *virtualTouchscreenAction();
  virtual KxQAction *digitalIOAction();
  virtual KxQAction *dataStoreAction();
  virtual KxQAction *centralDataStoreAction();
  virtual KxQAction *audioAction();
  virtual KxQAction *videoAction();
  virtual KxQAction *tasksAction();
  virtual KxQAction *dashboardAction();
  virtual KxQAction *macrosAction();
  virtual KxQAction *routesAction();
  virtual KxQAction *traceTasksAction();
  virtual KxQAction *debugToolsAction();
  virtual KxQAction *teskWindowAction();
  virtual KxQAction *centralTeskWindowAction();
  virtual KxQAction *debugReplayAction();
  virtual KxQAction *centralDebugReplayAction();
  /// The action of a dialog type (null when the table has no such kind).
  KxQAction *dialogAction(int dialogType);

  virtual bool isSafetyCommissioningAvailable();
  virtual bool isVirtualTouchscreenAvailable();
  virtual bool isDigitalIOAvailable();
  virtual bool isDataStoreAvailable();
  virtual bool isCentralDataStoreAvailable();
  virtual bool isAudioAvailable();
  virtual bool isVideoAvailable();
  virtual bool isTasksAvailable();
  virtual bool isDashboardAvailable();
  virtual bool isRoutesAvailable();
  virtual bool isMacrosAvailable();
  virtual bool isTraceTasksAvailable();
  virtual bool isDebugToolsAvailable();
  virtual bool isTeskWindowAvailable();
  virtual bool isCentralTeskWindowAvailable();
  virtual bool isDebugReplayAvailable();
  virtual bool isCentralDebugReplayAvailable();
  /// The availability test of a dialog type.
  bool isDialogAvailable(int dialogType);

  virtual bool closeSafetyWizard(int robotId);
  virtual void restoreDialogs();
  virtual void closeDialogs();
  /// The window of a dialog type, once made.
  QWidget *dialog(int dialogType) const;
  QWidget *safetyWizard(int robotId) const;

public slots:
  void setRobotId(int robotId) override;
  virtual void handleSafetyCommissioningSelected();
  virtual void handleTouchscreenViewerSelected();
  virtual void handleShowDigitalIO(bool isShow);
  virtual void handleShowDataStore(bool isShow);
  virtual void handleShowCentralDataStore(bool isShow);
  virtual void handleShowAudio(bool isShow);
  virtual void handleShowVideo(bool isShow);
  virtual void handleShowTasks(bool isShow);
  virtual void handleShowDashboard(bool isShow);
  virtual void handleShowMacros(bool isShow);
  virtual void handleShowRoutes(bool isShow);
  virtual void handleShowTraceTasks(bool isShow);
  virtual void handleShowDebugTools(bool isShow);
  virtual void handleShowTeskWindow(bool isShow);
  virtual void handleShowCentralTeskWindow(bool isShow);
  virtual void handleShowDebugReplayWindow(bool isShow);
  virtual void handleShowCentralDebugReplayWindow(bool isShow);

protected slots:
  virtual void handleRobotIdOfMiniVigiluxChanged(int prevRobotId, int newRobotId);
  virtual void handleReplacingRobotId(int oldRobotId, int newRobotId);
  virtual void handleRobotToolkitShutdown(int robotId, QString robotName);
  virtual void onDialogForRobotIdFinished();

protected:
  virtual void showDialogForRobot(int dialogType, bool isShow);
  virtual void showDialogForCentral(int dialogType, bool isShow);
  virtual void showDialogForRobotOrCentral(int dialogType, bool isShow);
  virtual void showDialog(int dialogType, int robotId, bool isShow);
  virtual QWidget *findMonitorParent(int robotId);

private:
  /// Makes the window of a kind when it is gone, then shows or hides it
  /// for its robot.
  void showKind(int dialogType, bool isShow);
  KxQRobotToolkit *ownToolkit();
  /// The central server's robot id of the set's robot: itself for a
  /// central server, the one its toolkit reports otherwise, else 0.
  int centralRobotId();
  bool isOwnCentralServer();

  KxQAction *mySafetyAction = nullptr;
  KxQAction *myTouchscreenAction = nullptr;
  /// By dialog type, as made.
  QMap<int, KxQAction *> myDialogActions;
  QMap<int, QPointer<QWidget>> myDialogPtrs;
  /// Sets the check mark of a dialog type's action, when made, without
  /// calling its slot.
  void setActionChecked(int dialogType, bool isChecked);
  QMap<int, QPointer<QWidget>> mySafetyWizards;
};

#endif // FWEACTIONSROBOTTOOLS_H
