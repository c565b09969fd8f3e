#include "KxQMap/KxQArgInfoParamDescHelper.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasParams.h"

#include "config/KxArgumentBuilder.h"
#include "config/KxConfigArg.h"

#include <QtDebug>

#include <climits>
#include <cmath>
#include <map>
#include <memory>

namespace
{
const char *UNIT = "KxQMap/KxQArgInfo";

// Built once, before any descriptor is used, and never changed.
const std::map<QString, int> &priorityNames()
{
  static const std::map<QString, int> names = {{QStringLiteral("Important"), 0},
                                               {QStringLiteral("Normal"), 1},
                                               {QStringLiteral("Detailed"), 2}};
  return names;
}

const std::map<QString, int> &typeNames()
{
  static const std::map<QString, int> names = {{QStringLiteral("int"), KxConfigArg::INT},
                                               {QStringLiteral("double"), KxConfigArg::DOUBLE},
                                               {QStringLiteral("string"), KxConfigArg::STRING},
                                               {QStringLiteral("bool"), KxConfigArg::BOOL}};
  return names;
}

int lookUp(const std::map<QString, int> &table, const QString &text, bool *ok)
{
  const auto it = table.find(text);
  if (ok != nullptr)
    *ok = it != table.end();
  return it != table.end() ? it->second : -1;
}

QString reverseLookUp(const std::map<QString, int> &table, int value)
{
  for (const auto &entry : table)
    if (entry.second == value)
      return entry.first;
  return QString(QLatin1String(""));
}
} // namespace

KxQArgInfoParamDescHelper::KxQArgInfoParamDescHelper(KxQMapData *mapData, const char *keyword,
                                                     const char *infoType)
    : KxQArgInfo(mapData, keyword, infoType)
{
  priorityNames();
  typeNames();
  setDefaultParamText(QStringLiteral("Desc"), "");
  setDefaultParamText(QStringLiteral("Value"), "");
  setDefaultParamText(QStringLiteral("Length"), "0");
  setDefaultParamText(QStringLiteral("Display"), "");
  setDefaultParamText(QStringLiteral("Label"), "");
}

bool KxQArgInfoParamDescHelper::processParams()
{
  return false;
}

int KxQArgInfoParamDescHelper::getParamPriority(const QString &name, bool *ok)
{
  return lookUp(priorityNames(), getParam(name), ok);
}

int KxQArgInfoParamDescHelper::getParamType(const QString &name, bool *ok)
{
  return lookUp(typeNames(), getParam(name), ok);
}

QString KxQArgInfoParamDescHelper::typeName(int type)
{
  return reverseLookUp(typeNames(), type);
}

QString KxQArgInfoParamDescHelper::priorityName(int priority)
{
  return reverseLookUp(priorityNames(), priority);
}

bool KxQArgInfoParamDescHelper::parseParamDesc(KxQHasParams *paramObject, const QString &objectName)
{
  bool ok = false;
  const QString name = getParam(QStringLiteral("Name"), &ok);
  if (!ok)
  {
    qWarning("KxQArgInfoParamDescHelper::parseParamDesc() cannot add arg with no name");
    return false;
  }
  getParam(QStringLiteral("Parent"), &ok);
  if (!ok)
  {
    qWarning("KxQArgInfoParamDescHelper::parseParamDesc() cannot add arg with no parent");
    return false;
  }
  const int priority = getParamPriority(QStringLiteral("Priority"), &ok);
  if (!ok)
  {
    qWarning("KxQArgInfoParamDescHelper::parseParamDesc() invalid priority = %s",
             qPrintable(getParam(QStringLiteral("Priority"))));
    return false;
  }
  const int type = getParamType(QStringLiteral("Type"), &ok);
  if (!ok)
  {
    qWarning("KxQArgInfoParamDescHelper::parseParamDesc() invalid type = %s",
             qPrintable(getParam(QStringLiteral("Type"))));
    return false;
  }
  const QByteArray nameText = name.toUtf8();
  const QByteArray description = getParam(QStringLiteral("Desc")).toUtf8();
  const QByteArray hint = getParam(QStringLiteral("Display")).toUtf8();
  const QByteArray label = getParam(QStringLiteral("Label")).toUtf8();

  std::unique_ptr<KxConfigArg> arg;
  switch (type)
  {
  case KxConfigArg::INT:
  {
    bool hasBound = false;
    const int value = getParamInt(QStringLiteral("Value"));
    int minimum = getParamInt(QStringLiteral("Min"), &hasBound);
    if (!hasBound)
      minimum = INT_MIN;
    int maximum = getParamInt(QStringLiteral("Max"), &hasBound);
    if (!hasBound)
      maximum = INT_MAX;
    arg.reset(
        new KxConfigArg(nameText.constData(), value, description.constData(), minimum, maximum));
    ok = true;
    break;
  }
  case KxConfigArg::DOUBLE:
  {
    bool hasBound = false;
    const double value = getParamDouble(QStringLiteral("Value"));
    double minimum = getParamDouble(QStringLiteral("Min"), &hasBound);
    if (!hasBound)
      minimum = -HUGE_VAL;
    double maximum = getParamDouble(QStringLiteral("Max"), &hasBound);
    if (!hasBound)
      maximum = HUGE_VAL;
    arg.reset(
        new KxConfigArg(nameText.constData(), value, description.constData(), minimum, maximum, 5));
    ok = true;
    break;
  }
  case KxConfigArg::STRING:
  {
    const QString value = getParam(QStringLiteral("Value"));
    const int length = getParamInt(QStringLiteral("Length"), &ok);
    if (ok && length != 0 && length != value.length())
      qWarning("KxQTaskInfoArgDesc::processParams() string arg (%s) is unexpected length (%i)",
               qPrintable(value), length);
    arg.reset(
        new KxConfigArg(nameText.constData(), value.toUtf8().constData(), description.constData()));
    break;
  }
  case KxConfigArg::BOOL:
  {
    const bool value = getParamBool(QStringLiteral("Value"), &ok);
    arg.reset(new KxConfigArg(nameText.constData(), value, description.constData()));
    break;
  }
  default:
    ok = false;
    break;
  }
  if (!ok || arg == nullptr || paramObject == nullptr)
  {
    qWarning("KxQTaskInfoArgDesc::processParams() error processing param %s in object %s",
             nameText.constData(), qPrintable(objectName));
    return false;
  }
  arg->setConfigPriority(priority);
  arg->setDisplayHint(hint.constData());
  arg->setDisplayName(label.constData());
  paramObject->addParam(arg.get());
  return true;
}

int KxQArgInfoParamDescHelper::addArgBuilder(Lines *lines, KxQHasParams *paramObject,
                                             const QString &parentName, KxConfigArg *param)
{
  if (!KXQ_ASSERT_TEXT((paramObject != nullptr) && (param != nullptr),
                       "(paramObject != NULL) && (param != NULL)", UNIT) ||
      lines == nullptr)
    return NOTHING_DONE;
  std::unique_ptr<KxArgumentBuilder> builder(createArgumentBuilder());
  addKeyword(builder.get());
  addParam(builder.get(), QStringLiteral("Name"), QString::fromUtf8(param->getName()));
  addParam(builder.get(), QStringLiteral("Parent"), parentName);
  const QString type = typeName(param->getType());
  const QString priority = priorityName(param->getConfigPriority());
  bool keep = !type.isEmpty() && !priority.isEmpty();
  if (!type.isEmpty())
    addParam(builder.get(), QStringLiteral("Type"), type);
  if (!priority.isEmpty())
    addParam(builder.get(), QStringLiteral("Priority"), priority);
  addParam(builder.get(), QStringLiteral("Desc"), QString::fromUtf8(param->getDescription()));
  switch (param->getType())
  {
  case KxConfigArg::INT:
    addParamInt(builder.get(), QStringLiteral("Value"), param->getInt());
    if (param->getMinInt() != INT_MIN)
      addParamInt(builder.get(), QStringLiteral("Min"), param->getMinInt());
    if (param->getMaxInt() != INT_MAX)
      addParamInt(builder.get(), QStringLiteral("Max"), param->getMaxInt());
    break;
  case KxConfigArg::DOUBLE:
    addParamDouble(builder.get(), QStringLiteral("Value"), param->getDouble());
    if (param->getMinDouble() != -HUGE_VAL)
      addParamDouble(builder.get(), QStringLiteral("Min"), param->getMinDouble());
    if (param->getMaxDouble() != HUGE_VAL)
      addParamDouble(builder.get(), QStringLiteral("Max"), param->getMaxDouble());
    break;
  case KxConfigArg::STRING:
    if (param->getString() != nullptr)
      addParam(builder.get(), QStringLiteral("Value"), QString::fromUtf8(param->getString()));
    break;
  case KxConfigArg::BOOL:
    addParamBool(builder.get(), QStringLiteral("Value"), param->getBool());
    break;
  default:
    qWarning("KxQTaskInfoArgDesc::addArgBuilder() unexpected param type = %i",
             int(param->getType()));
    keep = false;
    break;
  }
  const char *hint = param->getDisplayHint();
  if (hint != nullptr && hint[0] != '\0')
    addParam(builder.get(), QStringLiteral("Display"), QString::fromUtf8(hint));
  addParam(builder.get(), QStringLiteral("Label"), QString::fromUtf8(param->getDisplayName()));
  if (!keep)
    return ERROR;
  lines->push_back(builder.release());
  return DONE;
}
