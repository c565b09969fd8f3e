#ifndef KXQREADINGSTYPEREGISTRY_H
#define KXQREADINGSTYPEREGISTRY_H

#include <QString>

/// The object-name prefixes of the ceiling-light readings types, filled by
/// the ceiling-light processing: readings objects are named the prefix
/// followed by their reading number. Thread-safe.
class KxQReadingsTypeRegistry
{
public:
  /// Registers (or replaces) the prefix of a readings type, in the readings
  /// or, with excluded, the excluded-readings registry.
  static void registerReadingsTypeName(const QString &typeName, const QString &prefix,
                                       bool excluded);
  static void unregisterReadingsTypeName(const QString &typeName, bool excluded);
  /// The prefix registered for the type; null when none is.
  static QString findReadingsTypeName(const QString &typeName, bool excluded);
  /// The decimal number after prefix when name begins with it and is longer
  /// (leading digits, as C atoi reads them); -1 otherwise, also for a null
  /// prefix.
  static int parseObjectNumber(const QString &prefix, const QString &name);

  /// Registers (or replaces) the intersection-set type of a cluster type.
  static void registerIntSetTypeName(const QString &clusterType, const QString &intSetType);
  static void unregisterIntSetTypeName(const QString &clusterType);
  /// The intersection-set type of a cluster type; null when none is.
  static QString findIntSetTypeName(const QString &clusterType);
  /// The prefix followed by the number in seven zero-padded digits; null
  /// for an empty prefix.
  static QString makeObjectName(const QString &prefix, int number);
};

#endif // KXQREADINGSTYPEREGISTRY_H
