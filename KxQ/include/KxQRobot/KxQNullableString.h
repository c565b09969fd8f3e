#ifndef KXQNULLABLESTRING_H
#define KXQNULLABLESTRING_H

#include <QString>

#include <string>

/// An 8-bit (UTF-8) text that remembers whether the QString it was made
/// from was null, so that null and empty survive storage as bytes.
class KxQNullableString
{
public:
  KxQNullableString();
  explicit KxQNullableString(const QString &text);

  bool isNull() const { return myIsNull; }
  const std::string &text() const { return myText; }
  /// The QString again: null when made from a null one.
  QString toQString() const;

  bool operator<(const KxQNullableString &other) const;
  bool operator==(const KxQNullableString &other) const;

private:
  std::string myText;
  bool myIsNull;
};

#endif // KXQNULLABLESTRING_H
