#include "FWEMap/FWEMapScanner.h"

#include "FWEMap/FWEMapScannerProcessUserPrefs.h"
#include "FWEMap/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "FWEMap/ScanforgeWrapper.h"
#include "base/KxFunctor.h"
#include "scanengine/Scan.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QVariant>

#include <atomic>

namespace
{
const char* UNIT = "src/FWEMap/FWEMapScanner";
std::atomic<FWEMapScanner*> ourMapScanner{nullptr};
QMutex ourMapScannerMutex;

void clearMapScanner()
{
  FWEMapScanner* scanner = ourMapScanner.exchange(nullptr);
  if (scanner != nullptr)
    scanner->deleteLater();
}
} // namespace

FWEMapScanner* FWEMapScanner::getIt()
{
  FWEMapScanner* scanner = ourMapScanner.load();
  if (scanner != nullptr)
    return scanner;
  QMutexLocker guard(&ourMapScannerMutex);
  scanner = ourMapScanner.load();
  if (scanner == nullptr)
  {
    scanner = new FWEMapScanner();
    ourMapScanner.store(scanner);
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
                                               const QString& extraInfo)
  : KxQCustomEvent(EVENT_TYPE), myRequest(request), myIsSuccess(isSuccess),
    myExtraInfo(extraInfo)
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
    myReplayPosition(-1), myLastScanId(-1), myNumPendingRedrawEvents(0), myUserPrefs(nullptr),
    myProcessUserPrefs(new FWEMapScannerProcessUserPrefs(true, this)), myIsScanning(false)
{
  setObjectName(QStringLiteral("FWEMapScanner"));
}

FWEMapScanner::~FWEMapScanner()
{
  {
    QMutexLocker guard(&myMutex);
    killScanWrapper();
  }
  qDeleteAll(myFunctors);
  myFunctors.clear();
  FWEMapScanner* self = this;
  ourMapScanner.compare_exchange_strong(self, nullptr);
}

QString FWEMapScanner::requestName(int request)
{
  static const char* names[] = {"NULL_REQUEST",  "MAKE_MAP_REQUEST",        "CLEAN_REQUEST",
                                "UNCLEAN_REQUEST", "POST_PROCESSING_REQUEST", "SAVE_REQUEST"};
  if (request < 0 || request > 5)
    return QStringLiteral("UNKNOWN_REQUEST");
  return QString::fromLatin1(names[request]);
}

QString FWEMapScanner::displayModeName(int mode)
{
  static const char* names[] = {"SHOWING_SCAN", "SHOWING_COMPLETED_SCAN", "PREVIEWING_MAP",
                                "PROMOTED_TO_MAP"};
  if (mode < 0 || mode > 3)
    return QStringLiteral("UNKNOWN_DISPLAY_MODE");
  return QString::fromLatin1(names[mode]);
}

bool FWEMapScanner::initScan(const QString& scanFileName, QWidget* scanWindow)
{
  QMutexLocker guard(&myMutex);
  if (!KXQ_ASSERT_TEXT((!scanFileName.isNull()) && (scanWindow != nullptr),
                       "(!scanFileName.isNull()) && (scanWindow != NULL)", UNIT))
    return false;
  if (myIsScanning || myIsRequestInProgress)
    return false;
  if (myMapPtr)
    disconnect(myMapPtr, nullptr, this, nullptr);
  QCoreApplication::removePostedEvents(this, FWEMapScanRequestEvent::EVENT_TYPE);
  createScanWrapper();
  myScanFileName = scanFileName;
  myScanWindowPtr = scanWindow;
  myMapPtr = nullptr;
  setScanning(true);
  // The map scene of the window's map view.
  if (auto* view = scanWindow->findChild<KxQMapViewWidget*>())
    myMapPtr = view->map();
  else if (auto* view2 = qobject_cast<KxQMapViewWidget*>(scanWindow))
    myMapPtr = view2->map();
  if (myMapPtr)
    connect(myMapPtr, &QObject::destroyed, this, &FWEMapScanner::handleMapDestroyed);
  return true;
}

void FWEMapScanner::createScanWrapper()
{
  QMutexLocker guard(&myMutex);
  FWEMapScannerUserPrefs* prefs = userPrefs();
  if (!KXQ_ASSERT_TEXT(prefs != nullptr, "userPrefs() != NULL", UNIT))
    return;
  myScanMatchingMode = prefs->getScanMatchingMode();
  if (myScanWrapper != nullptr)
  {
    qDebug("FWEMapScanner::createScanWrapper() scanWrapper already exists");
    killScanWrapper();
  }
  // Guidance lines are offered only where the main window's settings list
  // them; that list comes with the main window's scan features.
  bool useGuidance = false;
  myScanWrapper = new ScanforgeWrapper(
    true, prefs->isUseLoopClosing() ? prefs->getMinLoopProbability() : 2.0, prefs->getMaxRange(),
    prefs->getRangeError(), prefs->getShiftError(), prefs->getAngleError(),
    prefs->getDriftError(), prefs->isUseGyroErrorModel(), prefs->getGyroError(),
    prefs->getCleanMaxRange(), prefs->getCleanGridSize(), prefs->getScanMode() == SCAN_MODE_RAW,
    prefs->getScanMatchingMode(), prefs->isMatchLasersOnSameHeight(), useGuidance,
    prefs->isMergeGuidanceLines(), prefs->getGuidanceLineMaxDist(),
    prefs->isAlignGuidanceToMainDir(), prefs->getGuidanceLineAlignDirIncrement(),
    prefs->isUseReflectorPosts(), prefs->isUseReflectorPostLoopClosing(), false, false);

  qDeleteAll(myFunctors);
  myFunctors.clear();
  auto* openOk = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processOpenSuccess);
  auto* openFail = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processOpenFailure);
  auto* added = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processScansProcessed);
  auto* registered = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processRegistered);
  auto* cleaned = new KxFunctorC<FWEMapScanner>(this, &FWEMapScanner::processCleaned);
  auto* redraw =
    new KxFunctor1C<FWEMapScanner, ScanforgeRedrawObject*>(this, &FWEMapScanner::processRedraw);
  myFunctors << openOk << openFail << added << registered << cleaned << redraw;
  ScanforgeWrapper::setOpenSuccessCallback(openOk);
  ScanforgeWrapper::setOpenFailureCallback(openFail);
  ScanforgeWrapper::setScansProcessedCallback(added);
  ScanforgeWrapper::setRegisteredCallback(registered);
  ScanforgeWrapper::setCleanedCallback(cleaned);
  ScanforgeWrapper::setRedrawCallback(redraw);
  const int formats[4] = {5, 1, 3, 2};
  for (int format : formats)
  {
    auto* ok = new KxFunctor2C<FWEMapScanner, const char*, int>(
      this, &FWEMapScanner::processSaveSuccess, nullptr, format);
    auto* fail =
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
  myScanWrapper->stopRunning();
  int tries = 0;
  while (!myScanWrapper->isThreadFinished() && tries < 20)
  {
    // The worker may be waiting for this lock in a callback.
    guard.unlock();
    QThread::msleep(100);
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
  ScanforgeWrapper* worker = myScanWrapper;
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

FWEMapScannerUserPrefs* FWEMapScanner::userPrefs()
{
  if (myUserPrefs == nullptr)
  {
    myUserPrefs = new FWEMapScannerUserPrefs(true, this);
    connect(myUserPrefs, &KxQUserPrefs::prefsChanged, this, &FWEMapScanner::handlePrefsChanged);
  }
  return myUserPrefs;
}

FWEMapScannerProcessUserPrefs* FWEMapScanner::processUserPrefs()
{
  return myProcessUserPrefs;
}

QWidget* FWEMapScanner::scanWindow()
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

void FWEMapScanner::setScanning(bool isScanning)
{
  if (isScanning == myIsScanning)
    return;
  myIsScanning = isScanning;
  QCoreApplication::postEvent(
    this, new KxQEmitSignalEvent(SCANNING_CHANGED, new QVariant(isScanning)));
}

bool FWEMapScanner::closeScan()
{
  QMutexLocker guard(&myMutex);
  releaseHold();
  if (myIsPaused)
  {
    myIsPaused = false;
    emit pausedChanged(false);
  }
  if (myScanWrapper == nullptr)
  {
    // Nothing runs: only the window is let go.
    setScanning(false);
    QCoreApplication::sendPostedEvents(this, KxQEmitSignalEvent::EVENT_TYPE);
    myScanWindowPtr = nullptr;
    myScanFileName = QString();
    return true;
  }
  killScanWrapper();
  qDeleteAll(myFunctors);
  myFunctors.clear();
  setScanning(false);
  setRequestInProgress(0, false);
  QCoreApplication::sendPostedEvents(this, 0);
  myScanWindowPtr = nullptr;
  qDebug("FWEMapScanner::closeScan() about to kill redraw events");
  QCoreApplication::removePostedEvents(this, KxQEmitSignalEvent::EVENT_TYPE);
  qDebug("FWEMapScanner::closeScan() finished killing redraw events");
  resetScan();
  if (myMapPtr)
    disconnect(myMapPtr, nullptr, this, nullptr);
  myMapPtr = nullptr;
  return true;
}

void FWEMapScanner::resetScan()
{
  {
    QMutexLocker guard(&myMutex);
    myScanWindowPtr = nullptr;
    myScanFileName = QString();
    myIsScanning = false;
    myIsRequestInProgress = false;
    myRequest = 0;
    myIsAddingScans = false;
    myCleanGridSize = 0;
    mySaveFileName = QString();
    mySaveFormat = 2;
    myStatusText = QString();
    myIsPaused = myIsStepping = myStepHoldWanted = false;
    myStepsAllowed = 0;
    myNextRedrawIndex = 0;
    myHighestDrawnIndex = -1;
    myReplayPosition = -1;
    myLastScanId = -1;
    myNumPendingRedrawEvents = 0;
    myIndexToScanId.clear();
    myIndexToPoints.clear();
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

void FWEMapScanner::lock(const char*)
{
  myMutex.lock();
}

void FWEMapScanner::unlock(const char*)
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
    emit requestComplete(request, false,
                         tr("The map scanner is busy processing another request."));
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

void FWEMapScanner::showStatusMessage(const QString& text)
{
  QMutexLocker guard(&myMutex);
  myStatusText = text;
}

void FWEMapScanner::clearStatusMessage()
{
  QMutexLocker guard(&myMutex);
  myStatusText = QString();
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
  FWEMapScannerUserPrefs* prefs = userPrefs();
  myCleanGridSize = prefs->getCleanGridSize();
  int request = myCleanGridSize > 0 ? CLEAN_REQUEST : UNCLEAN_REQUEST;
  myIsRequestInProgress = true;
  myRequest = request;
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(REQUEST_IN_PROGRESS_CHANGED,
                                                           new QVariant(request),
                                                           new QVariant(true)));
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
  FWEMapScannerUserPrefs* prefs = userPrefs();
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
  QMutexLocker guard(&myMutex);
  myProcessingTime += int(myAddClock.elapsed());
  qDebug("FWEMapScanner::processScansProcessed() took %i msecs", myProcessingTime);
  myIsAddingScans = false;
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SCANS_ADDED));
}

void FWEMapScanner::processRegistered()
{
  QMutexLocker guard(&myMutex);
  myProcessingTime += int(myAddClock.elapsed());
  qDebug("FWEMapScanner::processRegistered() took %i msecs", myProcessingTime);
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

void FWEMapScanner::processSaveSuccess(const char* extraInfo, int fileFormat)
{
  if (fileFormat != 2)
  {
    reportSaveComplete(extraInfo);
    return;
  }
  qDebug("FWEMapScanner::processSaveSuccess() map file processing took %i seconds",
         myProcessingTime / 1000);
  // The saved map is stamped with the scan's details by the map window's
  // toolkit; until that reload exists the save ends here.
  reportSaveComplete(extraInfo);
}

void FWEMapScanner::reportSaveComplete(const char* extraInfo)
{
  setRequestInProgress(SAVE_REQUEST, false);
  {
    QMutexLocker guard(&myMutex);
    mySaveFileName = QString();
  }
  QCoreApplication::postEvent(
    this, new FWEMapScanRequestEvent(SAVE_REQUEST, true,
                                     extraInfo != nullptr ? QString::fromUtf8(extraInfo)
                                                          : QString()));
}

void FWEMapScanner::processSaveFailure(int)
{
  setRequestInProgress(SAVE_REQUEST, false);
  QString name;
  {
    QMutexLocker guard(&myMutex);
    name = mySaveFileName;
    mySaveFileName = QString();
  }
  QCoreApplication::postEvent(
    this, new FWEMapScanRequestEvent(SAVE_REQUEST, false,
                                     tr("An error occurred while saving %1").arg(name)));
}

void FWEMapScanner::processRedraw(ScanforgeRedrawObject* redrawObject)
{
  {
    QMutexLocker objectGuard(&myRedrawObjectMutex);
    myCurrentRedrawObject = redrawObject;
  }
  int start = 0;
  {
    // Waits here while the GUI thread holds a pause or step hold.
    QMutexLocker guard(&myMutex);
    myReplayPosition = -1;
    if (!KXQ_ASSERT_TEXT(redrawObject != nullptr, "redrawObject != NULL", UNIT))
    {
      QMutexLocker objectGuard(&myRedrawObjectMutex);
      myCurrentRedrawObject = nullptr;
      return;
    }
    // While scans are added only the new ones are sent; afterwards, all.
    start = myIsAddingScans ? myNextRedrawIndex : 0;
    if (start > redrawObject->myNumScans)
      start = 0;
    // Stepping lets one new scan through per step: a callback with a new
    // scan and no step left waits here until the next step or a stop.
    if (myIsStepping && redrawObject->myNumScans > start)
    {
      while (myIsStepping && myStepsAllowed <= 0 && myScanWrapper != nullptr &&
             myScanWrapper->getRunning())
      {
        guard.unlock();
        QThread::msleep(5);
        guard.relock();
      }
      if (myIsStepping && myStepsAllowed > 0)
        --myStepsAllowed;
    }
    ++myNumPendingRedrawEvents;
  }
  {
    QMutexLocker objectGuard(&myRedrawObjectMutex);
    myCurrentRedrawObject = nullptr;
  }
  int n = redrawObject->myNumScans;
  auto* event = new FWEMapScanRedrawEvent(n - start, start == 0);
  for (int i = start; i < n; ++i)
  {
    FWEMapScanInfo info;
    info.myIndex = i;
    info.myIsLast = (i == n - 1);
    const Scan* scan = redrawObject->myScans != nullptr ? redrawObject->myScans[i] : nullptr;
    if (scan != nullptr)
    {
      info.myScanId = int(scan->id);
      info.myPoseX = scan->pose.pose.x;
      info.myPoseY = scan->pose.pose.y;
      info.myPoseTh = scan->pose.pose.th / (3.1415926535 / 180);
      const ScanPoint* points = ScanPoints(scan);
      info.myPoints.reserve(scan->count);
      for (int k = 0; k < scan->count; ++k)
        info.myPoints.append(QPoint(int(points[k].x), int(points[k].y)));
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

void FWEMapScanner::redrawMap(FWEMapScanRedrawEvent* event)
{
  QMutexLocker guard(&myMutex);
  if (event == nullptr)
    return;
  for (const FWEMapScanInfo& info : event->myScanInfos)
  {
    myHighestDrawnIndex = qMax(myHighestDrawnIndex, info.myIndex);
    myIndexToScanId[info.myIndex] = info.myScanId;
    myIndexToPoints[info.myIndex] = info.myPoints;
    myNextRedrawIndex = info.myIndex + 1;
  }
}

void FWEMapScanner::releaseHold()
{
  QMutexLocker guard(&myMutex);
  if (myIsHeld)
  {
    myIsHeld = false;
    myMutex.unlock();
  }
}

bool FWEMapScanner::isPaused()
{
  QMutexLocker guard(&myMutex);
  return myIsPaused;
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

void FWEMapScanner::setPaused(bool isPaused)
{
  QMutexLocker guard(&myMutex);
  if (isPaused == myIsPaused)
    return;
  if (!KXQ_ASSERT_TEXT(myIsAddingScans, "myIsAddingScans", UNIT))
    return;
  myIsPaused = isPaused;
  if (isPaused)
  {
    if (!myIsHeld)
    {
      // Held past this call: the worker stops at its next redraw.
      myMutex.lock();
      myIsHeld = true;
    }
  }
  else
  {
    myIsStepping = false;
    myStepHoldWanted = false;
    myStepsAllowed = 0;
    myReplayPosition = -1;
    myAddClock.restart();
    releaseHold();
  }
  emit pausedChanged(isPaused);
}

void FWEMapScanner::step()
{
  QMutexLocker guard(&myMutex);
  if (!KXQ_ASSERT_TEXT(myIsAddingScans, "myIsAddingScans", UNIT))
    return;
  bool paused = false;
  if (!myIsPaused)
  {
    myIsPaused = true;
    paused = true;
  }
  myIsStepping = true;
  myReplayPosition = -1;
  // One more scan, then the worker waits again.
  ++myStepsAllowed;
  releaseHold();
  if (paused)
    emit pausedChanged(true);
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

void FWEMapScanner::showScan(int index)
{
  QMutexLocker guard(&myMutex);
  int scanId = myIndexToScanId.value(index, -1);
  if (!KXQ_ASSERT_TEXT(scanId >= 0, "rewindId >= 0", UNIT))
    return;
  emit currentScanChanged(scanId);
}

void FWEMapScanner::handleMapDestroyed()
{
  QMutexLocker guard(&myMutex);
  myMapPtr = nullptr;
}

void FWEMapScanner::customEvent(QEvent* event)
{
  if (event == nullptr)
    return;
  if (int(event->type()) == KxQEmitSignalEvent::EVENT_TYPE)
  {
    auto* e = static_cast<KxQEmitSignalEvent*>(event);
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
        {
          QMutexLocker guard(&myMutex);
          myRequest = request;
          myIsRequestInProgress = flag;
        }
        emit requestInProgressChanged(request, flag);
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
    default:
      break;
    }
    return;
  }
  if (int(event->type()) == FWEMapScanRedrawEvent::EVENT_TYPE)
  {
    auto* e = static_cast<FWEMapScanRedrawEvent*>(event);
    QMutexLocker guard(&myMutex);
    if (myNumPendingRedrawEvents <= 0)
    {
      KXQ_ASSERT_TEXT(false, "myNumPendingRedrawEvents > 0", UNIT);
      return;
    }
    --myNumPendingRedrawEvents;
    redrawMap(e);
    if (myIsAddingScans && !e->myScanInfos.isEmpty())
    {
      int scanId = e->myScanInfos.last().myScanId;
      if (scanId > myLastScanId)
      {
        myLastScanId = scanId;
        emit currentScanChanged(scanId);
      }
    }
    return;
  }
  if (int(event->type()) == FWEMapScanRequestEvent::EVENT_TYPE)
  {
    auto* e = static_cast<FWEMapScanRequestEvent*>(event);
    clearStatusMessage();
    emit requestComplete(e->myRequest, e->myIsSuccess, e->myExtraInfo);
    return;
  }
  QObject::customEvent(event);
}

void FWEMapScanner::handlePrefsChanged()
{
}
