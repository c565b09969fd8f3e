#include "KxQMap/KxQMapInfoFeedbackType.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include "config/KxArgumentBuilder.h"

namespace
{
const char *UNIT = "KxQMap/KxQMapInfoFeedbackType";
} // namespace

KxQMapInfoFeedbackType::KxQMapInfoFeedbackType(KxQMapData *mapData, const char *keyword,
                                               const char *infoType)
    : KxQArgInfo(mapData, keyword, infoType)
{
}

int KxQMapInfoFeedbackType::process(KxArgumentBuilder *args)
{
  if (!KXQ_ASSERT_TEXT((mapData() != nullptr) && (args != nullptr),
                       "(mapData() != NULL) && (arg != NULL)", UNIT))
    return ERROR;
  mapData()->prototypeMgr()->registerFeedbackType(QString::fromUtf8(args->getFullString()));
  return DONE;
}

bool KxQMapInfoFeedbackType::processParams()
{
  return false;
}

int KxQMapInfoFeedbackType::addArgBuilder(Lines *lines)
{
  if (mapData() == nullptr || lines == nullptr)
    return NOTHING_DONE;
  for (const QString &text : mapData()->prototypeMgr()->registeredFeedbackTypes())
  {
    KxArgumentBuilder *builder = createArgumentBuilder();
    builder->addPlain(text.toUtf8().constData());
    lines->push_back(builder);
  }
  return DONE;
}
