#ifndef FWEMAPSCANNER_H
#define FWEMAPSCANNER_H

#include "KxQCore/KxQCustomEvent.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QWidget>

class FWEMapScannerProcessUserPrefs;
class FWEMapScannerUserPrefs;
class KxFunctor;
class KxQMap;
class ScanforgeRedrawObject;
class ScanforgeWrapper;

/// A request has ended: posted by the controller to itself.
class FWEMapScanRequestEvent : public KxQCustomEvent
{
public:
  enum { EVENT_TYPE = 46234 };
  FWEMapScanRequestEvent(int request, bool isSuccess, const QString& extraInfo);
  ~FWEMapScanRequestEvent() override;

  int myRequest;
  bool myIsSuccess;
  QString myExtraInfo;
};

/// The one controller through which a scan window turns a scan log into a
/// map: it owns the engine worker, serves one request at a time and turns
/// the worker's callbacks into posted events and signals on the GUI thread.
class FWEMapScanner : public QObject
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
  static FWEMapScanner* getIt();

  ~FWEMapScanner() override;

  /// Attaches a scan window (any widget until the scan window exists) and
  /// its scan file; refused while scanning.
  virtual bool initScan(const QString& scanFileName, QWidget* scanWindow);
  virtual bool isScanning();
  /// The scan settings, made on first use.
  virtual FWEMapScannerUserPrefs* userPrefs();
  virtual FWEMapScannerProcessUserPrefs* processUserPrefs();
  virtual QWidget* scanWindow();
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
  virtual void showStatusMessage(const QString& text);
  virtual void clearStatusMessage();
  virtual QString statusMessage();
  virtual void lock(const char* caller = nullptr);
  virtual void unlock(const char* caller = nullptr);

  // Worker callbacks: worker thread, post events only.
  virtual void processOpenSuccess();
  virtual void processOpenFailure();
  virtual void processSaveSuccess(const char* extraInfo, int fileFormat);
  virtual void processSaveFailure(int fileFormat);
  virtual void processScansProcessed();
  virtual void processRegistered();
  virtual void processCleaned();
  virtual void processRedraw(ScanforgeRedrawObject* redrawObject);
  virtual void reportSaveComplete(const char* extraInfo);

signals:
  void scanningChanged(bool isScanning);
  void requestInProgressChanged(int request, bool isRequestInProgress);
  void requestComplete(int request, bool isSuccess, const QString& extraInfo);
  void currentScanChanged(int scanId);
  void addScansComplete();
  void registerScansComplete();

public slots:
  /// Detaches the scan window and ends its worker; always true.
  virtual bool closeScan();
  virtual void makeMap();
  virtual void clean();
  virtual void unClean();
  virtual void saveAs(QString outFileName, int fileFormat);

protected:
  FWEMapScanner();
  void customEvent(QEvent* event) override;
  virtual void createScanWrapper();
  virtual void killScanWrapper();
  virtual void resetScan();

private slots:
  void handlePrefsChanged();
  void handleMapDestroyed();

private:
  QRecursiveMutex myMutex;
  ScanforgeWrapper* myScanWrapper;
  QList<KxFunctor*> myFunctors;
  QPointer<KxQMap> myMapPtr;
  bool myIsRequestInProgress;
  int myRequest;
  bool myIsAddingScans;
  int myCleanGridSize;
  QString mySaveFileName;
  int mySaveFormat;
  QString myStatusText;
  QElapsedTimer myAddClock;
  int myProcessingTime;
  int myScanMatchingMode;
  FWEMapScannerUserPrefs* myUserPrefs;
  FWEMapScannerProcessUserPrefs* myProcessUserPrefs;
  QPointer<QWidget> myScanWindowPtr;
  QString myScanFileName;
  bool myIsScanning;
};

#endif // FWEMAPSCANNER_H
