#include "KxQMap/KxQArgInfoHasParamsHelper.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasParams.h"
#include "KxQMap/KxQArgInfo.h"

#include "config/KxArgumentBuilder.h"
#include "config/KxConfigArg.h"

#include <QtDebug>

#include <cstdio>

namespace
{
const char *UNIT = "KxQMap/KxQArgInfo";

/// The top-level parameters of an object's model, in order.
QList<KxConfigArg *> paramList(KxQHasParams *paramObject)
{
  QList<KxConfigArg *> result;
  KxQArgModel *model = paramObject->params();
  if (model == nullptr)
    return result;
  for (int row = 0; row < model->rowCount(); ++row)
    if (KxConfigArg *arg = model->argForIndex(model->index(row, 0)))
      result.append(arg);
  return result;
}
} // namespace

KxQArgInfoHasParamsHelper::~KxQArgInfoHasParamsHelper() = default;

bool KxQArgInfoHasParamsHelper::parseParams(KxQHasParams *paramObject, const QString &objectName,
                                            KxArgumentBuilder *args, int startIndex)
{
  if (!KXQ_ASSERT_TEXT((paramObject != nullptr) && (args != nullptr),
                       "(paramObject != NULL) && (args != NULL)", UNIT))
    return false;
  int index = startIndex;
  for (KxConfigArg *param : paramList(paramObject))
  {
    if (index < 0 || size_t(index) >= args->getArgc())
      break;
    if (!setArgFromBuilder(param, args, index))
    {
      qDebug("KxQArgInfoHasParamsHelper::parseParams() %s parameter %s is in error (%s)",
             qPrintable(objectName), param->getName(), args->getArg(size_t(index)));
      return false;
    }
    ++index;
  }
  return paramsParsed(paramObject);
}

bool KxQArgInfoHasParamsHelper::paramsParsed(KxQHasParams *paramObject)
{
  if (!KXQ_ASSERT_TEXT(paramObject != nullptr, "paramObject != NULL", UNIT))
    return false;
  paramObject->validateParams(true);
  return true;
}

bool KxQArgInfoHasParamsHelper::setArgFromBuilder(KxConfigArg *param, KxArgumentBuilder *args,
                                                  int index)
{
  if (param == nullptr || args == nullptr)
    return false;
  bool ok = false;
  switch (param->getType())
  {
  case KxConfigArg::INT:
  {
    const int value = args->getArgInt(size_t(index), &ok, false, true);
    return ok && param->setInt(value);
  }
  case KxConfigArg::DOUBLE:
  {
    const double value = args->getArgDouble(size_t(index), &ok);
    return ok && param->setDouble(value);
  }
  case KxConfigArg::BOOL:
  {
    const bool value = args->getArgBool(size_t(index), &ok);
    return ok && param->setBool(value);
  }
  case KxConfigArg::STRING:
  {
    const QString text =
        KxQArgInfo::unquote(QString::fromUtf8(args->getArg(size_t(index))), QLatin1Char('"'));
    return param->setString(text.toUtf8().constData());
  }
  default:
    qWarning("Unexpected parameter type: %i", int(param->getType()));
    return false;
  }
}

bool KxQArgInfoHasParamsHelper::addArgToBuilder(KxConfigArg *param, KxArgumentBuilder *args)
{
  if (!KXQ_ASSERT_TEXT(args != nullptr, "args != NULL", UNIT) || param == nullptr)
    return false;
  QString text;
  switch (param->getType())
  {
  case KxConfigArg::INT:
  {
    // Plain texts go in as they are, without a QString and back.
    char number[16];
    std::snprintf(number, sizeof(number), "%d", param->getInt());
    args->addPlain(number);
    return true;
  }
  case KxConfigArg::DOUBLE:
    text = KxQ::toDoubleString(param->getDouble(), 'g', 6);
    break;
  case KxConfigArg::STRING:
    text = QStringLiteral("\"%1\"").arg(QString::fromUtf8(param->getString()));
    break;
  case KxConfigArg::BOOL:
    args->addPlain(param->getBool() ? "true" : "false");
    return true;
  default:
    qWarning("Unexpected parameter type: %i", int(param->getType()));
    return false;
  }
  args->addPlain(text.toUtf8().constData());
  return true;
}

bool KxQArgInfoHasParamsHelper::addParamsToBuilder(KxQHasParams *paramObject,
                                                   KxConfigArg *lastParam, KxArgumentBuilder *args)
{
  if (!KXQ_ASSERT_TEXT((paramObject != nullptr) && (args != nullptr),
                       "(paramObject != NULL) && (args != NULL)", UNIT))
    return false;
  for (KxConfigArg *param : paramList(paramObject))
  {
    if (!addArgToBuilder(param, args))
      return false;
    if (param == lastParam)
      break;
  }
  return true;
}
