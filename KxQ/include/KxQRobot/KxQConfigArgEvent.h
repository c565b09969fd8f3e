#ifndef KXQCONFIGARGEVENT_H
#define KXQCONFIGARGEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include "config/KxConfigArg.h"

#include <QString>
#include <QVariant>

/// A request to change a parameter of a configuration, posted from any
/// thread and carried out on the configuration's own thread. Holds a copy of
/// the parameter taken when it is made.
class KxQConfigArgEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 1682
  };

  /// path: a section name, a '|' path or a column number, by the code.
  /// The code and the value are owned (the value may be null).
  KxQConfigArgEvent(const KxConfigArg &arg, const QString &path, QVariant *code,
                    QVariant *value = nullptr);
  ~KxQConfigArgEvent() override;

  KxQConfigArgEvent(const KxQConfigArgEvent &) = delete;
  KxQConfigArgEvent &operator=(const KxQConfigArgEvent &) = delete;

  QString getPath() const;
  /// The operation code; -1 when the event carries none.
  int code() const;

  KxConfigArg myArg;
  QString myPath;
  QVariant *myCode;
  QVariant *myValue;
};

#endif // KXQCONFIGARGEVENT_H
