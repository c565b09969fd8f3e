#include "KxQMap/KxQMapInfoBoundary.h"

#include "KxQCore/KxQLineData.h"

#include <QCoreApplication>

KxQMapInfoBoundary::KxQMapInfoBoundary(KxQMapData *mapData, const char *keyword,
                                       const char *infoType)
    : KxQMapInfoLine("Boundary", mapData, keyword, infoType)
{
  setDefaultParamColor(QStringLiteral("Color0"), QColor(173, 52, 208));
}

KxQCoordDataSubject *KxQMapInfoBoundary::createSubjectPrototype()
{
  const bool nameRequired = getParamBool(QStringLiteral("NameRequired"));
  auto *line = new KxQLineData(0, nameRequired);
  if (nameRequired)
    line->setTag(
        QCoreApplication::translate("KxQLineData", "%1").arg(getParam(QStringLiteral("Name"))));
  setTaskListInfo(line, false);
  return line;
}
