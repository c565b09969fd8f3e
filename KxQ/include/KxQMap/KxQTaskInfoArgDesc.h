#ifndef KXQTASKINFOARGDESC_H
#define KXQTASKINFOARGDESC_H

#include "KxQMap/KxQTaskInfo.h"

#include <map>
#include <string>

/// The "ArgDesc" line: one parameter of a task type, attached by the task's
/// name ("Parent") and the names of its enclosing lists ("ParentParam").
class KxQTaskInfoArgDesc : public KxQTaskInfo
{
public:
  KxQTaskInfoArgDesc(KxQMapData *mapData, const char *keyword, const char *infoType,
                     int taskListIndex);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  bool processParams() override;
  virtual bool addParamToTask(KxQTaskData *task, KxConfigArg *param, const QString &parentPath);
  /// The named key's text in the priority table; 1 with ok false otherwise.
  virtual int getParamPriority(const QString &name, bool *ok);
  /// The named key's text in the type table; 0 with ok false otherwise.
  virtual int getParamType(const QString &name, bool *ok);
  /// Null when the value is in no table.
  virtual QString typeName(int type);
  virtual QString priorityName(int priority);

protected:
  /// The parameter built from the line's values; false when they do not
  /// make one of the type.
  bool buildParam(int type, const QString &name, KxConfigArg *out);

  std::map<std::string, int> myPriorityMap;
  std::map<std::string, int> myTypeMap;
};

#endif // KXQTASKINFOARGDESC_H
