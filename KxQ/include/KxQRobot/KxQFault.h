#ifndef KXQFAULT_H
#define KXQFAULT_H

#include <QObject>
#include <QString>

/// The flags of a robot's fault and their texts.
class KxQFault : public QObject
{
  Q_OBJECT

public:
  enum FaultFlags
  {
    DRIVING_FAULT = 1,
    CRITICAL_FAULT = 2,
    APPLICATION_FAULT = 4,
    CLEARED_ON_GO_FAULT = 8,
    CLEARED_ON_ACK_FAULT = 16
  };
  Q_ENUM(FaultFlags)

  /// The text of one flag; "Unknown Fault" for any other value.
  static QString flagToText(int flag);
  /// The texts of the flags set, in flag order, joined by " - ".
  static QString flagsToText(quint32 flags);
  static bool isFlagSet(quint32 flags, int flag);
  /// Driving, critical or application fault.
  static bool isImportant(quint32 flags);
};

#endif // KXQFAULT_H
