#ifndef KXQTASKINFOTASKDESC_H
#define KXQTASKINFOTASKDESC_H

#include "KxQMap/KxQTaskInfo.h"

#include <QStringList>

class QObject;

/// The "TaskDesc" line: one task type of the robot's task catalogue with its
/// name, description, categories ("Class", "|"-separated) and class label.
class KxQTaskInfoTaskDesc : public KxQTaskInfo
{
public:
  KxQTaskInfoTaskDesc(KxQMapData *mapData, const char *keyword, const char *infoType,
                      int taskListIndex);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  bool processParams() override;
  /// A new task owned by the caller until a list takes it.
  virtual KxQTaskData *createTask(const QString &name, const QString &description,
                                  const QStringList &classes, int numArgs, QObject *parent);

protected:
  /// The task's line under this descriptor's keyword; 2 for a null task.
  int writeTaskLine(Lines *lines, KxQTaskData *task, bool withLabel);
};

#endif // KXQTASKINFOTASKDESC_H
