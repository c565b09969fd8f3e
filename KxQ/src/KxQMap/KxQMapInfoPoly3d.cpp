#include "KxQMap/KxQMapInfoPoly3d.h"

#include "KxQCore/KxQPoly3dData.h"

KxQMapInfoPoly3d::KxQMapInfoPoly3d(const char *parentType, KxQMapData *mapData, const char *keyword,
                                   const char *infoType)
    : KxQMapInfoPoly(parentType, mapData, keyword, infoType)
{
  setDefaultParamText(QStringLiteral("Shape"), "polyDots");
}

KxQCoordDataSubject *KxQMapInfoPoly3d::createSubjectPrototype()
{
  return finishSubject(new KxQPoly3dData());
}
