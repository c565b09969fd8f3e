#ifndef KXQMAPDATA_H
#define KXQMAPDATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQGoalListContainer.h"
#include "KxQCore/KxQHasTaskModel.h"
#include "KxQCore/KxQRankedMutex.h"

#include <QLine>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVector>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class KxQCoordDataSubject;
class KxQMapPrototypeMgr;
class KxQObjectAutoNumMgr;
class KxQTaskData;
class KxQTaskListData;
class KxQTaskModel;
struct KxQMapDataImpl;
struct KxQMapLentPoints;
struct KxQMapScan;
struct KxQMapScanFileInfo;

/// The document of one map: its objects filed by object set, type and tag,
/// the points of every scan type, the supported features, the per-category
/// edited flags, the prototype manager, the auto-numbering and the task
/// lists (robot tasks, special, goals, macros, routes) in one task model.
/// Producers fill it from any thread. It has a lock of its own, always taken
/// before any other data subject's. Signals are posted and emitted in the
/// map's own thread.
class KxQMapData : public KxQDataSubject, public KxQGoalListContainer, public KxQHasTaskModel
{
  Q_OBJECT
  Q_INTERFACES(KxQGoalListContainer KxQHasTaskModel)

public:
  enum ObjectSet
  {
    ACTIVE_OBJECTS = 0,
    INACTIVE_OBJECTS = 1,
    CHILD_OBJECTS = 2,
    OBJECT_SET_COUNT = 3
  };

  enum DataCategory
  {
    POINT_DATA = 0,
    LINE_DATA = 1,
    MAP_OBJECT_DATA = 2,
    CHILD_OBJECT_DATA = 3,
    CAIRN_INFO_DATA = 4,
    META_INFO_DATA = 5,
    MAP_INFO_DATA = 6,
    TASK_INFO_DATA = 7,
    ROUTE_INFO_DATA = 8,
    DATA_CATEGORY_COUNT = 9
  };

  enum TaskList
  {
    ROBOT_TASK_LIST = 0,
    SPECIAL_TASK_LIST = 1,
    GOAL_LIST = 2,
    MACRO_TASK_LIST = 3,
    ROUTE_LIST = 4,
    TASK_LIST_COUNT = 5
  };

  enum ReadState
  {
    READ_PENDING = 0,
    READ_SUCCEEDED = 1,
    READ_FAILED = 2
  };

  /// Kinds of point changes announced by pointsChanged; 4 is added when
  /// the change failed.
  enum PointsChange
  {
    POINTS_ADDED = 1,
    POINTS_REMOVED = 2,
    POINTS_CHANGED = 3,
    POINTS_CHANGE_FAILED = 4
  };

  enum SignalCode
  {
    SIGNAL_ROBOT_ADDED = 79370,
    SIGNAL_ROBOT_REMOVED = 79371,
    SIGNAL_OBJECT_ADDED = 79372,
    SIGNAL_OBJECT_REMOVED = 79373,
    SIGNAL_POINTS_CHANGED = 79374,
    SIGNAL_MAP_ID_CHANGED = 79375,
    SIGNAL_SAVE_COMPLETE = 79376,
    SIGNAL_READ_COMPLETE = 79377,
    SIGNAL_REGISTER_DEFAULTS = 79388,
    SIGNAL_OBJECT_RENAMED = 79389,
    SIGNAL_FEATURES_CHANGED = 79390
  };

  /// Feature names the program asks for.
  static const char *const TEMPLATES_FEATURE;
  static const char *const CHANGE_PROCESSING_FEATURE;

  /// A null mapId stands for a map without a name; such a map gets its
  /// default prototypes on first use of its prototype manager only.
  KxQMapData(const QString &mapId, QObject *producer);
  ~KxQMapData() override;

  QMutex *mutex() override;
  /// Takes the map's own lock; warns when the calling thread holds a
  /// subject's lock and not yet this map's (the order is map, then subject).
  /// The environment's, a toolkit's and the core map's come before it. It is
  /// never held across an event loop: a map being drawn lets it go each
  /// time it yields.
  void lock() override;
  void unlock() override;
  /// On becoming initialised: the master goal task, the objects' child
  /// objects and the auto-numbering are brought up to date.
  void setInitialized(bool value) override;

  virtual int taskModelRobotId();
  virtual int mapToolkitId();
  virtual void setMapToolkitId(int id);
  /// Marks the map for deletion and posts its destruction.
  virtual void destroyMapDataLater();
  virtual void setMapProducer(QObject *producer);
  /// The producer while it is alive, else null.
  QObject *mapProducer();
  virtual QString mapId();
  virtual void setMapId(const QString &mapId);
  virtual int readState();

  // Scan types and scans (a null scan type is the summary over all types,
  // the empty text the first type).
  virtual bool addScanType(const QString &name);
  virtual bool removeScanType(const QString &name);
  virtual bool setScanTypes(const std::list<std::string> &names);
  virtual bool hasScanType(const QString &name);
  virtual QStringList scanTypeList();
  virtual QString toScanTypeDisplay(const char *scanType);
  virtual void setScanTypeDisplay(const char *scanType, const char *display);
  virtual bool isDataLineType(const QString &type);
  virtual QString getDataLineType(const char *scanType);
  virtual QString scanTypeOfDataLineType(const QString &dataLineType);
  bool adjustDataLineCount(const QString &dataLineType, int delta);
  /// The scan record; stays valid while the map lock is held.
  KxQMapScan *getMapScan(const char *scanType);
  virtual QPoint minPos(const char *scanType = "");
  virtual QPoint maxPos(const char *scanType = "");
  virtual KxQDoubleRect boundingRect(const char *scanType = "");
  virtual int numPoints(const char *scanType = "");
  virtual int resolution(const char *scanType = "");
  /// The stored points of a type; the declared count of the summary.
  virtual int pointCount(const char *scanType = "");
  virtual int lineCount(const char *scanType = "");
  virtual QPolygon points(const char *scanType = "");
  virtual QPoint pointAt(int index, const char *scanType = "");
  /// Copies up to count stored points from index from on into out; returns
  /// how many it copied.
  int copyPoints(const char *scanType, int from, int count, QPoint *out);
  virtual void setMinPos(const QPoint &pos, const char *scanType = "");
  virtual void setMaxPos(const QPoint &pos, const char *scanType = "");
  virtual void setNumPoints(int count, const char *scanType = "");
  virtual void setResolution(int resolution, const char *scanType = "");
  /// Stores the next point of a load (after setNumPoints).
  bool addNextPoint(const QPoint &point, const char *scanType = "");
  /// Stores the next points of a load at once; false when they exceed the
  /// declared count (then none is stored).
  bool addNextPoints(const QPoint *points, int count, const char *scanType = "");
  /// The same for points made ready elsewhere: when none is stored yet the
  /// array itself becomes the stored points, without a copy.
  bool addNextPoints(std::vector<QPoint> &&points, const char *scanType = "");
  virtual void addPoint(const QPoint &point, const char *scanType = "");
  virtual bool addPoints(const QPolygon &points, const char *scanType = "");
  virtual bool removePoints(QVector<QPoint> removed, const char *scanType = "");
  virtual bool changePoints(const QPolygon &added, QVector<QPoint> removed,
                            const char *scanType = "", bool notify = true);
  /// Snaps the points to a grid of the given resolution (each point once,
  /// ordered by x, then y); false when they are as coarse already.
  virtual bool reducePoints(int resolution, const char *scanType = "");
  /// The same snapping on a polygon; false for a resolution up to 1.
  static bool reducePoints(const QPolygon &points, int resolution, QVector<QPoint> *out);
  virtual void freePoints();
  /// Lends the stored points of the scan types as they stand, without a
  /// copy, to one reader on another thread (a save's writer), which reads
  /// them with readLentPoints. Until it has, the map keeps them as they
  /// are: a change of them (or a new lending) first makes the reader's
  /// copy.
  std::shared_ptr<KxQMapLentPoints> lendPoints(const QStringList &scanTypes);
  /// Calls read with the points lent, by type in the order lent: where the
  /// map keeps them while it still does (a change of them waits till read
  /// returns), else from the reader's copy. Any thread, once; the map makes
  /// no copy for the reader afterwards.
  static void
  readLentPoints(KxQMapLentPoints *lent,
                 const std::function<void(size_t index, const QPoint *points, size_t count)> &read);
  virtual void updateSummaryScan();
  /// Maps every point and object; marks nothing edited.
  virtual void transform(const QTransform &matrix);

  // Objects
  /// Files an object (taking it as a Qt child); refuses an object filed
  /// already.
  virtual bool addObject(const QString &type, KxQCoordDataSubject *object, bool flag, int set);
  /// Takes the object out of the set; the caller owns it again.
  virtual bool takeObject(KxQCoordDataSubject *object, bool flag, int set);
  /// Moves an active object to another type's list (the caller re-types it).
  virtual bool changeObject(const QString &newType, const QString &oldType,
                            KxQCoordDataSubject *object, bool flag);
  /// Files the lines of a load as active objects of a data-line type, as
  /// addObject would; their objects are made when the type's objects are
  /// first asked for.
  void addDataLines(const QString &lineType, QVector<QLine> lines);
  /// The active lines of a data-line type, as segments of whole points,
  /// without making objects of lines not yet made.
  QVector<QLine> dataLineSegments(const QString &lineType);
  /// As above; of lines made into objects, also every object read
  /// (*objectsRead, the type's list itself) and those of them that have a
  /// parent object (*withParent), in one pass.
  QVector<QLine> dataLineSegments(const QString &lineType,
                                  QList<KxQCoordDataSubject *> *objectsRead,
                                  QList<KxQCoordDataSubject *> *withParent);
  /// As above, into *lines (its storage kept for a caller that asks again).
  void dataLineSegments(const QString &lineType, QVector<QLine> *lines,
                        QList<KxQCoordDataSubject *> *objectsRead,
                        QList<KxQCoordDataSubject *> *withParent);
  /// Whether the lines filed by addDataLines all still wait to be made into
  /// objects of the type (such lines have no parameters, parent or task
  /// lists); false once some are made.
  bool hasUnmadeDataLines(const QString &lineType);
  /// Whether the type's lines are kept as segments (some perhaps made into
  /// objects one by one) and every one made carries nothing but its points
  /// (no parameters, parent, task lists or tag): written from the segments
  /// alone.
  bool hasBareDataLines(const QString &lineType);
  /// Makes at most maxCount of those lines into objects, the first filed
  /// first; answers how many still wait.
  int makeDataLines(const QString &lineType, int maxCount);
  /// Whether every line of the type is an object of its list (none is kept
  /// as a bare segment).
  bool isDataLineListMade(const QString &lineType);
  /// The object of the type's line at a place of dataLineSegments' order,
  /// made when the line has none yet (the other lines stay as they are);
  /// null past the end.
  KxQCoordDataSubject *dataLineObject(const QString &lineType, int index);
  virtual QList<KxQCoordDataSubject *> objects(const QString &type, int set);
  virtual int objects(const QString &type, QList<KxQCoordDataSubject *> *out);
  virtual KxQCoordDataSubject *findObject(const QString &name, int set, bool caseSensitive,
                                          const QString &type);
  virtual KxQCoordDataSubject *findObject(const QString &name, bool caseSensitive = true,
                                          const QString &type = QString());
  virtual KxQCoordDataSubject *findObject(int objectId, const QString &type);
  /// Whether the name is used in the map by any object other than
  /// excludedObject (letter case ignored, every set), by a task or by a
  /// type; conflict receives what uses it.
  virtual bool isNameExists(const QString &name, QString *conflict,
                            KxQCoordDataSubject *excludedObject, KxQTaskData *excludedTask);
  /// A free tag for an object of the type: its display prefix and a number;
  /// null when none is found.
  virtual QString autoGenerateObjectName(const QString &type, const QString &currentName);
  virtual void addObjectName(const QString &name, const QString &type);
  /// Re-keys the tag index after an object filed here changed its tag.
  virtual void renameObject(const QString &oldTag, const QString &newTag,
                            KxQCoordDataSubject *object);

  // Edited state
  virtual bool isTypeEdited(const QString &type);
  virtual bool isEdited(int category);
  virtual void setEdited(bool edited);
  virtual void setEdited(const QString &type, bool edited);
  virtual void setEdited(int category, bool edited);
  virtual void resetEdited();
  /// A save has copied the data as it is now (its producer tells).
  void noteSaveCopy();
  /// setEdited(true) by a save whose parts each write everything: no edit
  /// of the user's (see isEditedSinceSaveCopy).
  void markEditedForSave();
  /// Whether something was marked edited since the last save's copy: that
  /// save did not write it, so it stays marked after the save.
  bool isEditedSinceSaveCopy();
  /// Goes up with each thing marked edited (not by a save): what was read
  /// of the map at one serial holds while it stays, as far as edits go.
  quint64 editSerial();
  virtual bool isDataLinesReadOnly();
  virtual void setDataLinesReadOnly(bool readOnly);

  // Saving, through the producer
  virtual void setChecksumFileName(const QString &fileName);
  QString checksumFileName();
  virtual void save();
  /// Ends a save that could not start as failed (saveComplete, later).
  void refuseSave();
  virtual void saveAs(const QString &fileName, const QString &sourceName,
                      const QString &sourceFileName, bool flag);
  virtual void saveExtractAs(const QStringList &scanTypes, const QStringList &objectTypes,
                             const QString &fileName, const QString &sourceName,
                             const QString &sourceFileName, bool flag);

  // Robots
  virtual QList<int> robotIds();
  virtual int robotIdCount();
  virtual void addRobotId(int robotId);
  virtual void removeRobotId(int robotId);

  // Features, rotation, scan file, checksum, remainder lines
  virtual QStringList featureList();
  virtual bool isFeatureSupported(const QString &featureName);
  virtual void addSupportedFeature(const QString &featureName);
  virtual void removeSupportedFeature(const QString &featureName);
  virtual double defaultRotation();
  virtual void setDefaultRotation(double rotation);
  virtual bool hasScanFileInfo();
  virtual bool scanFileInfo(KxQMapScanFileInfo *out);
  virtual void setScanFileInfo(const KxQMapScanFileInfo &info);
  virtual void clearScanFileInfo();
  virtual const char *checksum();
  virtual bool setChecksum(const char *buf, int bufLen);
  virtual bool hasRemainderLines();
  virtual QStringList remainderLines();
  virtual void addRemainderLine(const char *text);

  // Producers report from any thread.
  virtual void postSaveComplete(bool isSuccess, const QString &errorMsg);
  virtual void postReadComplete(bool isSuccess, const QString &errorMsg);

  /// The map's prototype manager, made on first use.
  KxQMapPrototypeMgr *prototypeMgr();
  KxQObjectAutoNumMgr *autoNumMgr();

  // Task lists
  /// The task list of a kind, made on first use; the special list comes
  /// with the macros run before and after every goal.
  virtual KxQTaskListData *taskList(int list);
  /// The task list as it stands, due goal tasks not made.
  KxQTaskListData *ownTaskList(int list);
  /// The first invalid task of the special, goal, macro and route lists.
  virtual KxQTaskData *findInvalidTask();
  /// Once the robot's "goto" task is known, every goal gets a copy of it:
  /// made when the goal is first asked about its tasks, or when the goal
  /// list or the task model is asked for.
  virtual void updateMasterGoalTask();
  /// Makes an object's due copy of the master goal task (any thread; the
  /// caller holds no object's lock).
  void makeDueObjectTask(KxQCoordDataSubject *object);
  /// The names of the goals whose goal tasks are due, in the goal list's
  /// order; none where a due task is made already.
  QStringList dueGoalTaskNames();
  /// Puts the due goal tasks, none made yet, in the order of the ranks of
  /// their names (as rankTaskNames gave them for dueGoalTaskNames), so that
  /// the goal list holds them sorted as the task views sort them; false
  /// when the due tasks changed meanwhile.
  bool orderDueGoalTasks(const QStringList &names, const std::vector<quint32> &ranks);
  /// Makes due goal tasks, in their order, until maxCount are made; true
  /// once none is due.
  bool makeSomeDueGoalTasks(int maxCount);
  /// The ranks of texts as the task views sort names: texts that sort alike
  /// share a rank. Pure work, for any thread.
  static std::vector<quint32> rankTaskNames(const QStringList &names);
  virtual void addObjectTask(const QString &type, const QString &parentType,
                             KxQCoordDataSubject *object, bool flag, bool unused);
  virtual void removeObjectTask(const QString &type, const QString &parentType,
                                KxQCoordDataSubject *object, bool flag);
  void updateObjectTaskLists(KxQCoordDataSubject *object, bool flag, bool typeChanged);
  /// The index of the task that stands for the object; invalid when none.
  QModelIndex findObjectTaskIndex(KxQCoordDataSubject *object);
  /// "_everyBefore" (0) and "_everyAfter" (1); empty for other indexes.
  static QString everyTaskListName(int index);
  static QString everyTaskListDescription(int index);
  static QString everyTaskListShortText(int index);

  // KxQGoalListContainer
  bool connectInitialized(QObject *receiver, const char *initializedSlot,
                          const char *destroyedSlot) override;
  bool isInitialized() override;
  /// Objects of the type "Goal" itself.
  int goalCount() override;
  /// The goals of every goal type.
  QList<KxQCoordDataSubject *> goals() override;
  /// The goal of that name, letter case ignored.
  KxQGoalData *findGoal(const QString &name) override;
  bool isRouteGoalList() override;

  // KxQHasTaskModel: the model of the map's task lists, made on first use.
  KxQTaskModel *taskModel() override;

  /// While objectRemoved is emitted, the address of the object it tells of
  /// (to be compared, never followed); null when not known.
  const void *announcedRemoval() const;

signals:
  void robotAdded(QString mapId, int robotId);
  void robotRemoved(QString mapId, int robotId);
  void objectAdded(QString type, int objectId);
  void objectRemoved(QString type, int objectId);
  void objectRenamed(QString type, int objectId);
  void pointsChanged(int changeType);
  void mapIdChanged(QString newMapName, QString oldMapName);
  void supportedFeaturesChanged();
  void readComplete(bool isSuccess, QString errorMsg);
  void saveComplete(bool isSuccess, QString errorMsg);

protected slots:
  void handleMasterListInitialized();
  void handleMasterListSubjectChanged();

protected:
  void customEvent(QEvent *event) override;
  /// A filed object that stops being the map's child (deleted, or given
  /// another parent, without being taken) leaves every index.
  void childEvent(QChildEvent *event) override;
  /// A big map's objects go a slice per loop turn, then the map (deleting
  /// 50,000 goals and their tables takes the best part of a second); a
  /// quit meanwhile deletes the rest at once.
  void deleteDestroyed() override;

private:
  void postSignal(int code, const QVariant &first, const QVariant &second = QVariant());
  void postObjectSignal(int code, const QString &type, int objectId, const void *object = nullptr);
  /// Takes a filed object out of the lists and indexes by its recorded
  /// place, asking the object nothing; posts objectRemoved.
  void forgetObject(const QObject *child);
  /// Deletes objects and tables taken out by deleteDestroyed for a while;
  /// true once none is left.
  bool releaseSome(qint64 budgetNs);
  void releaseSlice();
  /// The goal types: "Goal" and its sub-types.
  QStringList goalTypes();
  void makeEveryGoalMacros(KxQTaskListData *specialList);
  /// The task model as it stands, due goal tasks not made.
  KxQTaskModel *ownTaskModel();
  /// Makes every due goal task, in the goal list's order.
  void makeDueGoalTasks();
  /// Makes the due goal task of an entry (locked).
  void makeDueGoalTask(size_t entry);
  /// The object's due goal task is not made: it is dropped (locked).
  void dropDueGoalTask(const QObject *object);
  bool isGoalType(const QString &type, const QString &parentType);
  /// The new default scan type's record and data-line prototype.
  void addDefaultScanType(KxQMapScan *record);
  bool removePointsLocked(KxQMapScan *scan, QVector<QPoint> removed);
  /// Before the stored points change: the copy of points lent and not yet
  /// taken is made for their reader (locked).
  void settleLentPoints();
  bool addPointsLocked(KxQMapScan *scan, const QPolygon &points, const char *scanType);
  /// Makes the objects of a type's lines filed by addDataLines: all, or at
  /// most maxCount more, the first filed first; once all are made, the
  /// type's list holds them in their order (locked).
  void makeDataLineObjects(const std::string &typeKey, int maxCount = -1);
  /// Files a new object of one of those lines; it is not listed (locked).
  KxQCoordDataSubject *makeStoredLine(const std::string &typeKey, const QLine &segment);
  /// Calls an operation of the live producer; false without one.
  bool callProducer(const char *method, QGenericArgument a0 = QGenericArgument(),
                    QGenericArgument a1 = QGenericArgument(),
                    QGenericArgument a2 = QGenericArgument(),
                    QGenericArgument a3 = QGenericArgument(),
                    QGenericArgument a4 = QGenericArgument(),
                    QGenericArgument a5 = QGenericArgument());

  KxQRankedMutex myMutex;
  KxQMapDataImpl *myImpl;
  /// Read by the tasks of the map while other locks are held: no lock.
  std::atomic<int> myMapToolkitId;
  KxQTaskModel *myTaskModel;
  KxQMapPrototypeMgr *myPrototypeMgr;
  KxQObjectAutoNumMgr *myAutoNumMgr;
};

#endif // KXQMAPDATA_H
