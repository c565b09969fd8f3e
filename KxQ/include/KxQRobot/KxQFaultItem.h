#ifndef KXQFAULTITEM_H
#define KXQFAULTITEM_H

#include "KxQRobot/KxQDescriptiveItem.h"

/// A fault of a robot with its flags (KxQFault::FaultFlags).
class KxQFaultItem : public KxQDescriptiveItem
{
  Q_OBJECT

public:
  KxQFaultItem(const QString &itemName, const QString &shortDescription,
               const QString &longDescription, quint32 flags, QObject *parent = nullptr);

  KxQDescriptiveItem *clone() const override;
  bool isSameAs(const KxQDescriptiveItem *other) const override;
  void takeValuesOf(const KxQDescriptiveItem *other) override;

  virtual quint32 flags() const;
  virtual bool isImportant() const;
  /// Never for a fault.
  virtual bool isRecoverable() const;
  virtual bool isAcknowledgeable() const;
  /// Texts equal without regard to case, and flags equal.
  virtual bool isEqualWithFlags(const KxQFaultItem *other) const;
  /// 1 when this fault ranks before the other, -1 after, 0 level.
  virtual int compare(const KxQFaultItem *other) const;

private:
  quint32 myFlags;
};

#endif // KXQFAULTITEM_H
