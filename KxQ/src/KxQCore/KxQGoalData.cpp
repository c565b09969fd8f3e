#include "KxQCore/KxQGoalData.h"

#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "KxQCore/KxQGoalData";
const char *const TASK_LIST_IDS[] = {"GoalBefore", "GoalAfter"};
const char *const TASK_LIST_NAMES[] = {QT_TRANSLATE_NOOP("KxQGoalData", "before this goal"),
                                       QT_TRANSLATE_NOOP("KxQGoalData", "after this goal")};
} // namespace

KxQGoalData::KxQGoalData(int headingMode) : KxQPoseData(0, headingMode, true)
{
  setObjectName(QStringLiteral("Goal Data"));
  // The ids never change: made once and shared by every goal. The names
  // follow the translation of the moment.
  static const QStringList ids = []
  {
    QStringList made;
    for (int i = 0; i < TASK_LIST_COUNT; ++i)
      made.append(taskListId(i));
    return made;
  }();
  // Goals made under the same translation share one list of names.
  thread_local QStringList names;
  bool isSame = names.size() == TASK_LIST_COUNT;
  QString made[TASK_LIST_COUNT];
  for (int i = 0; i < TASK_LIST_COUNT; ++i)
  {
    made[i] = taskListDisplayName(i);
    isSame = isSame && names.at(i) == made[i];
  }
  if (!isSame)
  {
    QStringList fresh;
    fresh.reserve(TASK_LIST_COUNT);
    for (const QString &name : made)
      fresh.append(name);
    names = fresh;
  }
  setTaskListInfo(TASK_LIST_COUNT, ids, names, QStringList());
}

QString KxQGoalData::goalName()
{
  return tag();
}

void KxQGoalData::setGoalName(const QString &name)
{
  setTag(name);
}

QString KxQGoalData::taskListId(int index)
{
  if (index < 0 || index >= TASK_LIST_COUNT)
    return QString();
  return QString::fromLatin1(TASK_LIST_IDS[index]);
}

QString KxQGoalData::taskListDisplayName(int index)
{
  if (!KXQ_ASSERT_TEXT(index >= 0 && index < TASK_LIST_COUNT, "false", UNIT))
    return QString();
  return QCoreApplication::translate("KxQGoalData", TASK_LIST_NAMES[index]);
}

QString KxQGoalData::taskListUntranslatedName(int index)
{
  if (!KXQ_ASSERT_TEXT(index >= 0 && index < TASK_LIST_COUNT, "false", UNIT))
    return QString();
  return QString::fromLatin1(TASK_LIST_NAMES[index]);
}

KxQCoordDataSubject *KxQGoalData::clone(const char *newTag)
{
  return fillClone(new KxQGoalData(headingMode()), newTag);
}

void KxQGoalData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  KxQGoalData *targetGoal = dynamic_cast<KxQGoalData *>(target);
  if (!KXQ_ASSERT(targetGoal != NULL, UNIT))
    return;
  KxQPoseData::copyDataTo(target, newTag);
}
