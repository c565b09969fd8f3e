#ifndef KXQCLIENTDATATYPES_H
#define KXQCLIENTDATATYPES_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

/// The process-wide table of the names under which the client requests
/// robot data: their order, a display text and one flag per kind.
class KxQClientDataTypes : public QObject
{
  Q_OBJECT

public:
  static KxQClientDataTypes *getIt();

  /// The listed names in table order (the two audio kinds are not listed).
  virtual QStringList dataTypeNames();
  /// Display text of a kind; the name itself when unknown, null when empty.
  virtual QString displayName(const QString &name);
  /// The kind's flag: true for an empty name, false for an unknown one.
  virtual bool dataTypeFlag(const QString &name);
  /// True for a non-empty name that is not in the ordered list.
  virtual bool isUnlistedName(const QString &name);

private:
  KxQClientDataTypes();
  ~KxQClientDataTypes() override;

  QList<QByteArray> myNames;
  /// The same as texts, made once: each robot connected asks for them.
  QStringList myNameTexts;
  QMap<QByteArray, QString> myDisplayNames;
  QMap<QByteArray, bool> myFlags;
};

#endif // KXQCLIENTDATATYPES_H
