#ifndef FWEACTIONSMAPSCAN_H
#define FWEACTIONSMAPSCAN_H

#include "FWEMap/FWEMapScannerPrefsDialog.h"
#include "KxQGui/KxQActionSet.h"

#include <QPointer>

class FWEEditScanWindow;
class FWEMapScannerUserPrefs;
class KxQAction;
class QWidget;

/// The scan tools of the main window (action set 4): start, pause, step,
/// rewind, clean, unclean, settings and close for the current scan window.
/// A made map is cleaned next, and a cleaned one goes through the window's
/// extra step, which ends in the preview of the map.
class FWEActionsMapScan : public KxQActionSet
{
  Q_OBJECT

public:
  enum StartSelection
  {
    START_ALL = 0,
    START_EXTRA = 1
  };

  explicit FWEActionsMapScan(QObject* parent);
  ~FWEActionsMapScan() override;

  KxQAction* startAction() const { return myStartAction; }
  KxQAction* pauseAction() const { return myPauseAction; }
  KxQAction* stepAction() const { return myStepAction; }
  KxQAction* rewindAction() const { return myRewindAction; }
  KxQAction* cleanAction() const { return myCleanAction; }
  KxQAction* uncleanAction() const { return myUncleanAction; }
  KxQAction* settingsAction() const { return mySettingsAction; }
  KxQAction* closeAction() const { return myCloseAction; }
  FWEEditScanWindow* scanWindow() const;
  void setStartSelection(int selection) { myStartSelection = selection; }
  /// The working copy the settings dialog edits, made on first use.
  FWEMapScannerUserPrefs* workingPrefs();
  FWEMapScannerPrefsDialog* settingsDialog() const { return mySettingsDialog; }

  /// Asks the window whether it may close; closes its scan and the window.
  /// True when the window was closed.
  Q_INVOKABLE bool closeScanWindow(QWidget* window);

public slots:
  void handleEditWindowActivated(QWidget* window);
  void handleStartScan();
  void handleRestartAll();
  void handleRestartExtra();
  void handleSettings();
  void handleClose();
  void handlePause(bool isPaused);
  void handleStep();
  void handleRewind();
  void handleClean();
  void handleUnclean();
  void updateActions();

private slots:
  void handleRequestComplete(int request, bool isSuccess, const QString& extraInfo);

private:
  QPointer<FWEEditScanWindow> myScanWindowPtr;
  KxQAction* myStartAction;
  KxQAction* myPauseAction;
  KxQAction* myStepAction;
  KxQAction* myRewindAction;
  KxQAction* myCleanAction;
  KxQAction* myUncleanAction;
  KxQAction* mySettingsAction;
  KxQAction* myCloseAction;
  int myStartSelection;
  FWEMapScannerUserPrefs* myWorkingPrefs;
  QPointer<FWEMapScannerPrefsDialog> mySettingsDialog;
};

#endif // FWEACTIONSMAPSCAN_H
