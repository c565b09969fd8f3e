#ifndef KXQBLOCKDRIVINGITEM_H
#define KXQBLOCKDRIVINGITEM_H

#include "KxQRobot/KxQDescriptiveItem.h"

/// A cause that blocks a robot from driving, with the robot's flags word.
class KxQBlockDrivingItem : public KxQDescriptiveItem
{
  Q_OBJECT

public:
  KxQBlockDrivingItem(const QString &itemName, const QString &shortDescription,
                      const QString &longDescription, quint32 flags, QObject *parent = nullptr);

  KxQDescriptiveItem *clone() const override;
  bool isSameAs(const KxQDescriptiveItem *other) const override;
  void takeValuesOf(const KxQDescriptiveItem *other) override;

  virtual quint32 flags() const;
  /// Texts equal without regard to case, and flags equal.
  virtual bool isEqualWithFlags(const KxQBlockDrivingItem *other) const;

private:
  quint32 myFlags;
};

#endif // KXQBLOCKDRIVINGITEM_H
