#ifndef DERIVEDSETTINGS_H
#define DERIVEDSETTINGS_H

#include <QChar>
#include <QSettings>
#include <QStringList>

/// The settings object class made by KxQEnv::createSettings.
class DerivedSettings : public QSettings
{
  Q_OBJECT

public:
  DerivedSettings(const QString &fileName, QSettings::Format format, QObject *parent = nullptr);
  DerivedSettings(QSettings::Format format, QSettings::Scope scope, const QString &organization,
                  const QString &application, QObject *parent = nullptr);
  ~DerivedSettings() override;

  /// Reads a double; a key ending in "2" that is missing is migrated from the
  /// legacy key without the "2".
  virtual double readDouble(const QString &key, double defaultValue, bool *ok);
  /// Reads an 8-byte raw value of the native store as a double.
  virtual double readLegacyDouble(const QString &key, double defaultValue, bool *ok);
  virtual QStringList readStringList(const QString &key, QChar separator, bool *found);
  virtual bool writeStringList(const QString &key, const QStringList &list, QChar separator);

  /// Raw bytes and type code of a value in the platform's native store. There
  /// is no such binary store here: always an empty array and type 0.
  QByteArray rawValue(const QString &key, uint *type);
};

#endif // DERIVEDSETTINGS_H
