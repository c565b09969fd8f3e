#include "FWEMap/FWEActionsMapScan.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditScanWindow.h"
#include "FWEMap/FWEMapScanner.h"
#include "FWEMap/FWEMapScannerPrefsDialog.h"
#include "FWEMap/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"

namespace
{
const char* UNIT = "src/FWEMap/FWEActionsMapScan";
}

FWEActionsMapScan::FWEActionsMapScan(QObject* parent)
  : KxQActionSet(parent), myStartSelection(START_ALL), myWorkingPrefs(nullptr)
{
  setObjectName(QStringLiteral("FWEActionsMapScan"));
  myStartAction = createAction(QString(), QString(), tr("&Start"), tr("Start processing the scan"),
                               SLOT(handleStartScan()), QStringLiteral("/scanStart"), QString());
  myPauseAction = createToggleAction(QString(), QString(), tr("&Pause"), tr("Pause the scan"),
                                     SLOT(handlePause(bool)), QStringLiteral("/scanPause"));
  myStepAction = createAction(QString(), QString(), tr("S&tep"), tr("Draw one more scan"),
                              SLOT(handleStep()), QStringLiteral("/scanStep"), QString());
  myRewindAction = createAction(QString(), QString(), tr("&Rewind"), tr("Show the previous scan"),
                                SLOT(handleRewind()), QStringLiteral("/scanRewind"), QString());
  myCleanAction = createAction(QString(), QString(), tr("&Clean"), tr("Clean the scans"),
                               SLOT(handleClean()), QStringLiteral("/scanClean"), QString());
  myUncleanAction = createAction(QString(), QString(), tr("&Unclean"), tr("Reset the scans"),
                                 SLOT(handleUnclean()), QStringLiteral("/scanUnclean"), QString());
  mySettingsAction = createAction(QString(), QString(), tr("Se&ttings..."),
                                  tr("Scan settings"), SLOT(handleSettings()),
                                  QStringLiteral("/scanSettings"), QString());
  myCloseAction = createAction(QString(), QString(), tr("Cl&ose"), tr("Close the scan"),
                               SLOT(handleClose()), QStringLiteral("/scanClose"), QString());
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  connect(scanner, &FWEMapScanner::requestComplete, this,
          &FWEActionsMapScan::handleRequestComplete);
  connect(scanner, &FWEMapScanner::requestInProgressChanged, this,
          &FWEActionsMapScan::updateActions);
  connect(scanner, &FWEMapScanner::scanningChanged, this, &FWEActionsMapScan::updateActions);
  connect(scanner, &FWEMapScanner::pausedChanged, this, &FWEActionsMapScan::updateActions);
  connect(scanner, &FWEMapScanner::addScansComplete, this, &FWEActionsMapScan::updateActions);
  if (auto* main = qobject_cast<FWEMainWindow*>(parent))
    connect(main, SIGNAL(editWindowActivated(QWidget*)), this,
            SLOT(handleEditWindowActivated(QWidget*)));
  updateActions();
}

FWEActionsMapScan::~FWEActionsMapScan() = default;

FWEEditScanWindow* FWEActionsMapScan::scanWindow() const
{
  return myScanWindowPtr.data();
}

FWEMapScannerUserPrefs* FWEActionsMapScan::workingPrefs()
{
  if (myWorkingPrefs == nullptr)
  {
    myWorkingPrefs = new FWEMapScannerUserPrefs(false, this);
    myWorkingPrefs->setPrefs(FWEMapScanner::getIt()->userPrefs());
  }
  return myWorkingPrefs;
}

void FWEActionsMapScan::handleEditWindowActivated(QWidget* window)
{
  // Another kind of window leaves the current scan window in place.
  if (auto* scanWindow = qobject_cast<FWEEditScanWindow*>(window))
    myScanWindowPtr = scanWindow;
  updateActions();
}

void FWEActionsMapScan::updateActions()
{
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  FWEEditScanWindow* window = myScanWindowPtr.data();
  const bool isCurrent = window != nullptr && scanner->scanWindow() == window;
  const bool isBusy = scanner->isRequestInProgress();
  const bool isAdding = isCurrent && scanner->isAddingScans();
  const bool isReady = window != nullptr && !window->isPromotedToMap() &&
                       window->isReadyForRequests();
  myStartAction->setEnabled(isReady && !(isCurrent && isBusy));
  myPauseAction->setEnabled(isAdding);
  {
    const bool blocked = myPauseAction->blockSignals(true);
    myPauseAction->setChecked(isAdding && scanner->isPaused());
    myPauseAction->blockSignals(blocked);
  }
  myStepAction->setEnabled(isAdding);
  myRewindAction->setEnabled(isAdding);
  myCleanAction->setEnabled(isCurrent && isReady && !isBusy && scanner->hasScanWrapper());
  myUncleanAction->setEnabled(isCurrent && isReady && !isBusy && scanner->hasScanWrapper());
  mySettingsAction->setEnabled(true);
  myCloseAction->setEnabled(window != nullptr);
}

void FWEActionsMapScan::handleStartScan()
{
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  FWEEditScanWindow* window = myScanWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(window != nullptr, "myScanWindowPtr", UNIT))
    return;
  if (scanner->isScanning())
  {
    if (!window->verifyClose(tr("Restart the scan?"), false))
      return;
    scanner->closeScan();
  }
  if (myStartSelection == START_EXTRA)
    handleRestartExtra();
  else
    handleRestartAll();
}

void FWEActionsMapScan::handleRestartAll()
{
  FWEEditScanWindow* window = myScanWindowPtr.data();
  if (window == nullptr)
    return;
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  if (scanner->initScan(window->scanFilePathName(), window))
    scanner->makeMap();
  updateActions();
}

void FWEActionsMapScan::handleRestartExtra()
{
  if (FWEEditScanWindow* window = myScanWindowPtr.data())
    window->restartExtraProcessing();
  updateActions();
}

void FWEActionsMapScan::handleSettings()
{
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  if (mySettingsDialog.isNull())
  {
    workingPrefs()->setPrefs(scanner->userPrefs());
    mySettingsDialog = new FWEMapScannerPrefsDialog(
      tr("%1 - Scan Settings").arg(KxQEnv::getIt()->appName()), workingPrefs(),
      FWEMainWindow::existingIt());
    mySettingsDialog->setScanActions(this);
  }
  FWEEditScanWindow* window = myScanWindowPtr.data();
  mySettingsDialog->setEnabled(window == nullptr || window->topLevelEditWindow() == nullptr);
  mySettingsDialog->show();
  mySettingsDialog->raise();
}

bool FWEActionsMapScan::closeScanWindow(QWidget* window)
{
  auto* scanWindow = qobject_cast<FWEEditScanWindow*>(window);
  if (scanWindow == nullptr)
    return false;
  if (!scanWindow->confirmClose())
    return false;
  FWEMapScanner::getIt()->closeScan();
  return scanWindow->close();
}

void FWEActionsMapScan::handleClose()
{
  closeScanWindow(myScanWindowPtr.data());
}

void FWEActionsMapScan::handlePause(bool isPaused)
{
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  if (scanner->isAddingScans())
    scanner->setPaused(isPaused);
  updateActions();
}

void FWEActionsMapScan::handleStep()
{
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  if (scanner->isAddingScans())
    scanner->step();
  updateActions();
}

void FWEActionsMapScan::handleRewind()
{
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  if (scanner->isAddingScans())
    scanner->rewind();
  updateActions();
}

void FWEActionsMapScan::handleClean()
{
  FWEMapScanner::getIt()->clean();
}

void FWEActionsMapScan::handleUnclean()
{
  FWEMapScanner::getIt()->unClean();
}

void FWEActionsMapScan::handleRequestComplete(int request, bool isSuccess, const QString&)
{
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  FWEEditScanWindow* window = myScanWindowPtr.data();
  updateActions();
  if (!isSuccess || window == nullptr || scanner->scanWindow() != window)
    return;
  // A registered scan is cleaned (which also extracts its lines); a cleaned
  // one goes on to the extra step and its preview.
  if (request == FWEMapScanner::MAKE_MAP_REQUEST)
    scanner->clean();
  else if (request == FWEMapScanner::CLEAN_REQUEST || request == FWEMapScanner::UNCLEAN_REQUEST)
    scanner->doPostProcessing(window);
}
