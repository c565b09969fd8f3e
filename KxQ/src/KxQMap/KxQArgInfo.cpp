#include "KxQMap/KxQArgInfo.h"

#include "KxQCore/KxQGlobal.h"

#include "config/KxArgumentBuilder.h"

#include <QStringList>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQMap/KxQArgInfo";

bool isNameMissing(const QString &name)
{
  return !KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(name), "!KxQ::isStringEmpty(paramName)", UNIT);
}
} // namespace

KxQArgInfo::KxQArgInfo(KxQMapData *mapData, const char *keyword, const char *infoType)
    : myInfoType(infoType != nullptr ? infoType : ""), myKeyword(keyword != nullptr ? keyword : ""),
      myMapData(mapData), myIsRegistered(false)
{
}

KxQArgInfo::~KxQArgInfo() = default;

std::string KxQArgInfo::key(const QString &name)
{
  return name.toUtf8().toStdString();
}

int KxQArgInfo::addArgBuilder(Lines *, KxQTaskListData *, KxQTaskData *, KxConfigArg *)
{
  return NOTHING_DONE;
}

KxQMapData *KxQArgInfo::mapData()
{
  return myMapData;
}

void KxQArgInfo::setMapData(KxQMapData *mapData)
{
  myMapData = mapData;
}

QString KxQArgInfo::getInfoType()
{
  return QString::fromStdString(myInfoType);
}

QString KxQArgInfo::getKeyword()
{
  return QString::fromStdString(myKeyword);
}

bool KxQArgInfo::isRegistered()
{
  return myIsRegistered;
}

void KxQArgInfo::setRegistered(bool isRegistered)
{
  myIsRegistered = isRegistered;
}

int KxQArgInfo::process(KxArgumentBuilder *args)
{
  clearParams();
  if (!KXQ_ASSERT_TEXT((args != nullptr) && (args->getArgc() > 1),
                       "(arg != NULL) && (arg->getArgc() > 1)", UNIT))
    return NOTHING_DONE;
  for (size_t i = 1; i < args->getArgc(); ++i)
  {
    const QString text = QString::fromUtf8(args->getArg(i));
    const QString name = getArgParamName(text);
    if (name.isEmpty())
    {
      qDebug("KxQArgInfo::process() arg #%i null param name", int(i));
      continue;
    }
    const std::string nameKey = key(name);
    myValues[nameKey] = key(getArgParamValue(text));
    myGiven[nameKey] = true;
  }
  return processParams() ? DONE : ERROR;
}

QString KxQArgInfo::getParam(const QString &name, bool *ok)
{
  if (ok != nullptr)
    *ok = false;
  if (isNameMissing(name))
    return QString(QLatin1String(""));
  const std::string nameKey = key(name);
  const auto value = myValues.find(nameKey);
  if (value != myValues.end() && !value->second.empty())
  {
    if (ok != nullptr)
      *ok = true;
    return QString::fromStdString(value->second);
  }
  const auto fallback = myDefaults.find(nameKey);
  if (fallback != myDefaults.end())
  {
    if (ok != nullptr)
      *ok = !fallback->second.empty();
    return QString::fromStdString(fallback->second);
  }
  return QString(QLatin1String(""));
}

int KxQArgInfo::getParamInt(const QString &name, bool *ok)
{
  bool found = false;
  const QString text = getParam(name, &found);
  bool converted = false;
  const int value = found ? text.toInt(&converted, 10) : 0;
  if (ok != nullptr)
    *ok = found && converted;
  return found && converted ? value : 0;
}

double KxQArgInfo::getParamDouble(const QString &name, bool *ok)
{
  bool found = false;
  const QString text = getParam(name, &found);
  bool converted = false;
  const double value = found ? KxQ::toDouble(text, &converted) : 0;
  if (ok != nullptr)
    *ok = found && converted;
  return found && converted ? value : 0;
}

bool KxQArgInfo::getParamBool(const QString &name, bool *ok)
{
  const QString text = getParam(name, ok);
  return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
         text == QLatin1String("1");
}

QString KxQArgInfo::getDefaultParam(const QString &name, bool *found)
{
  const auto it = myDefaults.find(key(name));
  if (found != nullptr)
    *found = it != myDefaults.end();
  return it != myDefaults.end() ? QString::fromStdString(it->second) : QString(QLatin1String(""));
}

void KxQArgInfo::setDefaultParamText(const QString &name, const char *text)
{
  setDefaultParam(name, QString::fromUtf8(text != nullptr ? text : ""));
}

void KxQArgInfo::setDefaultParamDouble(const QString &name, double value)
{
  setDefaultParam(name, KxQ::toDoubleString(value, 'g', 6));
}

void KxQArgInfo::setDefaultParamInt(const QString &name, int value)
{
  setDefaultParam(name, QString::number(value));
}

void KxQArgInfo::setDefaultParam(const QString &name, const QString &value)
{
  myDefaults[key(name)] = key(value);
}

void KxQArgInfo::setParam(const QString &name, const QString &value)
{
  myValues[key(name)] = key(value);
}

void KxQArgInfo::clearParams()
{
  for (auto &entry : myValues)
    entry.second.clear();
  myGiven.clear();
}

bool KxQArgInfo::isParamGiven(const QString &name)
{
  const auto it = myGiven.find(key(name));
  return it != myGiven.end() && it->second;
}

QStringList KxQArgInfo::givenParams()
{
  QStringList names;
  for (const auto &entry : myGiven)
    if (entry.second)
      names.append(QString::fromStdString(entry.first));
  return names;
}

void KxQArgInfo::addKeyword(KxArgumentBuilder *builder)
{
  if (KXQ_ASSERT_TEXT(builder != nullptr, "builder != NULL", UNIT))
    builder->addPlain(myKeyword.c_str());
}

void KxQArgInfo::addParam(KxArgumentBuilder *builder, const QString &name, const QString &value)
{
  if (!KXQ_ASSERT_TEXT(builder != nullptr, "builder != NULL", UNIT))
    return;
  builder->addPlain(QStringLiteral("\"%1=%2\"").arg(name, value).toUtf8().constData());
}

void KxQArgInfo::addParamInt(KxArgumentBuilder *builder, const QString &name, int value)
{
  addParam(builder, name, QString::number(value));
}

void KxQArgInfo::addParamDouble(KxArgumentBuilder *builder, const QString &name, double value)
{
  addParam(builder, name, QString::number(value, 'g', 6));
}

void KxQArgInfo::addParamBool(KxArgumentBuilder *builder, const QString &name, bool value)
{
  addParam(builder, name, QLatin1String(value ? "true" : "false"));
}

KxArgumentBuilder *KxQArgInfo::createArgumentBuilder()
{
  return new KxArgumentBuilder(512, '\0', false, true);
}

QString KxQArgInfo::getArgParamName(const QString &text)
{
  if (text.isEmpty())
    return QString(QLatin1String(""));
  const int p = text.indexOf(QLatin1Char('='));
  if (p <= 0)
    return QString();
  if (text.at(0) == QLatin1Char('"'))
    return text.mid(1, p - 1);
  return text.left(p);
}

QString KxQArgInfo::getArgParamValue(const QString &text)
{
  const int p = text.indexOf(QLatin1Char('='));
  if (text.isEmpty() || p < 0)
    return QString();
  if (text.endsWith(QLatin1Char('"')))
    return text.mid(p + 1, text.length() - p - 2);
  return text.mid(p + 1);
}

QString KxQArgInfo::unquote(const QString &text, QChar quoteChar)
{
  if (text.length() > 1 && text.startsWith(quoteChar) && text.endsWith(quoteChar))
    return text.mid(1, text.length() - 2);
  return text;
}
