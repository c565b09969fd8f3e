#ifndef KXQCONFIGARG_H
#define KXQCONFIGARG_H

#include <QString>
#include <QStringList>
#include <QVariant>

class KxConfigArg;
class KxQConfigArgUserData;

/// Qt-side helpers around one core parameter: type names, macro-template
/// placeholders, display-hint words and value conversion to and from
/// QVariant.
namespace KxQConfigArg
{
// Display hint words
extern const QString DISPLAY_HINT_CHECKBOX;
extern const QString DISPLAY_HINT_CHILD_OBJECT;
extern const QString DISPLAY_HINT_CHOICES;
extern const QString DISPLAY_HINT_COLOR;
extern const QString DISPLAY_HINT_DIGITAL_IO;
extern const QString DISPLAY_HINT_MACRO;
extern const QString DISPLAY_HINT_MAP_ITEM;
extern const QString DISPLAY_HINT_REG_EXP;
extern const QString DISPLAY_HINT_ROBOT_FILE;
extern const QString DISPLAY_HINT_ROUTE;
extern const QString DISPLAY_HINT_TIME;

enum PlaceholderKind
{
  PLACEHOLDER_NONE = 0,
  PLACEHOLDER_PARTIAL = 1,
  PLACEHOLDER_COMPLETE = 2
};

/// Display name of a parameter type ("Text", "Integer", ...); "Unknown"
/// outside the known types.
QString typeToString(int type, bool withArticle, bool translate);
/// The type of a plain (or translated) type name, letter case ignored;
/// 0 (INVALID) for anything else.
int typeFromString(const QString &text, bool translated);
QString boolToString(bool value);
/// "$n".
QString paramPlaceholder(int n);
/// "$" followed by exactly one digit.
bool isParamPlaceholder(const QString &text);
int paramPlaceholderNumber(const QString &text);
int placeholderKind(const QString &text);
bool hintStartsWith(const QString &hint, const QString &prefix);
/// The type after "ChildObject" and one separator character; null when the
/// hint has another prefix or nothing after the separator.
QString childObjectTypeFromHint(const QString &hint);
/// The ";;"-separated values of the first "|" field after a six-character
/// prefix ("Macro:", "Route:"); empty when there are none.
QStringList macroParamsFromHint(const QString &hint);
/// The user data attached to the parameter, or null.
KxQConfigArgUserData *getUserData(KxConfigArg *arg);
/// The user data attached to the parameter, attached first when missing.
KxQConfigArgUserData *getOrCreateUserData(KxConfigArg *arg);
/// The value as a variant by the parameter's type; invalid for types
/// without a plain value.
QVariant valueToVariant(const KxConfigArg *arg);
/// Sets the value from a variant; false (value unchanged) when it does not
/// convert to the parameter's type or the parameter refuses it (bounds).
/// In template mode a placeholder, or a text the type cannot take, is kept
/// as the user data's text instead and the call succeeds.
bool setValueFromVariant(KxConfigArg *arg, const QVariant &value, bool templateMode = false);
} // namespace KxQConfigArg

#endif // KXQCONFIGARG_H
