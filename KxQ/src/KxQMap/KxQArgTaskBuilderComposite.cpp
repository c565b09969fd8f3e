#include "KxQMap/KxQArgTaskBuilderComposite.h"

#include "KxQCore/KxQGlobal.h"

namespace
{
const char *UNIT = "KxQMap/KxQArgTaskBuilder";
} // namespace

KxQArgTaskBuilderComposite::KxQArgTaskBuilderComposite() : myMapData(nullptr) {}

KxQArgTaskBuilderComposite::~KxQArgTaskBuilderComposite() = default;

KxQMapData *KxQArgTaskBuilderComposite::mapData()
{
  return myMapData;
}

void KxQArgTaskBuilderComposite::setMapData(KxQMapData *mapData)
{
  myMapData = mapData;
  for (KxQArgTaskBuilder *member : myMembers)
    if (KXQ_ASSERT_TEXT(member != nullptr, "tb", UNIT))
      member->setMapData(mapData);
}

void KxQArgTaskBuilderComposite::addTaskBuilder(KxQArgTaskBuilder *builder)
{
  if (!KXQ_ASSERT(builder != NULL, UNIT))
    return;
  if (myMapData != nullptr)
    builder->setMapData(myMapData);
  else
    myMapData = builder->mapData();
  myMembers.append(builder);
}
