#include "KxQCore/KxQConfigArg.h"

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
  const char* plain;
  const char* withArticle;
};

const TypeName TYPE_NAMES[] = {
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
const unsigned TYPE_NAME_COUNT = sizeof(TYPE_NAMES) / sizeof(TYPE_NAMES[0]);

QString translated(const char* text, bool translate)
{
  return translate ? QCoreApplication::translate("QObject", text) : QString::fromLatin1(text);
}
} // namespace

QString typeToString(int type, bool withArticle, bool translate)
{
  if (unsigned(type) >= TYPE_NAME_COUNT)
    return translated("Unknown", translate);
  const TypeName& name = TYPE_NAMES[type];
  return translated(withArticle ? name.withArticle : name.plain, translate);
}

int typeFromString(const QString& text, bool translate)
{
  // The order in which the names are tried.
  static const int order[] = {0, 1, 2, 3, 9, 4, 5, 6, 7, 8, 10, 11, 12};
  for (int type : order)
    if (text.compare(translated(TYPE_NAMES[type].plain, translate), Qt::CaseInsensitive) == 0)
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

bool isParamPlaceholder(const QString& text)
{
  return text.startsWith(QLatin1Char('$')) && text.length() == 2 && text.at(1).isDigit();
}

int paramPlaceholderNumber(const QString& text)
{
  if (!isParamPlaceholder(text))
    return -1;
  bool ok = false;
  const int n = text.right(1).toInt(&ok, 10);
  return ok ? n : -1;
}

int placeholderKind(const QString& text)
{
  if (text.startsWith(QLatin1Char('$')))
  {
    if (isParamPlaceholder(text))
      return PLACEHOLDER_COMPLETE;
    return text.length() == 1 ? PLACEHOLDER_PARTIAL : PLACEHOLDER_NONE;
  }
  return (text.length() == 1 && text.at(0).isDigit()) ? PLACEHOLDER_PARTIAL : PLACEHOLDER_NONE;
}

bool hintStartsWith(const QString& hint, const QString& prefix)
{
  return hint.startsWith(prefix, Qt::CaseSensitive);
}

QString childObjectTypeFromHint(const QString& hint)
{
  const int skip = DISPLAY_HINT_CHILD_OBJECT.length() + 1;
  if (!hint.startsWith(DISPLAY_HINT_CHILD_OBJECT) || hint.length() <= skip)
    return QString();
  return hint.mid(skip);
}

QVariant valueToVariant(const KxConfigArg* arg)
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

bool setValueFromVariant(KxConfigArg* arg, const QVariant& value)
{
  if (arg == nullptr)
    return false;
  bool ok = false;
  switch (arg->getType())
  {
  case KxConfigArg::INT:
  {
    const int v = value.toInt(&ok);
    if (ok)
      arg->setInt(v);
    break;
  }
  case KxConfigArg::DOUBLE:
  {
    const double v = value.toDouble(&ok);
    if (ok)
      arg->setDouble(v);
    break;
  }
  case KxConfigArg::STRING:
  case KxConfigArg::STRING_HOLDER:
    arg->setString(value.toString().toUtf8().constData());
    ok = true;
    break;
  case KxConfigArg::BOOL:
    if (value.type() == QVariant::String)
    {
      const QString text = value.toString();
      if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
      {
        arg->setBool(false);
        ok = true;
      }
      else if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
               text == QLatin1String("1"))
      {
        arg->setBool(true);
        ok = true;
      }
    }
    else
    {
      arg->setBool(value.toBool());
      ok = true;
    }
    break;
  case KxConfigArg::CPPSTRING:
    arg->setCppString(value.toString().toUtf8().constData());
    ok = true;
    break;
  case KxConfigArg::LLONG:
  {
    const qlonglong v = value.toLongLong(&ok);
    if (ok)
      arg->setLLong(v);
    break;
  }
  default:
    break;
  }
  return ok;
}
} // namespace KxQConfigArg
