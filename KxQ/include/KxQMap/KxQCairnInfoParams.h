#ifndef KXQCAIRNINFOPARAMS_H
#define KXQCAIRNINFOPARAMS_H

#include "KxQMap/KxQArgInfoHasParamsHelper.h"
#include "KxQMap/KxQCairnInfo.h"

/// "Params" lines: tag, then one value per parameter of the object.
class KxQCairnInfoParams : public KxQCairnInfo
{
public:
  KxQCairnInfoParams(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override;
  using KxQCairnInfo::addArgBuilder;
  int addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject) override;

protected:
  KxQArgInfoHasParamsHelper myHelper;
};

#endif // KXQCAIRNINFOPARAMS_H
