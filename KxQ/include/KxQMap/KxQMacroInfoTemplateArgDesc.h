#ifndef KXQMACROINFOTEMPLATEARGDESC_H
#define KXQMACROINFOTEMPLATEARGDESC_H

#include "KxQMap/KxQTaskInfoArgDesc.h"

/// The "ArgDesc" line of "MacroInfo:": sets the value of an existing
/// parameter of a macro template's definition.
class KxQMacroInfoTemplateArgDesc : public KxQTaskInfoArgDesc
{
public:
  KxQMacroInfoTemplateArgDesc(KxQMapData *mapData, const char *keyword, const char *infoType,
                              int taskListIndex);

  int addArgBuilder(Lines *lines, KxQTaskListData *taskList, KxQTaskData *task,
                    KxConfigArg *taskParam) override;
  bool addParamToTask(KxQTaskData *task, KxConfigArg *param, const QString &parentPath) override;
};

#endif // KXQMACROINFOTEMPLATEARGDESC_H
