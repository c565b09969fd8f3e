#ifndef FWEEDITMAPWINDOW_H
#define FWEEDITMAPWINDOW_H

#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMapDocument.h"
#include "FWEMap/FWEHasMapView.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQRobot/KxQConfigData.h"

#include <QPointer>
#include <QStringList>

class FWEMapWallSnapper;
class FWEActionsRobotMapTools;
class FWEActionsDraw;
class FWEActionsMap;
class FWEEditDialogMapItem;
class FWEEditMapWindowUserPrefs;
class FWETaskUndoProxyModel;
class FWEUndoProxyModel;
class FWEImageUserPrefs;
class FWERobotLostStatusDialog;
class QDialog;
class FWEMapDataFlavor;
class FWEMapDataSaver;
class FWEMapInserter;
class FWEMapReloadDialog;
class FWEMapViewEditableModeManager;
class FWEPaneMap;
class KxQCoordDataSubject;
class KxQMap;
class KxQMapCoordItem;
class KxQMapData;
class KxQPseudoTabWidget;
class KxQTaskData;
class QMessageBox;
class QShowEvent;
class QSplitter;

/// The document window of one map: a map file, a zipped map package, a new
/// map or the local copy of a robot's map. It reads and writes its map
/// through a local robot toolkit of its own, shows it in its map pane, and
/// saves it in stages through the saver of its format.
class FWEEditMapWindow : public FWEEditWindow, public FWEHasMapView, public FWEMapDocument
{
  Q_OBJECT

public:
  enum PaneId
  {
    MAP_PANE = 0,
    DRAW_PANE = 1,
    ROUTE_PANE = 2,
    ROBOT_PANE = 3,
    PANE_COUNT = 4
  };

  /// Results of saveAs and the image exports.
  enum SaveResult
  {
    SAVE_DONE = 0,
    SAVE_CHANGE_SETTINGS = 1,
    SAVE_FAILED = 2
  };

  FWEEditMapWindow(const QString &filePathName, QWidget *parent, const char *name, bool isNew,
                   const QString &format);
  ~FWEEditMapWindow() override;

  /// The proxies that turn edits of the window's task and parameter
  /// models into commands on its undo stack.
  FWETaskUndoProxyModel *taskUndoProxyModel() const;
  FWEUndoProxyModel *undoProxyModel() const;
  /// The main window's creator of both kinds.
  static FWEEditWindow *create(const QString &filePathName, bool isNew, const QString &format,
                               FWEEditWindow::EditWindowAddAction addAction);

  // Edit window
  QString fileFormat() override;
  int remoteTargetType() override;
  bool isSearchable() override;
  QWidget *searchOptions() override;
  QWidget *searchResults() override;
  void setEditable(bool isEditable) override;
  QString fileFilter() override;
  QString defaultSaveAsFilePathName() override;
  QString saveAsCaption() override;
  bool doPreSave() override;
  /// Before a Save As under an image format: the image settings (false
  /// cancels).
  virtual bool doPreSave(const QString &filePathName, const QString &selectedFilter);
  QString saveAsFilePathName(const QString &filePathName, const QString &filter) override;
  virtual QString saveAsFilePathName(const QString &filePathName, const QString &selectedFilter,
                                     bool clean, bool *changed);
  /// A map also writes its checksum file beside it.
  QStringList savedFilePathNames(const QString &filePathName,
                                 const QString &selectedFilter) override;
  bool saveAs(const QString &filePathName, const QString &filter) override;
  /// Starts a save under a new name or format; a SaveResult.
  virtual int saveAs(const QString &filePathName, const QString &robotName,
                     const QString &remoteFilePathName, const QString &selectedFilter, bool isCopy);
  bool blockingSave() override;
  bool blockingSaveAs(const QString &filePathName, const QString &filter) override;
  virtual bool blockingSaveAs(const QString &filePathName, const QString &robotName,
                              const QString &remoteFilePathName, const QString &selectedFilter,
                              bool isCopy);
  /// Waits for the saver's last stage; true once the file is written.
  bool waitForSave() override;
  void setSaveInProgress(bool isInProgress) override;
  bool isSaveInProgress() override;
  bool canCut() override;
  bool canDraw() override;
  bool canSnap() override;
  bool canSelect() override;
  bool canSave() override;
  bool confirmSave(int robotId) override;
  FWEUndoStack *undoStack() override;
  /// The window's item dialog, made on first use.
  virtual FWEEditDialogMapItem *editItemDialog();

  // Deleting objects with the tasks that refer to them
  /// One line "       %1\n" per list (display name) holding a counted
  /// referencing task, leaving out the top-level list of the index; the
  /// counted tasks are appended to keptTasks.
  virtual QString filterReferencingTasks(const QList<KxQTaskData *> &refTasks,
                                         QList<KxQTaskData *> *keptTasks,
                                         int topLevelTaskListIndex);
  /// For the object of a coordinate task row: asks when task lists or the
  /// configuration refer to it, then pushes the removal of the references;
  /// false when refused, cancelled or a check failed.
  virtual bool deleteCoordItem(const QModelIndex &taskIndex);
  /// Before coordData is deleted: asks when tasks refer to it (the answer
  /// may cover the other objects of its type in coordList) and removes the
  /// referencing tasks; true when coordData may go. The objects decided
  /// here are appended to coordListConfirmedOut.
  virtual bool confirmDeleteReferencedItems(KxQCoordDataSubject *coordData,
                                            const QList<KxQCoordDataSubject *> *coordList,
                                            QList<KxQCoordDataSubject *> *coordListConfirmedOut,
                                            const QString &deleteButtonText = QString(),
                                            const QString &cancelButtonText = QString());

  // Has a map view
  KxQMapView *mapView() override;
  QObject *editableModeManager() override;
  QWidget *mapViewQWidget() override;
  int selectedRobotId() override;
  QString selectedRobotName() override;
  KxQActionsMap *mapActions() override;
  /// The window's draw actions.
  FWEActionsDraw *drawActions() const;
  KxQMapViewWidget *mapViewWidget() override;

  // Panes
  virtual QWidget *pane(int id);
  virtual bool isPaneVisible(int id);
  /// Snaps the walls drawn in the window; made at the first map load.
  FWEMapWallSnapper *wallSnapper() const;
  void setPaneVisible(int pane, bool isVisible);
  KxQPseudoTabWidget *tabBox() const { return myTabBox; }
  QSplitter *splitter() const { return mySplitter; }

  /// The window's preferences, found or made on first use.
  FWEEditMapWindowUserPrefs *mapWindowPrefs();
  /// The map data bound to the window, else its view's, or null.
  KxQMapData *mapData() override;
  /// Binds map data in place of the view's (a window whose commands work on
  /// map data it does not load itself); null unbinds it.
  void setMapData(KxQMapData *mapData);
  int localRobotId() const;
  virtual QString filePathNameOpened();
  virtual void setFilePathNameOpened(const QString &path);
  virtual QString filePathNameToOpen();
  virtual KxQMap *createMap();
  virtual KxQMapData *createMapData();
  /// Reads the file again; with keepChanges the edits stay unsaved changes.
  virtual KxQMapData *reload(bool keepChanges);
  virtual bool isRobotsCurrentMap();
  /// The shown robot while one is shown, else the robot of the copy.
  int remoteRobotId() override;
  virtual void setRobotIdOfMiniVigilux(int robotId);
  /// The robot shown in the window's robot pane (0 = none).
  int robotIdOfMiniVigilux() const { return myRobotIdOfMiniVigilux; }
  /// Shows the robot live in the map, makes it current and opens the robot
  /// pane; 0 hides the shown robot and closes the pane.
  virtual void showRobot(int robotId);
  /// The robot shown in the map (0 = none).
  int shownRobotId() const { return myShownRobotId; }
  /// Localize and screenshot acceptance for the shown robot.
  FWEActionsRobotMapTools *robotMapTools() const { return myRobotMapTools; }
  /// The dialog that tells when the shown robot is lost, or null.
  FWERobotLostStatusDialog *robotLostStatusDialog() const;
  virtual bool isInsertInProgress();
  /// The window's map inserter, made on first use; null without a map view.
  virtual FWEMapInserter *mapInserter();
  virtual void compareRobotTasks();
  /// The open comparison of the robot's tasks with the map's, or null.
  QDialog *taskListDialog() const;
  virtual FWEMapDataFlavor *createMapFlavor(const QString &format);
  virtual FWEMapDataSaver *createMapSaver(const QString &format);
  FWEMapDataFlavor *mapFlavor() const { return myCurrentMapFlavor; }

  void addGoalAtRobotLocation(const QString &goalName);
  bool isLocalOnlyGoal(const QString &goalName) override;
  bool hasVisibleItemsOfType(const QString &type);
  void setStartupMessage(int message);

  // The robot's map changing under the window (FWEEditMapWindowRobot.cpp).
  /// Asks how to reload when the robot's current map changed on the robot.
  virtual void checkForMapReloadRequired(const QString &mapName, bool isMapNameChanged,
                                         bool isConfigChange);
  /// The reload question while it is up, else null.
  FWEMapReloadDialog *reloadDialog() const;
  QString tempPathName();
  void setTempPathName(const QString &path);

  // Saving and export
  /// Copies the scan package a map package came with to a path.
  virtual bool saveZ2dFile(const char *z2dFilePathName);
  virtual int saveSvg(const QString &filePathName, QStringList *types);
  virtual int saveImage(const QString &filePathName, const char *imageFormat);
  virtual QString makeScaledImageName(const QString &name, const char *formatName,
                                      const KxQDoubleRect &bounds, double mmPerPixel, double border,
                                      double scale);
  static FWEImageUserPrefs *imageUserPrefs();
  static bool isImageFormat(const char *formatName);

  /// A fresh private directory for the file's working copies, empty on
  /// failure.
  static QString createTempDir(const QString &fileName);
  static void destroyTempDir(const QString &path);
  static QString remoteMapWindowName(const QString &fullServerName);
  /// The path with ';', '#', tab, U+2424, CR and LF removed from its file
  /// name (changed tells whether any was), and the spaces at either end of
  /// that name and the dots at its end.
  static QString cleanFileName(const QString &path, bool *changed);

public slots:
  void setVisible(bool visible) override;
  void setInitialFocus() override;
  void releaseFocus() override;
  void updateContents() override;
  void markConfigWindowEdited(const QString &refObjectName,
                              KxQConfigData::ReferenceArgType refArgType,
                              const QString &description) override;
  void save() override;
  void handleCut() override;
  virtual void handleMapSelectionChanged();
  virtual void handleMapDataLoaded(const QString &mapIdText, bool isReload);
  virtual void handleMapDataSaveComplete(bool isSuccess, const QString &errorMsg);
  virtual void handleMapDataReadComplete(bool isSuccess, const QString &errorMsg);
  virtual void handleMapDataInit();
  virtual void handleMapDataDestroyed();
  virtual void handleCurrentTabChanged(int index);
  virtual void handleMapInserterInteractionChanged();
  virtual void handleRemoteMapDataLoaded(const QString &mapIdText, bool isReload);
  virtual void handleRobotMapChanged(int robotId, const QString &mapName,
                                     bool isOnlyChecksumChange);

public:
  /// Continues or finishes a staged save.
  virtual void handleMapDataSaveComplete(bool isSuccess, const QString &errorMsg,
                                         bool adoptSavedPath);
  /// Ends a save whose last step ran on a worker, with the worker's result.
  void handleSaveFinishWorkDone(bool isWritten, bool adoptSavedPath);

signals:
  void paneVisibleChanged(int pane, bool isVisible);
  void mapViewCreated();
  void newGoalAtRobotLocation(int robotId, QString goalName);
  void robotIdOfMiniVigiluxChanged(int prevRobotId, int newRobotId);
  void updateShowRobotEnabled(bool isTriggerOn);

protected:
  void polish() override;
  void setFilePathName(const QString &filePathName) override;
  void setRemoteRobotId(int robotId) override;
  void doCloseEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  /// An insert under way: a close waits for its end.
  QString closeWaitText() override;

  /// Makes the undo proxy models over the window's undo stack.
  virtual void createUndoProxies();
  /// Makes the draw, map, robot map tools and route action sets.
  virtual void createActionSets();
  /// Deletes map items through the undo stack (one command for all).
  virtual void deleteMapItems(const QList<KxQCoordDataSubject *> &subjects,
                              const QList<KxQMapCoordItem *> &items);
  /// Asks whether object (named name) may go when tasks outside its own
  /// list or the robot's configuration refer to it; true when it may (at
  /// once when nothing refers to it). isConfigRef tells whether the
  /// configuration names it.
  bool confirmDeleteWithReferences(KxQCoordDataSubject *object, const QString &name,
                                   const QList<KxQTaskData *> &refTasks, bool *isConfigRef);
  /// The rows of the map's task model that refer to object, but those in
  /// its own top-level list.
  QModelIndexList referencingRows(KxQCoordDataSubject *object);
  /// Pushes the removal of the referencing rows (a list removal, or a
  /// parameter change for a row held in parameters).
  void removeReferencingRows(const QModelIndexList &rows);
  /// Takes the configuration's references to name away and marks its
  /// window edited, through the undo stack.
  void removeConfigReferences(const QString &name);
  void createSplitter();

private:
  /// False when the window went while the box was up. A kept box stays
  /// through a quit for the user to read.
  bool showWarning(const QString &text, const QString &button, bool isKept = false);
  void completeSave(bool isSuccess, const QString &errorMsg, bool adoptSavedPath);
  void applyPaneLayout();
  /// What the end of a read does (handleMapDataReadComplete, maybe a turn
  /// later).
  void applyMapDataRead(bool isSuccess, const QString &errorMsg);
  /// Makes the Route Builder that the end of a read shows, in a loop turn
  /// of its own; false when there is none to make.
  bool makeRoutePaneAhead();
  KxQDoubleRect exportBounds(bool swapForRotation);

  int myLocalRobotId;
  QString myFilePathNameOpened;
  int myRobotIdOfMiniVigilux;
  QSplitter *mySplitter;
  KxQPseudoTabWidget *myTabBox;
  QPointer<QWidget> myPanes[PANE_COUNT];
  /// The Route Builder made ahead (hidden, not yet a tab) and the map data
  /// it was made for.
  QPointer<QWidget> myRoutePaneAhead;
  QPointer<KxQMapData> myRoutePaneAheadData;
  QPointer<KxQMapViewWidget> myMapViewPtr;
  QPointer<FWETaskUndoProxyModel> myTaskUndoProxyModel;
  QPointer<FWEUndoProxyModel> myUndoProxyModel;
  QPointer<KxQMapData> myBoundMapData;
  QPointer<QDialog> myTaskListDialogPtr;
  int myActiveUndoStack;
  bool myIsSaveInProgress;
  bool myLastSaveResult;
  FWEEditMapWindowUserPrefs *myMapWindowPrefs;
  QStringList myLocalOnlyGoalNames;
  FWEMapDataFlavor *myCurrentMapFlavor;
  FWEMapDataSaver *myCurrentMapSaver;
  bool myIsReloadKeepsChanges;
  bool myIsRobotPaneShown;
  int myStartupMessage;
  QMessageBox *myStartupMessageBox;
  bool myIsStartupMessagePending;
  bool myIsRobotsCurrentMap;
  QPointer<FWERobotLostStatusDialog> myRobotLostStatusDialog;
  bool myIsSkipNextRemoteMapCheck;
  bool myIsSaveCopy;
  QString myTempPathName;
  QPointer<FWEEditDialogMapItem> myEditItemDialog;
  QPointer<FWEMapViewEditableModeManager> myModeManager;
  QPointer<FWEMapWallSnapper> myWallSnapper;
  FWEActionsDraw *myDrawActions = nullptr;
  FWEActionsMap *myMapActions = nullptr;
  QPointer<FWEMapInserter> myMapInserter;
  FWEActionsRobotMapTools *myRobotMapTools = nullptr;
  int myShownRobotId = 0;
  QPointer<FWEMapReloadDialog> myReloadDialog;
  QPointer<QObject> myRemoteMapSource;
};

#endif // FWEEDITMAPWINDOW_H
