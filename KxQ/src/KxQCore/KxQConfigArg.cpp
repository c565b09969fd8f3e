#include "KxQCore/KxQConfigArg.h"

#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQCore/KxQGlobal.h"
#include "config/KxConfigArg.h"

#include <QCoreApplication>

namespace KxQConfigArg
{
const QString DISPLAY_HINT_CHECKBOX = QStringLiteral("Checkbox");
const QString DISPLAY_HINT_CHILD_OBJECT = QStringLiteral("ChildObject");
const QString DISPLAY_HINT_CHOICES = QStringLiteral("Choices");
const QString DISPLAY_HINT_COLOR = QStringLiteral("Color");
const QString DISPLAY_HINT_DIGITAL_IO = QStringLiteral("DigitalIO");
const QString DISPLAY_HINT_MACRO = QStringLiteral("Macro");
const QString DISPLAY_HINT_MAP_ITEM = QStringLiteral("MapItem");
const QString DISPLAY_HINT_REG_EXP = QStringLiteral("RegExp");
const QString DISPLAY_HINT_ROBOT_FILE = QStringLiteral("RobotFile");
const QString DISPLAY_HINT_ROUTE = QStringLiteral("Route");
const QString DISPLAY_HINT_TIME = QStringLiteral("Time");

namespace
{
struct TypeName
{
  const char *plain;
  const char *withArticle;
};

const TypeName ARG_TYPE_NAMES[] = {
    {"Invalid", "Invalid"},
    {"Integer", "an Integer"},
    {"Double", "a Double"},
    {"Text", "Text"},
    {"Boolean", "a Boolean"},
    {"Functor", "a Functor"},
    {"DescriptionHolder", "a DescriptionHolder"},
    {"StringHolder", "a StringHolder"},
    {"Separator", "a Separator"},
    {"CppString", "a CppString"},
    {"List", "a List"},
    {"ListHolder", "a ListHolder"},
    {"LongLong", "a LongLong"},
};
const unsigned TYPE_NAME_COUNT = sizeof(ARG_TYPE_NAMES) / sizeof(ARG_TYPE_NAMES[0]);

QString translated(const char *text, bool translate)
{
  return translate ? QCoreApplication::translate("QObject", text) : QString::fromLatin1(text);
}
} // namespace

QString typeToString(int type, bool withArticle, bool translate)
{
  if (unsigned(type) >= TYPE_NAME_COUNT)
    return translated("Unknown", translate);
  const TypeName &name = ARG_TYPE_NAMES[type];
  return translated(withArticle ? name.withArticle : name.plain, translate);
}

int typeFromString(const QString &text, bool translate)
{
  // The order in which the names are tried.
  static const int order[] = {0, 1, 2, 3, 9, 4, 5, 6, 7, 8, 10, 11, 12};
  for (int type : order)
    if (text.compare(translated(ARG_TYPE_NAMES[type].plain, translate), Qt::CaseInsensitive) == 0)
      return type;
  return KxConfigArg::INVALID;
}

QString boolToString(bool value)
{
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString paramPlaceholder(int n)
{
  return QStringLiteral("$%1").arg(n);
}

bool isParamPlaceholder(const QString &text)
{
  return text.startsWith(QLatin1Char('$')) && text.length() == 2 && text.at(1).isDigit();
}

int paramPlaceholderNumber(const QString &text)
{
  if (!isParamPlaceholder(text))
    return -1;
  bool ok = false;
  const int n = text.right(1).toInt(&ok, 10);
  return ok ? n : -1;
}

int placeholderKind(const QString &text)
{
  if (text.startsWith(QLatin1Char('$')))
  {
    if (isParamPlaceholder(text))
      return PLACEHOLDER_COMPLETE;
    return text.length() == 1 ? PLACEHOLDER_PARTIAL : PLACEHOLDER_NONE;
  }
  return (text.length() == 1 && text.at(0).isDigit()) ? PLACEHOLDER_PARTIAL : PLACEHOLDER_NONE;
}

bool hintStartsWith(const QString &hint, const QString &prefix)
{
  return hint.startsWith(prefix, Qt::CaseSensitive);
}

QString childObjectTypeFromHint(const QString &hint)
{
  const int skip = DISPLAY_HINT_CHILD_OBJECT.length() + 1;
  if (!hint.startsWith(DISPLAY_HINT_CHILD_OBJECT) || hint.length() <= skip)
    return QString();
  return hint.mid(skip);
}

QVariant valueToVariant(const KxConfigArg *arg)
{
  if (arg == nullptr)
    return QVariant();
  switch (arg->getType())
  {
  case KxConfigArg::INT:
    return QVariant(arg->getInt());
  case KxConfigArg::DOUBLE:
    return QVariant(arg->getDouble());
  case KxConfigArg::STRING:
  case KxConfigArg::STRING_HOLDER:
    return QVariant(QString::fromUtf8(arg->getString()));
  case KxConfigArg::BOOL:
    return QVariant(arg->getBool());
  case KxConfigArg::CPPSTRING:
    return QVariant(QString::fromUtf8(arg->getCppString().c_str()));
  case KxConfigArg::LLONG:
    return QVariant(qlonglong(arg->getLLong()));
  default:
    return QVariant();
  }
}

QStringList macroParamsFromHint(const QString &hint)
{
  const int prefixLength = 6; // "Macro:" or "Route:"
  if (hint.length() <= prefixLength)
    return QStringList();
  const QString rest = hint.mid(prefixLength);
  if (rest.isEmpty())
    return QStringList();
  const QString first = rest.split(QStringLiteral("|"), Qt::KeepEmptyParts).first();
  if (first.isEmpty())
    return QStringList();
  return first.split(QStringLiteral(";;"), Qt::KeepEmptyParts);
}

KxQConfigArgUserData *getUserData(KxConfigArg *arg)
{
  if (!KXQ_ASSERT_TEXT(arg != nullptr, "arg != NULL", "KxQCore/KxQConfigArg"))
    return nullptr;
  auto *userData = dynamic_cast<KxQConfigArgUserData *>(arg->getUserData());
  if (userData != nullptr)
    userData->setOwner(arg);
  return userData;
}

KxQConfigArgUserData *getOrCreateUserData(KxConfigArg *arg)
{
  if (!KXQ_ASSERT_TEXT(arg != nullptr, "arg != NULL", "KxQCore/KxQConfigArg"))
    return nullptr;
  KxQConfigArgUserData *userData = getUserData(arg);
  if (userData == nullptr && arg->getUserData() == nullptr)
  {
    userData = new KxQConfigArgUserData();
    arg->setUserData(userData);
    userData->setOwner(arg);
  }
  return userData;
}

namespace
{
/// Stores the value by the parameter's type; true only when the value
/// converted and the parameter took it.
bool storeValue(KxConfigArg *arg, const QVariant &value)
{
  bool ok = false;
  switch (arg->getType())
  {
  case KxConfigArg::INT:
  {
    const int v = value.toInt(&ok);
    return ok && arg->setInt(v);
  }
  case KxConfigArg::DOUBLE:
  {
    const double v = value.toDouble(&ok);
    return ok && arg->setDouble(v);
  }
  case KxConfigArg::STRING:
  case KxConfigArg::STRING_HOLDER:
    return arg->setString(value.toString().toUtf8().constData());
  case KxConfigArg::BOOL:
    if (value.type() == QVariant::String)
    {
      const QString text = value.toString();
      if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
          text == QLatin1String("0"))
        return arg->setBool(false);
      if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
          text == QLatin1String("1"))
        return arg->setBool(true);
      return false;
    }
    return arg->setBool(value.toBool());
  case KxConfigArg::CPPSTRING:
    return arg->setCppString(value.toString().toUtf8().constData());
  case KxConfigArg::LLONG:
  {
    const qlonglong v = value.toLongLong(&ok);
    return ok && arg->setLLong(v);
  }
  default:
    return false;
  }
}
} // namespace

bool setValueFromVariant(KxConfigArg *arg, const QVariant &value, bool templateMode)
{
  if (arg == nullptr)
    return false;
  const QString text = value.type() == QVariant::String ? value.toString() : QString();
  if (templateMode)
  {
    const int kind = placeholderKind(text);
    if (kind != PLACEHOLDER_NONE)
    {
      KxQConfigArgUserData *userData = getOrCreateUserData(arg);
      if (userData != nullptr && userData->getText() != text)
      {
        userData->setText(text, kind);
        return true;
      }
    }
  }
  bool ok = storeValue(arg, value);
  if (templateMode)
  {
    if (!ok)
    {
      if (KxQConfigArgUserData *userData = getOrCreateUserData(arg))
        userData->setText(value.toString(), PLACEHOLDER_PARTIAL);
      ok = true;
    }
    else if (KxQConfigArgUserData *userData = getUserData(arg))
    {
      if (!userData->getText().isEmpty())
        userData->setText(value.toString(), PLACEHOLDER_NONE);
    }
  }
  return ok;
}
} // namespace KxQConfigArg
