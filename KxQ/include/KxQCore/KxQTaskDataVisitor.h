#ifndef KXQTASKDATAVISITOR_H
#define KXQTASKDATAVISITOR_H

class KxQCoordTaskData;
class KxQGoalTaskData;
class KxQMacroRefTaskData;
class KxQMacroTaskData;
class KxQTaskData;

/// Double dispatch over the task kinds: each task's accept calls the
/// operation of its own kind. Every operation does nothing by default.
class KxQTaskDataVisitor
{
public:
  virtual ~KxQTaskDataVisitor() = default;
  virtual void visitCoordTask(KxQCoordTaskData *) {}
  virtual void visitGoalTask(KxQGoalTaskData *) {}
  /// Macros, macro templates and routes.
  virtual void visitMacroTask(KxQMacroTaskData *) {}
  virtual void visitMacroRefTask(KxQMacroRefTaskData *) {}
  /// No task kind calls it.
  virtual void visitOtherTask(KxQTaskData *) {}
  /// Plain tasks and task containers.
  virtual void visitTask(KxQTaskData *) {}
};

#endif // KXQTASKDATAVISITOR_H
