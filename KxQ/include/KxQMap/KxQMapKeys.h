#ifndef KXQMAPKEYS_H
#define KXQMAPKEYS_H

#include <QString>

/// Turns item type and scan type names into settings keys and back.
class KxQMapKeys
{
public:
  /// The one object, made on first use.
  static KxQMapKeys *getIt();
  virtual ~KxQMapKeys();

  /// "/" and the name; "/__default__" for an empty name.
  virtual QString toKey(const QString &name);
  /// The name of a key; empty for "/__default__" and for "/".
  virtual QString fromKey(const QString &key);

protected:
  KxQMapKeys() = default;
};

#endif // KXQMAPKEYS_H
