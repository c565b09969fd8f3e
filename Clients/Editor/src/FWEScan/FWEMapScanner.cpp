#include "FWEScan/FWEMapScanner.h"

#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQGui/KxQActionSet.h"
#include "KxQGui/KxQModalGuard.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEMap/FWELocalRobotToolkit.h"
#include "FWEMap/FWEMap.h"
#include "FWEScan/FWEMapRobotWithTrail.h"
#include "FWEScan/FWEMapScanFileHeader.h"
#include "FWEScan/FWEMapScannerProcessUserPrefs.h"
#include "FWEScan/FWERobotWithTrailData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPoly3dData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapProducer.h"
#include "KxQMap/KxQMapPoly3dCircles.h"
#include "KxQMap/KxQMapPolyDots.h"
#include "KxQMap/KxQMapPolySegments.h"
#include "KxQMap/KxQMapScanFileInfo.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "zip/KxZ2dFile.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "FWEScan/ScanforgeWrapper.h"
#include "base/KxFunctor.h"
#include "scanengine/Scan.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <memory>

namespace
{
const char *UNIT = "src/FWEMap/FWEMapScanner";
std::atomic<FWEMapScanner *> ourMapScanner{nullptr};
QMutex ourMapScannerMutex;

void clearMapScanner()
{
  FWEMapScanner *scanner = ourMapScanner.exchange(nullptr);
  FWEScanProcessing::clearExisting(scanner);
  if (scanner != nullptr)
    scanner->deleteLater();
}
} // namespace

FWEMapScanner *FWEMapScanner::existingIt()
{
  return ourMapScanner.load();
}

FWEMapScanner *FWEMapScanner::getIt()
{
  FWEMapScanner *scanner = ourMapScanner.load();
  if (scanner != nullptr)
    return scanner;
  QMutexLocker guard(&ourMapScannerMutex);
  scanner = ourMapScanner.load();
  if (scanner == nullptr)
  {
    scanner = new FWEMapScanner();
    ourMapScanner.store(scanner);
    FWEScanProcessing::setExisting(scanner);
    static bool isRoutineAdded = false;
    if (!isRoutineAdded)
    {
      qAddPostRoutine(clearMapScanner);
      isRoutineAdded = true;
    }
  }
  return scanner;
}

FWEMapScanRequestEvent::FWEMapScanRequestEvent(int request, bool isSuccess,
                                               const QString &extraInfo)
    : KxQCustomEvent(EVENT_TYPE), myRequest(request), myIsSuccess(isSuccess), myExtraInfo(extraInfo)
{
}

FWEMapScanRequestEvent::~FWEMapScanRequestEvent() = default;

FWEMapScanRedrawEvent::FWEMapScanRedrawEvent(int numScans, bool isRedrawAll)
    : KxQCustomEvent(EVENT_TYPE), myNumScans(numScans), myIsRedrawAll(isRedrawAll)
{
}

FWEMapScanRedrawEvent::~FWEMapScanRedrawEvent() = default;

FWEMapScanner::FWEMapScanner()
    : myScanWrapper(nullptr), myIsRequestInProgress(false), myRequest(0), myIsAddingScans(false),
      myCleanGridSize(0), mySaveFormat(2), myProcessingTime(0), myScanMatchingMode(0),
      myCurrentRedrawObject(nullptr), myIsPaused(false), myIsStepping(false), myIsHeld(false),
      myStepHoldWanted(false), myStepsAllowed(0), myNextRedrawIndex(0), myHighestDrawnIndex(-1),
      myReplayPosition(-1), myLastScanId(-1), myNumPendingRedrawEvents(0),
      myNumPendingRedrawAllEvents(0), mySkippedCount(0), myIsFitPending(true),
      myIsRedrawPending(false), myIsRedrawAllPending(false), myRedrawCounter(0),
      myIsBoundsChanged(false), myCallbackCount(0), myRedrawAllCount(0), myRedrawEventCount(0),
      myRedrawAvgMs(0), myMaxRedrawMs(0), myCallbackAvgMs(0), myRedrawAllAvgMs(0),
      myIsRedrawOnTimer(false), myIsRedrawAllOnTimer(true), myRedrawInterval(2),
      myRedrawAllThreshold(20), myMaxPendingCount(2), myMaxSkipCount(1000), myIsFlushX(false),
      myRedrawTimer(nullptr), myRedrawAllTimer(nullptr), myFastForwardTimer(nullptr),
      mySaveRobotId(0), myOpenBatchCount(0), myIsBatchClosed(false), myIsBatchActive(false),
      myScanMode(0), myUserPrefs(nullptr),
      myProcessUserPrefs(new FWEMapScannerProcessUserPrefs(true, this)), myIsScanning(false)
{
  setObjectName(QStringLiteral("FWEMapScanner"));
  connect(this, &FWEMapScanner::addScansComplete, this, &FWEMapScanner::handleAddScansComplete);
  connect(this, &FWEMapScanner::registerScansComplete, this,
          &FWEMapScanner::handleRegisterScansComplete);
}

FWEMapScanner::~FWEMapScanner()
{
  // Joined outside the lock: the worker's callbacks take it.
  killScanWrapper();
  // The worker's callbacks that are about to go are set to none first.
  for (KxFunctor *f : qAsConst(myFunctors))
    ScanforgeWrapper::forgetCallback(f);
  qDeleteAll(myFunctors);
  myFunctors.clear();
  qDeleteAll(myRedrawQueue);
  myRedrawQueue.clear();
  FWEMapScanner *self = this;
  ourMapScanner.compare_exchange_strong(self, nullptr);
  FWEScanProcessing::clearExisting(this);
}

QString FWEMapScanner::requestName(int request)
{
  static const char *names[] = {"NULL_REQUEST",    "MAKE_MAP_REQUEST",        "CLEAN_REQUEST",
                                "UNCLEAN_REQUEST", "POST_PROCESSING_REQUEST", "SAVE_REQUEST"};
  if (request < 0 || request > 5)
    return QStringLiteral("UNKNOWN_REQUEST");
  return QString::fromLatin1(names[request]);
}

QString FWEMapScanner::displayModeName(int mode)
{
  static const char *names[] = {"SHOWING_SCAN", "SHOWING_COMPLETED_SCAN", "PREVIEWING_MAP",
                                "PROMOTED_TO_MAP"};
  if (mode < 0 || mode > 3)
    return QStringLiteral("UNKNOWN_DISPLAY_MODE");
  return QString::fromLatin1(names[mode]);
}

namespace
{
QString scannerAppName()
{
  return KxQEnv::getIt()->appName();
}
} // namespace

bool FWEMapScanner::initScan(const QString &scanFileName, QWidget *scanWindow)
{
  QMutexLocker guard(&myMutex);
  if (!KXQ_ASSERT_TEXT((!scanFileName.isNull()) && (scanWindow != nullptr),
                       "(!scanFileName.isNull()) && (scanWindow != NULL)", UNIT))
    return false;
  if (myIsScanning || myIsRequestInProgress)
    return false;
  if (myMapPtr)
    disconnect(myMapPtr, nullptr, this, nullptr);
  auto *window = qobject_cast<FWEEditScanWindow *>(scanWindow);
  QString displayName = window != nullptr ? window->editWindowName() : QString();
  if (displayName.isEmpty())
    displayName = QDir::toNativeSeparators(scanFileName);
  QStringList sections;
  if (window != nullptr)
  {
    // Only a scan window is examined: the type decides its extra step.
    const int type = determineScanProcessingType(scanFileName);
    QWidget *parent = FWEMainWindowServices::existingWindow();
    if (type == UNKNOWN_PROCESSING)
    {
      guard.unlock();
      QMessageBox box(QMessageBox::Warning, scannerAppName(),
                      tr("%1 is not a valid scan file.").arg(displayName.toHtmlEscaped()),
                      QMessageBox::NoButton, parent);
      box.setObjectName(QStringLiteral("FWEMapScannerInvalidScanBox"));
      box.setTextFormat(Qt::RichText);
      box.addButton(tr("OK"), QMessageBox::AcceptRole);
      box.exec();
      return false;
    }
    if (type == GPS_PROCESSING)
    {
      guard.unlock();
      QMessageBox box(QMessageBox::Warning, scannerAppName(),
                      tr("The scan file %1 contains GPS data.  <b>It cannot be processed "
                         "correctly by this version of %2.</b>  Please consult your system "
                         "documentation for more information.<br><br>Continue to open the file?")
                          .arg(displayName.toHtmlEscaped(), scannerAppName().toHtmlEscaped()),
                      QMessageBox::NoButton, parent);
      box.setObjectName(QStringLiteral("FWEMapScannerGpsBox"));
      box.setTextFormat(Qt::RichText);
      box.addButton(tr("Continue"), QMessageBox::AcceptRole);
      QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
      box.setDefaultButton(cancel);
      box.setEscapeButton(cancel);
      // The scan's window may go while the box is up.
      if (!KxQModalGuard::exec(box, window) || box.clickedButton() == cancel ||
          box.clickedButton() == nullptr)
        return false;
      guard.relock();
    }
    if (type == LIGHT_PROCESSING)
    {
      sections << QStringLiteral("Skylume Camera Position")
               << QStringLiteral("Skylume Camera Calibration") << QStringLiteral("Light Analysis")
               << QStringLiteral("Light Video Analysis");
      window->setPostProcessingType(LIGHT_PROCESSING);
    }
  }
  qDebug("FWEMapScanner::initScan() about to kill redraw events");
  QCoreApplication::removePostedEvents(this, FWEMapScanRedrawEvent::EVENT_TYPE);
  QCoreApplication::removePostedEvents(this, APPLY_REDRAWS_EVENT);
  if (myApplyTimer != nullptr)
    myApplyTimer->stop();
  myIsApplyPosted = false;
  clearRedrawQueue();
  myNumPendingRedrawEvents = 0;
  myNumPendingRedrawAllEvents = 0;
  qDebug("FWEMapScanner::initScan() finished killing redraw events");
  QCoreApplication::removePostedEvents(this, FWEMapScanRequestEvent::EVENT_TYPE);
  createScanWrapper();
  myScanFileName = scanFileName;
  if (myScanWindowPtr)
    disconnect(myScanWindowPtr, nullptr, this, nullptr);
  myScanWindowPtr = scanWindow;
  myMapPtr = nullptr;
  myRobotItemPtr = nullptr;
  myRobotDataPtr = nullptr;
  myPointsItemPtr = nullptr;
  myPointsDataPtr = nullptr;
  myLinesItemPtr = nullptr;
  myLinesDataPtr = nullptr;
  myReflectorsItemPtr = nullptr;
  myReflectorsDataPtr = nullptr;
  setScanning(true);
  if (window != nullptr)
    window->initScan(scanFileName);
  // The map scene of the window's map view.
  if (window != nullptr && window->mapView() != nullptr)
    myMapPtr = window->mapView()->map();
  else if (auto *view = scanWindow->findChild<KxQMapViewWidget *>())
    myMapPtr = view->map();
  else if (auto *view2 = qobject_cast<KxQMapViewWidget *>(scanWindow))
    myMapPtr = view2->map();
  if (window != nullptr && !sections.isEmpty())
  {
    while (true)
    {
      guard.unlock();
      const bool loaded = window->loadConfigData(sections);
      guard.relock();
      if (loaded)
        break;
      FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
      QObject *actions = main != nullptr ? main->actionSet(4) : nullptr;
      bool closed = true;
      // A window that went while its dialog was up is closed already.
      if (actions != nullptr && !myScanWindowPtr.isNull())
      {
        guard.unlock();
        QMetaObject::invokeMethod(actions, "closeScanWindow", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, closed), Q_ARG(QWidget *, window));
        guard.relock();
      }
      if (closed || myScanWindowPtr.isNull())
      {
        handleMapDestroyed();
        myScanWindowPtr = nullptr;
        setScanning(false);
        return false;
      }
    }
  }
  if (window != nullptr)
  {
    disconnect(window, &FWEEditScanWindow::postProcessingComplete, this, nullptr);
    connect(window, &FWEEditScanWindow::postProcessingComplete, this,
            &FWEMapScanner::handlePostProcessingComplete);
  }
  connectMap();
  if (window != nullptr)
    window->setScanStarted(1);
  return true;
}

int FWEMapScanner::determineScanProcessingType(const QString &fileName)
{
  QString path = fileName;
  std::unique_ptr<QTemporaryFile> extracted;
  const QString z2dSuffix = FWEFileFormats::getIt()->extension(FWEFileFormats::ZIPPED_SCAN_FORMAT);
  if (!z2dSuffix.isEmpty() && fileName.endsWith(z2dSuffix, Qt::CaseSensitive))
  {
    const QByteArray name = fileName.toUtf8();
    const QByteArray scratch = QDir::tempPath().toUtf8();
    KxZ2dFile z2d(name.constData(), scratch.constData());
    bool ok = z2d.open(1);
    const std::string member = ok ? z2d.getOriginalScanFileName(-1) : std::string();
    if (ok)
      ok = z2d.contains(member.c_str());
    if (ok)
    {
      extracted.reset(new QTemporaryFile(QDir::tempPath() + QStringLiteral("/XXXXXX.2d")));
      ok = extracted->open();
      if (ok)
      {
        const QFileInfo out(extracted->fileName());
        const QByteArray dir = out.absolutePath().toUtf8();
        const QByteArray base = out.fileName().toUtf8();
        ok = z2d.extractFile(member.c_str(), dir.constData(), true, base.constData(), nullptr);
      }
    }
    z2d.close();
    if (!ok)
    {
      qDebug("FWEMapScanner::determineScanProcessingType() %s  error opening archive file, "
             "returning UNKNOWN",
             fileName.toUtf8().constData());
      return UNKNOWN_PROCESSING;
    }
    path = extracted->fileName();
  }
  const QByteArray name = path.toUtf8();
  FWEMapScanFileHeader header(name.constData());
  if (!header.readHeader())
    return UNKNOWN_PROCESSING;
  if (header.hasLocationType("robotGPS"))
    return GPS_PROCESSING;
  if (header.hasLocationType("robotLight"))
    return LIGHT_PROCESSING;
  return NO_PROCESSING;
}
void FWEMapScanner::createScanWrapper()
{
  QMutexLocker guard(&myMutex);
  FWEMapScannerUserPrefs *prefs = userPrefs();
  if (!KXQ_ASSERT_TEXT(prefs != nullptr, "userPrefs() != NULL", UNIT))
    return;
  myScanMatchingMode = prefs->getScanMatchingMode();
  myScanMode = prefs->getScanMode();
  if (myScanWrapper != nullptr)
  {
    qDebug("FWEMapScanner::createScanWrapper() scanWrapper already exists");
    killScanWrapper();
  }
  // Guidance lines are used only where the main window's settings list them.
  bool useGuidance = false;
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    if (main->hasUserPrefs() &&
        main->userPrefs()->isScanFeatureSupported(QStringLiteral("GuidanceLines")))
      useGuidance = prefs->isUseGuidanceLines();
  myScanWrapper = new ScanforgeWrapper(
      true, prefs->isUseLoopClosing() ? prefs->getMinLoopProbability() : 2.0, prefs->getMaxRange(),
      prefs->getRangeError(), prefs->getShiftError(), prefs->getAngleError(),
      prefs->getDriftError(), prefs->isUseGyroErrorModel(), prefs->getGyroError(),
      prefs->getCleanMaxRange(), prefs->getCleanGridSize(), prefs->getScanMode() == SCAN_MODE_RAW,
      prefs->getScanMatchingMode(), prefs->isMatchLasersOnSameHeight(), useGuidance,
      prefs->isMergeGuidanceLines(), prefs->getGuidanceLineMaxDist(),
      prefs->isAlignGuidanceToMainDir(), prefs->getGuidanceLineAlignDirIncrement(),
      prefs->isUseReflectorPosts(), prefs->isUseReflectorPostLoopClosing(), false, false);

  // The worker's callbacks that are about to go are set to none first.
  for (KxFunctor *f : qAsConst(myFunctors))
    ScanforgeWrapper::forgetCallback(f);
  qDeleteAll(myFunctors);
  myFunctors.clear();
  auto *openOk = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processOpenSuccess);
  auto *openFail = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processOpenFailure);
  auto *added = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processScansProcessed);
  auto *registered = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processRegistered);
  auto *cleaned = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processCleaned);
  auto *redraw =
      new KxFunctor1C<FWEMapScanner, ScanforgeRedrawObject *>(this, &FWEMapScanner::processRedraw);
  auto *pausePoint = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processPausePoint);
  myFunctors << openOk << openFail << added << registered << cleaned << redraw << pausePoint;
  ScanforgeWrapper::setOpenSuccessCallback(openOk);
  ScanforgeWrapper::setOpenFailureCallback(openFail);
  ScanforgeWrapper::setScansProcessedCallback(added);
  ScanforgeWrapper::setRegisteredCallback(registered);
  ScanforgeWrapper::setCleanedCallback(cleaned);
  ScanforgeWrapper::setRedrawCallback(redraw);
  ScanforgeWrapper::setPausePointCallback(pausePoint);
  const int formats[4] = {5, 1, 3, 2};
  for (int format : formats)
  {
    auto *ok = new KxFunctor2C<FWEMapScanner, const char *, int>(
        this, &FWEMapScanner::processSaveSuccess, nullptr, format);
    auto *fail =
        new KxFunctor1C<FWEMapScanner, int>(this, &FWEMapScanner::processSaveFailure, format);
    myFunctors << ok << fail;
    switch (format)
    {
    case 5:
      ScanforgeWrapper::setSaveDxfSuccessCallback(ok);
      ScanforgeWrapper::setSaveDxfFailureCallback(fail);
      break;
    case 1:
      ScanforgeWrapper::setSaveC2dSuccessCallback(ok);
      ScanforgeWrapper::setSaveC2dFailureCallback(fail);
      break;
    case 3:
      ScanforgeWrapper::setSaveWorldSuccessCallback(ok);
      ScanforgeWrapper::setSaveWorldFailureCallback(fail);
      break;
    default:
      ScanforgeWrapper::setSaveMapSuccessCallback(ok);
      ScanforgeWrapper::setSaveMapFailureCallback(fail);
      break;
    }
  }
}

void FWEMapScanner::killScanWrapper()
{
  QMutexLocker guard(&myMutex);
  if (myScanWrapper == nullptr)
    return;
  myNumPendingRedrawEvents = 0;
  releaseHold();
  myIsStepping = false;
  myIsRegistering = false;
  myScanWrapper->stopRunning();
  int tries = 0;
  while (!myScanWrapper->isThreadFinished() && tries < 400)
  {
    // The worker may be waiting for this lock in a callback; it gives its
    // work up between two pieces, so a short poll answers soon.
    guard.unlock();
    QThread::msleep(5);
    guard.relock();
    ++tries;
  }
  if (!myScanWrapper->isThreadFinished())
  {
    qWarning("FWEMapScanner::killScanWrapper() wrapper has not finished");
    // Never delete a worker whose thread still runs: wait for its end,
    // outside the lock, which its callbacks take.
    guard.unlock();
    while (myScanWrapper->isThreadStarted() && !myScanWrapper->isThreadFinished())
      QThread::msleep(100);
    guard.relock();
  }
  ScanforgeWrapper *worker = myScanWrapper;
  myScanWrapper = nullptr;
  guard.unlock();
  delete worker;
  guard.relock();
  ScanforgeWrapper::resetEngine();
}

bool FWEMapScanner::isScanning()
{
  return myIsScanning;
}

FWEMapScannerUserPrefs *FWEMapScanner::userPrefs()
{
  if (myUserPrefs == nullptr)
  {
    myUserPrefs = new FWEMapScannerUserPrefs(true, this);
    myScanMatchingMode = myUserPrefs->getScanMatchingMode();
    myScanMode = myUserPrefs->getScanMode();
    connect(myUserPrefs, &KxQUserPrefs::prefsChanged, this, &FWEMapScanner::handlePrefsChanged);
  }
  return myUserPrefs;
}

FWEMapScannerProcessUserPrefs *FWEMapScanner::processUserPrefs()
{
  return myProcessUserPrefs;
}

QWidget *FWEMapScanner::scanWindow()
{
  return myScanWindowPtr.data();
}

QString FWEMapScanner::scanFileName()
{
  return myScanFileName;
}

int FWEMapScanner::scanMode()
{
  return myUserPrefs != nullptr ? myUserPrefs->getScanMode() : 0;
}

FWEMapRobotWithTrail *FWEMapScanner::mapRobot()
{
  return myRobotItemPtr.data();
}

FWEMap *FWEMapScanner::scanMap()
{
  return qobject_cast<FWEMap *>(myMapPtr.data());
}

void FWEMapScanner::setScanning(bool isScanning)
{
  QMutexLocker guard(&myMutex);
  if (isScanning == myIsScanning)
    return;
  myIsScanning = isScanning;
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SCANNING_CHANGED, new QVariant(isScanning)));
}

void FWEMapScanner::showItem(KxQMapItem *item, bool isShown)
{
  if (item == nullptr)
    return;
  item->setVisible(isShown);
  if (item->map() != nullptr)
    item->map()->updateViews(item->fullBoundingRect());
}

bool FWEMapScanner::closeScan()
{
  QMutexLocker guard(&myMutex);
  myReplayPosition = -1;
  releaseHold();
  if (myIsPaused)
  {
    myIsPaused = false;
    emit pausedChanged(false);
  }
  stopFastForward();
  if (myScanWrapper == nullptr)
  {
    // Nothing runs: only the window is let go. The signals posted so far
    // reach their slots with the lock let go, as in a loop's turn.
    setScanning(false);
    guard.unlock();
    QCoreApplication::sendPostedEvents(this, KxQEmitSignalEvent::EVENT_TYPE);
    guard.relock();
    myScanWindowPtr = nullptr;
    myScanFileName = QString();
    return true;
  }
  guard.unlock();
  killScanWrapper();
  guard.relock();
  // The worker's callbacks that are about to go are set to none first.
  for (KxFunctor *f : qAsConst(myFunctors))
    ScanforgeWrapper::forgetCallback(f);
  qDeleteAll(myFunctors);
  myFunctors.clear();
  setScanning(false);
  setRequestInProgress(0, false);
  // The worker is gone: what it posted is delivered with the lock let go.
  guard.unlock();
  QCoreApplication::sendPostedEvents(this, 0);
  guard.relock();
  myScanWindowPtr = nullptr;
  qDebug("FWEMapScanner::closeScan() about to kill redraw events");
  QCoreApplication::removePostedEvents(this, FWEMapScanRedrawEvent::EVENT_TYPE);
  QCoreApplication::removePostedEvents(this, APPLY_REDRAWS_EVENT);
  if (myApplyTimer != nullptr)
    myApplyTimer->stop();
  myIsApplyPosted = false;
  QCoreApplication::removePostedEvents(this, KxQEmitSignalEvent::EVENT_TYPE);
  qDebug("FWEMapScanner::closeScan() finished killing redraw events");
  resetScan();
  if (myRobotItemPtr)
  {
    myRobotItemPtr->clearTrail();
    showItem(myRobotItemPtr, false);
  }
  if (myPointsDataPtr)
    myPointsDataPtr->setPoints(QVector<QPoint>());
  if (myLinesDataPtr)
    myLinesDataPtr->setPoints(QVector<QPoint>());
  if (myReflectorsDataPtr)
    myReflectorsDataPtr->setPoints3d(std::vector<QVector3D>());
  showItem(myPointsItemPtr, false);
  showItem(myLinesItemPtr, false);
  showItem(myReflectorsItemPtr, false);
  if (myMapPtr)
    disconnect(myMapPtr, nullptr, this, nullptr);
  myMapPtr = nullptr;
  return true;
}

void FWEMapScanner::resetScan()
{
  {
    QMutexLocker guard(&myMutex);
    if (myScanWindowPtr)
      disconnect(myScanWindowPtr, nullptr, this, nullptr);
    myScanWindowPtr = nullptr;
    myScanFileName = QString();
    myIsScanning = false;
    myIsRequestInProgress = false;
    myRequest = 0;
    myIsAddingScans = false;
    myIsRegistering = false;
    myCleanGridSize = 0;
    mySaveFileName = QString();
    mySaveFormat = 2;
    myStatusText = QString();
    myIsPaused = myIsStepping = myStepHoldWanted = false;
    myStepsAllowed = 0;
    myIsHoldWanted = false;
    myIsFitPending = true;
    myNextRedrawIndex = 0;
    myHighestDrawnIndex = -1;
    myReplayPosition = -1;
    myLastScanId = -1;
    clearRedrawQueue();
    myNumPendingRedrawEvents = 0;
    myNumPendingRedrawAllEvents = 0;
    mySkippedCount = 0;
    myIsRedrawPending = myIsRedrawAllPending = false;
    myRedrawCounter = 0;
    myCallbackCount = myRedrawAllCount = myRedrawEventCount = 0;
    myCallbackAvgMs = myRedrawAllAvgMs = myRedrawAvgMs = myMaxRedrawMs = 0;
    myIndexToScanId.clear();
    myIndexToPoints.clear();
    myScanIdToPose.clear();
  }
  clearStatusMessage();
}

bool FWEMapScanner::isRequestInProgress()
{
  QMutexLocker guard(&myMutex);
  return myIsRequestInProgress;
}

int FWEMapScanner::requestInProgress()
{
  QMutexLocker guard(&myMutex);
  return myIsRequestInProgress ? myRequest : 0;
}

bool FWEMapScanner::hasScanWrapper()
{
  QMutexLocker guard(&myMutex);
  return myScanWrapper != nullptr;
}

void FWEMapScanner::lock(const char *)
{
  myMutex.lock();
}

void FWEMapScanner::unlock(const char *)
{
  myMutex.unlock();
}

bool FWEMapScanner::validateState(int request)
{
  QMutexLocker guard(&myMutex);
  if (request != POST_PROCESSING_REQUEST && !myMapPtr)
  {
    qDebug("FWEMapScanner::validateState() - file closed");
    emit requestComplete(request, false, tr("The file has been closed."));
    return false;
  }
  if (myScanWrapper == nullptr)
  {
    KXQ_ASSERT_TEXT(false, "myScanWrapper != NULL", UNIT);
    qDebug("FWEMapScanner::validateState() - null scan wrapper");
    emit requestComplete(request, false, tr("The map scanner has an internal error."));
    return false;
  }
  if (myIsRequestInProgress)
  {
    qDebug("FWEMapScanner::validateState() - request %s in progress",
           qPrintable(requestName(myRequest)));
    emit requestComplete(request, false, tr("The map scanner is busy processing another request."));
    return false;
  }
  return true;
}

void FWEMapScanner::setRequestInProgress(int request, bool inProgress)
{
  QMutexLocker guard(&myMutex);
  if (request == myRequest && inProgress == myIsRequestInProgress)
    return;
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(REQUEST_IN_PROGRESS_CHANGED,
                                                           new QVariant(request),
                                                           new QVariant(inProgress)));
}

void FWEMapScanner::showStatusMessage(const QString &text)
{
  {
    QMutexLocker guard(&myMutex);
    myStatusText = text;
  }
  // The status bar is the GUI thread's; the worker's texts wait for it.
  if (QThread::currentThread() == thread())
    if (QMainWindow *main = FWEMainWindowServices::existingWindow())
      main->statusBar()->showMessage(text);
}

void FWEMapScanner::clearStatusMessage()
{
  {
    QMutexLocker guard(&myMutex);
    myStatusText = QString();
  }
  if (QThread::currentThread() == thread())
    if (QMainWindow *main = FWEMainWindowServices::existingWindow())
      main->statusBar()->clearMessage();
}

QString FWEMapScanner::statusMessage()
{
  QMutexLocker guard(&myMutex);
  return myStatusText;
}

void FWEMapScanner::makeMap()
{
  QMutexLocker guard(&myMutex);
  if (!validateState(MAKE_MAP_REQUEST))
    return;
  if (myScanFileName.isNull())
  {
    emit requestComplete(MAKE_MAP_REQUEST, false, tr("No scan file was specified"));
    return;
  }
  // Seen at once by a second request in the same loop turn.
  myIsRequestInProgress = true;
  myRequest = MAKE_MAP_REQUEST;
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(REQUEST_IN_PROGRESS_CHANGED,
                                                           new QVariant(MAKE_MAP_REQUEST),
                                                           new QVariant(true)));
  // The redraw tuning of this run.
  FWEMapScannerProcessUserPrefs *tuning = myProcessUserPrefs;
  myIsRedrawOnTimer = tuning->myIsRedrawOnTimer;
  myIsRedrawAllOnTimer = tuning->myIsRedrawAllOnTimer;
  myRedrawInterval = qMax(1, tuning->myRedrawInterval);
  myRedrawAllThreshold = tuning->myRedrawAllThreshold;
  myMaxPendingCount = qMax(1, tuning->myMaxPendingCount);
  myMaxSkipCount = tuning->myMaxSkipCount;
  myIsFlushX = tuning->myIsFlushX;
  myCallbackClock.start();
  myRedrawAllClock.start();
  if (myRedrawTimer == nullptr)
  {
    myRedrawTimer = new QTimer(this);
    myRedrawTimer->setObjectName(QStringLiteral("FWEMapScannerRedrawTimer"));
    connect(myRedrawTimer, &QTimer::timeout, this, &FWEMapScanner::handleRedrawTimeout);
  }
  if (myRedrawAllTimer == nullptr)
  {
    myRedrawAllTimer = new QTimer(this);
    myRedrawAllTimer->setObjectName(QStringLiteral("FWEMapScannerRedrawAllTimer"));
    connect(myRedrawAllTimer, &QTimer::timeout, this, &FWEMapScanner::handleRedrawAllTimeout);
  }
  if (myIsRedrawOnTimer)
    myRedrawTimer->start(qMax(10, tuning->myRedrawPeriod));
  else
    myRedrawTimer->stop();
  if (myIsRedrawAllOnTimer)
    myRedrawAllTimer->start(qMax(10, tuning->myRedrawAllPeriod));
  else
    myRedrawAllTimer->stop();
  myIsAddingScans = true;
  guard.unlock();
  showStatusMessage(tr("Adding scans..."));
  myAddClock.restart();
  myProcessingTime = 0;
  QByteArray name = myScanFileName.toUtf8();
  if (!myScanWrapper->makeMap(name.constData()))
  {
    qDebug("FWEMapScanner::makeMap() call to ScanforgeWrapper::makeMap returned false");
    showStatusMessage(tr("Failed to make map."));
    setRequestInProgress(MAKE_MAP_REQUEST, false);
  }
}

void FWEMapScanner::clean()
{
  QMutexLocker guard(&myMutex);
  if (!validateState(CLEAN_REQUEST))
    return;
  FWEMapScannerUserPrefs *prefs = userPrefs();
  myCleanGridSize = prefs->getCleanGridSize();
  int request = myCleanGridSize > 0 ? CLEAN_REQUEST : UNCLEAN_REQUEST;
  myIsRequestInProgress = true;
  myRequest = request;
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(REQUEST_IN_PROGRESS_CHANGED,
                                                     new QVariant(request), new QVariant(true)));
  guard.unlock();
  showStatusMessage(tr("Cleaning scans..."));
  // The current grid size applies; 0 or less cleans by range alone.
  if (!myScanWrapper->clean(prefs->getCleanMaxRange(), qMax(0, myCleanGridSize)))
  {
    qDebug("FWEMapScanner::clean() error from wrapper");
    setRequestInProgress(request, false);
  }
}

void FWEMapScanner::unClean()
{
  QMutexLocker guard(&myMutex);
  if (!validateState(UNCLEAN_REQUEST))
    return;
  myIsRequestInProgress = true;
  myRequest = UNCLEAN_REQUEST;
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(REQUEST_IN_PROGRESS_CHANGED,
                                                           new QVariant(UNCLEAN_REQUEST),
                                                           new QVariant(true)));
  myCleanGridSize = 0;
  guard.unlock();
  showStatusMessage(tr("Resetting scans..."));
  // An unclean applies no grid cleaning.
  if (!myScanWrapper->clean(8000, 0))
  {
    qDebug("FWEMapScanner::unClean() error from wrapper");
    showStatusMessage(tr("Failed to reset scans."));
    setRequestInProgress(UNCLEAN_REQUEST, false);
  }
}

void FWEMapScanner::saveAs(QString outFileName, int fileFormat)
{
  QMutexLocker guard(&myMutex);
  if (!validateState(SAVE_REQUEST))
    return;
  if (outFileName.isEmpty())
  {
    emit requestComplete(SAVE_REQUEST, false, tr("No file name was specified"));
    return;
  }
  if (fileFormat < 0 || fileFormat > 5)
  {
    emit requestComplete(SAVE_REQUEST, false, tr("Invalid file format was specified"));
    return;
  }
  myIsRequestInProgress = true;
  myRequest = SAVE_REQUEST;
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(REQUEST_IN_PROGRESS_CHANGED,
                                                           new QVariant(SAVE_REQUEST),
                                                           new QVariant(true)));
  mySaveFileName = outFileName;
  mySaveFormat = fileFormat;
  guard.unlock();
  showStatusMessage(tr("Saving..."));
  FWEMapScannerUserPrefs *prefs = userPrefs();
  QByteArray name = outFileName.toUtf8();
  bool accepted = false;
  switch (fileFormat)
  {
  case 1:
    accepted = myScanWrapper->saveC2d(name.constData());
    break;
  case 2:
    if (prefs->getMapResolution() > 1)
      showStatusMessage(tr("Adjusting map resolution to %1 mm...").arg(prefs->getMapResolution()));
    accepted = myScanWrapper->saveMap(name.constData());
    break;
  case 3:
    accepted = myScanWrapper->saveWorld(name.constData());
    break;
  case 4:
    qDebug("FWEMapScanner::saveAs() JPEG no longer supported, use Map, Save As Jpeg instead");
    break;
  case 5:
    accepted = myScanWrapper->saveDxf(name.constData(), prefs->getDxfDivisor());
    break;
  default:
    break;
  }
  if (!accepted)
  {
    qDebug("FWEMapScanner::saveAs() scan wrapper returned error");
    processSaveFailure(fileFormat);
  }
}

void FWEMapScanner::doPostProcessing(QWidget *window)
{
  QMutexLocker guard(&myMutex);
  QWidget *target = window != nullptr ? window : myScanWindowPtr.data();
  if (!validateState(POST_PROCESSING_REQUEST))
    return;
  if (myScanFileName.isNull())
  {
    emit requestComplete(POST_PROCESSING_REQUEST, false, tr("No scan file was specified"));
    return;
  }
  auto *scanWindow = qobject_cast<FWEEditScanWindow *>(target);
  if (scanWindow == nullptr)
  {
    emit requestComplete(POST_PROCESSING_REQUEST, false, tr("No scan window is active"));
    return;
  }
  const bool hasExtra = scanWindow->hasPostProcessing();
  guard.unlock();
  if (hasExtra)
    showStatusMessage(tr("Extra processing..."));
  myAddClock.restart();
  myProcessingTime = 0;
  if (scanWindow->doPostProcessing())
  {
    emit postProcessingChanged(true, 0);
    setRequestInProgress(POST_PROCESSING_REQUEST, true);
  }
  else
  {
    if (hasExtra)
      showStatusMessage(tr("Extra processing failed."));
    setRequestInProgress(POST_PROCESSING_REQUEST, false);
  }
}

void FWEMapScanner::handlePostProcessingComplete(int status)
{
  qDebug("FWEMapScanner::handlePostProcessingComplete(%i)", status);
  emit postProcessingChanged(false, status);
  setRequestInProgress(POST_PROCESSING_REQUEST, false);
  QCoreApplication::postEvent(
      this, new FWEMapScanRequestEvent(POST_PROCESSING_REQUEST, status == 4, QString()));
}

void FWEMapScanner::processOpenSuccess()
{
  qDebug("FWEMapScanner::processOpenSuccess() opened %s", qPrintable(scanFileName()));
}

void FWEMapScanner::processOpenFailure()
{
  QString name = scanFileName();
  qDebug("FWEMapScanner::processOpenFailure() error opening %s", qPrintable(name));
  setRequestInProgress(MAKE_MAP_REQUEST, false);
  QCoreApplication::postEvent(
      this, new FWEMapScanRequestEvent(MAKE_MAP_REQUEST, false,
                                       tr("The file %1 could not be opened").arg(name)));
}

void FWEMapScanner::processScansProcessed()
{
  // The end of the adding waits out a pause as a pause point does.
  lockOnWorker();
  QMutexLocker guard(&myMutex);
  myMutex.unlock();
  myProcessingTime += int(myAddClock.elapsed());
  qDebug("FWEMapScanner::processScansProcessed() took %i msecs", myProcessingTime);
  if (myMapPtr)
    qDebug("     Redraw Stats:\n\t\t\t\tInc Count = %i    Avg time = %i\n\t\t\t\tAll Count = %i  "
           "  Avg time = %i\n\t\t\t\tMap Count = %i    Avg time = %i\n\t\t\t\tTime in Draw = "
           "%i\n",
           myCallbackCount, myCallbackAvgMs, myRedrawAllCount, myRedrawAllAvgMs, myRedrawEventCount,
           myRedrawAvgMs, scanMap() != nullptr ? scanMap()->drawTime() : 0);
  myIsAddingScans = false;
  myIsRegistering = true;
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SCANS_ADDED));
}

void FWEMapScanner::processRegistered()
{
  // A pause taken while the registration ends holds the run here.
  lockOnWorker();
  QMutexLocker guard(&myMutex);
  myMutex.unlock();
  myProcessingTime += int(myAddClock.elapsed());
  qDebug("FWEMapScanner::processRegistered() took %i msecs", myProcessingTime);
  myIsRegistering = false;
  setRequestInProgress(MAKE_MAP_REQUEST, false);
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SCANS_REGISTERED));
  QCoreApplication::postEvent(this, new FWEMapScanRequestEvent(MAKE_MAP_REQUEST, true, QString()));
}

void FWEMapScanner::processCleaned()
{
  QMutexLocker guard(&myMutex);
  int request = myCleanGridSize > 0 ? CLEAN_REQUEST : UNCLEAN_REQUEST;
  setRequestInProgress(request, false);
  QCoreApplication::postEvent(this, new FWEMapScanRequestEvent(request, true, QString()));
}

void FWEMapScanner::processSaveSuccess(const char *extraInfo, int fileFormat)
{
  if (fileFormat != 2)
  {
    reportSaveComplete(extraInfo);
    return;
  }
  QString name;
  {
    QMutexLocker guard(&myMutex);
    KXQ_ASSERT_TEXT(mySaveRobotId == 0, "mySaveRobotId == KxQ::NULL_ROBOT_ID", UNIT);
    name = mySaveFileName;
  }
  qDebug("FWEMapScanner::processSaveSuccess() map file processing took %i seconds",
         myProcessingTime / 1000);
  // The saved map is read back on the GUI thread and stamped with the
  // scan's record.
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(MAP_FILE_SAVED, new QVariant(name)));
}

void FWEMapScanner::reportSaveComplete(const char *extraInfo)
{
  setRequestInProgress(SAVE_REQUEST, false);
  {
    QMutexLocker guard(&myMutex);
    mySaveFileName = QString();
  }
  QCoreApplication::postEvent(
      this,
      new FWEMapScanRequestEvent(SAVE_REQUEST, true,
                                 extraInfo != nullptr ? QString::fromUtf8(extraInfo) : QString()));
}

void FWEMapScanner::processSaveFailure(int)
{
  // The worker knows the reason in its own failure callback only.
  reportSaveFailure(QString::fromLocal8Bit(ScanforgeWrapper::getSaveFailureReason().c_str()));
}

void FWEMapScanner::reportSaveFailure(const QString &reason)
{
  setRequestInProgress(SAVE_REQUEST, false);
  QString name;
  {
    QMutexLocker guard(&myMutex);
    name = mySaveFileName;
    mySaveFileName = QString();
  }
  const QString text = reason.isEmpty()
                           ? tr("An error occurred while saving %1").arg(name)
                           : tr("An error occurred while saving %1.\n\n%2").arg(name, reason);
  QCoreApplication::postEvent(this, new FWEMapScanRequestEvent(SAVE_REQUEST, false, text));
}

// ---------------------------------------------------------------- saved map reload

void FWEMapScanner::startMapReload(const QString &mapFileName)
{
  KxQEnv *env = KxQEnv::getIt();
  QMutexLocker guard(&myMutex);
  mySaveRobotId = env->nextRobotId();
  myReloadFileName = mapFileName;
  FWELocalRobotToolkit *toolkit =
      FWELocalRobotToolkit::getOrCreate(mySaveRobotId, mapFileName, QString(), mapFileName, false);
  if (toolkit == nullptr)
  {
    mySaveRobotId = 0;
    guard.unlock();
    processSaveFailure(2);
    return;
  }
  KxQRobotToolkit::setIt(toolkit);
  guard.unlock();
  KxQMapData *data = toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
  if (data != nullptr)
    handleMapDataLoaded(data->mapId(), false);
}

void FWEMapScanner::handleMapDataLoaded(const QString &, bool)
{
  KxQRobotToolkit *toolkit = mySaveRobotId != 0 ? KxQRobotToolkit::getIt(mySaveRobotId) : nullptr;
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQMapProducer *producer = toolkit->getMapProducer();
  KxQMapData *data = producer != nullptr ? producer->mapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(data != nullptr, "mapData != NULL", UNIT))
    return;
  disconnect(data, &KxQMapData::readComplete, this, nullptr);
  disconnect(data, &KxQMapData::saveComplete, this, nullptr);
  connect(data, &KxQMapData::readComplete, this, &FWEMapScanner::handleMapReadComplete);
  connect(data, &KxQMapData::saveComplete, this, &FWEMapScanner::handleMapSaveComplete);
  if (data->isInitialized())
    handleMapReadComplete(true, QString());
}

void FWEMapScanner::handleMapReadComplete(bool isSuccess, const QString &)
{
  // Once per reload: the read may be reported both ways.
  if (mySaveRobotId == 0 || myReloadFileName.isEmpty())
    return;
  myReloadFileName.clear();
  KxQRobotToolkit *toolkit = mySaveRobotId != 0 ? KxQRobotToolkit::getIt(mySaveRobotId) : nullptr;
  KxQMapProducer *producer = toolkit != nullptr ? toolkit->getMapProducer() : nullptr;
  KxQMapData *data = producer != nullptr ? producer->mapData() : nullptr;
  if (data != nullptr)
    disconnect(data, &KxQMapData::readComplete, this, nullptr);
  if (!isSuccess)
  {
    endMapReload();
    processSaveFailure(2);
    return;
  }
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(data != nullptr, "mapData != NULL", UNIT))
    return;
  FWEMapScannerUserPrefs *prefs = userPrefs();
  auto *window = qobject_cast<FWEEditWindow *>(myScanWindowPtr.data());
  const QString displayName = window != nullptr ? window->editWindowName() : myScanFileName;
  const QFileInfo scanInfo(myScanFileName);
  KxQMapScanFileInfo info;
  info.myFileName = displayName.toStdString();
  info.myLastModified = scanInfo.lastModified();
  info.mySize = uint64_t(scanInfo.size());
  info.myProcessed = QDateTime::currentDateTime();
  info.myDuration = myProcessingTime / 1000;
  info.myMode = myScanMode == SCAN_MODE_RAW ? "Raw" : "Normal";
  data->setScanFileInfo(info);
  if (prefs->getMapResolution() > 1)
    for (const QString &type : data->scanTypeList())
      data->reducePoints(prefs->getMapResolution(), type.toUtf8().constData());
  showStatusMessage(tr("Saving..."));
  data->setEdited(true);
  data->save();
}

void FWEMapScanner::handleMapSaveComplete(bool isSuccess, const QString &errorMsg)
{
  if (mySaveRobotId == 0)
    return;
  endMapReload();
  if (isSuccess)
    reportSaveComplete(nullptr);
  else
    reportSaveFailure(errorMsg);
}

void FWEMapScanner::endMapReload()
{
  int robotId = 0;
  {
    QMutexLocker guard(&myMutex);
    robotId = mySaveRobotId;
    mySaveRobotId = 0;
  }
  if (robotId == 0)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQMapProducer *producer = toolkit != nullptr ? toolkit->getMapProducer() : nullptr;
  if (KxQMapData *data = producer != nullptr ? producer->mapData() : nullptr)
    disconnect(data, nullptr, this, nullptr);
  if (toolkit != nullptr)
    disconnect(toolkit, nullptr, this, nullptr);
  KxQEnv::getIt()->clearRobotMap(robotId);
  if (toolkit != nullptr)
    toolkit->shutdown();
}

// ---------------------------------------------------------------- batches

bool FWEMapScanner::isBatchInProgress()
{
  return myIsBatchActive && !myIsBatchClosed;
}

void FWEMapScanner::newPendingBatch()
{
  qDebug("FWEMapScanner::newPendingBatch()");
  myPendingBatchFiles.clear();
  myIsBatchClosed = false;
}

void FWEMapScanner::addBatchFile(const QString &name)
{
  ++myOpenBatchCount;
  if (!myIsBatchClosed)
    myPendingBatchFiles.append(name);
  if (myOpenBatchCount > 1 && userPrefs()->isBatchMode())
    myIsBatchActive = true;
}

void FWEMapScanner::closePendingBatch()
{
  myIsBatchClosed = true;
}

QString FWEMapScanner::batchStartFile(const QString &name)
{
  if (myPendingBatchFiles.size() > 1 && myPendingBatchFiles.contains(name))
  {
    for (const QString &pending : qAsConst(myPendingBatchFiles))
      myBatchStartFiles.insert(pending, name);
    myPendingBatchFiles.clear();
  }
  return myBatchStartFiles.value(name, QString());
}

void FWEMapScanner::removeBatchFile(const QString &name)
{
  myBatchStartFiles.remove(name);
  if (--myOpenBatchCount <= 0)
  {
    myOpenBatchCount = 0;
    myIsBatchActive = false;
  }
}

// ---------------------------------------------------------------- redraw

void FWEMapScanner::processRedraw(ScanforgeRedrawObject *redrawObject)
{
  {
    QMutexLocker objectGuard(&myRedrawObjectMutex);
    myCurrentRedrawObject = redrawObject;
  }
  int start = 0;
  bool full = false;
  const void *mapStamp = nullptr;
  const void *dataStamp = nullptr;
  {
    // Waits here while the GUI thread keeps a pause or step hold.
    lockOnWorker();
    QMutexLocker guard(&myMutex);
    myMutex.unlock();
    myReplayPosition = -1;
    ++myCallbackCount;
    const int elapsed = int(myCallbackClock.restart());
    myCallbackAvgMs = (elapsed + (myCallbackCount - 1) * myCallbackAvgMs) / myCallbackCount;
    if (!KXQ_ASSERT_TEXT(redrawObject != nullptr, "redrawObject != NULL", UNIT))
    {
      QMutexLocker objectGuard(&myRedrawObjectMutex);
      myCurrentRedrawObject = nullptr;
      return;
    }
    if (redrawObject->myRedrawAll)
    {
      ++myRedrawAllCount;
      const int allElapsed = int(myRedrawAllClock.restart());
      myRedrawAllAvgMs =
          (allElapsed + (myRedrawAllCount - 1) * myRedrawAllAvgMs) / myRedrawAllCount;
      // While scans are added a full redraw of many scans waits for the
      // redraw-all timer; the scans in between go out one by one.
      if (myIsAddingScans && myIsRedrawAllOnTimer && !myIsStepping &&
          redrawObject->myNumScans >= myRedrawAllThreshold)
        myIsRedrawAllPending = true;
      else
        myNextRedrawIndex = 0;
    }
    start = myNextRedrawIndex;
    if (start > redrawObject->myNumScans)
      start = 0;
    full = (start == 0);
    // Stepping lets one new scan through per step: a callback with a new
    // scan and no step left waits here until the next step or a stop.
    if (myIsStepping && redrawObject->myNumScans > start)
    {
      waitForStep(guard);
      if (myIsStepping && myStepsAllowed > 0)
        --myStepsAllowed;
    }
    ++myNumPendingRedrawEvents;
    if (full)
      ++myNumPendingRedrawAllEvents;
    else if (myNumPendingRedrawAllEvents > 0 || myNumPendingRedrawEvents > myMaxPendingCount)
    {
      // The GUI is behind: drop this incremental redraw, the next one
      // carries its scans too.
      if (myCallbackCount > 5 && mySkippedCount < myMaxSkipCount)
      {
        ++mySkippedCount;
        --myNumPendingRedrawEvents;
        QMutexLocker objectGuard(&myRedrawObjectMutex);
        myCurrentRedrawObject = nullptr;
        return;
      }
      mySkippedCount = 0;
    }
    mapStamp = myMapPtr.data();
    dataStamp = myMapPtr ? myMapPtr->mapData() : nullptr;
  }
  {
    QMutexLocker objectGuard(&myRedrawObjectMutex);
    myCurrentRedrawObject = nullptr;
  }
  int n = redrawObject->myNumScans;
  auto *event = new FWEMapScanRedrawEvent(n - start, full);
  event->myMapStamp = mapStamp;
  event->myMapDataStamp = dataStamp;
  for (int i = start; i < n; ++i)
  {
    // A full redraw of thousands of scans takes long to copy: a pause
    // holds it between two of them.
    if ((i - start) % HOLD_EVERY_SCANS == HOLD_EVERY_SCANS - 1 && myIsHoldWanted.load())
    {
      lockOnWorker();
      myMutex.unlock();
    }
    FWEMapScanInfo info;
    info.myIndex = i;
    info.myIsLast = (i == n - 1);
    const Scan *scan = redrawObject->myScans != nullptr ? redrawObject->myScans[i] : nullptr;
    if (scan != nullptr)
    {
      info.myScanId = int(scan->id);
      info.myPoseX = scan->pose.pose.x;
      info.myPoseY = scan->pose.pose.y;
      info.myPoseTh = scan->pose.pose.th / (3.1415926535 / 180);
      const ScanPoint *points = ScanPoints(scan);
      const int count = qMax(0, scan->count);
      info.myPoints.reserve(count);
      for (int k = 0; k < count; ++k)
        info.myPoints.append(QPoint(int(points[k].x), int(points[k].y)));
      if (!info.myPoints.isEmpty())
        event->myBounds |= info.myPoints.boundingRect();
      for (const KxLineSegment &line : redrawObject->myGuidanceLines)
        info.myLinePoints << QPoint(int(line.getX1()), int(line.getY1()))
                          << QPoint(int(line.getX2()), int(line.getY2()));
      for (const ScanforgeCircle &circle : redrawObject->myReflectorPosts)
        info.myCircles.append(
            QVector3D(float(circle.getX()), float(circle.getY()), float(circle.getRadius())));
    }
    else
    {
      info.myPoseX = redrawObject->myRobotX;
      info.myPoseY = redrawObject->myRobotY;
      info.myPoseTh = redrawObject->myRobotTh / (3.1415926535 / 180);
    }
    event->myScanInfos.append(info);
  }
  QCoreApplication::postEvent(this, event);
}

void FWEMapScanner::redrawMap(FWEMapScanRedrawEvent *event)
{
  QMutexLocker guard(&myMutex);
  if (!KXQ_ASSERT_TEXT((event != nullptr) && (myMapPtr), "(evt != NULL) && (myMapPtr)", UNIT))
    return;
  const int count = event->myScanInfos.size();
  if (event->myMapStamp != myMapPtr.data() || event->myMapDataStamp != myMapPtr->mapData())
  {
    qDebug("FWEMapScanner::redrawMap() map data changed, skipping redraw");
    event->myNextInfo = count;
    event->myIsCleared = true;
    return;
  }
  QElapsedTimer clock;
  clock.start();
  FWEMap *map = scanMap();
  if (event->myIsRedrawAll && !event->myIsCleared)
  {
    if (event->myNextTile == 0)
    {
      qDebug("FWEMapScanner::redrawMap() Redrawing all");
      if (myRobotDataPtr)
        myRobotDataPtr->clearTrailPoses(false);
    }
    // Tens of thousands of tiles take tens of milliseconds to clear: a
    // part per slice, as the scans are drawn.
    while (map != nullptr && !map->clearTilePoints(&event->myNextTile, CLEAR_TILES_AT_ONCE))
      if (mySliceClock.isValid() && mySliceClock.elapsed() >= APPLY_SLICE_MS)
      {
        myMaxRedrawMs = qMax(myMaxRedrawMs, int(clock.elapsed()));
        return;
      }
    event->myIsCleared = true;
  }
  // The tiles are written here only, on the GUI thread, a slice at a time.
  while (event->myNextInfo < count)
  {
    if (event->myNextInfo > 0 && mySliceClock.isValid() && mySliceClock.elapsed() >= APPLY_SLICE_MS)
      break;
    const FWEMapScanInfo &info = event->myScanInfos.at(event->myNextInfo++);
    if (myIsFitPending && !info.myPoints.isEmpty())
    {
      myIsFitPending = false;
      const QRect box = info.myPoints.boundingRect();
      if (map != nullptr)
        map->setTileGridBounds(box.left(), box.top(), box.right(), box.bottom());
      if (!myRobotDataPtr)
        handleMapItemsCreated();
    }
    // The grid grows once for the whole event: growing it point by point
    // copies a large grid again and again.
    if (!event->myIsGridReserved && map != nullptr && !event->myBounds.isNull())
      event->myIsGridReserved =
          map->reserveTileGrid(event->myBounds.left(), event->myBounds.top(),
                               event->myBounds.right(), event->myBounds.bottom());
    if (map != nullptr && !map->addPoints(info.myPoints))
      myIsBoundsChanged = true;
    myHighestDrawnIndex = qMax(myHighestDrawnIndex, info.myIndex);
    myIndexToScanId[info.myIndex] = info.myScanId;
    myIndexToPoints[info.myIndex] = info.myPoints;
    if (myRobotDataPtr)
    {
      if (myRobotItemPtr && myRobotItemPtr->isTrailActive())
      {
        double th = std::fmod(info.myPoseTh, 360.0);
        if (th > 180)
          th -= 360;
        else if (th <= -180)
          th += 360;
        myScanIdToPose.insert(info.myScanId, DrawnPose{info.myPoseX, info.myPoseY, th});
        myRobotDataPtr->addTrailPose(info.myScanId, int(info.myPoseX), int(info.myPoseY), th,
                                     false);
      }
      // The current scan's items show the event's last scan: the ones
      // before it would be replaced at once.
      if (event->myNextInfo == count)
      {
        if (myPointsDataPtr)
          myPointsDataPtr->setPoints(info.myPoints);
        if (myLinesDataPtr)
          myLinesDataPtr->setPoints(info.myLinePoints);
        if (myReflectorsDataPtr)
          myReflectorsDataPtr->setPoints3d(
              std::vector<QVector3D>(info.myCircles.begin(), info.myCircles.end()));
        if (myIsStepping || myIsPaused)
          showDrawnNow();
      }
    }
    myNextRedrawIndex = info.myIndex + 1;
  }
  if (event->myNextInfo < count)
  {
    // The rest in the next loop turn.
    myMaxRedrawMs = qMax(myMaxRedrawMs, int(clock.elapsed()));
    return;
  }
  if (event->myIsRedrawAll && myRobotDataPtr)
    myRobotDataPtr->announceRefresh();
  if (!myIsRedrawOnTimer)
  {
    if (++myRedrawCounter >= myRedrawInterval || event->myIsRedrawAll)
    {
      myRedrawCounter = 0;
      if (map != nullptr)
        map->repaintTileBounds();
      // The window system gets what is queued for it; the repaint itself
      // comes on the next loop turn, where the repaints of redraws that
      // arrived meanwhile join it.
      if (myIsFlushX)
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
          dispatcher->flush();
    }
  }
  else
    myIsRedrawPending = true;
  if (myIsBoundsChanged)
  {
    myIsBoundsChanged = false;
    emit mapBoundsChanged();
  }
  ++myRedrawEventCount;
  const int elapsed = int(clock.elapsed());
  myMaxRedrawMs = qMax(myMaxRedrawMs, elapsed);
  myRedrawAvgMs = (elapsed + (myRedrawEventCount - 1) * myRedrawAvgMs) / myRedrawEventCount;
}

void FWEMapScanner::applyRedraws()
{
  if (myIsApplying)
    return;
  myIsApplying = true;
  mySliceClock.start();
  while (!myRedrawQueue.isEmpty() && mySliceClock.elapsed() < APPLY_SLICE_MS)
  {
    FWEMapScanRedrawEvent *batch = myRedrawQueue.first();
    int scanId = -1;
    {
      QMutexLocker guard(&myMutex);
      if (myMapPtr)
        redrawMap(batch);
      else
      {
        batch->myNextInfo = batch->myScanInfos.size();
        batch->myIsCleared = true;
      }
      if (!batch->isDrawn())
        break;
      myRedrawQueue.removeFirst();
      // Drawn: the worker may send the next one.
      myNumPendingRedrawEvents = qMax(0, myNumPendingRedrawEvents - 1);
      if (batch->myIsRedrawAll)
        myNumPendingRedrawAllEvents = qMax(0, myNumPendingRedrawAllEvents - 1);
      if (myIsAddingScans && !batch->myScanInfos.isEmpty() &&
          batch->myScanInfos.last().myScanId > myLastScanId)
      {
        myLastScanId = batch->myScanInfos.last().myScanId;
        scanId = myLastScanId;
      }
    }
    disposeRedraws({batch});
    if (scanId >= 0)
      emit currentScanChanged(scanId);
  }
  mySliceClock.invalidate();
  myIsApplying = false;
  if (!myRedrawQueue.isEmpty() && !myIsApplyPosted)
  {
    if (myApplyTimer == nullptr)
    {
      myApplyTimer = new QTimer(this);
      myApplyTimer->setObjectName(QStringLiteral("FWEMapScannerApplyTimer"));
      myApplyTimer->setSingleShot(true);
      myApplyTimer->setInterval(0);
      connect(myApplyTimer, &QTimer::timeout, this,
              [this]
              {
                myIsApplyPosted = false;
                applyRedraws();
              });
    }
    myIsApplyPosted = true;
    myApplyTimer->start();
  }
}

void FWEMapScanner::showDrawnNow()
{
  // Paused or stepping the redraw timer shows nothing more: the drawn tiles
  // are shown now, in the views' next paint (the current scan's items show
  // themselves). A repaint of the whole view here drew every changed tile
  // of it in this turn, again for each redraw drawn while paused.
  if (FWEMap *map = scanMap())
    map->repaintTileBounds();
}

void FWEMapScanner::clearRedrawQueue()
{
  QMutexLocker guard(&myMutex);
  for (FWEMapScanRedrawEvent *batch : qAsConst(myRedrawQueue))
  {
    myNumPendingRedrawEvents = qMax(0, myNumPendingRedrawEvents - 1);
    if (batch->myIsRedrawAll)
      myNumPendingRedrawAllEvents = qMax(0, myNumPendingRedrawAllEvents - 1);
  }
  disposeRedraws(myRedrawQueue);
  myRedrawQueue.clear();
}

void FWEMapScanner::disposeRedraws(const QList<FWEMapScanRedrawEvent *> &batches)
{
  // The points of thousands of scans take tens of milliseconds to free, more
  // while the worker takes memory from the same heap for its next redraw.
  int scans = 0;
  for (const FWEMapScanRedrawEvent *batch : batches)
    scans += batch->myScanInfos.size();
  if (scans < FREE_ON_WORKER_SCANS)
  {
    qDeleteAll(batches);
    return;
  }
  KxQWorkerRelease::run([batches] { qDeleteAll(batches); });
}

void FWEMapScanner::processPausePoint()
{
  // Asked many times a second: nothing to wait for unless paused or stepping.
  if (!myIsHoldWanted.load())
    return;
  // Paused by the GUI thread: wait for the hold's release here.
  lockOnWorker();
  QMutexLocker guard(&myMutex);
  myMutex.unlock();
  // Stepping: a step lets the work go on to the next scan, which its
  // redraw takes; without one the work waits. While the scans are
  // registered there are no redraws: a step lets one piece of work through.
  waitForStep(guard);
  if (myIsRegistering && myIsStepping && myStepsAllowed > 0)
    --myStepsAllowed;
}

void FWEMapScanner::waitForStep(QMutexLocker &guard)
{
  while (myIsStepping && myStepsAllowed <= 0 && myScanWrapper != nullptr &&
         myScanWrapper->getRunning())
  {
    myIsWorkerHeld = true;
    guard.unlock();
    QThread::msleep(5);
    guard.relock();
  }
  myIsWorkerHeld = false;
}

void FWEMapScanner::lockOnWorker()
{
  myMutex.lock();
  // Paused: the wait lets the lock go, so that the GUI thread, which may
  // run dialogs meanwhile, never waits for it.
  while (myIsHeld)
  {
    myIsWorkerHeld = true;
    myHoldReleased.wait(myMutex);
  }
  myIsWorkerHeld = false;
}

bool FWEMapScanner::isWorkerHeld()
{
  return myIsWorkerHeld;
}

void FWEMapScanner::handleRedrawTimeout()
{
  QMutexLocker guard(&myMutex);
  if (!myIsRedrawPending || myReplayPosition >= 0)
    return;
  myIsFitPending = true;
  myIsRedrawPending = false;
  if (FWEMap *map = scanMap())
    map->repaintTileBounds();
}

void FWEMapScanner::handleRedrawAllTimeout()
{
  QMutexLocker guard(&myMutex);
  if (!myIsRedrawAllPending || myReplayPosition >= 0)
    return;
  qDebug("FWEMapScanner::handleRedrawAllTimeout()");
  myIsFitPending = true;
  myIsRedrawAllPending = false;
  myNextRedrawIndex = 0;
}

void FWEMapScanner::connectMap()
{
  if (!myMapPtr)
    return;
  disconnect(myMapPtr, nullptr, this, nullptr);
  connect(myMapPtr, &QObject::destroyed, this, &FWEMapScanner::handleMapDestroyed);
  connect(myMapPtr, qOverload<>(&KxQMap::mapItemsCreated), this,
          &FWEMapScanner::handleMapItemsCreated);
  handleMapItemsCreated();
}

void FWEMapScanner::handleMapItemsCreated()
{
  FWEMap *map = scanMap();
  if (map == nullptr)
    return;
  myRobotItemPtr = qobject_cast<FWEMapRobotWithTrail *>(map->robotItem());
  myPointsItemPtr = map->dotsItem();
  myLinesItemPtr = map->segmentsItem();
  myReflectorsItemPtr = map->circlesItem();
  myRobotDataPtr = myRobotItemPtr ? myRobotItemPtr->trailData() : nullptr;
  auto dataOf = [](KxQMapItem *item) -> KxQCoordDataSubject *
  {
    auto *coord = qobject_cast<KxQMapCoordItem *>(item);
    return coord != nullptr ? coord->subject() : nullptr;
  };
  myPointsDataPtr = qobject_cast<KxQPolyData *>(dataOf(myPointsItemPtr));
  myLinesDataPtr = qobject_cast<KxQPolyData *>(dataOf(myLinesItemPtr));
  myReflectorsDataPtr = qobject_cast<KxQPoly3dData *>(dataOf(myReflectorsItemPtr));
  if (myRobotItemPtr)
  {
    myRobotItemPtr->clearTrail();
    myRobotItemPtr->setTrailActive(true);
  }
  if (myRobotDataPtr)
    myRobotDataPtr->clearTrailPoses(true);
  showItem(myRobotItemPtr, true);
  if (myPointsDataPtr)
    myPointsDataPtr->setPoints(QVector<QPoint>());
  showItem(myPointsItemPtr, true);
  if (myLinesDataPtr)
    myLinesDataPtr->setPoints(QVector<QPoint>());
  showItem(myLinesItemPtr, true);
  if (myReflectorsDataPtr)
    myReflectorsDataPtr->setPoints3d(std::vector<QVector3D>());
  showItem(myReflectorsItemPtr, true);
}

void FWEMapScanner::handleAddScansComplete()
{
  if (myRobotItemPtr)
    myRobotItemPtr->setTrailActive(false);
  showItem(myPointsItemPtr, false);
}

void FWEMapScanner::handleRegisterScansComplete()
{
  QMutexLocker guard(&myMutex);
  // Stepped to the end: nothing is left to hold.
  if (myIsPaused && !myIsAddingScans && !myIsRegistering)
  {
    myIsPaused = myIsStepping = false;
    myStepsAllowed = 0;
    myIsHoldWanted = false;
    releaseHold();
    emit pausedChanged(false);
  }
  if (myRobotItemPtr)
  {
    if (!userPrefs()->isShowRobotTrail())
      showItem(myRobotItemPtr, false);
    showItem(myLinesItemPtr, false);
    showItem(myReflectorsItemPtr, false);
    if (myMapPtr)
      myMapPtr->repaintAllViews();
  }
}

QPolygon FWEMapScanner::drawnScanPoints(int index)
{
  QMutexLocker guard(&myMutex);
  return myIndexToPoints.value(index);
}

bool FWEMapScanner::drawnScanPose(int scanId, double *x, double *y, double *th)
{
  QMutexLocker guard(&myMutex);
  auto it = myScanIdToPose.constFind(scanId);
  if (it == myScanIdToPose.constEnd())
    return false;
  *x = it->x;
  *y = it->y;
  *th = it->th;
  return true;
}

int FWEMapScanner::redrawCallbackCount()
{
  QMutexLocker guard(&myMutex);
  return myCallbackCount;
}

int FWEMapScanner::redrawAllCount()
{
  QMutexLocker guard(&myMutex);
  return myRedrawAllCount;
}

int FWEMapScanner::redrawEventCount()
{
  QMutexLocker guard(&myMutex);
  return myRedrawEventCount;
}

int FWEMapScanner::maxRedrawMs()
{
  QMutexLocker guard(&myMutex);
  return myMaxRedrawMs;
}

// ---------------------------------------------------------------- replay

void FWEMapScanner::releaseHold()
{
  QMutexLocker guard(&myMutex);
  if (myIsHeld)
  {
    myIsHeld = false;
    myHoldReleased.notify_all();
  }
}

bool FWEMapScanner::isPaused()
{
  QMutexLocker guard(&myMutex);
  return myIsPaused;
}

bool FWEMapScanner::isAddingScans()
{
  QMutexLocker guard(&myMutex);
  return myIsAddingScans;
}

bool FWEMapScanner::isRegisteringScans()
{
  QMutexLocker guard(&myMutex);
  return myIsRegistering;
}

int FWEMapScanner::highestDrawnIndex()
{
  QMutexLocker guard(&myMutex);
  return myHighestDrawnIndex;
}

int FWEMapScanner::replayPosition()
{
  QMutexLocker guard(&myMutex);
  return myReplayPosition;
}

void FWEMapScanner::stopFastForward()
{
  if (myFastForwardTimer != nullptr)
    myFastForwardTimer->stop();
}

void FWEMapScanner::setPaused(bool isPaused)
{
  QMutexLocker guard(&myMutex);
  if (isPaused == myIsPaused)
  {
    qDebug("FWEMapScanner::setPaused() no change");
    return;
  }
  // The registration after the adding holds at its pause points too.
  if (!KXQ_ASSERT_TEXT(myIsAddingScans || myIsRegistering, "myIsAddingScans", UNIT))
    return;
  myIsPaused = isPaused;
  if (isPaused)
  {
    myIsHoldWanted = true;
    stopFastForward();
    // The worker stops at its next pause point, and waits there until
    // the hold is released.
    myIsHeld = true;
    showDrawnNow();
  }
  else if (myReplayPosition >= 0 && myReplayPosition < myHighestDrawnIndex)
  {
    // Play from an earlier scan: the drawn scans are replayed first.
    if (myFastForwardTimer == nullptr)
    {
      myFastForwardTimer = new QTimer(this);
      myFastForwardTimer->setObjectName(QStringLiteral("FWEMapScannerFastForwardTimer"));
      connect(myFastForwardTimer, &QTimer::timeout, this, &FWEMapScanner::handleFastForward);
    }
    myFastForwardTimer->start(FAST_FORWARD_MS);
  }
  else
  {
    stopFastForward();
    myIsStepping = false;
    myStepHoldWanted = false;
    myStepsAllowed = 0;
    myIsHoldWanted = false;
    myReplayPosition = -1;
    myAddClock.restart();
    releaseHold();
  }
  emit pausedChanged(isPaused);
}

void FWEMapScanner::step()
{
  QMutexLocker guard(&myMutex);
  if (!KXQ_ASSERT_TEXT(myIsAddingScans || myIsRegistering, "myIsAddingScans", UNIT))
    return;
  bool paused = false;
  if (myReplayPosition >= 0 && myReplayPosition < myHighestDrawnIndex)
  {
    // In replay a step shows the next drawn scan.
    if (!myIsPaused)
    {
      myIsPaused = true;
      paused = true;
      stopFastForward();
    }
    ++myReplayPosition;
    showScan(myReplayPosition);
    guard.unlock();
    if (paused)
      emit pausedChanged(true);
    return;
  }
  if (!myIsPaused)
  {
    myIsPaused = true;
    paused = true;
  }
  myIsStepping = true;
  myIsHoldWanted = true;
  myReplayPosition = -1;
  stopFastForward();
  // One more scan, then the worker waits again.
  ++myStepsAllowed;
  myAddClock.restart();
  releaseHold();
  if (paused)
    emit pausedChanged(true);
}

void FWEMapScanner::rewind()
{
  QMutexLocker guard(&myMutex);
  setPaused(true);
  if (!KXQ_ASSERT_TEXT(myIsAddingScans, "myIsAddingScans", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(myRobotDataPtr, "myRobotDataPtr", UNIT))
    return;
  myReplayPosition = qMax(0, myReplayPosition < 0 ? myHighestDrawnIndex - 1 : myReplayPosition - 1);
  showScan(myReplayPosition);
}

bool FWEMapScanner::rewindTo(int scanId)
{
  QMutexLocker guard(&myMutex);
  if (!myIsPaused && myIsAddingScans)
    setPaused(true);
  if (!myIsAddingScans)
    return false;
  int index = -1;
  auto it = myIndexToScanId.constFind(scanId - 1);
  if (it != myIndexToScanId.constEnd() && it.value() == scanId)
    index = scanId - 1;
  else
    for (auto i = myIndexToScanId.constBegin(); i != myIndexToScanId.constEnd(); ++i)
      if (i.value() == scanId)
        index = i.key();
  if (index < 0 || index > myHighestDrawnIndex)
    return false;
  myReplayPosition = index;
  showScan(index);
  return true;
}

void FWEMapScanner::handleFastForward()
{
  QMutexLocker guard(&myMutex);
  if (!KXQ_ASSERT_TEXT(myIsAddingScans, "myIsAddingScans", UNIT))
  {
    stopFastForward();
    return;
  }
  if (myReplayPosition < 0 || myReplayPosition >= myHighestDrawnIndex)
  {
    stopFastForward();
    // Past the last drawn scan: set for good.
    myIsFastForwardDone = true;
    myReplayPosition = -1;
    if (!myIsPaused)
    {
      // Live again: resume following the worker.
      myIsPaused = true;
      setPaused(false);
    }
    return;
  }
  ++myReplayPosition;
  showScan(myReplayPosition);
}

void FWEMapScanner::showScan(int index)
{
  QMutexLocker guard(&myMutex);
  // The points come from the copies the redraw events carried, so that no
  // wait for the worker's scans is needed here.
  const QPolygon points = myIndexToPoints.value(index);
  const int scanId = myIndexToScanId.value(index, -1);
  if (!KXQ_ASSERT_TEXT(scanId >= 0, "rewindId >= 0", UNIT))
    return;
  auto pose = myScanIdToPose.constFind(scanId);
  if (pose == myScanIdToPose.constEnd())
  {
    emit currentScanChanged(scanId);
    return;
  }
  if (myRobotDataPtr)
    myRobotDataPtr->addTrailPose(scanId, int(pose->x), int(pose->y), pose->th, true);
  if (myPointsDataPtr)
    myPointsDataPtr->setPoints(points);
  emit currentScanChanged(scanId);
  if (myMapPtr)
  {
    QCoreApplication::postEvent(myMapPtr, new KxQEmitSignalEvent(KxQMap::UPDATE_EVENT_CODE));
    myMapPtr->repaintAllViews();
  }
}

void FWEMapScanner::handleMapDestroyed()
{
  QMutexLocker guard(&myMutex);
  qDebug("FWEMapScanner::handleMapDestroyed()");
  myMapPtr = nullptr;
}

void FWEMapScanner::customEvent(QEvent *event)
{
  if (event == nullptr)
    return;
  if (int(event->type()) == KxQEmitSignalEvent::EVENT_TYPE)
  {
    auto *e = static_cast<KxQEmitSignalEvent *>(event);
    switch (e->mySignalCode)
    {
    case SCANNING_CHANGED:
      if (e->myArg1 != nullptr)
        emit scanningChanged(e->myArg1->toBool());
      break;
    case REQUEST_IN_PROGRESS_CHANGED:
      if (e->myArg1 != nullptr && e->myArg2 != nullptr)
      {
        int request = e->myArg1->toInt();
        bool flag = e->myArg2->toBool();
        auto *window = qobject_cast<FWEEditScanWindow *>(myScanWindowPtr.data());
        const int modeBefore = window != nullptr ? window->displayMode() : 0;
        {
          QMutexLocker guard(&myMutex);
          myRequest = request;
          myIsRequestInProgress = flag;
        }
        emit requestInProgressChanged(request, flag);
        window = qobject_cast<FWEEditScanWindow *>(myScanWindowPtr.data());
        if (window != nullptr && window->displayMode() != modeBefore)
        {
          QMutexLocker guard(&myMutex);
          myIsFitPending = true;
          myNextRedrawIndex = 0;
        }
      }
      break;
    case SCANS_ADDED:
      showStatusMessage(tr("Registering scans..."));
      emit currentScanChanged(0);
      emit addScansComplete();
      break;
    case SCANS_REGISTERED:
      clearStatusMessage();
      emit registerScansComplete();
      break;
    case MAP_FILE_SAVED:
      if (e->myArg1 != nullptr)
        startMapReload(e->myArg1->toString());
      break;
    default:
      break;
    }
    return;
  }
  if (int(event->type()) == APPLY_REDRAWS_EVENT)
  {
    myIsApplyPosted = false;
    applyRedraws();
    return;
  }
  if (int(event->type()) == FWEMapScanRedrawEvent::EVENT_TYPE)
  {
    auto *e = static_cast<FWEMapScanRedrawEvent *>(event);
    {
      QMutexLocker guard(&myMutex);
      if (myNumPendingRedrawEvents <= 0)
      {
        KXQ_ASSERT_TEXT(false, "myNumPendingRedrawEvents > 0", UNIT);
        return;
      }
      // Taken over and drawn in slices: a full redraw of thousands of scans
      // holds no loop turn longer than a slice.
      auto *batch = new FWEMapScanRedrawEvent(e->myNumScans, e->myIsRedrawAll);
      batch->myScanInfos.swap(e->myScanInfos);
      batch->myMapStamp = e->myMapStamp;
      batch->myMapDataStamp = e->myMapDataStamp;
      batch->myBounds = e->myBounds;
      // A full redraw draws every scan again: the redraws before it go.
      if (batch->myIsRedrawAll && !myIsApplying)
        clearRedrawQueue();
      myRedrawQueue.append(batch);
    }
    // Drawn a slice per loop turn: the redraw events posted meanwhile
    // arrive together in one turn, and a slice for each held the turn for
    // as many slices.
    if (!myIsApplyPosted)
    {
      myIsApplyPosted = true;
      QCoreApplication::postEvent(this, new QEvent(QEvent::Type(APPLY_REDRAWS_EVENT)));
    }
    return;
  }
  if (int(event->type()) == FWEMapScanRequestEvent::EVENT_TYPE)
  {
    auto *e = static_cast<FWEMapScanRequestEvent *>(event);
    clearStatusMessage();
    emit requestComplete(e->myRequest, e->myIsSuccess, e->myExtraInfo);
    return;
  }
  QObject::customEvent(event);
}

void FWEMapScanner::handlePrefsChanged()
{
  FWEMapScannerUserPrefs *prefs = myUserPrefs;
  if (prefs == nullptr)
    return;
  int newMode = -1;
  {
    QMutexLocker guard(&myMutex);
    myIsBatchActive = myOpenBatchCount > 1 && prefs->isBatchMode();
    myScanMatchingMode = prefs->getScanMatchingMode();
    if (prefs->getScanMode() != myScanMode)
    {
      myScanMode = prefs->getScanMode();
      newMode = myScanMode;
    }
  }
  if (newMode >= 0)
    emit scanModeChanged(newMode);
}
