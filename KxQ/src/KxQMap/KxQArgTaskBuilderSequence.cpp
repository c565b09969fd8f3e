#include "KxQMap/KxQArgTaskBuilderSequence.h"

#include "KxQCore/KxQGlobal.h"

namespace
{
const char *UNIT = "KxQMap/KxQArgTaskBuilder";
} // namespace

int KxQArgTaskBuilderSequence::addArgBuilder(Lines *lines, KxQTaskListData *taskList,
                                             KxQTaskData *task, KxConfigArg *taskParam)
{
  int result = NOT_TAKEN;
  for (KxQArgTaskBuilder *member : myMembers)
  {
    if (!KXQ_ASSERT_TEXT(member != nullptr, "tb", UNIT))
      return FAILED;
    result = member->addArgBuilder(lines, taskList, task, taskParam);
    if (result == FAILED)
      break;
  }
  return result;
}
