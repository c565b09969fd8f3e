#ifndef KXQTASKINFOGOALTASKDESC_H
#define KXQTASKINFOGOALTASKDESC_H

#include "KxQMap/KxQTaskInfoTaskDesc.h"

/// The "GoalTaskDesc" line: the goto task that drives to a goal. Its
/// parameters come only from the "ArgDesc" lines that follow.
class KxQTaskInfoGoalTaskDesc : public KxQTaskInfoTaskDesc
{
public:
  KxQTaskInfoGoalTaskDesc(KxQMapData *mapData, const char *keyword, const char *infoType,
                          int taskListIndex);

  /// 0 for any task but a goto task.
  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  KxQTaskData *createTask(const QString &name, const QString &description,
                          const QStringList &classes, int numArgs, QObject *parent) override;
};

#endif // KXQTASKINFOGOALTASKDESC_H
