#include "KxQMap/KxQArgTaskBuilderSwitch.h"

#include "KxQCore/KxQGlobal.h"

namespace
{
const char *UNIT = "KxQMap/KxQArgTaskBuilder";
} // namespace

KxQArgTaskBuilderSwitch::KxQArgTaskBuilderSwitch(KxQArgTaskBuilder *defaultBuilder)
    : myDefault(defaultBuilder)
{
  if (myDefault != nullptr)
    myMapData = myDefault->mapData();
}

int KxQArgTaskBuilderSwitch::addArgBuilder(Lines *lines, KxQTaskListData *taskList,
                                           KxQTaskData *task, KxConfigArg *taskParam)
{
  for (KxQArgTaskBuilder *member : myMembers)
  {
    if (!KXQ_ASSERT_TEXT(member != nullptr, "tb", UNIT))
      return FAILED;
    const int result = member->addArgBuilder(lines, taskList, task, taskParam);
    if (result != NOT_TAKEN)
      return result;
  }
  return myDefault != nullptr ? myDefault->addArgBuilder(lines, taskList, task, taskParam)
                              : NOT_TAKEN;
}

void KxQArgTaskBuilderSwitch::setMapData(KxQMapData *mapData)
{
  KxQArgTaskBuilderComposite::setMapData(mapData);
  if (myDefault != nullptr)
    myDefault->setMapData(mapData);
}
