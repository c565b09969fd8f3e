#ifndef KXQMAPDATA_H
#define KXQMAPDATA_H

#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQGoalListContainer.h"
#include "KxQCore/KxQHasTaskModel.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <string>

class KxQCoordDataSubject;
class KxQMapPrototypeMgr;
class KxQTaskData;
class KxQTaskListData;
class KxQTaskModel;

/// The document of one map: its objects filed by object set, type and tag,
/// the per-category edited flags, the prototype manager and the task lists
/// (robot tasks, special, goals, macros, routes) in one task model. Unlike
/// other data subjects it has a lock of its own, taken before any task's.
/// Signals are posted and emitted in the map's own thread.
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

  enum SignalCode
  {
    SIGNAL_OBJECT_ADDED = 79372,
    SIGNAL_OBJECT_REMOVED = 79373,
    SIGNAL_OBJECT_RENAMED = 79389
  };

  /// A null mapId stands for a map without a name.
  KxQMapData(const QString& mapId, QObject* producer);
  ~KxQMapData() override;

  QMutex* mutex() override;
  /// On becoming initialised, objects with child-object parameters link
  /// their children.
  void setInitialized(bool value) override;

  virtual int mapToolkitId();
  virtual void setMapToolkitId(int id);
  virtual QString mapId();
  /// The producer while it is alive, else null.
  QObject* mapProducer();

  /// Whether objects of the type stand for the lines of a scan.
  virtual bool isDataLineType(const QString& type);
  /// Counts data lines of a data-line type; false for any other type.
  bool adjustDataLineCount(const QString& dataLineType, int delta);
  /// Number of data lines of the default scan.
  int lineCount();

  virtual bool addObject(const QString& type, KxQCoordDataSubject* object, bool flag, int set);
  /// Takes the object out of the set; the caller owns it again.
  virtual bool takeObject(KxQCoordDataSubject* object, bool flag, int set);
  virtual QList<KxQCoordDataSubject*> objects(const QString& type, int set);
  virtual KxQCoordDataSubject* findObject(const QString& name, int set, bool caseSensitive,
                                          const QString& type);
  virtual KxQCoordDataSubject* findObject(const QString& name, bool caseSensitive = true,
                                          const QString& type = QString());
  /// Whether the name is used in the map by an object other than
  /// excludedObject, or by a type; conflict receives what uses it.
  virtual bool isNameExists(const QString& name, QString* conflict,
                            KxQCoordDataSubject* excludedObject, KxQTaskData* excludedTask);
  /// A free tag for an object of the type: its display prefix and a number;
  /// null when none is found.
  virtual QString autoGenerateObjectName(const QString& type, const QString& currentName);

  virtual bool isTypeEdited(const QString& type);
  virtual bool isEdited(int category);
  virtual void setEdited(int category, bool edited);
  virtual void setEdited(const QString& type, bool edited);
  virtual void resetEdited();

  virtual void addObjectName(const QString& name, const QString& type);
  /// Re-keys the tag index after an object filed here changed its tag.
  virtual void renameObject(const QString& oldTag, const QString& newTag,
                            KxQCoordDataSubject* object);

  /// The map's prototype manager, made on first use.
  KxQMapPrototypeMgr* prototypeMgr();

  /// The task list of a kind, made on first use; the special list comes
  /// with the macros run before and after every goal.
  KxQTaskListData* taskList(int list);
  /// The first invalid task of the special, goal, macro and route lists.
  KxQTaskData* findInvalidTask();
  /// "_everyBefore" (0) and "_everyAfter" (1); empty for other indexes.
  static QString everyTaskListName(int index);
  static QString everyTaskListDescription(int index);
  static QString everyTaskListShortText(int index);

  // KxQGoalListContainer
  bool connectInitialized(QObject* receiver, const char* initializedSlot,
                          const char* destroyedSlot) override;
  bool isInitialized() override;
  /// Objects of the type "Goal" itself.
  int goalCount() override;
  /// The goals of every goal type.
  QList<KxQCoordDataSubject*> goals() override;
  /// The goal of that name, letter case ignored.
  KxQGoalData* findGoal(const QString& name) override;
  bool isRouteGoalList() override;

  // KxQHasTaskModel: the model of the map's task lists, made on first use.
  KxQTaskModel* taskModel() override;

signals:
  void objectAdded(QString type, int objectId);
  void objectRemoved(QString type, int objectId);
  void objectRenamed(QString type, int objectId);

protected:
  void customEvent(QEvent* event) override;

private:
  typedef std::map<std::string, QList<KxQCoordDataSubject*>> TypeMap;

  void postObjectSignal(int code, const QString& type, int objectId);

  /// The goal types: "Goal" and its sub-types.
  QStringList goalTypes();
  void makeEveryGoalMacros(KxQTaskListData* specialList);

  QMutex myMutex;
  QString myMapId;
  /// Read by the tasks of the map while other locks are held: no lock.
  std::atomic<int> myMapToolkitId;
  KxQTaskModel* myTaskModel;
  QPointer<QObject> myProducerPtr;
  KxQMapPrototypeMgr* myPrototypeMgr;
  TypeMap myObjects[OBJECT_SET_COUNT];
  QMap<QString, KxQCoordDataSubject*> myTagIndex;
  /// How often each object is filed, over all sets.
  QHash<KxQCoordDataSubject*, int> myFiledCounts;
  std::map<std::string, int> myNameCounters;
  bool myEdited[DATA_CATEGORY_COUNT];
  QMap<QString, bool> myEditedTypes;
  QStringList myDataLineTypes;
  int myDataLineCount;
};

#endif // KXQMAPDATA_H
