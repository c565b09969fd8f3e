#include "KxQArgView/KxQArgTaskListDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasTaskList.h"
#include "KxQMap/KxQMapData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include <QComboBox>

#include <mutex>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgTaskListDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgTaskListDelegate::KxQArgTaskListDelegate(QObject *parent) : KxQArgComboBoxBaseDelegate(parent)
{
}

void KxQArgTaskListDelegate::fillComboBox(QComboBox *comboBox, const QModelIndex &index) const
{
  addChoices(comboBox, choices(index));
}

QStringList KxQArgTaskListDelegate::choices(const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return QStringList();
  const QString hint = hintOf(index);
  const bool isMacro = hint.startsWith(KxQConfigArg::DISPLAY_HINT_MACRO);
  if (!KXQ_ASSERT_TEXT(isMacro || hint.startsWith(KxQConfigArg::DISPLAY_HINT_ROUTE),
                       "(displayHint.startsWith(KxQConfigArg::DISPLAY_HINT_MACRO) == true) || "
                       "displayHint.startsWith(KxQConfigArg::DISPLAY_HINT_ROUTE) == true",
                       UNIT))
    return QStringList();
  const int keywordLength = isMacro ? KxQConfigArg::DISPLAY_HINT_MACRO.length()
                                    : KxQConfigArg::DISPLAY_HINT_ROUTE.length();
  QStringList categories;
  bool isOptional = true;
  splitListHint(hint, keywordLength, &categories, &isOptional);
  categories.removeAll(QString());
  KxQMapData *mapData = mapDataOf(index);
  if (!KXQ_ASSERT_TEXT(mapData != nullptr, "(toolkit != NULL) && (toolkit->getMapData() != NULL)",
                       UNIT))
    return QStringList();
  KxQTaskListData *taskList =
      mapData->taskList(isMacro ? KxQMapData::MACRO_TASK_LIST : KxQMapData::ROUTE_LIST);
  if (!KXQ_ASSERT(taskList != NULL, UNIT))
    return QStringList();
  QStringList result;
  {
    std::lock_guard<KxQDataSubject> lock(*taskList);
    const int count = taskList->taskCount();
    for (int i = 0; i < count; ++i)
    {
      KxQTaskData *task = taskList->taskAt(i);
      if (!KXQ_ASSERT(task != NULL, UNIT))
        continue;
      if (taskMatches(task, categories, false))
        result << task->taskName();
    }
  }
  if (isOptional)
    result.prepend(QString());
  return result;
}

bool KxQArgTaskListDelegate::taskMatches(KxQTaskData *task, const QStringList &categories,
                                         bool includeTemplates)
{
  if (task == nullptr || (task->isMacroTemplate() && !includeTemplates))
    return false;
  if (categories.isEmpty())
    return true;
  const QStringList own = task->taskClassList();
  bool isOwnMatch = false;
  for (const QString &category : own)
    isOwnMatch = isOwnMatch || categories.contains(category, Qt::CaseSensitive);
  KxQHasTaskList *hasLists = dynamic_cast<KxQHasTaskList *>(task);
  if (hasLists == nullptr)
    return isOwnMatch;
  if (!own.isEmpty() && !isOwnMatch)
    return false;
  for (int l = 0; l < hasLists->taskListCount(); ++l)
  {
    KxQTaskListData *childList = hasLists->taskList(l);
    if (!KXQ_ASSERT(childList != NULL, UNIT))
      continue;
    for (int i = 0; i < childList->taskCount(); ++i)
    {
      KxQTaskData *child = childList->taskAt(i);
      if (!KXQ_ASSERT(child != NULL, UNIT))
        continue;
      if (!taskMatches(child, categories, includeTemplates))
        return false;
    }
  }
  return true;
}
