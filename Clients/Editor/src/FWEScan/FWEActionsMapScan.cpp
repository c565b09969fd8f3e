#include "FWEScan/FWEActionsMapScan.h"

#include "FWEConfig/FWEConfigDialog.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapRobotWithTrail.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerPrefsDialog.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPaletteToolBar.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMessageBox>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "src/FWEMap/FWEActionsMapScan";

struct ScanActionInfo
{
  const char *key;
  const char *icon;
  const char *text;
  const char *toolTip;
  const char *slot;
  bool isToggle;
};

// Index order of FWEActionsMapScan::ActionIndex.
const ScanActionInfo SCAN_ACTIONS[FWEActionsMapScan::ACTION_COUNT] = {
    {"/startScan", "start_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&Start"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Start processing the scan"), SLOT(handleStartScan()),
     false},
    {"/pauseScan", "pause_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&Pause"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Pause the scanning process"),
     SLOT(handlePauseScan(bool)), true},
    {"/step", "step_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "St&ep"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Step once in scan processing"), SLOT(handleStep()),
     false},
    {"/rewind", "rewind_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&Rewind"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Rewind display of previous scans"),
     SLOT(handleRewind()), false},
    {"/cleanScan", "clean_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&Clean"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Clean scan points"), SLOT(handleClean()), false},
    {"/uncleanScan", "reset_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&Reset"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Undo clean and restore original scan"),
     SLOT(handleUnClean()), false},
    {"/saveAs", "save_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "Save &As"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Save the scan to another file format"), nullptr,
     false},
    {"/closeAs", "close_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&Finish"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Close the scan and edit the map"), SLOT(handleClose()),
     false},
    {"/save", "close_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&OK"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Save the scan update in the map package"),
     SLOT(handleOk()), false},
    {"/cancel", "cancel_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "Ca&ncel"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Cancel the scan update, discarding changes"),
     SLOT(handleCancel()), false},
    {"/settings", "settings.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "Settin&gs"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Edit scan parameters"), SLOT(handleSettings()), false},
    {"/extraConfig", "robot_config.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "Config"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Edit robot configuration for extra processing"),
     SLOT(handleConfig()), false},
    {"/autoFitInWindow", "auto_fit.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "A&uto Fit"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Keep map in view"), SLOT(handleAutoFitInWindow(bool)),
     true},
    {"/autoTrackRobot", "auto_track.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&Track"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Keep robot in view"), SLOT(handleAutoTrackRobot(bool)),
     true},
    {"/helpScan", "help_scan.png", QT_TRANSLATE_NOOP("FWEActionsMapScan", "&Help"),
     QT_TRANSLATE_NOOP("FWEActionsMapScan", "Display help about scanning"), SLOT(handleHelp()),
     false},
};

FWEMapScannerUserPrefs *scannerPrefsOrNull()
{
  FWEMapScanner *scanner = FWEMapScanner::existingIt();
  return scanner != nullptr ? scanner->userPrefs() : nullptr;
}

double inclusiveWidth(const KxQDoubleRect &r)
{
  return r.maxX - r.minX + 1;
}

double inclusiveHeight(const KxQDoubleRect &r)
{
  return r.maxY - r.minY + 1;
}

void showScanErrorBox(const QString &text)
{
  QMainWindow *main = FWEMainWindowServices::existingWindow();
  QMessageBox box(QMessageBox::Warning,
                  FWEActionsMapScan::tr("%1 - Scan Error").arg(KxQEnv::getIt()->appName()), text,
                  QMessageBox::NoButton, main);
  box.setObjectName(QStringLiteral("FWEActionsMapScanErrorBox"));
  KxQ::showAsPlainText(&box);
  box.addButton(FWEActionsMapScan::tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}
} // namespace

FWEActionsMapScan::FWEActionsMapScan(QObject *parent)
    : KxQActionSet(parent), myIsStarted(false), myRestartMode(1), myIsAutoCleanPending(false),
      myIsAutoSavePending(false), myWorkingPrefs(nullptr), myIsShowRegisteringStatus(true),
      myIsPauseEchoGuard(false)
{
  setObjectName(QStringLiteral("FWEActionsMapScan"));
  for (int i = 0; i < ACTION_COUNT; ++i)
  {
    myActions[i] = nullptr;
    myIsEnabled[i] = false;
  }
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  connect(scanner, &FWEMapScanner::scanningChanged, this,
          &FWEActionsMapScan::handleScanningChanged);
  connect(scanner, &FWEMapScanner::requestInProgressChanged, this,
          &FWEActionsMapScan::handleRequestInProgressChanged);
  connect(scanner, &FWEMapScanner::postProcessingChanged, this,
          &FWEActionsMapScan::handlePostProcessingChanged);
  connect(scanner, &FWEMapScanner::requestComplete, this,
          &FWEActionsMapScan::handleRequestComplete);
  connect(scanner, &FWEMapScanner::addScansComplete, this,
          &FWEActionsMapScan::handleAddScansComplete);
  connect(scanner, &FWEMapScanner::registerScansComplete, this,
          &FWEActionsMapScan::handleRegisterScansComplete);
  connect(KxQEnv::getIt(), &KxQEnv::robotConnectionChanged, this,
          &FWEActionsMapScan::handleRobotConnectionChanged);
  if (auto *main = dynamic_cast<FWEMainWindowServices *>(parent))
  {
    connect(parent, SIGNAL(editWindowActivated(QWidget *)), this,
            SLOT(handleEditWindowActivated(QWidget *)));
    handleEditWindowActivated(main->activeEditWindow());
  }
}

FWEActionsMapScan::~FWEActionsMapScan()
{
  delete myHelpDialog.data();
}

FWEEditScanWindow *FWEActionsMapScan::scanWindow() const
{
  return myEditWindowPtr.data();
}

KxQMapCoordItem *FWEActionsMapScan::trackedRobot() const
{
  return myTrackedRobotPtr.data();
}

void FWEActionsMapScan::setStartSelection(int selection)
{
  setRestartMode(selection == START_EXTRA ? 2 : 1);
}

FWEMapScannerUserPrefs *FWEActionsMapScan::workingPrefs()
{
  if (myWorkingPrefs == nullptr)
  {
    myWorkingPrefs = new FWEMapScannerUserPrefs(false, this);
    myWorkingPrefs->setPrefs(FWEMapScanner::getIt()->userPrefs());
  }
  return myWorkingPrefs;
}

// ---------------------------------------------------------------- actions

KxQAction *FWEActionsMapScan::action(int index)
{
  if (index < 0 || index >= ACTION_COUNT)
    return nullptr;
  if (myActions[index] == nullptr)
    makeAction(index);
  return myActions[index];
}

KxQAction *FWEActionsMapScan::makeAction(int index)
{
  const ScanActionInfo &info = SCAN_ACTIONS[index];
  const QString text = tr(info.text);
  const QString tip = tr(info.toolTip);
  KxQAction *made =
      info.isToggle ? createToggleAction(QString::fromLatin1(info.icon), QStringLiteral("scan/"),
                                         text, tip, info.slot, QString::fromLatin1(info.key))
                    : createAction(QString::fromLatin1(info.icon), QStringLiteral("scan/"), text,
                                   tip, info.slot, QString::fromLatin1(info.key), QString());
  made->setObjectName(QStringLiteral("FWEActionsMapScan%1").arg(QString::fromLatin1(info.key + 1)));
  myActions[index] = made;
  // The view-following toggles and help are always offered.
  if (index < AUTO_FIT_MAP_SCAN)
    made->setEnabled(myIsEnabled[index]);
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEMapScannerUserPrefs *prefs = scanner->userPrefs();
  switch (index)
  {
  case START_MAP_SCAN:
    myIsStarted = false;
    updateActionsEnabled();
    break;
  case PAUSE_MAP_SCAN:
    connect(scanner, &FWEMapScanner::pausedChanged, this,
            &FWEActionsMapScan::handleScannerPausedChanged);
    break;
  case CLEAN_MAP_SCAN:
  case UNCLEAN_MAP_SCAN:
    updateActionsEnabled();
    break;
  case SAVE_AS_MAP_SCAN:
  {
    FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
    KxQAction *fileSaveAs = main != nullptr ? main->saveAsAction() : nullptr;
    if (KXQ_ASSERT_TEXT(fileSaveAs != nullptr, "fileActions != NULL", UNIT))
    {
      setActionEnabled(index, true, true);
      made->setEnabled(fileSaveAs->isEnabled());
      connect(fileSaveAs, &KxQAction::enabledChanged, made, &QAction::setEnabled);
      // The main window's Save As, for the active window.
      connect(made, SIGNAL(triggered()), main->actionSet(0), SLOT(handleSaveAs()));
    }
    break;
  }
  case CLOSE_MAP_SCAN:
  case OK_MAP_SCAN:
  case CANCEL_MAP_SCAN:
  case SETTINGS_MAP_SCAN:
    setActionEnabled(index, true, true);
    break;
  case CONFIG_MAP_SCAN:
    made->setVisible(false);
    setActionEnabled(index, true, true);
    break;
  case AUTO_FIT_MAP_SCAN:
    if (prefs != nullptr)
    {
      made->setChecked(prefs->isAutoFit());
      handleAutoFitInWindow(prefs->isAutoFit());
    }
    break;
  case AUTO_TRACK_MAP_SCAN:
    if (prefs != nullptr)
    {
      made->setChecked(prefs->isAutoTrack());
      handleAutoTrackRobot(prefs->isAutoTrack());
    }
    break;
  default:
    break;
  }
  return made;
}

void FWEActionsMapScan::setActionEnabled(int index, bool isEnabled, bool isRemember)
{
  if (index < 0 || index >= ACTION_COUNT)
    return;
  if (myActions[index] != nullptr)
    myActions[index]->setEnabled(isEnabled);
  if (isRemember)
    myIsEnabled[index] = isEnabled;
  if (index == START_MAP_SCAN || index == PAUSE_MAP_SCAN)
  {
    const bool isStepping =
        (isActionEnabled(START_MAP_SCAN) && !myIsStarted) || isActionEnabled(PAUSE_MAP_SCAN);
    setActionEnabled(STEP_MAP_SCAN, isStepping, true);
    // Before the first scan is drawn there is nothing to go back to, nor
    // while the drawn scans are registered.
    setActionEnabled(REWIND_MAP_SCAN,
                     isStepping && myIsStarted && !FWEMapScanner::getIt()->isRegisteringScans(),
                     true);
  }
}

bool FWEActionsMapScan::isActionEnabled(int index)
{
  if (index < 0 || index >= ACTION_COUNT)
    return false;
  return myActions[index] != nullptr ? myActions[index]->isEnabled() : myIsEnabled[index];
}

// ---------------------------------------------------------------- window

void FWEActionsMapScan::handleEditWindowActivated(QWidget *window)
{
  if (!myEditWindowPtr.isNull())
    disconnect(myEditWindowPtr.data(), nullptr, this, nullptr);
  auto *scanWindow = qobject_cast<FWEEditScanWindow *>(window);
  if (scanWindow != nullptr && scanWindow->isPromotedToMap())
    scanWindow = nullptr;
  myEditWindowPtr = scanWindow;
  if (scanWindow != nullptr)
    connect(scanWindow, &FWEEditScanWindow::configDataSet, this,
            &FWEActionsMapScan::handleConfigDataSet, Qt::UniqueConnection);
  handleConfigDataSet();
  handleScanningChanged(FWEMapScanner::getIt()->isScanning());
  updateActionsEnabled();
  if (myActions[AUTO_TRACK_MAP_SCAN] != nullptr)
    handleAutoTrackRobot(myActions[AUTO_TRACK_MAP_SCAN]->isChecked());
  if (scanWindow != nullptr)
    showScanToolBar();
  else
    hideScanToolBar();
}

void FWEActionsMapScan::updateActionsEnabled()
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEEditScanWindow *w = myEditWindowPtr.data();
  QWidget *c = scanner->scanWindow();
  const bool isScanning = scanner->isScanning();
  // The scan's own tools need its window: none without one.
  const bool isCurrent = w != nullptr && c == static_cast<QWidget *>(w);
  setActionEnabled(START_MAP_SCAN,
                   w != nullptr && w->isReadyForRequests() && (!isScanning || isCurrent), true);
  setActionEnabled(SETTINGS_MAP_SCAN, w != nullptr, true);
  for (int index :
       {int(PAUSE_MAP_SCAN), int(CLEAN_MAP_SCAN), int(UNCLEAN_MAP_SCAN), int(SAVE_AS_MAP_SCAN)})
    setActionEnabled(index, isCurrent && myIsEnabled[index], false);
  setActionEnabled(CLOSE_MAP_SCAN, isCurrent || (w != nullptr && c == nullptr), false);
  KxQConfigData *config = w != nullptr ? w->kestrixConfigData() : nullptr;
  bool isConfig = false;
  if (config != nullptr && config->isInitialized())
  {
    const int robotId = config->robotId();
    KxQRobotToolkit *toolkit = robotId > 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
    isConfig = robotId <= 0 || (toolkit != nullptr && toolkit->isConnected());
  }
  setActionEnabled(CONFIG_MAP_SCAN, isConfig, false);
  if (config != nullptr)
  {
    if (myActions[CONFIG_MAP_SCAN] != nullptr && !myActions[CONFIG_MAP_SCAN]->isVisible())
      myActions[CONFIG_MAP_SCAN]->setVisible(true);
    if (!config->isInitialized())
      connect(config, &KxQDataSubject::initialized, this, &FWEActionsMapScan::updateActionsEnabled,
              Qt::UniqueConnection);
  }
}

void FWEActionsMapScan::handleScanningChanged(bool isScanning)
{
  KxQAction *start = action(START_MAP_SCAN);
  if (!KXQ_ASSERT_TEXT(start != nullptr, "myActions[START_MAP_SCAN] != NULL", UNIT))
    return;
  FWEEditScanWindow *w = myEditWindowPtr.data();
  if (isScanning && w != nullptr && FWEMapScanner::getIt()->scanWindow() == w)
  {
    updateStartActionText();
    myIsStarted = true;
    emit startActionTextChanged();
    setActionEnabled(START_MAP_SCAN, true, true);
    return;
  }
  start->setText(tr("&Start"));
  myIsStarted = false;
  emit startActionTextChanged();
  setActionEnabled(START_MAP_SCAN, !isScanning && w != nullptr && w->isReadyForRequests(), true);
}

void FWEActionsMapScan::updateStartActionText()
{
  KxQAction *start = myActions[START_MAP_SCAN];
  if (start == nullptr)
    return;
  if (myRestartMode == 1)
    start->setText(tr("Re&start All"));
  else if (myRestartMode == 2)
    start->setText(tr("Re&start Extra"));
  else
    start->setText(tr("Re&start"));
}

void FWEActionsMapScan::setRestartMode(int mode)
{
  if (mode == myRestartMode)
    return;
  myRestartMode = mode;
  if (myIsStarted)
  {
    updateStartActionText();
    emit startActionTextChanged();
  }
}

void FWEActionsMapScan::showScanToolBar()
{
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr, "mainWindow != NULL", UNIT))
    return;
  QDockWidget *bar = main->scanToolBar();
  if (!KXQ_ASSERT_TEXT(bar != nullptr, "toolBar != NULL", UNIT))
    return;
  // Beside the scan window, or the windows' area without one.
  KxQPaletteToolBar::openBeside(bar, myEditWindowPtr.data(), main->mdiArea());
}

void FWEActionsMapScan::hideScanToolBar()
{
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr, "mainWindow != NULL", UNIT))
    return;
  QDockWidget *bar = main->scanToolBar();
  if (bar != nullptr)
    bar->hide();
}

// ---------------------------------------------------------------- start

void FWEActionsMapScan::handleStartScan()
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEEditScanWindow *w = myEditWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(w != nullptr, "myEditWindowPtr", UNIT))
    return;
  if (scanner->isScanning())
  {
    if (!w->verifyClose(tr("Restart the scan?"), false))
      return;
    scanner->closeScan();
  }
  if (myIsStarted && myRestartMode == 2)
    handleRestartExtra();
  else
    handleRestartAll();
}

void FWEActionsMapScan::handleRestartAll()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(w != nullptr, "myEditWindowPtr", UNIT))
    return;
  myIsAutoCleanPending = false;
  myIsAutoSavePending = false;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (!scanner->initScan(w->scanFilePathName(), w))
  {
    handleClose();
    return;
  }
  scanner->makeMap();
  if (myActions[AUTO_TRACK_MAP_SCAN] != nullptr)
    handleAutoTrackRobot(myActions[AUTO_TRACK_MAP_SCAN]->isChecked());
  const bool isTrack =
      myActions[AUTO_TRACK_MAP_SCAN] != nullptr && myActions[AUTO_TRACK_MAP_SCAN]->isChecked();
  const bool isFit =
      myActions[AUTO_FIT_MAP_SCAN] != nullptr && myActions[AUTO_FIT_MAP_SCAN]->isChecked();
  if (!isTrack && !isFit)
    connect(scanner, &FWEMapScanner::mapBoundsChanged, this,
            &FWEActionsMapScan::handleSingleMapBoundsChanged, Qt::UniqueConnection);
  setActionEnabled(PAUSE_MAP_SCAN, true, true);
  setActionEnabled(CLEAN_MAP_SCAN, false, true);
  setActionEnabled(UNCLEAN_MAP_SCAN, false, true);
}

void FWEActionsMapScan::handleRestartExtra()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  if (KXQ_ASSERT_TEXT(w != nullptr, "myEditWindowPtr", UNIT))
    w->restartExtraProcessing();
}

// ---------------------------------------------------------------- pause, step

void FWEActionsMapScan::handlePauseScan(bool isOn)
{
  if (KxQAction *pause = myActions[PAUSE_MAP_SCAN])
  {
    pause->setText(isOn ? tr("Resume") : tr("Pause"));
    pause->setToolTip(isOn ? tr("Resume the scanning process") : tr("Pause the scanning process"));
  }
  if (!myIsPauseEchoGuard)
    FWEMapScanner::getIt()->setPaused(isOn);
}

void FWEActionsMapScan::handleScannerPausedChanged(bool isPaused)
{
  KxQAction *pause = myActions[PAUSE_MAP_SCAN];
  if (pause == nullptr || pause->isChecked() == isPaused)
    return;
  myIsPauseEchoGuard = true;
  pause->setChecked(isPaused);
  myIsPauseEchoGuard = false;
}

void FWEActionsMapScan::turnPauseOff()
{
  KxQAction *pause = myActions[PAUSE_MAP_SCAN];
  if (pause != nullptr && pause->isChecked())
    pause->setChecked(false); // runs handlePauseScan (false)
}

void FWEActionsMapScan::handleStep()
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  scanner->step();
  if (isActionEnabled(START_MAP_SCAN) && !scanner->isScanning())
    handleStartScan();
}

void FWEActionsMapScan::handleRewind()
{
  FWEMapScanner::getIt()->rewind();
}

void FWEActionsMapScan::handleClean()
{
  FWEMapScanner::getIt()->clean();
}

void FWEActionsMapScan::handleUnClean()
{
  FWEMapScanner::getIt()->unClean();
}

// ---------------------------------------------------------------- save, close

void FWEActionsMapScan::handleSaveAs()
{
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  auto *c = qobject_cast<FWEEditScanWindow *>(scanner->scanWindow());
  FWEMapScannerUserPrefs *prefs = scanner->userPrefs();
  if (!KXQ_ASSERT_TEXT((main != nullptr) && (c != nullptr) && (prefs != nullptr),
                       "(fileActions != NULL) && (FWEMapScanner::getIt() != NULL) && "
                       "(FWEMapScanner::getIt()->scanWindow() != NULL) && "
                       "(FWEMapScanner::getIt()->userPrefs() != NULL)",
                       UNIT))
    return;
  if (!prefs->isBatchMode())
  {
    QString saved;
    main->saveEditWindowAs(c, &saved, true, false);
    return;
  }
  const QString filter =
      FWEFileFormats::getIt()->appendFilter(FWEFileFormats::MAP_FORMAT, QString());
  QString name = c->filePathName();
  if (prefs->isAppendDateTimeInBatchMode())
  {
    if (name.endsWith(QLatin1String(".2d")))
      name.chop(3);
    name += QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMdd_hhmm")) +
            QStringLiteral(".2d");
  }
  c->saveAs(c->filePathNameForFilter(name, filter), QString(), QString(), filter, false);
}

void FWEActionsMapScan::closeOrPromote(FWEEditScanWindow *window)
{
  const QString next = window->pendingMapFilePathName();
  if (window == myEditWindowPtr.data() && !next.isEmpty() &&
      !FWEMapScanner::getIt()->isBatchInProgress())
    window->promoteToMap(next);
  else
    window->close();
}

void FWEActionsMapScan::handleClose()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  if (w == nullptr)
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (scanner->scanWindow() == w)
  {
    if (!w->confirmClose())
      return;
    turnPauseOff();
    scanner->closeScan();
    hideScanToolBar();
    closeOrPromote(w);
    return;
  }
  if (scanner->scanWindow() != nullptr)
    return;
  hideScanToolBar();
  w->close();
}

void FWEActionsMapScan::handleOk()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  if (w == nullptr || w->topLevelEditWindow() == nullptr)
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (scanner->scanWindow() == w)
  {
    turnPauseOff();
    scanner->closeScan();
    hideScanToolBar();
    if (w->topLevelEditWindow() != nullptr)
    {
      w->save();
      w->promoteToMap(w->inMapFileName());
    }
    w->close();
    return;
  }
  if (scanner->scanWindow() != nullptr)
    return;
  hideScanToolBar();
  w->close();
}

void FWEActionsMapScan::handleCancel()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  if (w == nullptr || w->topLevelEditWindow() == nullptr)
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (scanner->scanWindow() == w)
  {
    if (!w->confirmClose())
      return;
    turnPauseOff();
    scanner->closeScan();
  }
  hideScanToolBar();
  w->close();
}

bool FWEActionsMapScan::closeScanWindow(QWidget *window)
{
  auto *scanWindow = qobject_cast<FWEEditScanWindow *>(window);
  if (!KXQ_ASSERT_TEXT(scanWindow != nullptr, "scanWindow != NULL", UNIT))
    return false;
  if (!scanWindow->confirmClose())
    return false;
  turnPauseOff();
  FWEMapScanner::getIt()->closeScan();
  hideScanToolBar();
  closeOrPromote(scanWindow);
  return true;
}

// ---------------------------------------------------------------- settings, config

void FWEActionsMapScan::handleSettings()
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (mySettingsDialog.isNull())
  {
    workingPrefs()->setPrefs(scanner->userPrefs());
    mySettingsDialog =
        new FWEMapScannerPrefsDialog(tr("%1 - Scan Settings").arg(KxQEnv::getIt()->appName()),
                                     workingPrefs(), FWEMainWindowServices::existingWindow());
    mySettingsDialog->setScanActions(this);
  }
  FWEEditScanWindow *w = myEditWindowPtr.data();
  mySettingsDialog->setEnabled(w == nullptr || w->topLevelEditWindow() == nullptr);
  mySettingsDialog->show();
  mySettingsDialog->raise();
}

void FWEActionsMapScan::handleConfig()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  KxQConfigData *config = w != nullptr ? w->kestrixConfigData() : nullptr;
  QMainWindow *main = FWEMainWindowServices::existingWindow();
  if (config == nullptr)
  {
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                    tr("<p>The robot configuration is no longer available.</p><p>Please restart "
                       "the scan.</p>"),
                    QMessageBox::Ok, main);
    box.setObjectName(QStringLiteral("FWEActionsMapScanConfigGoneBox"));
    box.exec();
    return;
  }
  if (myConfigDialogPtr.isNull())
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    myConfigDialogPtr = new FWEConfigDialog(config, main);
    myConfigDialogPtr->setObjectName(QStringLiteral("FWEActionsMapScanConfigDialog"));
    myConfigDialogPtr->setAttribute(Qt::WA_DeleteOnClose);
    QApplication::restoreOverrideCursor();
  }
  // The window takes edits it knows how to apply or revert.
  if (w->metaObject()->indexOfSlot("applyConfigDataChanges()") >= 0)
    connect(myConfigDialogPtr.data(), SIGNAL(applied()), w, SLOT(applyConfigDataChanges()),
            Qt::UniqueConnection);
  if (w->metaObject()->indexOfSlot("revertConfigDataChanges()") >= 0)
    connect(myConfigDialogPtr.data(), SIGNAL(rejected()), w, SLOT(revertConfigDataChanges()),
            Qt::UniqueConnection);
  myConfigDialogPtr->setConfigData(config);
  myConfigDialogPtr->show();
}

void FWEActionsMapScan::handleConfigDataSet()
{
  if (!myConfigDialogPtr.isNull())
    myConfigDialogPtr->setConfigData(
        myEditWindowPtr.isNull() ? nullptr : myEditWindowPtr->kestrixConfigData());
  updateActionsEnabled();
}

void FWEActionsMapScan::handleRobotConnectionChanged(int, bool)
{
  updateActionsEnabled();
}

// ---------------------------------------------------------------- requests

void FWEActionsMapScan::handleRequestInProgressChanged(int, bool isRequestInProgress)
{
  updateActionsEnabled();
  if (!isRequestInProgress)
    return;
  setActionEnabled(CLEAN_MAP_SCAN, false, false);
  setActionEnabled(UNCLEAN_MAP_SCAN, false, false);
  setActionEnabled(SAVE_AS_MAP_SCAN, false, false);
}

void FWEActionsMapScan::handleRequestComplete(int request, bool isSuccess, const QString &errorMsg)
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEMapScannerUserPrefs *prefs = scanner->userPrefs();
  const bool isRaw = scanner->scanMode() == FWEMapScanner::SCAN_MODE_RAW;
  // Only a scan of a scan window is reported and carried on here; other
  // users of the controller handle their own requests.
  const bool isScanning =
      scanner->isScanning() && qobject_cast<FWEEditScanWindow *>(scanner->scanWindow()) != nullptr;
  setActionEnabled(SAVE_AS_MAP_SCAN, true, false);
  switch (request)
  {
  case FWEMapScanner::MAKE_MAP_REQUEST:
    setActionEnabled(CLEAN_MAP_SCAN, isSuccess && !isRaw, true);
    myIsAutoSavePending = false;
    if (!isScanning)
      break;
    if (!isSuccess)
    {
      showScanErrorBox(tr("An error occurred while making the map.\n\n%1\n\nPlease close the "
                          "file and try again.")
                           .arg(errorMsg));
      break;
    }
    if (prefs == nullptr)
      break;
    if (prefs->isAutoClean() && !isRaw)
    {
      myIsAutoCleanPending = true;
      QCoreApplication::postEvent(this, new KxQCustomEvent(CLEAN_EVENT_CODE));
    }
    else if (!checkPostProcessing())
      notifyAndPostSave(prefs, nullptr, false);
    break;
  case FWEMapScanner::CLEAN_REQUEST:
    setActionEnabled(CLEAN_MAP_SCAN, !isRaw, true);
    setActionEnabled(UNCLEAN_MAP_SCAN, isSuccess && !isRaw, true);
    if (!isScanning)
      break;
    if (!isSuccess)
    {
      showScanErrorBox(tr("An error occurred while cleaning the scan.\n\n%1\n\nPlease try again.")
                           .arg(errorMsg));
      break;
    }
    if (myIsAutoCleanPending)
    {
      myIsAutoCleanPending = false;
      if (!checkPostProcessing())
      {
        bool isAutoSaved = myIsAutoSavePending;
        notifyAndPostSave(prefs, &isAutoSaved, false);
      }
    }
    break;
  case FWEMapScanner::UNCLEAN_REQUEST:
    setActionEnabled(CLEAN_MAP_SCAN, !isRaw, true);
    setActionEnabled(UNCLEAN_MAP_SCAN, !isSuccess && !isRaw, true);
    if (!isSuccess && isScanning)
      showScanErrorBox(tr("An error occurred while resetting the scan.\n\n%1\n\nPlease try again.")
                           .arg(errorMsg));
    else if (isSuccess && isScanning)
      checkPostProcessing();
    break;
  case FWEMapScanner::POST_PROCESSING_REQUEST:
    if (isSuccess && isScanning)
      notifyAndPostSave(prefs, nullptr, true);
    break;
  case FWEMapScanner::SAVE_REQUEST:
    // The scan window reports a failed save itself.
    setActionEnabled(CLEAN_MAP_SCAN, myIsEnabled[CLEAN_MAP_SCAN], true);
    setActionEnabled(UNCLEAN_MAP_SCAN, myIsEnabled[UNCLEAN_MAP_SCAN], true);
    break;
  default:
    break;
  }
  updateActionsEnabled();
}

bool FWEActionsMapScan::checkPostProcessing()
{
  FWEMapScanner *scanner = FWEMapScanner::existingIt();
  if (!KXQ_ASSERT_TEXT(scanner != nullptr, "FWEMapScanner::getIt() != NULL", UNIT))
    return false;
  if (scanner->scanWindow() == nullptr || scanner->scanMode() == FWEMapScanner::SCAN_MODE_RAW)
    return false;
  scanner->doPostProcessing();
  return true;
}

void FWEActionsMapScan::notifyAndPostSave(FWEMapScannerUserPrefs *scannerPrefs, bool *isAutoSaved,
                                          bool isPostProcessed)
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  const bool isBatch = scannerPrefs != nullptr && scannerPrefs->isBatchMode();
  if (!isBatch)
  {
    if (isPostProcessed)
      showExtraProcessingComplete();
    else
      showRegistrationComplete();
  }
  if (isAutoSaved != nullptr && *isAutoSaved)
    return;
  if ((scannerPrefs == nullptr || !scannerPrefs->isAutoSave()) && !isBatch)
    return;
  if (scanner->scanWindow() == nullptr)
    return;
  myIsAutoSavePending = true;
  QCoreApplication::postEvent(this, new KxQCustomEvent(SAVE_AS_EVENT_CODE));
}

void FWEActionsMapScan::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(SAVE_AS_EVENT_CODE))
  {
    // A quit asked for meanwhile keeps the scan window's own close question
    // up: that answers what is saved, and no Save As is put over it.
    FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
    if (main != nullptr && main->isQuitRequested())
      myIsAutoSavePending = false;
    else
      handleSaveAs();
  }
  else if (event->type() == QEvent::Type(CLEAN_EVENT_CODE))
    handleClean();
  else
    KxQActionSet::customEvent(event);
}

void FWEActionsMapScan::showRegistrationComplete()
{
  QApplication::restoreOverrideCursor();
  FWEMapScannerUserPrefs *prefs = scannerPrefsOrNull();
  if (prefs == nullptr || !prefs->isShowRegistrationComplete())
    return;
  bool isShowAgain = true;
  KxQOptionalMessageBox::informationWithFlag(
      &isShowAgain, FWEMainWindowServices::existingWindow(),
      tr("%1 - Registration Complete").arg(KxQEnv::getIt()->appName()),
      tr("<p>The scan registration process is complete.</p><p><nobr>You may now clean the scan (if "
         "necessary) and </nobr>save it to a map file.  When you are finished, press the "
         "<nobr><b>Scan Tools, Finish</b></nobr> button to close the scan and edit the map.</p>"),
      tr("OK"));
  prefs->setShowRegistrationComplete(isShowAgain);
}

void FWEActionsMapScan::showExtraProcessingComplete()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  if (w == nullptr || w->isSetupCancelled())
    return;
  QString text;
  KxQMap *map = w->mapView() != nullptr ? w->mapView()->map() : nullptr;
  const bool hasLights = map != nullptr && !map->itemsOfType(QStringLiteral("Light")).isEmpty();
  if (hasLights)
    text = tr("<p>The extra processing is complete.  Please verify that the map appears to be "
              "correct.</p><p><b>Lights</b><br> If the overhead lights are not positioned "
              "properly, then you may need to adjust the robot configuration data. Click the "
              "<nobr><b>Scan Tools, Config</b></nobr> button to display the configuration "
              "editor.  Once the scan is closed, the overhead lights will be automatically "
              "hidden.  </p><p>If the map appears to be correct, then save the file.  When you "
              "are finished, click the <nobr><b>Scan Tools, Finish</b></nobr> button to close "
              "the scan and edit the map.  </p>");
  else if (w->hasPostProcessing())
    text = tr("<p>The extra processing is complete.  Please verify that the map appears to be "
              "correct and then save the file.  When you are finished, click the "
              "<nobr><b>Scan Tools, Finish</b></nobr> button to close the scan and edit the "
              "map.  </p>");
  if (text.isEmpty())
    return;
  KxQOptionalMessageBox::information(
      QStringLiteral("/showPostProcessingComplete"), FWEMainWindowServices::existingWindow(),
      tr("%1 - Extra Processing Complete").arg(KxQEnv::getIt()->appName()), text, tr("OK"));
}

// ---------------------------------------------------------------- status boxes

void FWEActionsMapScan::handleAddScansComplete()
{
  // Pause and step hold the registration too; there is nothing new to go
  // back to.
  setActionEnabled(PAUSE_MAP_SCAN, isActionEnabled(PAUSE_MAP_SCAN), true);
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEMapScannerUserPrefs *prefs = scanner->userPrefs();
  if (prefs == nullptr || !prefs->isShowRegisteringStatus())
    return;
  if (myRegisteringStatusBox.isNull())
  {
    myRegisteringStatusBox = new KxQOptionalMessageBox(&myIsShowRegisteringStatus,
                                                       FWEMainWindowServices::existingWindow(),
                                                       "FWEActionsMapScanRegisteringStatusBox");
    myRegisteringStatusBox->setObjectName(QStringLiteral("FWEActionsMapScanRegisteringStatusBox"));
    connect(myRegisteringStatusBox.data(), &KxQOptionalMessageBox::showAgainToggled, this,
            &FWEActionsMapScan::handleShowAgainToggled);
    myRegisteringStatusBox->setWindowTitle(
        tr("%1 - Registering Scans").arg(KxQEnv::getIt()->appName()));
    myRegisteringStatusBox->setIcon(QMessageBox::Information);
    myRegisteringStatusBox->setButtonText(0, tr("OK"));
    myRegisteringStatusBox->setDefaultButton(0);
    myRegisteringStatusBox->setEscapeButton(0);
  }
  auto *c = qobject_cast<FWEEditWindow *>(scanner->scanWindow());
  const QString name = c != nullptr ? c->editWindowName() : QString();
  QString text;
  if (KXQ_ASSERT_TEXT(!name.isNull(), "!shortFileName.isNull()", UNIT))
    text = tr("<p><nobr>All of the scans in %1 </nobr>are currently being compared, adjusted, "
              "and aligned.  </p><p>This is a very time-consuming process.  When it is "
              "complete, this dialog box will automatically close and the icon in the status "
              "bar below will stop animating. </p><p>Please be patient...</p>")
               .arg(name.toHtmlEscaped());
  else
    text = tr("<p><nobr>All of the scans</nobr>are currently being compared, adjusted, and "
              "aligned.  </p><p>This is a very time-consuming process.  When it is complete, "
              "this dialog box will automatically close and the icon in the status bar below "
              "will stop animating. </p><p>Please be patient...</p>");
  myRegisteringStatusBox->setText(text);
  myRegisteringStatusBox->adjustSize();
  myRegisteringStatusBox->show();
}

void FWEActionsMapScan::handleRegisterScansComplete()
{
  setActionEnabled(PAUSE_MAP_SCAN, false, true);
  if (!myRegisteringStatusBox.isNull())
    myRegisteringStatusBox->hide();
}

void FWEActionsMapScan::handleShowAgainToggled(bool isShowAgain)
{
  myIsShowRegisteringStatus = isShowAgain;
  if (FWEMapScannerUserPrefs *prefs = scannerPrefsOrNull())
    prefs->setShowRegisteringStatus(isShowAgain);
}

void FWEActionsMapScan::handlePostProcessingChanged(bool isPostProcessing, int)
{
  setActionEnabled(PAUSE_MAP_SCAN, false, true);
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (!KXQ_ASSERT_TEXT(scanner->userPrefs() != nullptr, "scannerPrefs != NULL", UNIT))
    return;
  if (!isPostProcessing)
  {
    if (!myPostProcessingStatusBox.isNull())
      myPostProcessingStatusBox->hide();
    return;
  }
  auto *c = qobject_cast<FWEEditScanWindow *>(scanner->scanWindow());
  const QString key = QStringLiteral("/extraProcessingInProgressMsg");
  if (c == nullptr || !c->hasPostProcessing() || !KxQOptionalMessageBox::isShowMessage(key))
    return;
  if (myPostProcessingStatusBox.isNull())
  {
    myPostProcessingStatusBox = new KxQOptionalMessageBox(
        key, FWEMainWindowServices::existingWindow(), "FWEActionsMapScanPostProcessingStatusBox");
    myPostProcessingStatusBox->setObjectName(
        QStringLiteral("FWEActionsMapScanPostProcessingStatusBox"));
    myPostProcessingStatusBox->setWindowTitle(
        tr("%1 - Extra Processing").arg(KxQEnv::getIt()->appName()));
    myPostProcessingStatusBox->setIcon(QMessageBox::Information);
    myPostProcessingStatusBox->setButtonText(0, tr("OK"));
    myPostProcessingStatusBox->setDefaultButton(0);
    myPostProcessingStatusBox->setEscapeButton(0);
    myPostProcessingStatusBox->setAutoClose(false);
    connect(myPostProcessingStatusBox.data(), &KxQMessageBox::buttonClicked, this,
            &FWEActionsMapScan::handlePostProcessingStatusButtonClicked);
  }
  const QString name = c->editWindowName();
  KXQ_ASSERT_TEXT(!name.isNull(), "!shortFileName.isNull()", UNIT);
  const QString where = name.isEmpty() ? QString() : tr("in %1").arg(name.toHtmlEscaped());
  myPostProcessingStatusBox->setText(
      tr("<p><nobr>The extra information %1 </nobr>is currently being processed.  </p><p>When it "
         "is complete, this dialog box will automatically close and the icon in the status bar "
         "below will stop animating. </p><p>Please be patient...</p>  ")
          .arg(where));
  myPostProcessingStatusBox->adjustSize();
  myPostProcessingStatusBox->show();
}

void FWEActionsMapScan::handlePostProcessingStatusButtonClicked(int button)
{
  qDebug("FWEActionsMapScan::handlePostProcessingStatusButtonClicked(%i)", button);
  if (!KXQ_ASSERT_TEXT(!myPostProcessingStatusBox.isNull(), "myPostProcessingStatusBoxPtr", UNIT))
    return;
  if (button == 0)
    myPostProcessingStatusBox->close();
}

// ---------------------------------------------------------------- view following

void FWEActionsMapScan::handleAutoFitInWindow(bool isOn)
{
  KxQAction *fit = myActions[AUTO_FIT_MAP_SCAN];
  if (fit == nullptr)
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (isOn)
  {
    if (KxQAction *track = myActions[AUTO_TRACK_MAP_SCAN])
    {
      const bool blocked = track->blockSignals(true);
      track->setChecked(false);
      track->blockSignals(blocked);
      handleAutoTrackRobot(false);
    }
    disconnect(scanner, &FWEMapScanner::mapBoundsChanged, this,
               &FWEActionsMapScan::handleMapBoundsChanged);
    connect(scanner, &FWEMapScanner::mapBoundsChanged, this,
            &FWEActionsMapScan::handleMapBoundsChanged);
    handleMapBoundsChanged();
  }
  else
    disconnect(scanner, &FWEMapScanner::mapBoundsChanged, this,
               &FWEActionsMapScan::handleMapBoundsChanged);
  if (FWEMapScannerUserPrefs *prefs = scanner->userPrefs())
    prefs->setAutoFit(isOn);
}

void FWEActionsMapScan::handleAutoTrackRobot(bool isOn)
{
  KxQAction *track = myActions[AUTO_TRACK_MAP_SCAN];
  if (track == nullptr)
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (isOn)
  {
    if (KxQAction *fit = myActions[AUTO_FIT_MAP_SCAN])
    {
      const bool blocked = fit->blockSignals(true);
      fit->setChecked(false);
      fit->blockSignals(blocked);
      handleAutoFitInWindow(false);
    }
  }
  if (!myTrackedRobotPtr.isNull())
    disconnect(myTrackedRobotPtr.data(), nullptr, this, nullptr);
  myTrackedRobotPtr = nullptr;
  if (isOn)
  {
    FWEMapRobotWithTrail *robot = scanner->mapRobot();
    myTrackedRobotPtr = robot;
    if (robot != nullptr && robot->isVisible())
    {
      connect(robot, &KxQMapRobot::positionChanged, this,
              &FWEActionsMapScan::handleRobotPositionChanged);
      handleRobotPositionChanged();
    }
  }
  if (FWEMapScannerUserPrefs *prefs = scanner->userPrefs())
    prefs->setAutoTrack(isOn);
}

void FWEActionsMapScan::handleMapBoundsChanged()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (w == nullptr || scanner->scanWindow() != w)
    return;
  KxQMapView *view = w->mapView();
  KxQMap *map = view != nullptr ? view->map() : nullptr;
  if (map == nullptr)
    return;
  auto *scanMap = qobject_cast<FWEMap *>(map);
  KxQDoubleRect m = map->itemsBoundingRect(-100, nullptr);
  if (scanMap != nullptr)
  {
    const KxQDoubleRect tiles = scanMap->tileBounds();
    if (!KxQ::isZeroBounds(tiles) && !KxQ::isEmptyBounds(tiles))
      m = KxQ::isZeroBounds(m) ? tiles : m.united(tiles);
  }
  if (KxQ::isZeroBounds(m) || KxQ::isEmptyBounds(m))
    return;
  const KxQDoubleRect v = view->visibleMapRect();
  if (m.minX >= v.minX && m.maxX <= v.maxX && m.minY >= v.minY && m.maxY <= v.maxY)
    return;
  if (inclusiveWidth(m) < 0.9 * inclusiveWidth(v) && inclusiveHeight(m) < 0.9 * inclusiveHeight(v))
    view->setCenter(QPointF((m.minX + m.maxX) / 2.0, (m.minY + m.maxY) / 2.0));
  else
    view->moveAround(m, 0.9);
}

void FWEActionsMapScan::handleSingleMapBoundsChanged()
{
  handleMapBoundsChanged();
  disconnect(FWEMapScanner::getIt(), &FWEMapScanner::mapBoundsChanged, this,
             &FWEActionsMapScan::handleSingleMapBoundsChanged);
}

void FWEActionsMapScan::handleRobotPositionChanged()
{
  FWEEditScanWindow *w = myEditWindowPtr.data();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEMapRobotWithTrail *robot = scanner->mapRobot();
  if (w == nullptr || scanner->scanWindow() != w || robot == nullptr)
    return;
  KxQMapView *view = w->mapView();
  if (view == nullptr || view->map() == nullptr)
    return;
  KxQDoubleRect v = view->visibleMapRect();
  const double margin = qMin(inclusiveWidth(v) / 5.0, inclusiveHeight(v) / 5.0);
  v.minX += margin;
  v.maxX -= margin;
  v.minY += margin;
  v.maxY -= margin;
  const QPointF at = robot->position();
  if (v.contains(at))
    return;
  view->setCenter(at);
}

// ---------------------------------------------------------------- help

void FWEActionsMapScan::handleHelp()
{
  if (myHelpDialog.isNull())
    createHelpDialog();
  else
    fillHelpText(myHelpTextEdit.data());
  myHelpDialog->show();
  myHelpDialog->raise();
}

void FWEActionsMapScan::createHelpDialog()
{
  auto *dialog = new QDialog(FWEMainWindowServices::existingWindow());
  dialog->setObjectName(QStringLiteral("FWEActionsMapScanHelpDialog"));
  dialog->setWindowTitle(tr("%1 - Scan Help").arg(KxQEnv::getIt()->appName()));
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *text = new QTextEdit(dialog);
  text->setObjectName(QStringLiteral("FWEActionsMapScanHelpText"));
  text->setReadOnly(true);
  text->setTabChangesFocus(true);
  layout->addWidget(text);
  myHelpDialog = dialog;
  myHelpTextEdit = text;
  fillHelpText(text);
  auto *buttons = new QHBoxLayout();
  buttons->setContentsMargins(10, 10, 10, 10);
  auto *ok = new KxQPushButton(tr("OK"), dialog, "FWEActionsMapScanHelpOk");
  ok->setAutoDefault(true);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, dialog, &QDialog::close);
  ok->setFocus();
  dialog->resize(640, 480);
}

void FWEActionsMapScan::fillHelpText(QTextEdit *textEdit)
{
  if (!KXQ_ASSERT_TEXT(textEdit != nullptr, "myHelpTextEdit != NULL", UNIT))
    return;
  FWEEditScanWindow *w = myEditWindowPtr.data();
  int type = FWEEditScanWindow::UNKNOWN_PROCESSING;
  if (w != nullptr)
  {
    type = w->postProcessingType();
    if (type == FWEEditScanWindow::UNKNOWN_PROCESSING)
      type = FWEMapScanner::getIt()->determineScanProcessingType(w->filePathName());
  }
  const bool isExtra = type == FWEEditScanWindow::LIGHT_PROCESSING;
  const bool isConfigStep = isExtra && w != nullptr && !w->isRemoteFile();
  const QString app = KxQEnv::getIt()->appName().toHtmlEscaped();
  int step = 1;
  QString html = QStringLiteral("<center><h1>Scan Files</h1></center>");
  html +=
      (tr("<p><h2>Step %1:  Start the Scanning Process</h2></p><p>Select <b>File, Open...</b> and "
          "choose a <b>.2d</b> or <b>.z2d</b> scan file.  A map window opens together with the "
          "Scan toolbar, and processing starts by itself unless the <i>Start scan when file "
          "opened</i> setting is turned off (then press the <b>Start</b> button).  While the scan "
          "is processed a red robot icon moves through the map and leaves a blue trail behind "
          "it.</p><p>Only one scan file can be processed at a time: the Start button of a second "
          "scan file stays disabled until the first one is finished.</p>")
           .arg(step++));
  if (isConfigStep)
    html +=
        (tr("<p><h2>Step %1:  Choose a Robot Configuration</h2></p><p>This scan file carries extra "
            "information (ceiling lights), so %2 needs the robot's configuration to process it.  "
            "Either choose <b>Use the configuration from robot</b>, pick the robot with <b>Select "
            "Robot</b> and press <b>Connect</b>; or choose <b>Load the robot configuration from a "
            "saved file</b>, pick the file with <b>Select File</b> and press <b>Load</b>.  %3 "
            "continues the processing once the configuration is there.</p>")
             .arg(step++)
             .arg(app, app));
  html +=
      (tr("<p><h2>Step %1:  Be Patient</h2></p><p>Processing a scan can take a long time and a lot "
          "of memory.  After all of the scans have been added, the registration phase compares "
          "and adjusts them.  When it is done, the robot icon and its trail disappear and the "
          "scan icon in the status bar stops animating.</p><p>Very large scan files need a PC with "
          "enough RAM; alternatively, record smaller scan files and assemble their maps with the "
          "map insert feature (<b>File, Insert Map...</b>).</p>")
           .arg(step++));
  html +=
      (tr("<p><h2>Step %1:  Clean the Scan</h2></p><p>Cleaning removes extraneous points, for "
          "example people walking by.  It starts by itself after registration unless it is turned "
          "off in the Scan Settings.</p><p>Its parameters are the <b>Grid Size</b> (the cell size "
          "in mm; a smaller size cleans more) and the <b>Maximum Range</b> (in mm from the robot; "
          "used for cleaning only).  Change them with <b>Change Clean Settings...</b> in the Clean "
          "button's popup menu.  Press <b>Clean</b> to clean again, and <b>Reset</b> to restore "
          "the un-cleaned scan.</p>")
           .arg(step++));
  if (isExtra)
    html += (tr("<p><h2>Step %1:  Extra Processing</h2></p><p>After registration and cleaning, %2 "
                "processes the extra information of the scan, which again can take a long time.  "
                "Afterwards the overhead light objects appear in the map; if they are not placed "
                "correctly, edit the robot configuration with the <b>Scan Tools, Config</b> "
                "button.</p>")
                 .arg(step++)
                 .arg(app));
  html +=
      (tr("<p><h2>Step %1:  Save</h2></p><p>The scan file may be saved in a number of different "
          "formats:</p><ol><li>Map (.map) File  </li><li>Map Package (.zmp) File  "
          "</li><li>Corrected "
          "Scan (.c2d) File  </li><li>AutoCAD Interchange (.dxf) File  </li><li>World (.wld) "
          "File</li></ol><p>Press the <b>Save As</b> button, and choose the desired format at the "
          "bottom of the <b>Save Map File As</b> window.</p>")
           .arg(step++));
  html +=
      (tr("<p><h2>Step %1:  Finish</h2></p><p>Press the Finish button on the Scan toolbar in order "
          "to complete the scanning process.  The scan file and the toolbar will be closed.  In "
          "addition, if the scan was saved as a <b>.map</b> file, then the map will automatically "
          "be opened for editing. The scan must be finished before another one can be "
          "processed.</p>")
           .arg(step++));
  html += (QStringLiteral("<center><h1>Scan Settings</h1></center>"));
  html += (tr(
      "<p><h2>Processing</h2></p><ol><li><b>Start scan when file opened</b>: when off, "
      "processing waits for the Start button, so that the settings can be adjusted "
      "first.</li><li><b>Clean after scans registered</b>: when off, all of the points are "
      "kept; the scan is cleaned only with the Clean button.</li><li><b>Save after scan "
      "complete</b>: when off, the Save Map File As window does not open by itself.</li></ol>"));
  textEdit->setHtml(html);
  textEdit->moveCursor(QTextCursor::Start);
  textEdit->ensureCursorVisible();
}
