#include "KxQMap/KxQMacroInfoTaskDesc.h"
#include "KxQMap/KxQMacroInfoTemplateArgDesc.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxConfigArg.h"

#include <QtDebug>

namespace
{
const char *UNIT = "KxQMap/KxQMacroInfo";
} // namespace

KxQMacroInfoTaskDesc::KxQMacroInfoTaskDesc(KxQMapData *mapData, bool isTemplate,
                                           const char *keyword, const char *infoType,
                                           int taskListIndex)
    : KxQTaskInfoTaskDesc(mapData, keyword, infoType, taskListIndex), myIsTemplate(isTemplate)
{
}

int KxQMacroInfoTaskDesc::addArgBuilder(Lines *lines, KxQTaskListData *, KxQTaskData *task,
                                        KxConfigArg *)
{
  if (task == nullptr || !task->isMacro() || task->isMacroTemplate() != myIsTemplate)
    return NOTHING_DONE;
  return writeTaskLine(lines, task, true) == DONE ? DONE : ERROR;
}

KxQTaskData *KxQMacroInfoTaskDesc::createTask(const QString &name, const QString &description,
                                              const QStringList &, int, QObject *parent)
{
  if (myIsTemplate)
    return new KxQMacroTemplateTaskData(name, description, mapData(), parent);
  return new KxQMacroTaskData(name, description, mapData(), parent);
}

bool KxQMacroInfoTaskDesc::updateMacros()
{
  KxQTaskListData *list = mapData() != nullptr ? mapData()->taskList(myTaskListIndex) : nullptr;
  if (!KXQ_ASSERT_TEXT(list != nullptr, "masterList != NULL", UNIT))
    return false;
  for (int i = 0; i < list->taskCount(); ++i)
  {
    KxQTaskData *task = list->taskAt(i);
    if (!KXQ_ASSERT_TEXT(task != nullptr, "task != NULL", UNIT))
      continue;
    if (auto *macroTemplate = qobject_cast<KxQMacroTemplateTaskData *>(task))
      macroTemplate->createUserParamsFromSpec();
  }
  return true;
}

// ---------------------------------------------------------------------------
KxQMacroInfoTemplateArgDesc::KxQMacroInfoTemplateArgDesc(KxQMapData *mapData, const char *keyword,
                                                         const char *infoType, int taskListIndex)
    : KxQTaskInfoArgDesc(mapData, keyword, infoType, taskListIndex)
{
}

int KxQMacroInfoTemplateArgDesc::addArgBuilder(Lines *lines, KxQTaskListData *taskList,
                                               KxQTaskData *task, KxConfigArg *taskParam)
{
  if (!KXQ_ASSERT_TEXT((task != nullptr) && (taskParam != nullptr),
                       "(task != NULL) && (taskParam != NULL)", UNIT))
    return NOTHING_DONE;
  auto *templateTask = qobject_cast<KxQMacroTemplateTaskData *>(task);
  if (!KXQ_ASSERT_TEXT(templateTask != nullptr, "templateTask != NULL", UNIT))
    return NOTHING_DONE;
  if (taskParam->getParent() != nullptr && taskParam->isListType())
  {
    const int n = templateTask->paramSpecIndex(taskParam);
    if (n < 0 || n >= templateTask->parameterCount())
      return NOTHING_DONE;
  }
  return KxQTaskInfoArgDesc::addArgBuilder(lines, taskList, task, taskParam);
}

bool KxQMacroInfoTemplateArgDesc::addParamToTask(KxQTaskData *task, KxConfigArg *param,
                                                 const QString &parentPath)
{
  if (task == nullptr || param == nullptr || task->params() == nullptr)
    return false;
  const QString name = QString::fromUtf8(param->getName());
  if (name.isEmpty())
    return false;
  QStringList path;
  if (!parentPath.isEmpty())
    path = parentPath.split(QLatin1Char('|'));
  path.append(name);
  KxConfigArg *existing = task->params()->findArg(path);
  if (existing == nullptr)
  {
    qDebug() << "KxQMacroInfoTemplateArgDesc::addParamToTask()"
             << "error finding" << parentPath << ":" << name << "in task =" << task->taskName();
    return false;
  }
  if (existing->isListType())
  {
    if (param->isListType())
      return true;
    qDebug() << "KxQMacroInfoTemplateArgDesc::addParamToTask()"
             << "mismatched arg type" << parentPath << ":" << name
             << "in task =" << task->taskName();
    return false;
  }
  const bool result = existing->setValue(*param);
  if (!result)
    qDebug() << "KxQMacroInfoTemplateArgDesc::addParamToTask()"
             << "error setting value" << parentPath << ":" << name
             << "in task =" << task->taskName() << ", value =" << param->toString().c_str();
  return result;
}
