#ifndef KXQCOORDDATASUBJECT_H
#define KXQCOORDDATASUBJECT_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQHasParams.h"
#include "KxQCore/KxQHasReferencingTasks.h"
#include "KxQCore/KxQHasTaskList.h"
#include "KxQCore/KxQHasTaskModel.h"

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QPolygon>
#include <QStringList>
#include <QTransform>

#include <atomic>
#include <string>
#include <vector>

class KxQMapData;

/// A map object held in memory: identity (type, tag, robot id, object id and
/// number), points in map millimetres, a description, a parameter model with
/// parent and child objects, and the map that files it. Every kind of object
/// derives from it and supplies clone(). Accessors and setters take the lock
/// shared by all data subjects; changes are posted and signalled in the
/// object's own thread.
class KxQCoordDataSubject : public KxQDataSubject,
                            public KxQHasTaskList,
                            public KxQHasTaskModel,
                            public KxQHasReferencingTasks,
                            public KxQHasParams
{
  Q_OBJECT
  Q_INTERFACES(KxQHasTaskList KxQHasTaskModel KxQHasReferencingTasks KxQHasParams)

public:
  enum SignalCode
  {
    SIGNAL_PARAMS_CHANGED = 79441,
    SIGNAL_TAG_CHANGED = 79442
  };

  /// The last argument is the data subject's production-on-demand flag,
  /// passed on unchanged.
  KxQCoordDataSubject(int pointCount, int robotId, bool tagRequired, QObject *parent = nullptr,
                      const char *objectName = nullptr, QObject *producer = nullptr,
                      bool productionOnDemand = false);
  KxQCoordDataSubject(int robotId, bool tagRequired, QObject *parent = nullptr,
                      const char *objectName = nullptr, QObject *producer = nullptr,
                      bool productionOnDemand = false);
  ~KxQCoordDataSubject() override;

  /// Writes the number of live objects to the debug log.
  static void logObjectCount();
  /// Number of live objects.
  static int objectCount();

  int robotId() const override;

  // Identity and geometry
  virtual int objectId() const;
  virtual KxQMapData *mapData();
  virtual QString type();
  virtual QString tag();
  virtual bool isTagRequired();
  /// Whether the tag is name; without caseSensitive both are compared
  /// without regard to case.
  virtual bool isTag(const QString &name, bool caseSensitive);
  virtual int objectNumber();
  virtual QString description();
  virtual bool isDescriptionAllowed();
  virtual QString toolTipText(bool refresh = false);
  virtual QPolygon points();
  virtual void points(QPolygon *out);
  virtual int pointCount();
  virtual QPoint point(int index);
  virtual bool isPoly();
  virtual bool isGroup();
  virtual QString name();
  virtual void setTag(const QString &tag);
  virtual bool generateTag(const QString &nameHint);
  virtual void setDescription(const QString &text);
  virtual void moveBy(double dx, double dy);
  virtual void moveByUnlocked(double dx, double dy);
  virtual void transform(const QTransform &matrix, bool notify);
  virtual KxQDoubleRect boundingRect();
  virtual void setObjectId(int id);
  virtual void setMapData(KxQMapData *mapData, bool force);
  virtual void setTagRequired(bool required);
  /// A new object of the same kind holding this one's data; owned by the
  /// caller.
  virtual KxQCoordDataSubject *clone(const char *newTag) = 0;

  // Parameters, parent and child objects
  virtual bool hasParams();
  virtual bool hasChildObjectParams();
  virtual bool hasMapItemParams();
  virtual bool setParams(KxQArgModel *source);
  virtual bool createFullParams(KxQMapData *altMapData, bool createMissing);
  virtual void logParams();
  virtual QStringList childObjectTypes(KxQMapData *altMapData, bool expand);
  virtual QList<KxQCoordDataSubject *> childObjects();
  virtual KxQCoordDataSubject *parentObject();
  virtual KxQCoordDataSubject *rootObject();
  virtual bool isNameable();
  virtual bool isGroupMember();

  virtual QString makeCopyTag(const QString &tag, KxQMapData *mapData);
  virtual void copyDataTo(KxQCoordDataSubject *target, const char *newTag);
  virtual void copyParamsTo(KxQCoordDataSubject *target, const char *newTag);
  virtual bool childObjectsAreMembers();
  virtual void setObjectNumber(int number);
  virtual void postParamsChanged();
  virtual bool removeChildObject(KxQCoordDataSubject *child);
  virtual bool addChildObject(const QString &paramName, KxQCoordDataSubject *child);
  virtual KxQCoordDataSubject *createChildObject(const QString &paramName, const QString &valueHint,
                                                 const QString &nameHint, KxQMapData *altMapData);
  virtual bool onChildObjectAdded(const QString &paramName, KxQCoordDataSubject *child);

  /// Not virtual: the map sets the type when it files the object.
  void setType(const QString &text);
  /// Moves every point without lock or notification.
  void translatePoints(double dx, double dy);

  KxQCoordDataSubject *findChildObjectByTag(const QString &tag);
  QString childObjectTag(const QString &paramName);
  KxQCoordDataSubject *findChildObject(const QString &paramName);
  QString parentObjectTag();
  QString parentParamName();
  void setParentObjectTags(const QString &parentTag, const QString &paramName);
  bool setParentObject(KxQCoordDataSubject *parent);
  /// Counts the changes of every subject's parent object, so that parents
  /// read earlier are known to hold still.
  static quint64 parentChangeCount();
  bool replaceMapItemRefs(const QStringList &oldNames, const QStringList &newNames);

  // KxQHasParams
  KxQArgModel *params() override;
  bool isParamsValid() override;
  void paramsChanged(bool isValid) override;
  void validateParams(bool isValid) override;
  bool addParam(KxConfigArg *arg) override;

  void setInitialized(bool value) override;
  /// Marks the object's task model initialized, or, while it is not made
  /// yet, has it made so.
  void setTaskModelInitialized(bool value);

  // Task lists, held as containers in the object's own task model, and
  // the tasks that refer to the object.
  /// Defines count lists with their ids, names and allowed task classes;
  /// false (nothing changed) when the lists do not match count.
  virtual bool setTaskListInfo(int count, const QStringList &ids, const QStringList &names,
                               const QStringList &allowedTaskClasses);
  virtual void addReferencingTask(KxQTaskData *task);
  virtual void removeReferencingTask(KxQTaskData *task);
  QStringList taskListIds();
  QStringList taskListNames();
  QString taskListId(int index);
  int taskListIndex(const QString &id);
  bool setAllowedTaskClasses(const QStringList &classes);
  /// The task that stands for the object in the map's lists; null when
  /// none was set or it was deleted.
  KxQTaskData *objectTask();
  /// Refused while another live task is set.
  bool setObjectTask(KxQTaskData *task);
  /// Set by the map while the object's task is one it makes when the object
  /// is first asked about its tasks (see KxQMapData::makeDueObjectTask).
  void setObjectTaskDue(bool due);

  int taskListCount() override;
  KxQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool canContain(KxQTaskData *task) override;
  QStringList allowedTaskClasses() override;
  KxQTaskData *findInvalidTask() override;
  KxQTaskModel *taskModel() override;
  QList<KxQTaskData *> referencingTasks() override;
  /// The task model (and so every list) is not made yet: the lists are
  /// empty, and the tasks that reference this object are given them when
  /// they are made.
  bool isTaskModelDue();
  /// The task model is made (without it no task of the object's exists).
  bool hasTaskModel();
  /// Those of objects (in their order, nulls kept) that have a task model:
  /// the others' lists are not made, so they hold no task. Looks at no
  /// object, only at their addresses; call under the subjects' lock so that
  /// no model is made meanwhile.
  static QList<KxQCoordDataSubject *> withTaskModel(const QList<KxQCoordDataSubject *> &objects);

signals:
  void rotationChanged(double r);
  void tagChanged(QString fromTag, QString newTag);
  void taskListsReset();
  void paramsReset();
  void paramsChanged();

public slots:
  void handleAboutToRemoveArgSubTask(QString taskListName, QString taskName, int taskIndex);
  void handleArgSubTaskNameChanged(QString newName, QString oldName);
  void handleParentObjectTagChanged(QString fromTag, QString toTag);

protected:
  struct ParamInfo;
  struct ParentInfo;
  struct TaskInfo;

  void customEvent(QEvent *event) override;

  /// Fills a new object of the same kind as a clone: signals blocked while
  /// this object's data is copied in, then marked initialised.
  KxQCoordDataSubject *fillClone(KxQCoordDataSubject *copy, const char *newTag);

  /// Deletes the record's children when there is a map, unlinks the rest
  /// and empties the record (rows and children).
  void clearParamInfo(bool deleteChildren);
  void unlinkChild(KxQCoordDataSubject *child);
  /// After references changed: the map's parameter data (and, for a
  /// rename, its routes) marked edited, paramsChanged posted.
  void finishReferenceChange(KxQMapData *map, bool isRename);

  int myObjectId;
  int myRobotId;
  QString myType;
  QString myTag;
  bool myIsTagRequired;
  int myObjectNumber;
  std::string myDescription;
  QString myToolTipText;
  std::vector<QPointF> myPoints;
  int myMaxToolTipParamCount;
  KxQMapData *myMapData;
  ParamInfo *myParamInfo;
  ParentInfo *myParentInfo;
  TaskInfo *myTaskInfo;
  KxQTaskModel *myTaskModel;
  /// Notes that subject has its task model now (see withTaskModel); under
  /// its lock, where the model is set.
  static void noteTaskModel(const KxQCoordDataSubject *subject);
  QPointer<KxQTaskData> myObjectTask;
  std::atomic<bool> myIsObjectTaskDue{false};

private:
  void init(int pointCount, QObject *parent);
  /// Has the map make the object's due task; before this object's lock.
  void makeDueObjectTask();
  /// Resolves the list of an index from the task model (under the lock).
  KxQTaskListData *resolveTaskList(int index);
  /// The resolved lists, in index order (nulls where not resolved).
  QList<KxQTaskListData *> resolvedTaskLists();
  /// The same lists appended to any list (under the lock).
  template <class Lists>
  void appendResolvedTaskLists(Lists *lists);
  /// Adds the containers of indexes first..last to the task model.
  void appendContainers(KxQTaskModel *model, int first, int last);
  void copyTaskListsTo(KxQCoordDataSubject *target);
  /// Announces the new lists of an initialised object; true.
  bool finishTaskListInfo();

  static std::atomic<int> ourSerialCounter;
  static std::atomic<int> ourObjectCount;
  static std::atomic<quint64> ourParentChangeCount;
};

#endif // KXQCOORDDATASUBJECT_H
