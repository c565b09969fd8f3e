#ifndef FWETOOLBARMAPSCAN_H
#define FWETOOLBARMAPSCAN_H

#include "KxQGui/KxQPaletteToolBar.h"

#include <QList>
#include <QMap>
#include <QPointer>

class FWEActionsMapScan;
class FWEEditScanWindow;
class FWEMapScanSinglePrefsDialog;
class QAction;
class QMenu;
class QShowEvent;
class QToolBar;

/// The floating "Scan Processing Tools" palette of the main window: the
/// scan actions with the processing mode on Start (Normal or Raw), the
/// restart mode once Start reads Restart, and the clean settings on Clean.
class FWEToolBarMapScan : public KxQPaletteToolBar
{
  Q_OBJECT

public:
  FWEToolBarMapScan(FWEActionsMapScan *actions, const QString &name, QMainWindow *mainWindow);
  ~FWEToolBarMapScan() override;

  void addToolButton(QToolButton *button) override;

  QToolBar *innerToolBar() const { return myToolBar; }
  QToolButton *startButton() const { return myStartButton; }
  QToolButton *cleanButton() const { return myCleanButton; }
  QMenu *startMenu() const { return myStartMenu; }
  QMenu *restartMenu() const { return myRestartMenu; }
  QMenu *cleanMenu() const { return myCleanMenu; }
  const QList<QAction *> &standAloneActions() const { return myStandAloneActions; }
  const QList<QAction *> &packageActions() const { return myPackageActions; }

public slots:
  virtual void setStartButtonEnabled(bool isEnabled);
  virtual void showCleanPrefsDialog();
  virtual void handleStartPopupTriggered(QAction *action);
  virtual void handleRestartPopupTriggered(QAction *action);
  virtual void handleEditWindowActivated(QWidget *window);

protected slots:
  virtual void handleScanModeChanged(int mode);
  virtual void handleScanPrefsChanged();
  virtual void handlePauseContextMenuRequested(const QPoint &pos);
  virtual void handleRewindContextMenuRequested(const QPoint &pos);
  virtual void handlePauseAtScanNumber();
  virtual void handlePauseAfterAdding();
  virtual void handleRewindToScanNumber();
  virtual void handleContextMenuRequested(const QPoint &pt);
  virtual void handleStartActionTextChanged();

protected:
  void showEvent(QShowEvent *event) override;
  virtual void createStartMenu();
  virtual void createRestartMenu();
  virtual void createCleanMenu();
  virtual void updateStartButtonMenu();

private:
  QToolButton *addScanAction(QAction *action);
  bool confirmRestart();

  QPointer<FWEActionsMapScan> myScanActionsPtr;
  QPointer<FWEEditScanWindow> myScanWindowPtr;
  bool myIsAddMode;
  bool myIsShowRestartMenu;
  bool myIsFirstShow;
  QToolButton *myStartButton;
  QMenu *myStartMenu;
  QMap<int, QAction *> myStartEntries;
  QMenu *myRestartMenu;
  QMap<int, QAction *> myRestartEntries;
  QToolButton *myCleanButton;
  QMenu *myCleanMenu;
  QPointer<FWEMapScanSinglePrefsDialog> myCleanPrefsDialog;
  QMainWindow *myMainWindow;
  QToolBar *myToolBar;
  QList<QAction *> myStandAloneActions;
  QList<QAction *> myPackageActions;
  QString myLastStartText;
};

#endif // FWETOOLBARMAPSCAN_H
