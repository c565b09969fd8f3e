#include "KxQArgModel/KxQArgMacroLoopVisitor.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "config/KxConfigArg.h"

namespace
{
const char *UNIT = "KxQArgModel/KxQArgMacroLoopVisitor";
} // namespace

KxQArgMacroLoopVisitor::KxQArgMacroLoopVisitor(KxQTaskListData *macroList, const QString *macroName)
    : QObject(nullptr), myMacroName(macroName), myMacroListPtr(macroList)
{
}

bool KxQArgMacroLoopVisitor::isModelChanged()
{
  return false;
}

QString KxQArgMacroLoopVisitor::errorText()
{
  return myErrorText;
}

bool KxQArgMacroLoopVisitor::hasError()
{
  return !myErrorText.isEmpty();
}

QString KxQArgMacroLoopVisitor::loopMessage(const QString &value) const
{
  return tr("%1 cannot be added to %2 because it would\ncreate a loop in the robot's execution.")
      .arg(*myMacroName, value);
}

KxQMacroTaskData *KxQArgMacroLoopVisitor::findMacro(const QString &name)
{
  KxQTaskListData *list = myMacroListPtr.data();
  return list != nullptr ? qobject_cast<KxQMacroTaskData *>(list->findTask(name, false)) : nullptr;
}

bool KxQArgMacroLoopVisitor::visitArgData(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(index.model() != nullptr, "index.model() != NULL", UNIT))
    return false;
  KxConfigArg *arg = argForIndex(index);
  if (!KXQ_ASSERT(arg != NULL, UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(myMacroListPtr != nullptr && myMacroName != nullptr, "myMacroListPtr", UNIT))
    return false;
  const QString value = QString::fromUtf8(arg->toString().c_str());
  bool loop = false;
  if (value.compare(*myMacroName, Qt::CaseInsensitive) == 0)
  {
    myErrorText = loopMessage(value);
    loop = true;
  }
  else if (KxQMacroTaskData *macro = findMacro(value))
    loop = checkMacro(value, macro);
  return !loop;
}

bool KxQArgMacroLoopVisitor::checkMacro(const QString &name, KxQMacroTaskData *macro)
{
  // A macro searched once leads nowhere new: macros naming each other end.
  if (macro == nullptr || mySearched.contains(macro))
    return false;
  mySearched.insert(macro);
  bool loop = false;
  for (int i = 0; i < macro->taskListCount() && !loop; ++i)
  {
    KxQTaskListData *curList = macro->taskList(i);
    if (!KXQ_ASSERT(curList != NULL, UNIT))
      continue;
    for (int j = 0; j < curList->taskCount() && !loop; ++j)
    {
      KxQTaskData *curSubTask = curList->taskAt(j);
      if (!KXQ_ASSERT(curSubTask != NULL, UNIT))
        continue;
      if (curSubTask->params() != nullptr)
        loop = checkSubTaskParams(name, curSubTask);
    }
  }
  return loop;
}

bool KxQArgMacroLoopVisitor::checkSubTaskParams(const QString &name, KxQTaskData *task)
{
  KxQArgModel *model = task->params();
  bool loop = false;
  for (int row = 0; row < model->rowCount() && !loop; ++row)
  {
    if (model->index(row, 0).data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() != KxQArgModel::MACRO)
      continue;
    const QString value = model->index(row, KxQArgModel::VALUE_COLUMN).data().toString();
    if (value.compare(*myMacroName, Qt::CaseInsensitive) == 0)
    {
      myErrorText = loopMessage(value);
      loop = true;
    }
    else
      loop = checkMacro(name, findMacro(value));
  }
  return loop;
}
