#ifndef FWEMAPSCANNER_H
#define FWEMAPSCANNER_H

#include "FWECore/FWEScanProcessing.h"
#include "KxQCore/KxQCustomEvent.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPolygon>
#include <QVector>
#include <QVector3D>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <condition_variable>

class FWEMap;
class FWEMapRobotWithTrail;
class FWEMapScannerProcessUserPrefs;
class FWEMapScannerUserPrefs;
class FWERobotWithTrailData;
class KxFunctor;
class KxQMap;
class KxQMapItem;
class KxQPoly3dData;
class KxQPolyData;
class QTimer;
class ScanforgeRedrawObject;
class ScanforgeWrapper;

/// A request has ended: posted by the controller to itself.
class FWEMapScanRequestEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 46234
  };
  FWEMapScanRequestEvent(int request, bool isSuccess, const QString &extraInfo);
  ~FWEMapScanRequestEvent() override;

  int myRequest;
  bool myIsSuccess;
  QString myExtraInfo;
};

/// One scan as a redraw event carries it: copies of its points and pose.
struct FWEMapScanInfo
{
  int myIndex = 0;
  int myScanId = 0;
  QPolygon myPoints;
  /// Two points per guidance line.
  QPolygon myLinePoints;
  /// Reflector posts: x, y and radius.
  QVector<QVector3D> myCircles;
  double myPoseX = 0;
  double myPoseY = 0;
  double myPoseTh = 0; // degrees
  bool myIsLast = false;
};

/// Scans to draw, made on the worker thread from its redraw object.
class FWEMapScanRedrawEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 45623
  };
  FWEMapScanRedrawEvent(int numScans, bool isRedrawAll);
  ~FWEMapScanRedrawEvent() override;

  int myNumScans;
  bool myIsRedrawAll;
  QList<FWEMapScanInfo> myScanInfos;
  /// The scene and its map data when the event was made (replaced: skip).
  const void *myMapStamp = nullptr;
  const void *myMapDataStamp = nullptr;
  /// The first scan info not drawn yet: a large event is drawn a slice
  /// per loop turn.
  int myNextInfo = 0;
  /// The box around every scan point of the event (null when none).
  QRect myBounds;
  bool myIsGridReserved = false;
  /// A full redraw first clears the scene's tiles, a part per slice too:
  /// the next tile to clear, and whether all are.
  int myNextTile = 0;
  bool myIsCleared = false;
  bool isDrawn() const
  {
    return myNextInfo >= myScanInfos.size() && (!myIsRedrawAll || myIsCleared);
  }
};

/// The one controller through which a scan window turns a scan log into a
/// map: it owns the engine worker, serves one request at a time and turns
/// the worker's callbacks into posted events and signals on the GUI thread.
class FWEMapScanner : public QObject, public FWEScanProcessing
{
  Q_OBJECT

public:
  enum ScanMode
  {
    SCAN_MODE_NORMAL = 0,
    SCAN_MODE_RAW = 1
  };
  enum RequestKind
  {
    NULL_REQUEST = 0,
    MAKE_MAP_REQUEST = 1,
    CLEAN_REQUEST = 2,
    UNCLEAN_REQUEST = 3,
    POST_PROCESSING_REQUEST = 4,
    SAVE_REQUEST = 5
  };
  enum
  {
    /// Plain event: the next slice of the queued redraws is drawn.
    APPLY_REDRAWS_EVENT = 47333,
    /// The longest the GUI thread draws queued redraws in one loop turn.
    APPLY_SLICE_MS = 15,
    /// Tiles a full redraw clears between two looks at the slice's clock.
    CLEAR_TILES_AT_ONCE = 2048,
    /// Scans a full redraw copies between two looks at a pause.
    HOLD_EVERY_SCANS = 64,
    /// Redraws of this many scans or more are freed on a worker.
    FREE_ON_WORKER_SCANS = 256,
    /// Fast-forward: scans replayed per second is 1000 / this.
    FAST_FORWARD_MS = 100
  };
  enum ScanProcessingType
  {
    UNKNOWN_PROCESSING = -1,
    NO_PROCESSING = 0,
    LIGHT_PROCESSING = 1,
    GPS_PROCESSING = 2
  };
  enum SignalCode
  {
    SCANNING_CHANGED = 37201,
    REQUEST_IN_PROGRESS_CHANGED = 37202,
    SCANS_ADDED = 37203,
    SCANS_REGISTERED = 37204,
    MAP_FILE_SAVED = 37205
  };

  static QString requestName(int request);
  static QString displayModeName(int mode);

  /// The controller, made on first use; deleted with the application.
  static FWEMapScanner *getIt();
  /// The controller when it was made, else null (never makes it).
  static FWEMapScanner *existingIt();
  /// Whether the processing has fast-forwarded its batch to the end; the
  /// configurations it used stay alive then. No processing runs here yet.
  bool isFastForwardDone() const override { return myIsFastForwardDone; }

  ~FWEMapScanner() override;

  /// Attaches a scan window (any widget until the scan window exists) and
  /// its scan file; refused while scanning.
  virtual bool initScan(const QString &scanFileName, QWidget *scanWindow);
  virtual bool isScanning();
  /// The scan settings, made on first use.
  virtual FWEMapScannerUserPrefs *userPrefs();
  virtual FWEMapScannerProcessUserPrefs *processUserPrefs();
  virtual QWidget *scanWindow();
  virtual QString scanFileName();
  /// "/scanMode" of the settings; 0 before they exist.
  virtual int scanMode();
  virtual void setScanning(bool isScanning);
  virtual bool isRequestInProgress();
  /// The request in progress (0 when none).
  virtual int requestInProgress();
  /// Whether a worker exists now.
  virtual bool hasScanWrapper();
  virtual bool validateState(int request);
  virtual void setRequestInProgress(int request, bool inProgress);
  virtual void showStatusMessage(const QString &text);
  virtual void clearStatusMessage();
  virtual QString statusMessage();
  virtual void lock(const char *caller = nullptr);
  virtual void unlock(const char *caller = nullptr);

  // Worker callbacks: worker thread, post events only.
  virtual void processOpenSuccess();
  virtual void processOpenFailure();
  virtual void processSaveSuccess(const char *extraInfo, int fileFormat);
  virtual void processSaveFailure(int fileFormat);
  virtual void processScansProcessed();
  virtual void processRegistered();
  virtual void processCleaned();
  virtual void processRedraw(ScanforgeRedrawObject *redrawObject);
  /// Asked by the engine between its pieces of work: waits here while
  /// paused (or until the next step), so that a pause holds a long
  /// piece of work too and the run resumes where it was.
  virtual void processPausePoint();
  /// While stepping with no step left, waits (the guard of myMutex held
  /// between looks) until a step, the end of stepping or of the run.
  void waitForStep(QMutexLocker &guard);
  /// Takes myMutex on the worker thread (the caller unlocks it once),
  /// holding it no further: a wait for the GUI thread's pause hold to be
  /// released is a pause point, which isWorkerHeld shows.
  void lockOnWorker();
  /// Paused or stepping: the drawn tiles shown in the views' next paint.
  void showDrawnNow();
  /// Whether the worker waits in a pause, at a redraw or between two
  /// pieces of the engine's work.
  bool isWorkerHeld();
  virtual void reportSaveComplete(const char *extraInfo);
  virtual bool isPaused();
  /// Highest scan index drawn so far, -1 before any.
  virtual int highestDrawnIndex();
  /// Scan index shown in replay, -1 while following the worker.
  virtual int replayPosition();
  virtual bool isAddingScans();
  /// The scans are added and the worker registers them all: a pause or a
  /// step holds it between two pieces of that work.
  virtual bool isRegisteringScans();

  // Batches of scan files opened together.
  virtual bool isBatchInProgress();
  virtual void newPendingBatch();
  virtual void addBatchFile(const QString &name);
  virtual void closePendingBatch();
  virtual QString batchStartFile(const QString &name);
  virtual void removeBatchFile(const QString &name);

  /// The robot-with-trail item of the scan window's map, or null.
  virtual FWEMapRobotWithTrail *mapRobot();
  /// -1 unreadable, 0 plain, 1 ceiling lights, 2 GPS.
  virtual int determineScanProcessingType(const QString &fileName);
  /// Asks the scan window (the attached one when null) for its extra
  /// processing.
  virtual void doPostProcessing(QWidget *window = nullptr);
  /// Binds the controller to the scan window's map scene and its items.
  virtual void connectMap();
  /// Copies of the scan points the redraw events carried, by scan index.
  QPolygon drawnScanPoints(int index);
  /// Pose (x, y mm, heading degrees) of a drawn scan id; false when none.
  bool drawnScanPose(int scanId, double *x, double *y, double *th);
  /// Redraw figures: redraw callbacks seen, full redraws asked, events
  /// drawn, and the longest drawing of one event (ms).
  int redrawCallbackCount();
  int redrawAllCount();
  int redrawEventCount();
  int maxRedrawMs();

signals:
  void scanningChanged(bool isScanning);
  void requestInProgressChanged(int request, bool isRequestInProgress);
  void requestComplete(int request, bool isSuccess, const QString &extraInfo);
  void currentScanChanged(int scanId);
  void addScansComplete();
  void registerScansComplete();
  void pausedChanged(bool isPaused);
  void postProcessingChanged(bool isPostProcessing, int status);
  void mapBoundsChanged();
  void scanModeChanged(int newMode);

public slots:
  /// Detaches the scan window and ends its worker; always true.
  virtual bool closeScan();
  virtual void makeMap();
  virtual void clean();
  virtual void unClean();
  virtual void saveAs(QString outFileName, int fileFormat);
  virtual void setPaused(bool isPaused);
  virtual void step();
  virtual void rewind();
  virtual bool rewindTo(int scanId);

protected:
  FWEMapScanner();
  void customEvent(QEvent *event) override;
  virtual void createScanWrapper();
  virtual void killScanWrapper();
  virtual void resetScan();
  /// Draws the event's scans from its myNextInfo on, until the slice's
  /// time is up.
  virtual void redrawMap(FWEMapScanRedrawEvent *event);
  /// Draws a slice of the queued redraws; posts itself again while some
  /// are left.
  void applyRedraws();
  /// Drops the queued redraws, counted as drawn for the worker.
  void clearRedrawQueue();
  /// Deletes the redraws, those of many scans on a worker.
  static void disposeRedraws(const QList<FWEMapScanRedrawEvent *> &batches);
  virtual void showScan(int index);
  /// Gives up a pause or step hold of the lock, if one is held.
  void releaseHold();
  FWEMap *scanMap();
  void stopFastForward();
  void showItem(KxQMapItem *item, bool isShown);
  void startMapReload(const QString &mapFileName);
  void endMapReload();
  /// Ends the save in progress as failed, with the system's reason when
  /// one is known.
  void reportSaveFailure(const QString &reason);

private slots:
  void handleRedrawTimeout();
  void handleRedrawAllTimeout();
  void handleAddScansComplete();
  void handleRegisterScansComplete();
  void handlePostProcessingComplete(int status);
  void handleMapDataLoaded(const QString &mapIdText, bool isReload);
  void handleMapReadComplete(bool isSuccess, const QString &errorMsg);
  void handleMapSaveComplete(bool isSuccess, const QString &errorMsg);
  void handlePrefsChanged();
  void handleMapDestroyed();
  void handleMapItemsCreated();
  void handleFastForward();

private:
  QRecursiveMutex myMutex;
  ScanforgeWrapper *myScanWrapper;
  QList<KxFunctor *> myFunctors;
  QPointer<KxQMap> myMapPtr;
  bool myIsRequestInProgress;
  int myRequest;
  bool myIsAddingScans;
  bool myIsRegistering = false;
  int myCleanGridSize;
  QString mySaveFileName;
  int mySaveFormat;
  QString myStatusText;
  QElapsedTimer myAddClock;
  int myProcessingTime;
  int myScanMatchingMode;
  // The redraw object the worker's callback is copying from.
  QMutex myRedrawObjectMutex;
  ScanforgeRedrawObject *myCurrentRedrawObject;
  bool myIsPaused;
  bool myIsStepping;
  // The pause hold, set and released by the GUI thread under myMutex: the
  // worker waits at its pause points while it is set. No lock is kept past
  // a call: the GUI thread runs dialogs and other event loops meanwhile.
  bool myIsHeld;
  std::condition_variable_any myHoldReleased;
  bool myStepHoldWanted;
  int myStepsAllowed;
  int myNextRedrawIndex;
  int myHighestDrawnIndex;
  int myReplayPosition;
  int myLastScanId;
  int myNumPendingRedrawEvents;
  QMap<int, int> myIndexToScanId;
  QMap<int, QPolygon> myIndexToPoints;
  // Redraw bookkeeping (worker and GUI thread, under the lock).
  int myNumPendingRedrawAllEvents;
  int mySkippedCount;
  bool myIsFitPending;
  bool myIsRedrawPending;
  bool myIsRedrawAllPending;
  int myRedrawCounter;
  bool myIsBoundsChanged;
  int myCallbackCount;
  int myRedrawAllCount;
  int myRedrawEventCount;
  int myRedrawAvgMs;
  int myMaxRedrawMs;
  QElapsedTimer myCallbackClock;
  int myCallbackAvgMs;
  QElapsedTimer myRedrawAllClock;
  int myRedrawAllAvgMs;
  // Copies of the redraw tuning, taken when a map is made.
  bool myIsRedrawOnTimer;
  bool myIsRedrawAllOnTimer;
  int myRedrawInterval;
  int myRedrawAllThreshold;
  int myMaxPendingCount;
  int myMaxSkipCount;
  bool myIsFlushX;
  QTimer *myRedrawTimer;
  QTimer *myRedrawAllTimer;
  QTimer *myFastForwardTimer;
  bool myIsFastForwardDone = false;
  struct DrawnPose
  {
    double x, y, th;
  };
  QMap<int, DrawnPose> myScanIdToPose;
  // Redraws received and not wholly drawn yet, oldest first (GUI thread).
  QList<FWEMapScanRedrawEvent *> myRedrawQueue;
  // The next slice is posted (APPLY_REDRAWS_EVENT) or on myApplyTimer.
  bool myIsApplyPosted = false;
  bool myIsApplying = false;
  // Starts the slices after the first: posted events run back to back, so
  // a slice per posted event kept the loop's timers waiting two slices.
  QTimer *myApplyTimer = nullptr;
  // Started by each slice of queued redraws.
  QElapsedTimer mySliceClock;
  // The worker waits for the pause hold (worker writes, GUI reads).
  std::atomic<bool> myIsWorkerHeld{false};
  // Set while a pause or a step may hold the worker: without it a pause
  // point goes on at once, with no look at the lock.
  std::atomic<bool> myIsHoldWanted{false};
  // The scene's items the controller fills.
  QPointer<FWEMapRobotWithTrail> myRobotItemPtr;
  QPointer<FWERobotWithTrailData> myRobotDataPtr;
  QPointer<KxQMapItem> myPointsItemPtr;
  QPointer<KxQPolyData> myPointsDataPtr;
  QPointer<KxQMapItem> myLinesItemPtr;
  QPointer<KxQPolyData> myLinesDataPtr;
  QPointer<KxQMapItem> myReflectorsItemPtr;
  QPointer<KxQPoly3dData> myReflectorsDataPtr;
  // Reload of a saved map, to stamp it with the scan's record.
  int mySaveRobotId;
  QString myReloadFileName;
  // Batches.
  int myOpenBatchCount;
  QStringList myPendingBatchFiles;
  QMap<QString, QString> myBatchStartFiles;
  bool myIsBatchClosed;
  bool myIsBatchActive;
  int myScanMode;
  FWEMapScannerUserPrefs *myUserPrefs;
  FWEMapScannerProcessUserPrefs *myProcessUserPrefs;
  QPointer<QWidget> myScanWindowPtr;
  QString myScanFileName;
  bool myIsScanning;
};

#endif // FWEMAPSCANNER_H
