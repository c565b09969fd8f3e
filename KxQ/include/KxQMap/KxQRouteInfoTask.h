#ifndef KXQROUTEINFOTASK_H
#define KXQROUTEINFOTASK_H

#include "KxQMap/KxQRouteInfo.h"

class KxQArgModel;

/// The "Task" line: a copy of a task type of the robot task list, named
/// with the parameter values up to the last one that differs from the
/// type. Appended to the current list.
class KxQRouteInfoTask : public KxQRouteInfo
{
public:
  KxQRouteInfoTask(KxQMapData *mapData, const char *keyword, const char *infoType, bool validate);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  int process(KxArgumentBuilder *args) override;

  virtual void setValidateParams(bool validate);
  /// The task of a line; null (nothing left behind) when it fails.
  virtual KxQTaskData *parseTask(KxArgumentBuilder *args);
  virtual KxQTaskData *createTask(const QString &name, bool hasArgs);
  virtual bool polishTask(KxQTaskData *task);
  virtual int masterTaskListIndex();
  virtual bool setParamFromArg(KxConfigArg *param, KxArgumentBuilder *args, size_t index);
  virtual bool setParamFromPlaceholder(KxConfigArg *param, KxArgumentBuilder *args, size_t index);
  virtual bool addParamValue(KxConfigArg *param, KxArgumentBuilder *line);
  virtual KxConfigArg *findLastNonDefaultParam(KxQTaskData *task, KxQTaskData *masterTask);

protected:
  /// The task line under this descriptor's keyword.
  int writeTaskLine(Lines *lines, KxQTaskData *task);
  /// The goal a goto task names: its goal's tag, else a placeholder value.
  static QString goalNameOf(KxQTaskData *task);
  /// 2 unless the current task is a goto task whose goal argument 1 names
  /// (or a placeholder); 1 then.
  static int checkGoalLine(KxArgumentBuilder *args, KxQTaskData **goalTask);

  bool myValidate;
  /// The parameter model of the task being parsed.
  KxQArgModel *myParsedModel;
};

#endif // KXQROUTEINFOTASK_H
