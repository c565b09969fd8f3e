#include "KxQCore/DerivedSettings.h"

#include <cstring>

DerivedSettings::DerivedSettings(const QString &fileName, QSettings::Format format, QObject *parent)
    : QSettings(fileName, format, parent)
{
}

DerivedSettings::DerivedSettings(QSettings::Format format, QSettings::Scope scope,
                                 const QString &organization, const QString &application,
                                 QObject *parent)
    : QSettings(format, scope, organization, application, parent)
{
}

DerivedSettings::~DerivedSettings() = default;

double DerivedSettings::readDouble(const QString &key, double defaultValue, bool *ok)
{
  bool isOk = true;
  double result = defaultValue;
  if (!key.endsWith(QLatin1Char('2')) || contains(key))
  {
    result = value(key, defaultValue).toDouble(&isOk);
    if (!isOk)
      result = defaultValue;
  }
  else
  {
    isOk = false;
    const QString legacyKey = key.left(key.size() - 1);
    if (contains(legacyKey))
    {
      bool legacyOk = false;
      const double legacy = readLegacyDouble(legacyKey, defaultValue, &legacyOk);
      if (legacyOk)
      {
        setValue(key, legacy);
        result = legacy;
        isOk = true;
      }
    }
  }
  if (ok != nullptr)
    *ok = isOk;
  return result;
}

double DerivedSettings::readLegacyDouble(const QString &key, double defaultValue, bool *ok)
{
  if (ok != nullptr)
    *ok = false;
  if (!contains(key))
    return defaultValue;
  uint type = 0;
  const QByteArray raw = rawValue(key, &type);
  if (type != 3 || raw.size() != int(sizeof(double)))
    return defaultValue;
  double result = 0;
  std::memcpy(&result, raw.constData(), sizeof(double));
  if (ok != nullptr)
    *ok = true;
  return result;
}

QStringList DerivedSettings::readStringList(const QString &key, QChar separator, bool *found)
{
  const bool exists = contains(key);
  if (found != nullptr)
    *found = exists;
  const QString text = value(key).toString();
  if (text.isEmpty())
    return QStringList();
  return text.split(separator, Qt::KeepEmptyParts);
}

bool DerivedSettings::writeStringList(const QString &key, const QStringList &list, QChar separator)
{
  setValue(key, list.isEmpty() ? QString("") : list.join(separator));
  return true;
}

QByteArray DerivedSettings::rawValue(const QString &, uint *type)
{
  if (type != nullptr)
    *type = 0;
  return QByteArray();
}
