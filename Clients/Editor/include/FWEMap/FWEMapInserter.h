#ifndef FWEMAPINSERTER_H
#define FWEMAPINSERTER_H

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QStringList>
#include <QTransform>

class FWEMapInsertBackground;
class FWEMapInsertData;
class FWEMapInsertItem;
class FWEMapInsertRegion;
class FWEMapInsertViewPrefs;
class FWEMapView;
class FWEUndoStack;
class KxQCoordDataSubject;
class KxQGoalTaskData;
class KxQHasTaskList;
class KxQMacroRefTaskData;
class KxQMacroTaskData;
class KxQMap;
class KxQMapData;
class KxQMapItemUserPrefs;
class KxQRectData;
class KxQTaskData;
class KxQTaskListData;
class QEvent;

/// Inserts another map file into the open map of one map window: loads it
/// read-only, shows it as a movable, rotatable preview that a region of
/// rectangles may limit, and merges it as one undo step.
class FWEMapInserter : public QObject
{
  Q_OBJECT

public:
  typedef QMap<QString, QPolygon> PointsMap;
  typedef QList<KxQCoordDataSubject *> ObjectList;
  typedef QList<KxQTaskData *> TaskList;

  enum InsertState
  {
    STATE_IDLE = 0,
    STATE_PREVIEW = 1,
    STATE_REGION_EMPTY = 2,
    STATE_REGION = 3,
    STATE_MERGING = 4
  };
  enum Question
  {
    QUESTION_ROBOT_TASKS = 0,
    QUESTION_MACROS = 1,
    QUESTION_GOALS = 2,
    QUESTION_PARAMS = 3,
    QUESTION_USE_MAP_MACROS = 4,
    QUESTION_COUNT = 5
  };
  /// Posted to itself when the map to insert is already at hand.
  static const int INSERT_DATA_LOADED_EVENT = 43560;
  static const char *const REGION_TYPE;

  FWEMapInserter(FWEMapView *mapView, QObject *parent);
  ~FWEMapInserter() override;

  virtual FWEUndoStack *undoStack();
  virtual FWEMapInsertData *insertData();
  virtual int insertState();
  virtual bool isInsertLocked();
  virtual bool isCreateRegion();
  virtual double mapInsertRotation();
  virtual FWEMapInsertViewPrefs *insertViewPrefs(int mode);
  virtual int insertMode();
  virtual void setInsertMode(int mode);
  virtual bool isInsertCancelled();

  FWEMapInsertItem *insertItem() const;
  FWEMapInsertBackground *backgroundItem() const;
  FWEMapInsertRegion *regionItem() const;
  bool isWholeInsert() const { return myIsWholeInsert; }
  /// Rectangles that left the map for the region.
  QList<KxQRectData *> regionRects() const;

public slots:
  virtual void startInsert(const QString &mapName);
  virtual void mergeInsert();
  virtual void cancelInsert();
  virtual void setInsertLocked(bool isLocked);
  virtual void setCreateRegion(bool isOn);
  virtual void clearRegion();
  virtual void rotateInsert(double degrees, bool isMacro);
  virtual void handleInsertDataLoaded();
  virtual void handleInsertDataInitialized();
  virtual void handleInsertDataReadComplete(bool isSuccess, const QString &errorMsg);
  virtual void handleMapObjectAdded(const QString &type, int id);
  virtual void handleMapObjectRemoved(const QString &type, int id);
  virtual void handleMapItemsCreated();
  virtual void setMapInsertRotation(double degrees);

signals:
  void interactionChanged();
  void insertComplete();
  void insertCancelled();
  void insertModeChanged(int mode);

public:
  // Merge: variants, region and points
  virtual void mergeNormalInsert(PointsMap *pointsToRemove, PointsMap *pointsToAdd,
                                 ObjectList *removeObjects, ObjectList *addObjects);
  virtual void mergeRotatedInsert(PointsMap *pointsToRemove, PointsMap *pointsToAdd,
                                  ObjectList *removeObjects, ObjectList *addObjects);
  virtual void mergeComplexInsert(PointsMap *pointsToRemove, PointsMap *pointsToAdd,
                                  ObjectList *removeObjects, ObjectList *addObjects);
  virtual bool isEmptyPointMap(const PointsMap &points);
  virtual void setInsertState(int state);
  virtual void setCreateRegionState(bool isOn);
  virtual void setWholeInsert(bool isWhole);
  virtual void resetInsert();
  /// The i-th point of pointsToReturn for each i whose i-th point of
  /// pointsToCheck lies in the region.
  virtual QPolygon pointsInRegion(const QPolygon &pointsToCheck, const QPolygon &pointsToReturn,
                                  const QRegion &region);
  virtual QStringList filterRegisteredDataObjectTypes(KxQMapData *mapData);
  virtual QStringList determineDataObjectTypesToMerge(KxQMapData *mapData,
                                                      KxQMapData *insertMapData,
                                                      const QStringList &mapTypes,
                                                      const QStringList &insertTypes);
  virtual void collectObjectsOfType(const QString &type, KxQMapData *mapData,
                                    KxQMapData *insertMapData, ObjectList *mapObjects,
                                    ObjectList *insertObjects);
  virtual QRegion insertRegion(const QTransform &regionMatrix, const QTransform &insertMatrix,
                               KxQMapData *insertMapData);
  virtual void registerRegionType();

  // Object changes and clipping
  virtual void findObjectChanges(const ObjectList &mapObjects, const ObjectList &insertObjects,
                                 const QRegion &region, const QVector<QRect> &rects,
                                 const QTransform &mapMatrix, const QTransform &insertMatrix,
                                 ObjectList *addObjects, ObjectList *removeObjects);
  virtual void findObjectChangesComplex(const ObjectList &mapObjects,
                                        const ObjectList &insertObjects, const QRegion &region,
                                        const QList<QPolygon> &regionPolygons,
                                        const QTransform &mapMatrix, const QTransform &insertMatrix,
                                        ObjectList *addObjects, ObjectList *removeObjects);
  virtual void checkObjectClipping(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                   const QTransform &mapMatrix, const QTransform &inverseMapMatrix,
                                   const QRect &rect, ObjectList *newPieces, ObjectList *dropped);
  virtual void checkPoseClipping(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                 const QRect &rect, ObjectList *dropped);
  virtual void checkLineClipping(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                 const QTransform &inverseMapMatrix, const QRect &rect,
                                 ObjectList *newPieces, ObjectList *dropped);
  virtual void checkShapeClipping(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                  const QRect &rect, ObjectList *dropped);
  virtual bool clipInsertObject(KxQCoordDataSubject *copy, const QRect &rect,
                                ObjectList *newObjects);
  virtual bool clipInsertPose(KxQCoordDataSubject *copy, const QRect &rect, ObjectList *newObjects);
  virtual bool clipInsertLine(KxQCoordDataSubject *copy, const QRect &rect, ObjectList *newObjects);
  virtual bool clipInsertShape(KxQCoordDataSubject *copy, const QRect &rect,
                               ObjectList *newObjects);
  virtual void checkObjectClippingComplex(KxQCoordDataSubject *data,
                                          KxQCoordDataSubject *workingCopy,
                                          const QTransform &mapMatrix,
                                          const QTransform &inverseMapMatrix, const QPolygon &poly,
                                          ObjectList *newPieces, ObjectList *dropped);
  virtual void checkPoseClippingComplex(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                        const QPolygon &poly, ObjectList *dropped);
  virtual void checkLineClippingComplex(KxQCoordDataSubject *data, KxQCoordDataSubject *workingCopy,
                                        const QTransform &inverseMapMatrix, const QPolygon &poly,
                                        ObjectList *newPieces, ObjectList *dropped);
  virtual void checkShapeClippingComplex(KxQCoordDataSubject *data,
                                         KxQCoordDataSubject *workingCopy, const QPolygon &poly,
                                         ObjectList *dropped);
  virtual bool clipInsertObjectComplex(KxQCoordDataSubject *copy, const QPolygon &poly,
                                       ObjectList *newObjects);
  virtual bool clipInsertPoseComplex(KxQCoordDataSubject *copy, const QPolygon &poly,
                                     ObjectList *newObjects);
  virtual bool clipInsertLineComplex(KxQCoordDataSubject *copy, const QPolygon &poly,
                                     ObjectList *newObjects);
  virtual bool clipInsertShapeComplex(KxQCoordDataSubject *copy, const QPolygon &poly,
                                      ObjectList *newObjects);
  virtual bool isPolygonInRegion(KxQCoordDataSubject *data, const QVector<QRect> &rects);
  virtual bool isPolygonInRegionPolygons(KxQCoordDataSubject *data,
                                         const QList<QPolygon> &regionPolygons);

  // Tasks, goals and macros
  virtual bool checkObjectTasks(KxQHasTaskList *taskListContainer, ObjectList *addObjects,
                                ObjectList *removeObjects, TaskList *invalidTasks,
                                TaskList *renamedTasks, TaskList *resolvedTasks);
  virtual bool checkGoalTask(KxQGoalTaskData *goalTask, ObjectList *addObjects,
                             ObjectList *removeObjects, TaskList *invalidTasks,
                             TaskList *renamedTasks, TaskList *resolvedTasks);
  virtual bool checkMacroRefTask(KxQMacroRefTaskData *macroRefTask, ObjectList *addObjects,
                                 ObjectList *removeObjects, TaskList *invalidTasks,
                                 TaskList *renamedTasks, TaskList *resolvedTasks);
  virtual bool checkRobotTask(KxQTaskData *robotTask, ObjectList *addObjects,
                              ObjectList *removeObjects, TaskList *invalidTasks,
                              TaskList *renamedTasks, TaskList *resolvedTasks);
  virtual KxQTaskData *findRobotTask(const QString &name, KxQMapData *mapData);
  virtual int compareRobotTaskParams(KxQTaskData *insertTask, KxQTaskData *mapTask);
  virtual bool checkRobotTaskParams(KxQTaskData *insertTask, KxQTaskData *mapTask,
                                    TaskList *invalidTasks, TaskList *resolvedTasks);
  virtual KxQMacroTaskData *findMacro(const QString &name, KxQMapData *mapData);
  virtual KxQCoordDataSubject *findObjectByName(const QString &name, const ObjectList &objects);
  virtual KxQCoordDataSubject *findMapObject(const QString &name, KxQMapData *mapData);
  virtual bool isSameTask(KxQTaskData *a, KxQTaskData *b);
  virtual bool isSameMacro(KxQTaskData *a, KxQTaskData *b);
  virtual bool isSameGoalTask(KxQTaskData *a, KxQTaskData *b);
  virtual void attachTaskToMap(KxQTaskData *task, KxQMapData *mapData);
  virtual bool mangleTaskName(KxQTaskData *task, KxQTaskListData *targetTaskList, bool byClassName,
                              TaskList *renamedTasks);
  virtual void markTaskInvalid(KxQTaskData *task, TaskList *invalidTasks);
  virtual bool askInsertQuestion(int index, bool ask);

  /// The goal a goal task names.
  static QString goalNameOf(KxQTaskData *goalTask);

protected:
  void customEvent(QEvent *event) override;

private:
  void restoreCursor();
  void setWaitCursor();
  QObject *modeManagerObject();
  void activateMode(int mode, const QString &type);
  void deactivateMode(int mode, const QString &type);
  QStringList scanTypesToMerge(KxQMapData *insertMapData);
  void mergePoints(int variant, const QRegion &region, const QTransform &matrix,
                   PointsMap *pointsToRemove, PointsMap *pointsToAdd);
  void mergeObjects(int variant, const QRegion &region, const QList<QPolygon> &polygons,
                    const QTransform &mapMatrix, const QTransform &insertMatrix,
                    ObjectList *removeObjects, ObjectList *addObjects);
  bool isFiltered();
  bool isOverlapRemoved();
  KxQMapData *openMapData();

  QPointer<QObject> myParentPtr;
  int myInsertState;
  bool myIsWholeInsert;
  bool myIsLocked;
  FWEUndoStack *myUndoStack;
  QPointer<FWEMapView> myMapViewPtr;
  QPointer<KxQMap> myMapPtr;
  int myInsertRobotId;
  bool myIsOwnsLoadedMap;
  FWEMapInsertData *myInsertData;
  QPointer<FWEMapInsertBackground> myBackgroundItemPtr;
  QPointer<FWEMapInsertItem> myInsertItemPtr;
  QPointer<FWEMapInsertRegion> myRegionItemPtr;
  KxQMapItemUserPrefs *myInsertItemPrefs;
  FWEMapInsertViewPrefs *myInsertViewPrefs[2];
  QList<QPointer<KxQRectData>> myRegionRects;
  bool myIsCreateRegion;
  QPointer<KxQMapItemUserPrefs> myRegionTypePrefs;
  QColor myPreviewColor;
  QColor myRegionColor;
  double myRotation;
  int myInsertMode;
  bool myIsAsked[QUESTION_COUNT];
  bool myAnswers[QUESTION_COUNT];
  bool myIsInsertCancelled;
  int myCursorDepth;
  /// Objects whose tasks were checked in this merge, and each inserted
  /// macro with what it resolved to (null: marked invalid).
  QList<QObject *> myCheckedObjects;
  QMap<KxQMacroTaskData *, KxQMacroTaskData *> myResolvedMacros;
};

#endif // FWEMAPINSERTER_H
