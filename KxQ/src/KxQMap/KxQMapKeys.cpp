#include "KxQMap/KxQMapKeys.h"

#include <QtDebug>

namespace
{
const char *const DEFAULT_KEY = "/__default__";
} // namespace

KxQMapKeys *KxQMapKeys::getIt()
{
  static KxQMapKeys keys;
  return &keys;
}

KxQMapKeys::~KxQMapKeys()
{
  qDebug("KxQMapKeys::~KxQMapKeys()");
}

QString KxQMapKeys::toKey(const QString &name)
{
  if (name.isEmpty())
    return QString::fromLatin1(DEFAULT_KEY);
  return QLatin1Char('/') + name;
}

QString KxQMapKeys::fromKey(const QString &key)
{
  if (key == QLatin1String(DEFAULT_KEY) || key.size() <= 1)
    return QString();
  return key.mid(1);
}
