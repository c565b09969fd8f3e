#ifndef FWEACTIONSMAPSCAN_H
#define FWEACTIONSMAPSCAN_H

#include "FWEScan/FWEMapScannerPrefsDialog.h"
#include "KxQGui/KxQActionSet.h"
#include "KxQGui/KxQOptionalMessageBox.h"

#include <QDialog>
#include <QTextEdit>

#include <QPointer>

class FWEConfigDialog;
class FWEEditScanWindow;
class FWEMapScannerUserPrefs;
class KxQAction;
class KxQMapCoordItem;
class QWidget;

/// The scan tools of the main window (action set 4). They forward to the
/// scan controller and the active scan window, follow the controller's
/// requests, and chain what follows a finished request: an automatic
/// clean, the extra processing and the automatic save. They also keep the
/// growing map or the robot in view and explain the scan in a help window.
class FWEActionsMapScan : public KxQActionSet
{
  Q_OBJECT

public:
  enum ActionIndex
  {
    START_MAP_SCAN = 0,
    PAUSE_MAP_SCAN = 1,
    STEP_MAP_SCAN = 2,
    REWIND_MAP_SCAN = 3,
    CLEAN_MAP_SCAN = 4,
    UNCLEAN_MAP_SCAN = 5,
    SAVE_AS_MAP_SCAN = 6,
    CLOSE_MAP_SCAN = 7,
    OK_MAP_SCAN = 8,
    CANCEL_MAP_SCAN = 9,
    SETTINGS_MAP_SCAN = 10,
    CONFIG_MAP_SCAN = 11,
    AUTO_FIT_MAP_SCAN = 12,
    AUTO_TRACK_MAP_SCAN = 13,
    HELP_MAP_SCAN = 14,
    ACTION_COUNT = 15
  };
  /// Events the set posts to itself.
  enum EventCode
  {
    SAVE_AS_EVENT_CODE = 45538,
    CLEAN_EVENT_CODE = 45539
  };
  enum StartSelection
  {
    START_ALL = 0,
    START_EXTRA = 1
  };

  explicit FWEActionsMapScan(QObject *parent);
  ~FWEActionsMapScan() override;

  /// The action of an index, made on first request.
  KxQAction *action(int index);
  KxQAction *startAction() { return action(START_MAP_SCAN); }
  KxQAction *pauseAction() { return action(PAUSE_MAP_SCAN); }
  KxQAction *stepAction() { return action(STEP_MAP_SCAN); }
  KxQAction *rewindAction() { return action(REWIND_MAP_SCAN); }
  KxQAction *cleanAction() { return action(CLEAN_MAP_SCAN); }
  KxQAction *uncleanAction() { return action(UNCLEAN_MAP_SCAN); }
  KxQAction *saveAsAction() { return action(SAVE_AS_MAP_SCAN); }
  KxQAction *closeAction() { return action(CLOSE_MAP_SCAN); }
  KxQAction *okAction() { return action(OK_MAP_SCAN); }
  KxQAction *cancelAction() { return action(CANCEL_MAP_SCAN); }
  KxQAction *settingsAction() { return action(SETTINGS_MAP_SCAN); }
  KxQAction *configAction() { return action(CONFIG_MAP_SCAN); }
  KxQAction *autoFitAction() { return action(AUTO_FIT_MAP_SCAN); }
  KxQAction *autoTrackAction() { return action(AUTO_TRACK_MAP_SCAN); }
  KxQAction *helpAction() { return action(HELP_MAP_SCAN); }

  FWEEditScanWindow *scanWindow() const;
  /// The tool bar's restart choice: all or extra processing only.
  void setStartSelection(int selection);
  int restartMode() const { return myRestartMode; }
  bool isStarted() const { return myIsStarted; }
  bool isAutoCleanPending() const { return myIsAutoCleanPending; }
  bool isAutoSavePending() const { return myIsAutoSavePending; }
  /// The working copy the settings dialog edits, made on first use.
  FWEMapScannerUserPrefs *workingPrefs();
  FWEMapScannerPrefsDialog *settingsDialog() const { return mySettingsDialog; }
  QDialog *helpDialog() const { return myHelpDialog; }
  QTextEdit *helpTextEdit() const { return myHelpTextEdit; }
  KxQOptionalMessageBox *registeringStatusBox() const { return myRegisteringStatusBox; }
  KxQOptionalMessageBox *postProcessingStatusBox() const { return myPostProcessingStatusBox; }
  /// The robot item followed while Track is on, or null.
  KxQMapCoordItem *trackedRobot() const;

  /// Asks the window whether it may close; closes its scan and the window.
  /// True when the window was closed.
  Q_INVOKABLE virtual bool closeScanWindow(QWidget *window);

  virtual bool checkPostProcessing();
  virtual void notifyAndPostSave(FWEMapScannerUserPrefs *scannerPrefs, bool *isAutoSaved,
                                 bool isPostProcessed);
  virtual void setActionEnabled(int index, bool isEnabled, bool isRemember);
  virtual bool isActionEnabled(int index);
  /// The help text for the active scan window, as numbered steps.
  virtual void fillHelpText(QTextEdit *textEdit);

signals:
  void startActionTextChanged();

public slots:
  virtual void handleStartScan();
  virtual void handlePauseScan(bool isOn);
  virtual void handleStep();
  virtual void handleRewind();
  virtual void handleClean();
  virtual void handleUnClean();
  virtual void handleSaveAs();
  virtual void handleClose();
  virtual void handleOk();
  virtual void handleCancel();
  virtual void handleRestartAll();
  virtual void handleRestartExtra();
  virtual void setRestartMode(int mode);
  virtual void handleSettings();
  virtual void handleConfig();
  virtual void handleAutoFitInWindow(bool isOn);
  virtual void handleAutoTrackRobot(bool isOn);
  virtual void handleHelp();
  virtual void handleEditWindowActivated(QWidget *window);
  virtual void handleMapBoundsChanged();
  virtual void handleSingleMapBoundsChanged();
  virtual void handleRobotPositionChanged();
  virtual void handleScanningChanged(bool isScanning);
  virtual void handleRequestInProgressChanged(int request, bool isRequestInProgress);
  virtual void handleRequestComplete(int request, bool isSuccess, const QString &errorMsg);
  virtual void handleAddScansComplete();
  virtual void handleRegisterScansComplete();
  virtual void handlePostProcessingChanged(bool isPostProcessing, int status);
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  virtual void updateActionsEnabled();
  virtual void showScanToolBar();
  virtual void hideScanToolBar();
  virtual void handleShowAgainToggled(bool isShowAgain);
  virtual void handleScannerPausedChanged(bool isPaused);
  virtual void handlePostProcessingStatusButtonClicked(int button);
  virtual void handleConfigDataSet();

  // Older names kept for callers.
  void handleUnclean() { handleUnClean(); }
  void handlePause(bool isPaused) { handlePauseScan(isPaused); }
  void updateActions() { updateActionsEnabled(); }

protected:
  void customEvent(QEvent *event) override;
  virtual void createHelpDialog();
  virtual void updateStartActionText();
  virtual void showRegistrationComplete();
  virtual void showExtraProcessingComplete();

private:
  KxQAction *makeAction(int index);
  void turnPauseOff();
  /// Closes W the way Finish does once its scan is closed.
  void closeOrPromote(FWEEditScanWindow *window);

  KxQAction *myActions[ACTION_COUNT];
  bool myIsEnabled[ACTION_COUNT];
  QPointer<FWEEditScanWindow> myEditWindowPtr;
  QPointer<KxQMapCoordItem> myTrackedRobotPtr;
  bool myIsStarted;
  int myRestartMode;
  bool myIsAutoCleanPending;
  bool myIsAutoSavePending;
  FWEMapScannerUserPrefs *myWorkingPrefs;
  QPointer<FWEMapScannerPrefsDialog> mySettingsDialog;
  QPointer<FWEConfigDialog> myConfigDialogPtr;
  QPointer<QDialog> myHelpDialog;
  QPointer<QTextEdit> myHelpTextEdit;
  bool myIsShowRegisteringStatus;
  bool myIsPauseEchoGuard;
  QPointer<KxQOptionalMessageBox> myRegisteringStatusBox;
  QPointer<KxQOptionalMessageBox> myPostProcessingStatusBox;
};

#endif // FWEACTIONSMAPSCAN_H
