#ifndef KXQMACROREFTASKDATA_H
#define KXQMACROREFTASKDATA_H

#include "KxQTaskModel/KxQTaskData.h"

#include <QPointer>

#include <list>
#include <memory>
#include <string>

class KxArgumentBuilder;
class KxQMacroTaskData;

/// A step that runs a macro. It shows the macro's name, classes and steps
/// and follows its signals; for a macro template it carries the template's
/// parameters with the values given for this use. When the macro goes the
/// step stays, named "Unresolved Macro".
class KxQMacroRefTaskData : public KxQTaskData
{
  Q_OBJECT

public:
  explicit KxQMacroRefTaskData(KxQMacroTaskData *macro, QObject *parent = nullptr,
                               const char *objectName = nullptr);
  ~KxQMacroRefTaskData() override;

  QString taskName() override;
  QString className() override;
  QString description() override;
  QStringList taskClassList() override;
  bool executesMacro() override;
  void accept(KxQTaskDataVisitor *visitor) override;
  /// Null for an unresolved reference.
  KxQTaskData *clone() override;
  bool hasLoop(QString *loopTaskName) override;
  void copyDataTo(KxQTaskData *target) override;

  int taskListCount() override;
  KxQTaskListData *taskList(int index) override;
  bool isTaskListEmpty(int index) override;
  bool canContain(KxQTaskData *task) override;
  QStringList allowedTaskClasses() override;
  KxQTaskData *findInvalidTask() override;

  virtual KxQMacroTaskData *macroTask();
  virtual int templateParamCount();
  /// Narrows the classes the macro may hold at this place.
  virtual bool restrictTaskClasses(const QStringList &classes);

  void setMacroTask(KxQMacroTaskData *macro);
  /// Keeps a copy of the argument values for a template and applies them.
  void setParamsBuilder(const KxArgumentBuilder *builder);
  bool applyParamsBuilder();
  /// Sets the parameter values, in order, from texts.
  void setParamValues(const QStringList &values);

protected slots:
  void handleTaskNameChanged(QString taskName);
  void handleTaskNameChanged(QString taskName, QString oldName);
  void handleTaskParamsChanged();
  void handleAboutToBeRemoved(QString taskListName);
  void handleTaskAdded(QString taskListName, int taskListIndex, QString taskName, int taskIndex);
  void handleAboutToRemoveTask(QString taskListName, int taskListIndex, QString taskName,
                               int taskIndex);
  void handleTaskDataDestroyed();

private:
  void refillParams();

  QPointer<KxQMacroTaskData> myTask;
  std::list<std::string> myOwnClasses;
  std::unique_ptr<KxArgumentBuilder> myParamsBuilder;
  bool myInAllowedClasses;
  bool myIsWalking;
};

#endif // KXQMACROREFTASKDATA_H
