#include "KxQMap/KxQMapInfoArgDesc.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QCoreApplication>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQMap/KxQMapInfoArgDesc";
} // namespace

KxQMapInfoArgDesc::KxQMapInfoArgDesc(KxQMapData *mapData, const char *keyword, const char *infoType)
    : KxQArgInfoParamDescHelper(mapData, keyword, infoType)
{
}

bool KxQMapInfoArgDesc::processParams()
{
  if (!KXQ_ASSERT_TEXT(mapData() != nullptr, "mapData() != NULL", UNIT))
    return false;
  bool ok = false;
  const QString parent = getParam(QStringLiteral("Parent"), &ok);
  if (!ok)
  {
    qWarning("KxQMapInfoArgDesc::processParams() cannot add arg with no parent");
    return false;
  }
  KxQMapPrototypeMgr *mgr = mapData()->prototypeMgr();
  KxQCoordDataSubject *prototype = mgr->subjectPrototype(parent);
  if (!KXQ_ASSERT_TEXT(prototype != nullptr, "prototype != NULL", UNIT))
    return false;
  const bool result = parseParamDesc(prototype, prototype->type());
  if (!prototype->isTagRequired() && prototype->hasParams())
  {
    qDebug("KxQMapInfoArgDesc::processParams() map object type %s has args but name is not "
           "required, overriding",
           qPrintable(prototype->type()));
    const QString label = mgr->toDisplay(prototype->type());
    if (!label.isEmpty())
      prototype->setTag(QCoreApplication::translate("KxQCoordDataSubject", "%1").arg(label));
    prototype->setTagRequired(true);
  }
  return result;
}

int KxQMapInfoArgDesc::addArgBuilder(Lines *lines, const QString &type)
{
  if (!KXQ_ASSERT_TEXT(mapData() != nullptr, "mapData() != NULL", UNIT))
    return ERROR;
  KxQCoordDataSubject *prototype = mapData()->prototypeMgr()->subjectPrototype(type);
  if (!KXQ_ASSERT_TEXT(prototype != nullptr, "prototype != NULL", UNIT))
    return ERROR;
  if (!prototype->hasParams())
    return DONE;
  KxQArgModel *model = prototype->params();
  for (int row = 0; row < model->rowCount(); ++row)
  {
    KxConfigArg *param = model->argForIndex(model->index(row, 0));
    const int result = KxQArgInfoParamDescHelper::addArgBuilder(lines, prototype, type, param);
    if (result != DONE)
      return result;
  }
  return DONE;
}
