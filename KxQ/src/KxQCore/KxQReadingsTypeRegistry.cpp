#include "KxQCore/KxQReadingsTypeRegistry.h"

#include <QMap>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace
{
struct Registry
{
  std::mutex myMutex;
  QMap<QString, QString> myReadings;
  QMap<QString, QString> myExcluded;
  QMap<QString, QString> myIntSets;
};

Registry &registry()
{
  static Registry instance;
  return instance;
}
} // namespace

void KxQReadingsTypeRegistry::registerReadingsTypeName(const QString &typeName,
                                                       const QString &prefix, bool excluded)
{
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.myMutex);
  (excluded ? r.myExcluded : r.myReadings).insert(typeName, prefix);
}

void KxQReadingsTypeRegistry::unregisterReadingsTypeName(const QString &typeName, bool excluded)
{
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.myMutex);
  (excluded ? r.myExcluded : r.myReadings).remove(typeName);
}

QString KxQReadingsTypeRegistry::findReadingsTypeName(const QString &typeName, bool excluded)
{
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.myMutex);
  const QMap<QString, QString> &map = excluded ? r.myExcluded : r.myReadings;
  auto it = map.constFind(typeName);
  return it != map.constEnd() ? it.value() : QString();
}

int KxQReadingsTypeRegistry::parseObjectNumber(const QString &prefix, const QString &name)
{
  if (prefix.isNull() || name.isNull() || !name.startsWith(prefix) ||
      name.length() <= prefix.length())
    return -1;
  // Leading blanks, a sign and digits, as atoi reads them, without its
  // undefined overflow.
  const QByteArray rest = name.mid(prefix.length()).toUtf8();
  const long long value = std::strtoll(rest.constData(), nullptr, 10);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return int(value);
}

void KxQReadingsTypeRegistry::registerIntSetTypeName(const QString &clusterType,
                                                     const QString &intSetType)
{
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.myMutex);
  r.myIntSets.insert(clusterType, intSetType);
}

void KxQReadingsTypeRegistry::unregisterIntSetTypeName(const QString &clusterType)
{
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.myMutex);
  r.myIntSets.remove(clusterType);
}

QString KxQReadingsTypeRegistry::findIntSetTypeName(const QString &clusterType)
{
  Registry &r = registry();
  std::lock_guard<std::mutex> guard(r.myMutex);
  auto it = r.myIntSets.constFind(clusterType);
  return it != r.myIntSets.constEnd() ? it.value() : QString();
}

QString KxQReadingsTypeRegistry::makeObjectName(const QString &prefix, int number)
{
  if (prefix.isEmpty())
    return QString();
  return prefix + QString::asprintf("%07i", number);
}
