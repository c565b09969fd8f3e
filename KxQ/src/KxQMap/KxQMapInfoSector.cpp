#include "KxQMap/KxQMapInfoSector.h"

#include "KxQCore/KxQRectData.h"

#include <QCoreApplication>

KxQMapInfoSector::KxQMapInfoSector(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQMapInfoRect("Sector", mapData, keyword, infoType)
{
  setDefaultParamColor(QStringLiteral("Color0"), QColor(152, 129, 167));
  setDefaultParamColor(QStringLiteral("Color1"), QColor(190, 164, 206));
}

KxQCoordDataSubject *KxQMapInfoSector::createSubjectPrototype()
{
  const bool nameRequired = getParamBool(QStringLiteral("NameRequired"));
  auto *rect = new KxQRectData(0, nameRequired);
  if (nameRequired)
    rect->setTag(
        QCoreApplication::translate("KxQRectData", "%1").arg(getParam(QStringLiteral("Name"))));
  setTaskListInfo(rect, false);
  return rect;
}
