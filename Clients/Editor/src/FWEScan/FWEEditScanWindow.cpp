#include "FWEScan/FWEEditScanWindow.h"

#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEConfigManager.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEScan/FWEActionsMapScan.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapScanMousePopupHandler.h"
#include "FWEScan/FWEMapRobotWithTrail.h"
#include "FWEScan/FWEMapScanConfigLoadDialog.h"
#include "FWEScan/FWEMapScanSinglePrefsDialog.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "FWEScan/FWERobotWithTrailData.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQPoly3dData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPoly3dCircles.h"
#include "KxQMap/KxQMapPolyDots.h"
#include "KxQMap/KxQMapPolySegments.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxVideoEx/KxC2dLightProcessor3d.h"
#include "KxQCore/KxQReadingsTypeRegistry.h"
#include "KxVideoEx/KxCameraCalibration.h"
#include "KxVideoEx/KxCameraPosition.h"
#include "KxVideoEx/KxVideoAnalyzer.h"
#include "base/KxFunctor.h"
#include "config/KxConfig.h"
#include "platform/KxAtomicFile.h"
#include "zip/KxZ2dFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace
{
const char *UNIT = "src/FWEMap/FWEEditScanWindow";

QByteArray scanWindowText(const QString &text)
{
  return text.toUtf8();
}

/// The engine and the map saver replace a file by renaming over it: what
/// counts is the file under the name, not the one the open handle holds.
bool scanWindowHasData(QFile *file)
{
  return file != nullptr && file->isOpen() && QFileInfo(file->fileName()).size() > 0;
}

/// Copies a file whole into target through a temporary file beside it; the
/// old target stays when anything fails.
bool scanWindowCopyFile(const QString &source, const QString &target, QString *error,
                        QString *reason)
{
  KxAtomicFile out(QFile::encodeName(target).toStdString());
  if (out.copyFrom(QFile::encodeName(source).toStdString()))
    return true;
  *error = QString::fromStdString(out.getErrorText());
  *reason = QString::fromLocal8Bit(out.getReason().c_str());
  return false;
}
} // namespace

// Process-wide, GUI thread only: the light processor of every
// configuration a scan window populated, and whether releasing that
// configuration deletes it (only the windows' own configurations).
namespace
{
QMap<KxConfigInterface *, KxC2dLightProcessor3d *> ourConfigToExtraProcessorMap;
QMap<KxConfigInterface *, bool> ourConfigReleaseMap;
QMap<QString, QPointer<KxQConfigData>> ourBatchConfigDataMap;
} // namespace

// ---------------------------------------------------------------- kind

FWEEditWindow *FWEEditScanWindow::create(const QString &filePathName, bool, const QString &,
                                         FWEEditWindow::EditWindowAddAction addAction)
{
  return new FWEEditScanWindow(filePathName, FWEMainWindowServices::builtWindow(), int(addAction));
}

// ---------------------------------------------------------------- life

FWEEditScanWindow::FWEEditScanWindow(const QString &filePathName, QWidget *parent, int openKind)
    : FWEEditMapWindow(filePathName, parent, nullptr, false, FWEFileFormats::SCAN_FORMAT),
      FWEConfigPopulator(filePathName), myOpenKind(openKind), myIsScanStarted(0),
      myIsScansRegistered(false), myIsMapSavePending(false), myIsSavedAsMap(false),
      myIsMapUpToDate(false), myDisplayMode(SHOWING_SCAN), myIsCloseVerified(false),
      myIsInLoop(false), myOpenTimer(nullptr), myIsBusyMessageShown(false),
      myIsStartOtherMessageShown(false), myPostProcessingType(UNKNOWN_PROCESSING),
      myIsSavingCorrectedScan(false), myIsSavingInMap(false), myIsSavingRobotConfig(false),
      myIsExtraProcessingStarted(false), myIsExtraProcessingRequested(false),
      myIsSetupCompleted(false), myIsSetupCancelled(false), myCorrectedScanFile(nullptr),
      myInMapFile(nullptr), myOutMapFile(nullptr), myPostProcessingStatus(POST_PROCESSING_NONE),
      myIsModified(false), myIsFitPending(true), myKestrixConfig(nullptr),
      myExtraProcessor(nullptr),
      myIsConfigChanged(true), myResultCallbacks{nullptr, nullptr, nullptr}
{
  mySetupCallbacks[0] =
      new KxFunctorC<FWEEditScanWindow>(this, &FWEEditScanWindow::handleSetupCompleted);
  mySetupCallbacks[1] =
      new KxFunctorC<FWEEditScanWindow>(this, &FWEEditScanWindow::handleSetupCancelled);
  setObjectName(QStringLiteral("FWEEditScanWindow"));
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (!KXQ_ASSERT_TEXT(scanner != nullptr, "FWEMapScanner::getIt() != NULL", UNIT))
    return;
  const QString temp = createTempDir(filePathName);
  if (temp.isEmpty())
  {
    qWarning("FWEEditScanWindow::ctor() cannot create any temp dir");
    setValid(false);
    return;
  }
  setTempPathName(temp);
  connect(scanner, &FWEMapScanner::registerScansComplete, this,
          &FWEEditScanWindow::handleRegisterScansComplete);
  connect(scanner, &FWEMapScanner::requestInProgressChanged, this,
          &FWEEditScanWindow::handleRequestInProgressChanged);
  connect(scanner, &FWEMapScanner::requestComplete, this,
          &FWEEditScanWindow::handleRequestComplete);
  connect(scanner, &FWEMapScanner::requestComplete, this,
          &FWEEditScanWindow::handlePostProcessingRequestComplete);
  connect(scanner, &FWEMapScanner::mapBoundsChanged, this,
          [this]
          {
            if (FWEMapScanner::getIt()->scanWindow() == this && myIsFitPending)
              fitScanInView();
          });
  myPostProcessingType = scanner->determineScanProcessingType(filePathName);
  if (!KXQ_ASSERT_TEXT(scanner->userPrefs() != nullptr,
                       "FWEMapScanner::getIt()->userPrefs() != NULL", UNIT))
    return;
  connect(scanner->userPrefs(), &KxQUserPrefs::prefsChanged, this,
          &FWEEditScanWindow::handleScanPrefsChanged);
  createOpenTimer();
}

FWEEditScanWindow::~FWEEditScanWindow()
{
  if (FWEConfigManager *manager = FWEConfigManager::getIt())
    manager->remPopulator(this);
  if (myDisplayMode != PROMOTED_TO_MAP)
    FWEMapScanner::getIt()->removeBatchFile(filePathName());
  destroyExtraProcessor();
  for (QFile *file : {myCorrectedScanFile, myInMapFile, myOutMapFile})
    if (file != nullptr)
    {
      file->close();
      file->deleteLater();
    }
  myCorrectedScanFile = myInMapFile = myOutMapFile = nullptr;
  for (KxFunctor *f : myResultCallbacks)
    delete f;
  for (KxFunctor *f : mySetupCallbacks)
    delete f;
}

void FWEEditScanWindow::createOpenTimer()
{
  if (myOpenTimer != nullptr)
    return;
  myOpenTimer = new QTimer(this);
  myOpenTimer->setObjectName(QStringLiteral("FWEEditScanWindowOpenTimer"));
  myOpenTimer->setSingleShot(true);
  connect(myOpenTimer, &QTimer::timeout, this, &FWEEditScanWindow::handleOpenTimeout);
}

void FWEEditScanWindow::polish()
{
  FWEEditMapWindow::polish();
  if (mapView() != nullptr && myPopupHandler.isNull())
  {
    myPopupHandler = new FWEMapScanMousePopupHandler(this, mapView(), Qt::RightButton, 0);
    myPopupHandler->connectToView(mapView());
  }
  if (FWEConfigManager *manager = FWEConfigManager::getIt())
    manager->addPopulator(this);
  if (myOpenTimer != nullptr)
    myOpenTimer->start(myOpenKind == 2 ? 600 : 100);
  restoreAppCursor();
}

// ---------------------------------------------------------------- answers

QString FWEEditScanWindow::fileFormat()
{
  if (myDisplayMode == PREVIEWING_MAP || myDisplayMode == PROMOTED_TO_MAP)
    return FWEEditMapWindow::fileFormat();
  return FWEFileFormats::SCAN_FORMAT;
}

int FWEEditScanWindow::remoteTargetType()
{
  return isRemoteFile() ? 3 : -1;
}

QString FWEEditScanWindow::titleRobotName()
{
  if (myDisplayMode == SHOWING_COMPLETED_SCAN && myInMapFile != nullptr && myInMapFile->isOpen())
    return QString();
  return FWEEditMapWindow::titleRobotName();
}

QString FWEEditScanWindow::titleFileName()
{
  if (myDisplayMode == SHOWING_COMPLETED_SCAN && myInMapFile != nullptr && myInMapFile->isOpen())
    return myInMapFile->fileName();
  return FWEEditMapWindow::titleFileName();
}

bool FWEEditScanWindow::canCut()
{
  return isPromotedToMap() && FWEEditMapWindow::canCut();
}

bool FWEEditScanWindow::canDraw()
{
  return isPromotedToMap() && FWEEditMapWindow::canDraw();
}

bool FWEEditScanWindow::canSnap()
{
  return isPromotedToMap() && FWEEditMapWindow::canSnap();
}

bool FWEEditScanWindow::canSelect()
{
  if (isPromotedToMap())
    return FWEEditMapWindow::canDraw();
  return myDisplayMode == PREVIEWING_MAP;
}

bool FWEEditScanWindow::canSave()
{
  return isPromotedToMap() && FWEEditMapWindow::canSave();
}

bool FWEEditScanWindow::isEditable()
{
  return isPromotedToMap() && FWEEditMapWindow::isEditable();
}

bool FWEEditScanWindow::isModified()
{
  return isPromotedToMap() ? FWEEditMapWindow::isModified() : myIsModified;
}

bool FWEEditScanWindow::isInsertInProgress()
{
  return isPromotedToMap() && FWEEditMapWindow::isInsertInProgress();
}

bool FWEEditScanWindow::isMapItemPopupOffered()
{
  return isPromotedToMap();
}

void FWEEditScanWindow::save()
{
  if (isPromotedToMap())
    FWEEditMapWindow::save();
}

FWEMapDataFlavor *FWEEditScanWindow::createMapFlavor(const QString &format)
{
  return FWEEditMapWindow::createMapFlavor(format);
}

FWEMapDataSaver *FWEEditScanWindow::createMapSaver(const QString &format)
{
  return FWEEditMapWindow::createMapSaver(format);
}

int FWEEditScanWindow::isScanStarted()
{
  return myIsScanStarted;
}

void FWEEditScanWindow::setScanStarted(int isStarted)
{
  myIsScanStarted = isStarted;
}

void FWEEditScanWindow::setPostProcessingType(int type)
{
  myPostProcessingType = type;
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (main != nullptr && main->activeEditWindow() == this)
  {
    main->handleEditWindowActivated(nullptr);
    main->handleEditWindowActivated(this);
  }
}

int FWEEditScanWindow::postProcessingType()
{
  return myPostProcessingType;
}

KxQConfigData *FWEEditScanWindow::kestrixConfigData()
{
  return myConfigDataPtr.data();
}

bool FWEEditScanWindow::isPromotedToMap()
{
  return myDisplayMode == PROMOTED_TO_MAP;
}

bool FWEEditScanWindow::isCopyOfferedOnClose()
{
  return isPromotedToMap() && FWEEditMapWindow::isCopyOfferedOnClose();
}

bool FWEEditScanWindow::canAutoSave()
{
  return true;
}

int FWEEditScanWindow::displayMode()
{
  return myDisplayMode;
}

QString FWEEditScanWindow::scanFilePathName()
{
  return filePathName();
}

QString FWEEditScanWindow::correctedScanFileName()
{
  return myCorrectedScanFile != nullptr ? myCorrectedScanFile->fileName() : QString();
}

QString FWEEditScanWindow::inMapFileName()
{
  return myInMapFile != nullptr ? myInMapFile->fileName() : QString();
}

QString FWEEditScanWindow::configFileName()
{
  // A configuration is written into a package from its data (see
  // saveZ2dFile), never named by a path of its own here.
  return QString();
}

QString FWEEditScanWindow::snapshotDir(int)
{
  // Raw and analysed snapshots lie in one folder: the one the processor
  // read them from, where its analyser also writes (relative to the scan's
  // folder), never the working folder.
  if (!extraDataDirName().isEmpty())
    return extraDataDirName();
  QString value;
  if (myExtraProcessor != nullptr)
    value = QString::fromStdString(myExtraProcessor->getSnapshotDirValue());
  if (value.isEmpty())
    return dirName();
  return QDir::isAbsolutePath(value) ? value : KxQ::joinPath(dirName(), value);
}

QString FWEEditScanWindow::extraDataDirName()
{
  return QString();
}

bool FWEEditScanWindow::isReadyForRequests()
{
  return myPostProcessingStatus != POST_PROCESSING_SAVING_SCAN &&
         myPostProcessingStatus != POST_PROCESSING_SAVING_MAP;
}

QString FWEEditScanWindow::pendingMapFilePathName()
{
  return myPendingMapFilePathName;
}

QString FWEEditScanWindow::savedMapFilePathName()
{
  return mySavedMapFilePathName;
}

void FWEEditScanWindow::initScan(const QString &) {}

bool FWEEditScanWindow::isMapSavePending()
{
  return myIsMapSavePending;
}

bool FWEEditScanWindow::isSavedAsMap()
{
  return myIsSavedAsMap;
}

bool FWEEditScanWindow::isMapUpToDate()
{
  return myIsMapUpToDate;
}

FWEMapScanMousePopupHandler *FWEEditScanWindow::popupHandler() const
{
  return myPopupHandler.data();
}

FWEMap *FWEEditScanWindow::scanMap()
{
  KxQMapView *view = mapView();
  return view != nullptr ? qobject_cast<FWEMap *>(view->map()) : nullptr;
}

void FWEEditScanWindow::setDisplayMode(int mode, const char *reason)
{
  qDebug("FWEEditScanWindow::setDisplayMode() from %s to %s (%s)",
         qPrintable(FWEMapScanner::displayModeName(myDisplayMode)),
         qPrintable(FWEMapScanner::displayModeName(mode)), reason != nullptr ? reason : "");
  myDisplayMode = mode;
}

// ---------------------------------------------------------------- scene

KxQMap *FWEEditScanWindow::createMap()
{
  return new FWEMap(nullptr, "FWEMap");
}

KxQMapData *FWEEditScanWindow::createMapData()
{
  FWEMap *map = scanMap();
  if (map != nullptr && map->mapData() != nullptr && myDisplayMode == SHOWING_SCAN)
  {
    const QString name = map->mapData()->mapId();
    map->setMapData(nullptr, KxQMap::CREATE_ALL);
    KxQEnv::getIt()->deleteMapData(name);
  }
  if (map != nullptr)
  {
    disconnect(map, qOverload<>(&KxQMap::mapItemsCreated), this, nullptr);
    connect(map, qOverload<>(&KxQMap::mapItemsCreated), this,
            &FWEEditScanWindow::handleMapItemsCreated);
  }
  if (myDisplayMode != SHOWING_SCAN)
    return FWEEditMapWindow::createMapData();
  if (map != nullptr)
    installScanItems(map);
  return nullptr;
}

void FWEEditScanWindow::installScanItems(FWEMap *map)
{
  auto prefs = [map](const QColor &color, const QColor &second, int size)
  {
    auto *p = new KxQMapItemUserPrefs(QString(), color, second, size, false, map);
    return p;
  };
  if (map->robotItem() == nullptr)
  {
    auto *data = new FWERobotWithTrailData();
    data->setParent(map);
    data->setInitialized(true);
    auto *item = new FWEMapRobotWithTrail(data, prefs(QColor(204, 0, 0), Qt::black, 500));
    map->addItem(item, 50);
    item->setVisible(true);
  }
  if (map->dotsItem() == nullptr)
  {
    auto *data = new KxQPolyData(0, map);
    auto *item =
        new KxQMapPolyDots(data, prefs(QColor(0, 0, 255), QColor(0, 0, 255), 80), nullptr, -10);
    item->setEditable(false);
    map->addItem(item, -10);
  }
  if (map->segmentsItem() == nullptr)
  {
    auto *data = new KxQPolyData(0, map);
    KxQMapItemUserPrefs *p = prefs(QColor(159, 96, 13), QColor(159, 96, 13), 2);
    auto *item = new KxQMapPolySegments(data, p, nullptr, 68);
    item->setEditable(false);
    map->addItem(item, 68);
  }
  if (map->circlesItem() == nullptr)
  {
    auto *data = new KxQPoly3dData(0, map);
    data->setInitialized(true);
    auto *item = new KxQMapPoly3dCircles(
        data, prefs(QColor(159, 118, 211), QColor(159, 118, 211), 2), nullptr, -75);
    item->setEditable(false);
    map->addItem(item, -75);
  }
  map->clearSelection(true);
  if (map->robotItem() != nullptr)
    map->robotItem()->setVisible(true);
  if (map->dotsItem() != nullptr)
    map->dotsItem()->setVisible(true);
}

QString FWEEditScanWindow::filePathNameToOpen()
{
  QString path;
  if (myDisplayMode == PREVIEWING_MAP && scanWindowHasData(myOutMapFile))
    path = myOutMapFile->fileName();
  if (path.isEmpty() &&
      (myDisplayMode == PREVIEWING_MAP || myDisplayMode == SHOWING_COMPLETED_SCAN) &&
      myInMapFile != nullptr && myInMapFile->isOpen())
    path = myInMapFile->fileName();
  if (path.isEmpty())
    path = FWEEditMapWindow::filePathNameToOpen();
  qDebug("FWEEditScanWindow::filePathNameToOpen() returns %s", scanWindowText(path).constData());
  return path;
}

void FWEEditScanWindow::previewMap()
{
  if (myDisplayMode != SHOWING_SCAN && myDisplayMode != SHOWING_COMPLETED_SCAN)
  {
    qDebug("FWEEditScanWindow::previewMap() scan is not currently displayed (mode = %i)",
           myDisplayMode);
    return;
  }
  if (!KXQ_ASSERT_TEXT(mapView() != nullptr && mapView()->map() != nullptr,
                       "(myMapViewPtr) && (myMapViewPtr->map() != NULL)", UNIT))
    return;
  setDisplayMode(PREVIEWING_MAP, "FWEEditScanWindow::previewMap()");
  if (FWEMap *map = scanMap())
    map->setTileDisplayMode(myDisplayMode);
  createMapData();
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
  {
    main->handleEditWindowActivated(nullptr);
    main->handleEditWindowActivated(this);
  }
}

void FWEEditScanWindow::handleMapItemsCreated()
{
  if (myDisplayMode != PREVIEWING_MAP)
  {
    if (myIsExtraProcessingRequested && !myIsCloseVerified)
      QCoreApplication::postEvent(this, new KxQEmitSignalEvent(START_EVENT_CODE));
    return;
  }
  if (myPostProcessingStatus != POST_PROCESSING_SUCCEEDED)
  {
    const int old = myPostProcessingStatus;
    myPostProcessingStatus = POST_PROCESSING_SUCCEEDED;
    if (old != POST_PROCESSING_INTERRUPTED)
      emit postProcessingComplete(POST_PROCESSING_SUCCEEDED);
  }
  if (KxQActionsMap *actions = mapActions())
    QCoreApplication::postEvent(actions, new KxQEmitSignalEvent(FIT_EVENT_CODE));
}

void FWEEditScanWindow::fitScanInView()
{
  FWEMap *map = scanMap();
  KxQMapView *view = mapView();
  if (map == nullptr || view == nullptr)
    return;
  const KxQDoubleRect bounds = map->tileBounds();
  if (!KxQ::isZeroBounds(bounds) && !KxQ::isEmptyBounds(bounds))
    view->moveAround(bounds, 0.9);
}

void FWEEditScanWindow::promoteToMap(const QString &mapFilePathName)
{
  if (mapView() == nullptr)
    return;
  const QString reason = tr("FWEEditScanWindow::promoteToMap() %1").arg(mapFilePathName);
  setDisplayMode(PROMOTED_TO_MAP, scanWindowText(reason).constData());
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  scanner->removeBatchFile(scanFilePathName());
  disconnect(scanner, nullptr, this, nullptr);
  if (scanner->userPrefs() != nullptr)
    disconnect(scanner->userPrefs(), nullptr, this, nullptr);
  if (myConfigDataPtr)
    disconnect(myConfigDataPtr, nullptr, this, nullptr);
  setFilePathName(mapFilePathName);
  KxQMapViewUserPrefs *prefs = mapView()->userPrefs(false);
  if (prefs != nullptr)
    for (auto it = myTypeVisibility.constBegin(); it != myTypeVisibility.constEnd(); ++it)
      prefs->setShowMapItem(it.key(), it.value());
  if (FWEUndoStack *stack = undoStack())
  {
    stack->clear();
    stack->setClean();
  }
  if (prefs != nullptr)
    FWEFileHistoryUserPrefs::getIt()->setFilePrefs(mapFilePathName, prefs);
  if (FWEMap *map = scanMap())
    map->setTileDisplayMode(myDisplayMode);
  createMapData();
  emit promotedToMap(mapFilePathName);
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
  {
    main->handleEditWindowActivated(nullptr);
    main->handleEditWindowActivated(this);
  }
}

// ---------------------------------------------------------------- open timer

void FWEEditScanWindow::startScan()
{
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  auto *actions = main != nullptr ? qobject_cast<FWEActionsMapScan *>(main->actionSet(4)) : nullptr;
  if (actions == nullptr)
    return;
  actions->handleEditWindowActivated(this);
  actions->handleStartScan();
}

void FWEEditScanWindow::handleOpenTimeout()
{
  if (!isValid())
    return;
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  auto *scanActions =
      main != nullptr ? qobject_cast<FWEActionsMapScan *>(main->actionSet(4)) : nullptr;
  if (!KXQ_ASSERT_TEXT(scanActions != nullptr, "scanActions != NULL", UNIT))
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEMapScannerUserPrefs *scannerPrefs = scanner->userPrefs();
  if (!KXQ_ASSERT_TEXT(scannerPrefs != nullptr, "scannerPrefs != NULL", UNIT))
    return;
  scanner->batchStartFile(filePathName());
  const bool isBusy = scanner->isScanning() && scanner->scanWindow() != this;
  bool showBusy = false;
  switch (myOpenKind)
  {
  case 0:
    if (isBusy)
      showBusy = true;
    else if (scannerPrefs->isAutoStart())
      startScan();
    break;
  case 1:
    if (isBusy)
    {
      showBusy = true;
      break;
    }
    if (!scanner->isBatchInProgress() && !myIsStartOtherMessageShown)
    {
      KxQOptionalMessageBox::information(
          QStringLiteral("/scanStartOther"), this, KxQEnv::getIt()->appName(),
          tr("<p><nobr>Only one scan file may be processed at a time.</nobr></p><p>When this scan "
             "file has finished, use the main <b>Window</b> menu to display another one.  To "
             "start processing it, click the <b><nobr>Scan Tools, Start</nobr></b> button.</p>"
             "<p>If you would like to have multiple scan files processed automatically, open the "
             "<b>Scan Tools, Settings</b>, select the Processing tab, and turn on the \"Run in "
             "batch mode\" checkbox.</p>"),
          tr("OK"));
      myIsStartOtherMessageShown = true;
    }
    if (scannerPrefs->isAutoStart())
      startScan();
    break;
  case 2:
    if (!scanner->isBatchInProgress())
      break;
    if (isBusy)
      myOpenTimer->start(1000);
    else if (scannerPrefs->isAutoStart())
      startScan();
    break;
  default:
    break;
  }
  if (!showBusy)
    return;
  if (!myIsBusyMessageShown)
  {
    auto *other = qobject_cast<FWEEditWindow *>(scanner->scanWindow());
    // A file's name goes into rich text: escaped.
    const QString name = other != nullptr ? other->editWindowName().toHtmlEscaped() : QString();
    const QString text =
        tr("<p><nobr>Only one scan file may be processed at a time.</nobr></p><p>When %1 has "
           "finished, display this window again and press the <b><nobr>Scan Tools, "
           "Start</nobr></b> button.</p><p>If you would like to have multiple scan files "
           "processed automatically, open the <b>Scan Tools, Settings</b>, select the "
           "Processing tab, and turn on the \"Run in batch mode\" checkbox.</p>")
            .arg(name);
    if (!text.isNull())
      KxQOptionalMessageBox::information(QStringLiteral("/scanBusy"), this,
                                         KxQEnv::getIt()->appName(), text, tr("OK"));
    myIsBusyMessageShown = true;
  }
  myOpenTimer->start(1000);
}

void FWEEditScanWindow::handleScanPrefsChanged()
{
  if (!myIsBusyMessageShown)
    return;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (!KXQ_ASSERT_TEXT(scanner->userPrefs() != nullptr,
                       "(FWEMapScanner::getIt() != NULL) && (FWEMapScanner::getIt()->userPrefs() "
                       "!= NULL)",
                       UNIT))
    return;
  if (scanner->userPrefs()->isBatchMode())
  {
    createOpenTimer();
    myOpenTimer->start(1000);
  }
  else if (myOpenTimer != nullptr)
    myOpenTimer->stop();
}

// ---------------------------------------------------------------- controller

void FWEEditScanWindow::handleRegisterScansComplete()
{
  if (FWEMapScanner::getIt()->scanWindow() != this)
    return;
  if (FWEMap *map = scanMap())
    if (auto *robot = qobject_cast<FWEMapRobotWithTrail *>(map->robotItem()))
      map->removeItem(robot, true);
  myIsScansRegistered = true;
  fitScanInView();
  myIsFitPending = false;
  emit canSaveChanged(true);
}

void FWEEditScanWindow::handleRequestInProgressChanged(int request, bool isInProgress)
{
  if (!isInProgress || FWEMapScanner::getIt()->scanWindow() != this)
    return;
  bool changed = false;
  switch (request)
  {
  case FWEMapScanner::MAKE_MAP_REQUEST:
    myPostProcessingStatus = POST_PROCESSING_NONE;
    myIsModified = true;
    myIsFitPending = true;
    Q_FALLTHROUGH();
  case FWEMapScanner::CLEAN_REQUEST:
  case FWEMapScanner::UNCLEAN_REQUEST:
    if (myDisplayMode != SHOWING_SCAN)
    {
      setDisplayMode(SHOWING_SCAN,
                     "FWEEditScanWindow::handleRequestInProgressChanged() CLEAN/UNCLEAN_REQUEST");
      changed = true;
    }
    break;
  case FWEMapScanner::POST_PROCESSING_REQUEST:
    if (myDisplayMode != SHOWING_SCAN && myDisplayMode != SHOWING_COMPLETED_SCAN)
    {
      setDisplayMode(SHOWING_COMPLETED_SCAN,
                     "FWEEditScanWindow::handleRequestInProgressChanged() POST_PROCESSING_REQUEST");
      changed = true;
    }
    break;
  default:
    break;
  }
  if (changed && mapView() != nullptr)
    if (FWEMap *map = scanMap())
    {
      map->setTileDisplayMode(myDisplayMode);
      createMapData();
    }
}

void FWEEditScanWindow::handleRequestComplete(int request, bool isSuccess, const QString &errorMsg)
{
  if (FWEMapScanner::getIt()->scanWindow() != this)
    return;
  if (isSuccess && checkPostProcessingStatus())
    return;
  switch (request)
  {
  case FWEMapScanner::MAKE_MAP_REQUEST:
    if (isSuccess)
      myIsMapSavePending = myIsMapUpToDate = false;
    break;
  case FWEMapScanner::CLEAN_REQUEST:
  case FWEMapScanner::UNCLEAN_REQUEST:
    if (isSuccess)
      myIsMapSavePending = myIsMapUpToDate = false;
    if (myPostProcessingStatus == POST_PROCESSING_SUCCEEDED)
    {
      myPostProcessingStatus = POST_PROCESSING_RUNNING;
      previewMap();
    }
    else if (myPostProcessingStatus == POST_PROCESSING_NONE)
      previewMap();
    break;
  case FWEMapScanner::SAVE_REQUEST:
  {
    restoreAppCursor();
    const bool pending = isMapSavePending();
    if (!isSuccess)
    {
      if (pending)
        myIsMapSavePending = false;
      // A failed save of the extra step's own files still ends in the
      // preview; a failed Save As of the user's leaves the window as it is.
      if (myPostProcessingStatus == POST_PROCESSING_SAVING_SCAN ||
          myPostProcessingStatus == POST_PROCESSING_SAVING_MAP)
      {
        myIsSavingCorrectedScan = myIsSavingInMap = false;
        myIsExtraProcessingStarted = myIsExtraProcessingRequested = false;
        handleExtraProcessingCompleted();
      }
      showSaveError(errorMsg.isEmpty()
                        ? tr("An error occurred while saving %1").arg(mySavedMapFilePathName)
                        : errorMsg);
      break;
    }
    if (pending)
    {
      myIsSavedAsMap = myIsMapUpToDate = true;
      myIsMapSavePending = false;
    }
    const QString name = errorMsg.isEmpty() ? mySavedMapFilePathName : errorMsg;
    if (QMainWindow *main = FWEMainWindowServices::existingWindow())
      main->statusBar()->showMessage(tr("Saved file %1").arg(KxQ::pathFileName(name)), 5000);
    FWEMapScanner *scanner = FWEMapScanner::getIt();
    if (!name.isNull() && name != mySavedMapFilePathName && !scanner->isBatchInProgress())
    {
      FWEMapScannerUserPrefs *prefs = scanner->userPrefs();
      if (prefs->isShowFileRename())
      {
        bool isShowAgain = true;
        KxQOptionalMessageBox::informationWithFlag(
            &isShowAgain, this, KxQEnv::getIt()->appName(),
            tr("Saved file %1.").arg(KxQ::pathFileName(name)), tr("OK"), QString(), QString(), 0,
            -1, Qt::PlainText);
        prefs->setShowFileRename(isShowAgain);
      }
    }
    else if (scanner->isBatchInProgress())
      closeLater();
    break;
  }
  default:
    break;
  }
}

void FWEEditScanWindow::showSaveError(const QString &text)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  FWEMainWindowServices::existingWindow());
  box.setObjectName(QStringLiteral("FWEEditScanWindowSaveErrorBox"));
  KxQ::showAsPlainText(&box);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

bool FWEEditScanWindow::hasFileData(QFile *file)
{
  return scanWindowHasData(file);
}

void FWEEditScanWindow::unpackSnapshots() {}

void FWEEditScanWindow::closeLater()
{
  QTimer::singleShot(0, this, [this] { close(); });
}

// ---------------------------------------------------------------- extra processing

bool FWEEditScanWindow::checkPostProcessingStatus()
{
  switch (myPostProcessingStatus)
  {
  case POST_PROCESSING_SAVING_SCAN:
  case POST_PROCESSING_SAVING_MAP:
  case POST_PROCESSING_RUNNING:
    return true;
  case POST_PROCESSING_NONE:
  case POST_PROCESSING_SUCCEEDED:
  case POST_PROCESSING_FAILED:
  case POST_PROCESSING_INTERRUPTED:
    return false;
  default:
    qDebug("FWEEditScanWindow::checkPostProcessingStatus() unexpected status %i",
           myPostProcessingStatus);
    return false;
  }
}

bool FWEEditScanWindow::hasPostProcessing()
{
  if (myPostProcessingType == GPS_PROCESSING)
  {
    qWarning("FWEEditScanWindow::hasPostProcessing() GPS_PROCESSING not yet implemented");
    return false;
  }
  return myPostProcessingType == LIGHT_PROCESSING;
}

bool FWEEditScanWindow::isPostProcessingInProgress()
{
  if (myPostProcessingType == GPS_PROCESSING)
    qWarning("FWEEditScanWindow::isPostProcessingInProgress() GPS_PROCESSING not yet implemented");
  if (myPostProcessingType != LIGHT_PROCESSING || myExtraProcessor == nullptr)
    return false;
  return myExtraProcessor->isThreadStarted() && !myExtraProcessor->isThreadFinished();
}

bool FWEEditScanWindow::cancelPostProcessing()
{
  if (myPostProcessingType != LIGHT_PROCESSING || myExtraProcessor == nullptr)
    return false;
  qDebug("FWEEditScanWindow::cancelPostProcessing() about to stop light processor");
  destroyExtraProcessor();
  FWEMapScanner::getIt()->setRequestInProgress(FWEMapScanner::POST_PROCESSING_REQUEST, false);
  myPostProcessingStatus = POST_PROCESSING_NONE;
  createExtraProcessor();
  return true;
}

void FWEEditScanWindow::createExtraProcessor()
{
  if (myExtraProcessor != nullptr || myKestrixConfig != nullptr)
    destroyExtraProcessor();
  myKestrixConfig = new KxConfig();
  addToConfig(myKestrixConfig, false);
  auto it = ourConfigToExtraProcessorMap.find(myKestrixConfig);
  if (!KXQ_ASSERT_TEXT(it != ourConfigToExtraProcessorMap.end(),
                       "iter != ourConfigToExtraProcessorMap.end()", UNIT))
    return;
  myExtraProcessor = it.value();
  if (myResultCallbacks[0] == nullptr)
  {
    myResultCallbacks[0] =
        new KxFunctorC<FWEEditScanWindow>(this, &FWEEditScanWindow::handleExtraProcessingCompleted);
    myResultCallbacks[1] =
        new KxFunctorC<FWEEditScanWindow>(this, &FWEEditScanWindow::handleExtraProcessingFailed);
    myResultCallbacks[2] = new KxFunctorC<FWEEditScanWindow>(
        this, &FWEEditScanWindow::handleExtraProcessingTerminated);
  }
  myExtraProcessor->addCompletedCallback(myResultCallbacks[0], 50);
  myExtraProcessor->addFailedCallback(myResultCallbacks[1], 50);
  myExtraProcessor->addTerminatedCallback(myResultCallbacks[2], 50);
  myIsConfigChanged = true;
  updateKestrixConfig();
}

void FWEEditScanWindow::destroyExtraProcessor()
{
  myIsSetupCompleted = myIsSetupCancelled = true;
  if (myExtraProcessor == nullptr)
  {
    if (myKestrixConfig != nullptr)
      releaseConfig(myKestrixConfig);
    myKestrixConfig = nullptr;
    return;
  }
  myExtraProcessor->stopRunning();
  myExtraProcessor->remCompletedCallback(myResultCallbacks[0]);
  myExtraProcessor->remFailedCallback(myResultCallbacks[1]);
  myExtraProcessor->remTerminatedCallback(myResultCallbacks[2]);
  myExtraProcessor->remExtraCallback1(mySetupCallbacks[0]);
  myExtraProcessor->remExtraCallback2(mySetupCallbacks[1]);
  if (myExtraProcessor->isThreadStarted())
  {
    for (int i = 0; i < 50 && !myExtraProcessor->isThreadFinished(); ++i)
    {
      QThread::msleep(10);
      QCoreApplication::processEvents();
    }
    if (!myExtraProcessor->isThreadFinished())
      qWarning("FWEEditScanWindow::destroyExtraProcessor() light processor not yet finished");
  }
  releaseConfig(myKestrixConfig);
  myExtraProcessor = nullptr;
  myKestrixConfig = nullptr;
}

bool FWEEditScanWindow::updateKestrixConfig()
{
  if (!KXQ_ASSERT_TEXT(myConfigDataPtr && myKestrixConfig != nullptr,
                       "(myConfigDataPtr != NULL) && (myKestrixConfig != NULL) && "
                       "(myKestrixConfig->getSections() != NULL) && (!myConfigDataPtr->isEmpty())",
                       UNIT))
    return false;
  // The robot's values of the processor's parameters (same sections, same
  // names) go into the processor's own configuration through a file.
  // Written here and now: the configuration data's own file writer runs on
  // a thread of its own and may not have written the file when it is read.
  std::unique_ptr<QTemporaryFile> file(createTempFile(QStringLiteral("Robot_XXXXXX.txt")));
  if (!file)
    return false;
  file->close();
  const QByteArray name = file->fileName().toUtf8();
  {
    KxConfig values(nullptr, false, false, false, true);
    myConfigDataPtr->copyToConfig(&values, false);
    if (!values.writeFile(name.constData()))
      return false;
  }
  myKestrixConfig->parseFile(name.constData(), true);
  myIsConfigChanged = false;
  return true;
}

void FWEEditScanWindow::setConfigData(KxQConfigData *configData)
{
  myConfigDataPtr = configData;
  myIsConfigChanged = true;
  if (!myConfigDataPtr)
    return;
  emit configDataSet();
  disconnect(myConfigDataPtr, nullptr, this, nullptr);
  connect(myConfigDataPtr, &KxQConfigData::configChanged, this,
          &FWEEditScanWindow::handleConfigChanged);
  if (myPostProcessingType == LIGHT_PROCESSING)
    createExtraProcessor();
  ourBatchConfigDataMap.insert(filePathName(), myConfigDataPtr);
}

void FWEEditScanWindow::handleSetupCompleted()
{
  qDebug("FWEEditScanWindow::handleSetupCompleted()");
  myIsSetupCompleted = true;
}

void FWEEditScanWindow::handleSetupCancelled()
{
  qDebug("FWEEditScanWindow::handleSetupCancelled()");
  myIsSetupCancelled = true;
}

QTemporaryFile *FWEEditScanWindow::createTempFile(const QString &pattern)
{
  auto *file = new QTemporaryFile(tempPathName() + QDir::separator() + pattern, this);
  if (!file->open())
  {
    qDebug("FWEEditScanWindow::createTempFile() cannot create %s",
           scanWindowText(file->fileTemplate()).constData());
    delete file;
    return nullptr;
  }
  return file;
}

bool FWEEditScanWindow::createCorrectedScanTempFile()
{
  if (myCorrectedScanFile == nullptr)
    myCorrectedScanFile = createTempFile(QStringLiteral("XXXXXX.c2d"));
  return myCorrectedScanFile != nullptr;
}

bool FWEEditScanWindow::createInMapTempFile()
{
  if (myInMapFile == nullptr)
    myInMapFile = createTempFile(QStringLiteral("_in_XXXXXX.map"));
  return myInMapFile != nullptr;
}

bool FWEEditScanWindow::createOutMapTempFile()
{
  if (myOutMapFile != nullptr)
  {
    myOutMapFile->close();
    delete myOutMapFile;
  }
  myOutMapFile = createTempFile(QStringLiteral("_out_XXXXXX.map"));
  return myOutMapFile != nullptr;
}

bool FWEEditScanWindow::doPostProcessing()
{
  if (myPostProcessingType == UNKNOWN_PROCESSING)
    return false;
  if (myPostProcessingType == GPS_PROCESSING)
  {
    qWarning("FWEEditScanWindow::doPostProcessing() GPS_PROCESSING not yet implemented");
    return false;
  }
  if (myPostProcessingType == LIGHT_PROCESSING && myExtraProcessor == nullptr)
    return true;
  if (!createCorrectedScanTempFile() || !createInMapTempFile() || !createOutMapTempFile())
    return false;
  startPostProcessingSaves();
  return true;
}

void FWEEditScanWindow::startPostProcessingSaves()
{
  myPostProcessingStatus = POST_PROCESSING_SAVING_SCAN;
  myIsSavingCorrectedScan = true;
  // The names stay whole (UTF-8 on the way to the engine).
  FWEMapScanner::getIt()->saveAs(correctedScanFileName(), 1);
}

void FWEEditScanWindow::handlePostProcessingRequestComplete(int request, bool isSuccess,
                                                            const QString &)
{
  if (!checkPostProcessingStatus() || !isSuccess || FWEMapScanner::getIt()->scanWindow() != this ||
      request != FWEMapScanner::SAVE_REQUEST)
    return;
  if (myIsSavingCorrectedScan)
  {
    myIsSavingCorrectedScan = false;
    myPostProcessingStatus = POST_PROCESSING_SAVING_MAP;
    myIsSavingInMap = true;
    FWEMapScanner::getIt()->saveAs(inMapFileName(), 2);
  }
  else if (myIsSavingInMap)
  {
    myIsSavingInMap = false;
    myIsMapUpToDate = false;
    myIsExtraProcessingRequested = true;
    setDisplayMode(UNKNOWN_DISPLAY_MODE,
                   "FWEEditScanWindow::handlePostProcessingRequestComplete() temp map saved");
    handleRequestInProgressChanged(FWEMapScanner::POST_PROCESSING_REQUEST, true);
  }
}

void FWEEditScanWindow::startExtraProcessor()
{
  QCoreApplication::processEvents();
  if (myOutMapFile == nullptr)
    return;
  if (myPostProcessingType != LIGHT_PROCESSING || myExtraProcessor == nullptr)
  {
    // A scan without lights goes straight on to the preview of its map.
    myIsExtraProcessingStarted = myIsExtraProcessingRequested = false;
    handleExtraProcessingCompleted();
    return;
  }
  const QByteArray c2d = correctedScanFileName().toUtf8();
  const QByteArray in = inMapFileName().toUtf8();
  const QByteArray out = myOutMapFile->fileName().toUtf8();
  const QByteArray base = dirName().toUtf8();
  myExtraProcessor->setFileNames(c2d.constData(), in.constData(), out.constData());
  myExtraProcessor->setBaseDirectory(base.constData());
  const bool ok = myIsConfigChanged ? updateKestrixConfig() : true;
  if (ok && myExtraProcessor->isAnalyzeDebugSnapshots())
    unpackSnapshots();
  if (KxQEnv::getIt()->isShuttingDown())
    return;
  QString message;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (ok)
  {
    myExtraProcessor->addExtraCallback1(mySetupCallbacks[0], 50);
    myExtraProcessor->addExtraCallback2(mySetupCallbacks[1], 50);
    myIsSetupCompleted = myIsSetupCancelled = false;
    scanner->showStatusMessage(tr("Processing the extra information...."));
    scanner->setRequestInProgress(FWEMapScanner::POST_PROCESSING_REQUEST, true);
    myPostProcessingStatus = POST_PROCESSING_RUNNING;
    // What runAsync does, with its outcome: a thread that did not start
    // (an earlier one still holds the task) leaves nothing running.
    if (myExtraProcessor->create(true, true) == 0)
      scanner->showStatusMessage(tr("Processing the extra information...."));
    else
    {
      qDebug("FWEEditScanWindow::handlePostProcessingRequestComplete() light processor not "
             "running");
      message = tr("<p>An unexpected error occurred while processing the extra "
                   "information.</p><p>Please try again.</p>");
      // Not left running for good: the request ends as failed.
      myPostProcessingStatus = POST_PROCESSING_FAILED;
      emit postProcessingComplete(POST_PROCESSING_FAILED);
    }
  }
  else
    message = myConfigDataPtr
                  ? tr("<p>An unexpected error occurred while processing the extra "
                       "information.</p><p>Please try again.</p>")
                  : tr("<p>The extra information cannot be processed because the robot "
                       "configuration is no longer available.</p><p>Please restart the scan.</p>");
  if (!message.isEmpty())
  {
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), message,
                    QMessageBox::NoButton, FWEMainWindowServices::existingWindow());
    box.setObjectName(QStringLiteral("FWEEditScanWindowExtraErrorBox"));
    box.addButton(tr("OK"), QMessageBox::AcceptRole);
    box.exec();
    scanner->clearStatusMessage();
  }
}

void FWEEditScanWindow::handleExtraProcessingCompleted()
{
  qDebug("FWEEditScanWindow::handleExtraProcessingCompleted()");
  QCoreApplication::postEvent(
      this,
      new KxQEmitSignalEvent(STATUS_EVENT_CODE, new QVariant(int(POST_PROCESSING_SUCCEEDED))));
}

void FWEEditScanWindow::handleExtraProcessingFailed()
{
  qDebug("FWEEditScanWindow::handleExtraProcessingFailed()");
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(STATUS_EVENT_CODE, new QVariant(int(POST_PROCESSING_FAILED))));
}

void FWEEditScanWindow::handleExtraProcessingTerminated()
{
  qDebug("FWEEditScanWindow::handleExtraProcessingTerminated()");
  QCoreApplication::postEvent(
      this,
      new KxQEmitSignalEvent(STATUS_EVENT_CODE, new QVariant(int(POST_PROCESSING_INTERRUPTED))));
}

void FWEEditScanWindow::customEvent(QEvent *event)
{
  if (event != nullptr && int(event->type()) == KxQEmitSignalEvent::EVENT_TYPE &&
      myDisplayMode != PROMOTED_TO_MAP)
  {
    auto *sigEvt = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (sigEvt != nullptr && sigEvt->mySignalCode == START_EVENT_CODE)
    {
      if (myIsExtraProcessingRequested)
      {
        myIsExtraProcessingRequested = false;
        if (myOutMapFile != nullptr)
          startExtraProcessor();
        else
          FWEMapScanner::getIt()->doPostProcessing(this);
        myIsExtraProcessingStarted = true;
      }
    }
    else if (sigEvt != nullptr && sigEvt->mySignalCode == STATUS_EVENT_CODE)
    {
      if (!KXQ_ASSERT_TEXT(sigEvt->myArg1 != nullptr, "sigEvt->getSignalParam() != NULL", UNIT))
      {
        FWEEditMapWindow::customEvent(event);
        return;
      }
      bool ok = false;
      const int status = sigEvt->myArg1->toInt(&ok);
      if (!KXQ_ASSERT_TEXT((ok) && (status >= 0) && (status < POST_PROCESSING_STATUS_COUNT),
                           "(ok) && (status >= 0) && (status < POST_PROCESSING_STATUS_COUNT)",
                           UNIT))
        return;
      myPostProcessingStatus = status;
      FWEMapScanner *scanner = FWEMapScanner::getIt();
      if (status == POST_PROCESSING_SUCCEEDED)
      {
        copyReadingsTypeLinks();
        scanner->showStatusMessage(tr("Successfully processed the extra information."));
        myPostProcessingStatus = POST_PROCESSING_RUNNING;
        previewMap();
      }
      else if (status == POST_PROCESSING_FAILED)
      {
        scanner->showStatusMessage(tr("Processing failed."));
        emit postProcessingComplete(POST_PROCESSING_FAILED);
      }
      else if (status == POST_PROCESSING_INTERRUPTED)
      {
        scanner->showStatusMessage(tr("Processing interrupted."));
        emit postProcessingComplete(POST_PROCESSING_INTERRUPTED);
      }
    }
  }
  FWEEditMapWindow::customEvent(event);
}

void FWEEditScanWindow::restartExtraProcessing()
{
  cancelPostProcessing();
  FWEMapScanner::getIt()->initScan(correctedScanFileName(), this);
  myIsExtraProcessingRequested = true;
  setDisplayMode(UNKNOWN_DISPLAY_MODE, "FWEEditScanWindow::restartExtraProcessing()");
  handleRequestInProgressChanged(FWEMapScanner::POST_PROCESSING_REQUEST, true);
}

void FWEEditScanWindow::handleConfigChanged()
{
  // The processor works on its own copy of the robot's values.
  if (myKestrixConfig != nullptr && myConfigDataPtr && !myConfigDataPtr->isModelEmpty())
    updateKestrixConfig();
  myIsConfigChanged = true;
  if (myPostProcessingStatus < POST_PROCESSING_RUNNING ||
      myPostProcessingStatus > POST_PROCESSING_INTERRUPTED)
    return;
  myIsMapUpToDate = false;
  QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(),
                  tr("<p>The robot configuration has changed.</p><p>During the extra processing "
                     "phase, the robot configuration is used to determine the locations of the "
                     "overhead lights.  The extra processing phase should be restarted to ensure "
                     "that the overhead light data are up-to-date.  </p><p>Restart the extra "
                     "processing phase?</p>"),
                  QMessageBox::NoButton, this);
  box.setObjectName(QStringLiteral("FWEEditScanWindowConfigChangedBox"));
  box.setTextFormat(Qt::RichText);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  QAbstractButton *yes = box.button(QMessageBox::Yes);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  if (KxQModalGuard::exec(box, this) && box.clickedButton() == yes)
    restartExtraProcessing();
}

void FWEEditScanWindow::applyConfigDataChanges()
{
  if (!KXQ_ASSERT_TEXT(myConfigDataPtr && myKestrixConfig != nullptr,
                       "(myKestrixConfigData != NULL) && (myKestrixConfig != NULL)", UNIT))
    return;
  handleConfigChanged();
}

void FWEEditScanWindow::revertConfigDataChanges()
{
  // The dialog has undone its edits in the robot's data; the processor
  // takes those values back.
  if (!KXQ_ASSERT_TEXT(myConfigDataPtr && myKestrixConfig != nullptr,
                       "(myKestrixConfigData != NULL) && (myKestrixConfig != NULL)", UNIT))
    return;
  if (!myConfigDataPtr->isModelEmpty())
    updateKestrixConfig();
}

void FWEEditScanWindow::copyReadingsTypeLinks()
{
  if (myExtraProcessor == nullptr)
    return;
  std::list<std::string> types;
  myExtraProcessor->getObjectTypes(&types);
  copyReadingsTypeLinks(types);
}

void FWEEditScanWindow::copyReadingsTypeLinks(const std::list<std::string> &types)
{
  for (const std::string &type : types)
  {
    for (bool isExcluded : {false, true})
      if (const char *name = KxCorrected2dProcessor::findReadingsTypeName(type.c_str(), isExcluded))
        KxQReadingsTypeRegistry::registerReadingsTypeName(QString::fromStdString(type),
                                                          QString::fromUtf8(name), isExcluded);
    if (const char *intSet = KxCorrected2dProcessor::findIntSetTypeName(type.c_str()))
      KxQReadingsTypeRegistry::registerIntSetTypeName(QString::fromStdString(type),
                                                      QString::fromUtf8(intSet));
  }
}

bool FWEEditScanWindow::loadConfigData(const QStringList &requiredSections)
{
  if (myConfigDataPtr)
  {
    emit configDataSet();
    return true;
  }
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  const QString start = scanner->batchStartFile(filePathName());
  if (!start.isEmpty() && ourBatchConfigDataMap.value(start))
  {
    qDebug("FWEEditScanWindow::loadConfigData() file %s using same config as start batch file %s",
           scanWindowText(filePathName()).constData(), scanWindowText(start).constData());
    KxQConfigData *shared = ourBatchConfigDataMap.value(start);
    shared->setObjectName(QStringLiteral("KxQConfigData%1").arg(start));
    setConfigData(shared);
    return true;
  }
  const QString robot = isRemoteFile() ? remoteRobotName() : QString();
  FWEMapScanConfigLoadDialog dialog(robot, editWindowName(), requiredSections,
                                    KxQEnv::getIt()->appName(), this);
  bool accepted = true;
  if (dialog.isScanRobotConfigMissing())
  {
    restoreAppCursor();
    myIsInLoop = true;
    emit canSaveChanged(canSave());
    int result = QDialog::Rejected;
    if (!KxQModalGuard::exec(dialog, this, &result))
      return false;
    accepted = result == QDialog::Accepted;
    myIsInLoop = false;
    emit canSaveChanged(canSave());
    if (myIsCloseVerified)
      QCoreApplication::postEvent(this, new QCloseEvent());
  }
  if (!accepted)
    return false;
  if (myPostProcessingType == LIGHT_PROCESSING && dialog.currentConfigData() != nullptr)
  {
    dialog.currentConfigData()->setObjectName(QStringLiteral("KxQConfigDataSkylumeDialog"));
    setConfigData(dialog.currentConfigData());
  }
  else if (myPostProcessingType == GPS_PROCESSING)
    qWarning("FWEEditScanWindow::loadConfigData() GPS_PROCESSING not yet implemented");
  return true;
}

bool FWEEditScanWindow::addToConfig(KxConfigInterface *config, bool isManagerConfig)
{
  if (!KXQ_ASSERT_TEXT(config != nullptr, "kestrixConfig != NULL", UNIT))
    return false;
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(main != nullptr && main->userPrefs() != nullptr && mapView() != nullptr,
                       "(FWEMainWindow::getIt() != NULL) && (FWEMainWindow::getIt()->userPrefs() "
                       "!= NULL) && (myMapViewPtr)",
                       UNIT))
    return false;
  auto *kxConfig = dynamic_cast<KxConfig *>(config);
  if (kxConfig == nullptr)
    return true;
  if (ourConfigToExtraProcessorMap.contains(config))
  {
    qDebug("FWEEditScanWindow::addToConfig() %s light processor already added to config",
           scanWindowText(populatorName()).constData());
    return true;
  }
  QSettings *settings = KxQEnv::getIt()->createSettings();
  const bool isAdvancedVideo =
      settings != nullptr &&
      settings
          ->value(main->userPrefs()->settingsGroup() + QStringLiteral("/isAdvancedVideo"), false)
          .toBool();
  delete settings;
  auto *calibration =
      new KxCameraCalibration("Skylume", "Skylume Camera Calibration", "", kxConfig);
  auto *position = new KxCameraPosition("Skylume", "Skylume Camera Position", "", kxConfig);
  auto *processor = new KxC2dLightProcessor3d(calibration, position, "Light Analysis", kxConfig,
                                              !isRemoteFile(), isAdvancedVideo);
  processor->setSnapshotDir(extraDataDirName().toUtf8().constData());
  ourConfigToExtraProcessorMap.insert(config, processor);
  ourConfigReleaseMap.insert(config, !isManagerConfig);
  return true;
}

bool FWEEditScanWindow::releaseConfig(KxConfigInterface *config)
{
  if (!KXQ_ASSERT_TEXT(config != nullptr, "kestrixConfig != NULL", UNIT))
    return false;
  if (!ourConfigReleaseMap.value(config, false))
    return true;
  auto it = ourConfigToExtraProcessorMap.find(config);
  if (it == ourConfigToExtraProcessorMap.end())
  {
    qDebug("FWEEditScanWindow::releaseConfig() config not found");
    return true;
  }
  KxC2dLightProcessor3d *processor = it.value();
  ourConfigToExtraProcessorMap.erase(it);
  if (!KXQ_ASSERT_TEXT(processor != nullptr, "extraProcessor != NULL", UNIT))
    return false;
  if (!processor->isThreadStarted() || processor->isThreadFinished())
  {
    processor->deleteCameraInfo();
    delete processor;
    delete dynamic_cast<KxConfig *>(config);
  }
  else
  {
    // Still running: the processor, its camera and its configuration stay
    // alive (they are in use on its thread).
    qDebug("FWEEditScanWindow::releaseConfig() skipped deletion of extra processor (started = "
           "%i, finished = %i)",
           int(processor->isThreadStarted()), int(processor->isThreadFinished()));
  }
  return true;
}

void FWEEditScanWindow::handleRobotConfigSaveToFileComplete(bool isSuccess, const QString &)
{
  if (!myIsSavingRobotConfig)
  {
    qDebug("FWEEditScanWindow::handleRobotConfigSaveToFileComplete() unexpected saving state");
    return;
  }
  if (isSuccess)
    myIsSavingRobotConfig = false;
}

// ---------------------------------------------------------------- closing

bool FWEEditScanWindow::verifyClose(const QString &question, bool isClosing)
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  if (scanner->scanWindow() != this)
    return true;
  // Shown as plain text: the file's name appears as it is.
  const QString name = editWindowName();
  const QString &q = question;
  QString text;
  if (myIsScansRegistered)
  {
    if (scanner->isRequestInProgress())
      text = tr("A scanning operation on file %1 is still\nin progress. \n\n%2").arg(name, q);
    else if (!myIsSavedAsMap)
      text = tr("The scan file %1 has not been saved as a map.\n\n%2").arg(name, q);
    else if (!myIsMapUpToDate)
      text = tr("The scan for %1 has changed since it was last saved as a map.\n\n%2").arg(name, q);
  }
  else if (myIsScanStarted != 0)
    text = tr("The scan file %1 is still being processed.\n\n%2").arg(name, q);
  else
    text = tr("The scan file %1 has not been processed.\n\n%2").arg(name, q);
  if (!text.isEmpty())
  {
    myIsInLoop = true;
    emit canSaveChanged(canSave());
    QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                    this);
    box.setObjectName(QStringLiteral("FWEEditScanWindowVerifyCloseBox"));
    KxQ::showAsPlainText(&box);
    // Whether work in no file yet goes is the user's word: a quit waits for it.
    KxQModalGuard::keepThroughQuit(&box);
    // The standard buttons carry their key letters (Alt+Y, Alt+N).
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    QAbstractButton *yes = box.button(QMessageBox::Yes);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (!KxQModalGuard::exec(box, this))
      return false;
    myIsInLoop = false;
    emit canSaveChanged(canSave());
    if (box.clickedButton() != yes)
      return false;
    restoreAppCursor();
  }
  if (isClosing)
    myIsCloseVerified = true;
  return true;
}

bool FWEEditScanWindow::confirmClose()
{
  return verifyClose(tr("Continue to close the scan?"), true);
}

void FWEEditScanWindow::closeEvent(QCloseEvent *event)
{
  if (isPromotedToMap())
  {
    FWEEditMapWindow::closeEvent(event);
    return;
  }
  qDebug("FWEEditScanWindow::closeEvent %s (verified = %i, inLoop = %i)",
         scanWindowText(fileName()).constData(), int(myIsCloseVerified), int(myIsInLoop));
  const bool ok = myIsCloseVerified || confirmClose();
  if (!myIsInLoop && ok)
  {
    if (FWEMapScanner::getIt()->scanWindow() == this)
      FWEMapScanner::getIt()->closeScan();
    FWEEditMapWindow::closeEvent(event);
  }
  else
  {
    event->ignore();
    FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
    if (!ok || main == nullptr || !main->isClosing())
      emit cancellingClose(this);
  }
  qDebug("FWEEditScanWindow::closeEvent end %s ", scanWindowText(fileName()).constData());
}

// ---------------------------------------------------------------- saving

QString FWEEditScanWindow::fileFilter()
{
  if (isPromotedToMap())
    return FWEEditMapWindow::fileFilter();
  FWEFileFormats *ff = FWEFileFormats::getIt();
  if (!KXQ_ASSERT_TEXT(ff != nullptr, "ff != NULL", UNIT))
    return QString();
  QString filters = ff->appendFilter(FWEFileFormats::MAP_FORMAT, QString());
  if (FWEMapScanner::getIt()->scanMode() != FWEMapScanner::SCAN_MODE_RAW)
  {
    FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
    if (main != nullptr &&
        main->userPrefs()->isFileFormatSupported(FWEFileFormats::ZIPPED_MAP_FORMAT))
      filters = ff->appendFilter(FWEFileFormats::ZIPPED_MAP_FORMAT, filters);
    filters = ff->appendFilter(FWEFileFormats::CORRECTED_SCAN_FORMAT, filters);
    filters = ff->appendFilter(FWEFileFormats::DXF_FORMAT, filters);
    filters = ff->appendFilter(FWEFileFormats::WORLD_FORMAT, filters);
  }
  return filters;
}

QString FWEEditScanWindow::saveAsCaption()
{
  if (isPromotedToMap())
    return FWEEditMapWindow::saveAsCaption();
  if (FWEMapScanner::getIt()->scanMode() == FWEMapScanner::SCAN_MODE_RAW)
    return tr("Save Map File As [Raw Mode]");
  return FWEEditMapWindow::saveAsCaption();
}

QString FWEEditScanWindow::defaultSaveAsFilePathName()
{
  if (isPromotedToMap())
    return FWEEditMapWindow::defaultSaveAsFilePathName();
  return FWEFileFormats::getIt()->removeExtension(FWEEditWindow::defaultSaveAsFilePathName(),
                                                  FWEFileFormats::SCAN_FORMAT);
}

QString FWEEditScanWindow::filePathNameForFilter(const QString &filePathName,
                                                 const QString &selectedFilter)
{
  if (isPromotedToMap())
    return FWEEditMapWindow::saveAsFilePathName(filePathName, selectedFilter);
  FWEFileFormats *ff = FWEFileFormats::getIt();
  QString path = ff->removeExtension(filePathName, FWEFileFormats::SCAN_FORMAT);
  const QString suffix = ff->extension(ff->formatForFilter(selectedFilter));
  if (!suffix.isEmpty() && !path.endsWith(suffix))
    path += suffix;
  return path;
}

bool FWEEditScanWindow::doPreSave(const QString &filePathName, const QString &selectedFilter)
{
  if (isPromotedToMap())
    return FWEEditMapWindow::doPreSave(filePathName, selectedFilter);
  if (FWEFileFormats::getIt()->formatForFilter(selectedFilter) != FWEFileFormats::DXF_FORMAT)
    return true;
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  auto *dialog =
      new FWEMapScanSinglePrefsDialog(2, tr("DXF Settings"), scanner->userPrefs(),
                                      FWEMainWindowServices::existingWindow(), nullptr, true);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const bool accepted = dialog->exec() == QDialog::Accepted;
  if (accepted)
    scanner->userPrefs()->saveState();
  return accepted;
}

bool FWEEditScanWindow::isSaveAsAllowed(const QString &filePathName, const QString &filter)
{
  if (isPromotedToMap())
    return FWEEditMapWindow::isSaveAsAllowed(filePathName, filter);
  return FWEFileFormats::getIt()->formatForFilter(filter) != FWEFileFormats::JPEG_FORMAT;
}

int FWEEditScanWindow::saveAs(const QString &filePathName, const QString &robotName,
                              const QString &remoteFilePathName, const QString &selectedFilter,
                              bool isCopy)
{
  if (isPromotedToMap())
    return FWEEditMapWindow::saveAs(filePathName, robotName, remoteFilePathName, selectedFilter,
                                    isCopy);
  if (!KXQ_ASSERT_TEXT(mapView() != nullptr && mapView()->map() != nullptr &&
                           mapView()->userPrefs(false) != nullptr,
                       "myMapViewPtr && myMapViewPtr->map() && (myMapViewPtr->userPrefs())", UNIT))
    return SAVE_FAILED;
  qDebug("FWEEditScanWindow::saveAs() old = %s new = %s",
         scanWindowText(FWEEditWindow::filePathName()).constData(),
         scanWindowText(filePathName).constData());
  const QString format = FWEFileFormats::getIt()->formatForFilter(selectedFilter);
  int controllerFormat = -2;
  if (format == FWEFileFormats::MAP_FORMAT)
  {
    if (myPostProcessingStatus != POST_PROCESSING_SUCCEEDED && myIsModified)
    {
      myIsMapSavePending = true;
      myPendingMapFilePathName = filePathName;
      controllerFormat = 2;
    }
    else
    {
      // The map exists as a file of the extra step: copied in one piece
      // beside the target and renamed over it.
      QFile *source = nullptr;
      if (scanWindowHasData(myOutMapFile))
        source = myOutMapFile;
      else if (scanWindowHasData(myInMapFile))
        source = myInMapFile;
      QString error, reason;
      if (source == nullptr)
      {
        qDebug("FWEEditScanWindow::saveAs() no map to copy to %s",
               scanWindowText(filePathName).constData());
        return SAVE_DONE;
      }
      if (!scanWindowCopyFile(source->fileName(), filePathName, &error, &reason))
      {
        qDebug("FWEEditScanWindow::saveAs() cannot copy %s to %s: %s",
               scanWindowText(source->fileName()).constData(),
               scanWindowText(filePathName).constData(), scanWindowText(error).constData());
        showSaveError(tr("An error occurred while saving %1.\n\n%2").arg(filePathName, reason));
        return SAVE_FAILED;
      }
      myPendingMapFilePathName = filePathName;
      myIsSavedAsMap = myIsMapUpToDate = true;
      myIsMapSavePending = false;
      if (QMainWindow *main = FWEMainWindowServices::existingWindow())
        main->statusBar()->showMessage(tr("Saved file %1").arg(KxQ::pathFileName(filePathName)),
                                       5000);
      if (FWEUndoStack *stack = undoStack())
        stack->setClean();
      if (FWEMapScanner::getIt()->isBatchInProgress())
        closeLater();
      myIsInLoop = false;
      mySavedMapFilePathName = filePathName;
      return SAVE_DONE;
    }
  }
  else if (format == FWEFileFormats::JPEG_FORMAT)
    return SAVE_DONE;
  else if (format == FWEFileFormats::WORLD_FORMAT)
    controllerFormat = 3;
  else if (format == FWEFileFormats::SCAN_FORMAT)
    controllerFormat = 0;
  else if (format == FWEFileFormats::CORRECTED_SCAN_FORMAT)
    controllerFormat = 1;
  else if (format == FWEFileFormats::DXF_FORMAT)
    controllerFormat = 5;
  else if (format == FWEFileFormats::ZIPPED_SCAN_FORMAT)
  {
    qDebug("FWEEditScanWindow::saveAs() called with ZIPPED_SCAN_FORMAT");
    const QByteArray name = filePathName.toUtf8();
    if (!saveZ2dFile(name.constData(), true))
    {
      qDebug("FWEEditScanWindow::saveAs() %s error creating z2d file", name.constData());
      return SAVE_FAILED;
    }
    myIsMapUpToDate = true;
  }
  else if (format == FWEFileFormats::ZIPPED_MAP_FORMAT)
  {
    const int result = FWEEditMapWindow::saveAs(filePathName, robotName, remoteFilePathName,
                                                selectedFilter, false);
    if (result != SAVE_DONE)
      return result;
    myPendingMapFilePathName = filePathName;
  }
  else
    controllerFormat = -1;
  mySavedMapFilePathName = filePathName;
  if (controllerFormat != -2)
  {
    overrideAppCursor(QCursor(Qt::WaitCursor));
    FWEMapScanner::getIt()->saveAs(filePathName, controllerFormat);
  }
  return SAVE_DONE;
}

void FWEEditScanWindow::handleMapDataSaveComplete(bool isSuccess, const QString &errorMsg)
{
  if (isPromotedToMap())
  {
    FWEEditMapWindow::handleMapDataSaveComplete(isSuccess, errorMsg);
    return;
  }
  FWEEditMapWindow::handleMapDataSaveComplete(isSuccess, errorMsg, false);
  if (isSuccess && !isSaveInProgress())
    myIsSavedAsMap = myIsMapUpToDate = true;
}

bool FWEEditScanWindow::saveZ2dFile(const char *z2dFilePathName)
{
  return saveZ2dFile(z2dFilePathName, true);
}

bool FWEEditScanWindow::addScanPrefsToZipFile(KxZ2dFile *zipFile)
{
  if (!KXQ_ASSERT_TEXT(zipFile != nullptr, "zipFile != NULL", UNIT))
    return false;
  std::unique_ptr<QTemporaryFile> file(createTempFile(QStringLiteral("Settings_XXXXXX.ini")));
  if (!file)
    return false;
  file->close();
  {
    QSettings settings(file->fileName(), QSettings::IniFormat);
    FWEMapScanner::getIt()->userPrefs()->doSaveState(&settings);
    settings.sync();
  }
  const std::string member = zipFile->getScannerSettingsFileName();
  const QByteArray local = file->fileName().toUtf8();
  if (!zipFile->addFile(member.c_str(), true, local.constData(), nullptr, 0))
  {
    qDebug("FWEEditZ2dWindow::updateZ2dFile() error adding %s from %s to %s", member.c_str(),
           local.constData(), zipFile->getFileName());
    return false;
  }
  return true;
}

bool FWEEditScanWindow::saveZ2dFile(const char *z2dFilePathName, bool isWithOriginals)
{
  if (!KXQ_ASSERT_TEXT(z2dFilePathName != nullptr && *z2dFilePathName != 0,
                       "!KxUtil::isStrEmpty(z2dFilePathName)", UNIT))
    return false;
  // Written under a fresh name beside the target, then renamed over it:
  // a failure keeps the old package.
  const QString target = QString::fromUtf8(z2dFilePathName);
  const QFileInfo targetInfo(target);
  QString scratchName;
  {
    QTemporaryFile scratch(targetInfo.absolutePath() + QStringLiteral("/.") +
                           targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    if (!scratch.open())
    {
      qDebug("FWEEditScanWindow::saveZ2dFile() cannot write beside %s", z2dFilePathName);
      return false;
    }
    scratchName = scratch.fileName();
  }
  const QByteArray scratchPath = scratchName.toUtf8();
  const QByteArray tempDir = QDir::tempPath().toUtf8();
  KxZ2dFile package(scratchPath.constData(), tempDir.constData());
  if (!KXQ_ASSERT_TEXT(package.open(0), "isOpened", UNIT))
    return false;
  bool ok = true;
  auto add = [&](const std::string &member, const QString &source)
  {
    const QByteArray local = source.toUtf8();
    if (!package.addFile(member.c_str(), true, local.constData(), nullptr, 0))
    {
      qDebug("FWEEditZ2dWindow::saveZ2dFile() error adding %s from %s to %s", member.c_str(),
             local.constData(), z2dFilePathName);
      ok = false;
    }
  };
  if (isWithOriginals && !scanFilePathName().isEmpty())
    add(package.getOriginalScanFileName(-1), scanFilePathName());
  if (myCorrectedScanFile != nullptr)
    add(package.getCorrectedScanFileName(-1), myCorrectedScanFile->fileName());
  if (myInMapFile != nullptr)
    add(package.getOriginalMapFileName(-1), myInMapFile->fileName());
  QString config = configFileName();
  std::unique_ptr<QTemporaryFile> configFile;
  if (config.isEmpty() && myConfigDataPtr)
  {
    configFile.reset(createTempFile(QStringLiteral("Config_XXXXXX.txt")));
    if (configFile)
    {
      configFile->close();
      myIsSavingRobotConfig = true;
      if (myConfigDataPtr->saveToFile(configFile->fileName()))
        config = configFile->fileName();
      myIsSavingRobotConfig = false;
    }
  }
  if (!config.isEmpty())
    add(isWithOriginals ? package.getOriginalConfigFileName() : package.getConfigFileName(),
        config);
  ok = addScanPrefsToZipFile(&package) && ok;
  if (scanWindowHasData(myOutMapFile))
    add(package.getMapFileName(-1), myOutMapFile->fileName());
  package.close();
  if (!ok || !QFileInfo::exists(scratchName) ||
      std::rename(scratchPath.constData(), z2dFilePathName) != 0)
  {
    QFile::remove(scratchName);
    return false;
  }
  return true;
}
