#ifndef KXQCOORDTASKDATA_H
#define KXQCOORDTASKDATA_H

#include "KxQTaskModel/KxQTaskData.h"

#include <atomic>

#include <QPointer>

class KxQCoordDataSubject;

/// A task bound to one map object: its name follows the object's tag,
/// renaming it renames the object, and its task lists are the object's.
class KxQCoordTaskData : public KxQTaskData
{
  Q_OBJECT

public:
  KxQCoordTaskData(const QString &name, const QString &description, const QString &categories,
                   QObject *mapData, QObject *parent = nullptr, const char *objectName = nullptr,
                   bool visible = true);
  KxQCoordTaskData(KxQCoordDataSubject *object, QObject *mapData, QObject *parent = nullptr,
                   const char *objectName = nullptr, bool visible = true);
  ~KxQCoordTaskData() override;

  QString className() override;
  int childTaskCount() override;
  KxQTaskData *childTask(int index) override;
  int childTaskIndex(KxQTaskData *task) override;
  bool appendChildTask(KxQTaskData *task) override;
  bool isCoordTask() override;
  bool isNameEditable() override;
  bool isValid() override;
  void accept(KxQTaskDataVisitor *visitor) override;
  /// Renames the object; the task follows when its name may change.
  bool rename(const QString &newName, bool emitSignals) override;
  KxQTaskData *clone() override;
  void initAfterLoad() override;
  void copyDataTo(KxQTaskData *target) override;

  int taskListCount() override;
  KxQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool canContain(KxQTaskData *task) override;
  QStringList allowedTaskClasses() override;
  KxQTaskData *findInvalidTask() override;

  virtual KxQCoordDataSubject *coordData();
  virtual KxQTaskModel *coordTaskModel();
  /// The position of list among the object's lists; -1 when it is none.
  virtual int taskListIndex(KxQTaskListData *list);
  void setCoordData(KxQCoordDataSubject *object);
  bool isTaskListDue(int index) override;
  /// Follows the tasks added to and removed from the object's lists.
  void connectTaskLists(const QList<KxQTaskListData *> &lists);
  /// Whether the object's lists were handed to this task (made, or made
  /// since): until then they hold nothing.
  bool hasObjectLists() const;

signals:
  void coordDataDestroyed();

protected slots:
  virtual void handleCoordDataInitialized();
  virtual void handleCoordSubjectChanged();
  virtual void handleCoordDataDestroyed();
  virtual void handleCoordDataTaskListsReset();
  virtual void handleSubTaskAdded(QString taskListName, QString taskName, int taskIndex);
  virtual void handleSubTaskRemoved(QString taskListName, QString taskName, int taskIndex);

protected:
  KxQCoordTaskData(DueParams, const QString &name, const QString &description,
                   const QString &categories, QObject *mapData);
  /// The bound object and whether the task was validated once.
  QPointer<KxQCoordDataSubject> myCoordData;
  bool myIsValidatedOnce;
  /// Set by any thread that makes the object's lists.
  std::atomic<bool> myHasObjectLists{false};
};

#endif // KXQCOORDTASKDATA_H
