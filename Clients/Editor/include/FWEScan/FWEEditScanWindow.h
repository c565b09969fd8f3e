#ifndef FWEEDITSCANWINDOW_H
#define FWEEDITSCANWINDOW_H

#include "FWEConfig/FWEConfigPopulator.h"
#include "FWEMap/FWEEditMapWindow.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <list>
#include <string>

class FWEMap;
class KxC2dLightProcessor3d;
class KxConfig;
class KxFunctor;
class FWEMapScanMousePopupHandler;
class KxQConfigData;
class KxZ2dFile;
class QFile;
class QTemporaryFile;
class QTimer;

/// The edit window in which a scan log is turned into a map. Its view
/// first shows the scan growing as the scan controller registers it, then
/// a preview of the resulting map, and after promotion an ordinary map.
class FWEEditScanWindow : public FWEEditMapWindow, public FWEConfigPopulator
{
  Q_OBJECT

public:
  enum DisplayMode
  {
    UNKNOWN_DISPLAY_MODE = -1,
    SHOWING_SCAN = 0,
    SHOWING_COMPLETED_SCAN = 1,
    PREVIEWING_MAP = 2,
    PROMOTED_TO_MAP = 3
  };
  enum PostProcessingType
  {
    UNKNOWN_PROCESSING = -1,
    NO_PROCESSING = 0,
    LIGHT_PROCESSING = 1,
    GPS_PROCESSING = 2
  };
  enum PostProcessingStatus
  {
    POST_PROCESSING_NONE = 0,
    POST_PROCESSING_SAVING_SCAN = 1,
    POST_PROCESSING_SAVING_MAP = 2,
    POST_PROCESSING_RUNNING = 3,
    POST_PROCESSING_SUCCEEDED = 4,
    POST_PROCESSING_FAILED = 5,
    POST_PROCESSING_INTERRUPTED = 6,
    POST_PROCESSING_STATUS_COUNT = 7
  };
  enum EventCode
  {
    STATUS_EVENT_CODE = 23948,
    START_EVENT_CODE = 23949,
    FIT_EVENT_CODE = 85390
  };

  FWEEditScanWindow(const QString &filePathName, QWidget *parent, int openKind);
  ~FWEEditScanWindow() override;

  /// Makes the window of a "Scan" document (FWEWindowKinds).
  static FWEEditWindow *create(const QString &filePathName, bool isNew, const QString &format,
                               FWEEditWindow::EditWindowAddAction addAction);

  // Edit and map window
  QString fileFormat() override;
  int remoteTargetType() override;
  QString titleRobotName() override;
  QString titleFileName() override;
  bool canCut() override;
  bool canDraw() override;
  bool canSnap() override;
  bool canSelect() override;
  bool canSave() override;
  bool isEditable() override;
  bool isModified() override;
  bool isInsertInProgress() override;
  /// The item popup menu of the view: only once promoted.
  virtual bool isMapItemPopupOffered();
  QString filePathNameToOpen() override;
  KxQMap *createMap() override;
  KxQMapData *createMapData() override;
  FWEMapDataFlavor *createMapFlavor(const QString &format) override;
  FWEMapDataSaver *createMapSaver(const QString &format) override;
  QString fileFilter() override;
  QString defaultSaveAsFilePathName() override;
  QString saveAsCaption() override;
  using FWEEditMapWindow::doPreSave;
  bool doPreSave(const QString &filePathName, const QString &selectedFilter) override;
  bool isSaveAsAllowed(const QString &filePathName, const QString &filter) override;
  using FWEEditMapWindow::saveAs;
  int saveAs(const QString &filePathName, const QString &robotName,
             const QString &remoteFilePathName, const QString &selectedFilter,
             bool isCopy) override;
  bool saveZ2dFile(const char *z2dFilePathName) override;
  virtual bool saveZ2dFile(const char *z2dFilePathName, bool isWithOriginals);

  // Configuration populator
  bool addToConfig(KxConfigInterface *config, bool isManagerConfig) override;
  bool releaseConfig(KxConfigInterface *config) override;

  // Own operations
  virtual int isScanStarted();
  virtual void setScanStarted(int isStarted);
  virtual void setPostProcessingType(int type);
  virtual int postProcessingType();
  virtual bool hasPostProcessing();
  virtual bool doPostProcessing();
  virtual bool isPostProcessingInProgress();
  virtual bool cancelPostProcessing();
  virtual KxQConfigData *kestrixConfigData();
  virtual bool loadConfigData(const QStringList &requiredSections);
  virtual bool isPromotedToMap();
  virtual bool canAutoSave();
  virtual void promoteToMap(const QString &mapFilePathName);
  virtual void previewMap();
  virtual int displayMode();
  virtual QString scanFilePathName();
  virtual QString correctedScanFileName();
  virtual QString inMapFileName();
  virtual QString configFileName();
  virtual QString snapshotDir(int kind);
  virtual QString filePathNameForFilter(const QString &filePathName, const QString &selectedFilter);
  virtual bool isReadyForRequests();
  virtual bool verifyClose(const QString &question, bool isClosing);
  virtual bool confirmClose();
  virtual QString pendingMapFilePathName();
  virtual QString savedMapFilePathName();
  virtual void initScan(const QString &scanFilePathName);
  virtual bool isMapSavePending();
  virtual bool isSavedAsMap();
  virtual bool isMapUpToDate();
  int postProcessingStatus() const { return myPostProcessingStatus; }
  bool isSetupCancelled() const { return myIsSetupCancelled; }
  int openKind() const { return myOpenKind; }
  QTimer *openTimer() const { return myOpenTimer; }
  bool isBusyMessageShown() const { return myIsBusyMessageShown; }
  bool isStartOtherMessageShown() const { return myIsStartOtherMessageShown; }
  /// The light processor of the window (null without one).
  KxC2dLightProcessor3d *extraProcessor() const { return myExtraProcessor; }
  KxConfig *kestrixConfig() const { return myKestrixConfig; }
  /// Takes a robot configuration for the extra step, as a successful
  /// loadConfigData does.
  void setConfigData(KxQConfigData *configData);
  /// Copies the light processor's type links of these object types into
  /// the readings type registry.
  static void copyReadingsTypeLinks(const std::list<std::string> &types);
  /// The right-button menu of the view.
  FWEMapScanMousePopupHandler *popupHandler() const;
  /// The scan scene of the view, or null.
  FWEMap *scanMap();
  void setDisplayMode(int mode, const char *reason);

public slots:
  void save() override;
  virtual void handleRegisterScansComplete();
  virtual void handleRequestInProgressChanged(int request, bool isInProgress);
  virtual void handleRequestComplete(int request, bool isSuccess, const QString &errorMsg);
  virtual void handlePostProcessingRequestComplete(int request, bool isSuccess,
                                                   const QString &errorMsg);
  virtual void handleOpenTimeout();
  virtual void handleScanPrefsChanged();
  virtual void handleConfigChanged();
  /// The configuration dialog's Apply and Cancel over the robot's data.
  virtual void applyConfigDataChanges();
  virtual void revertConfigDataChanges();
  virtual void handleMapDataSaveComplete(bool isSuccess, const QString &errorMsg) override;
  virtual void handleMapItemsCreated();
  virtual void handleRobotConfigSaveToFileComplete(bool isSuccess, const QString &extraInfo);
  virtual void restartExtraProcessing();
  /// Fits the view around the scan drawn so far.
  virtual void fitScanInView();

signals:
  void promotedToMap(QString mapName);
  void postProcessingComplete(int status);
  void configDataSet();

protected:
  void polish() override;
  void customEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  /// A scan not yet made a map asks at its close in its own way.
  bool isCopyOfferedOnClose() override;

  virtual void handleExtraProcessingCompleted();
  virtual void handleExtraProcessingFailed();
  virtual void handleExtraProcessingTerminated();
  virtual void handleSetupCompleted();
  virtual void handleSetupCancelled();
  virtual bool checkPostProcessingStatus();
  virtual void startExtraProcessor();
  virtual void startPostProcessingSaves();
  virtual QString extraDataDirName();
  virtual bool addScanPrefsToZipFile(KxZ2dFile *zipFile);
  virtual bool createCorrectedScanTempFile();
  virtual bool createInMapTempFile();
  virtual bool createOutMapTempFile();
  virtual void createExtraProcessor();
  virtual void destroyExtraProcessor();
  virtual bool updateKestrixConfig();
  /// Makes the camera snapshots ready before the light processor reads
  /// them (nothing to do for a plain scan log).
  virtual void unpackSnapshots();
  /// Adds the trail robot and the scan items to the scan scene.
  virtual void installScanItems(FWEMap *map);

  // Shared with the scan package window, which works on the same state.
  void createOpenTimer();
  void startScan();
  void showSaveError(const QString &text);
  QTemporaryFile *createTempFile(const QString &pattern);
  void closeLater();
  /// After a light run: the processor's readings and cluster type links
  /// go to the registry the map items read.
  void copyReadingsTypeLinks();
  /// A processing file with something in it under its name.
  static bool hasFileData(QFile *file);

  int myOpenKind;
  int myIsScanStarted;
  bool myIsScansRegistered;
  bool myIsMapSavePending;
  bool myIsSavedAsMap;
  bool myIsMapUpToDate;
  int myDisplayMode;
  QString myPendingMapFilePathName;
  QString mySavedMapFilePathName;
  bool myIsCloseVerified;
  bool myIsInLoop;
  QTimer *myOpenTimer;
  bool myIsBusyMessageShown;
  bool myIsStartOtherMessageShown;
  int myPostProcessingType;
  QPointer<KxQConfigData> myConfigDataPtr;
  QMap<QString, bool> myTypeVisibility;
  bool myIsSavingCorrectedScan;
  bool myIsSavingInMap;
  bool myIsSavingRobotConfig;
  bool myIsExtraProcessingStarted;
  bool myIsExtraProcessingRequested;
  bool myIsSetupCompleted;
  bool myIsSetupCancelled;
  // Temporary files of the window's own, or members of an unpacked package.
  QFile *myCorrectedScanFile;
  QFile *myInMapFile;
  QFile *myOutMapFile;
  int myPostProcessingStatus;
  bool myIsModified;
  bool myIsFitPending;
  QPointer<FWEMapScanMousePopupHandler> myPopupHandler;
  KxConfig *myKestrixConfig;
  KxC2dLightProcessor3d *myExtraProcessor;
  bool myIsConfigChanged;
  KxFunctor *myResultCallbacks[3];
  KxFunctor *mySetupCallbacks[2];
};

#endif // FWEEDITSCANWINDOW_H
