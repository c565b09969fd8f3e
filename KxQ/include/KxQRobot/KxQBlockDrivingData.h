#ifndef KXQBLOCKDRIVINGDATA_H
#define KXQBLOCKDRIVINGDATA_H

#include "KxQRobot/KxQDescriptiveData.h"

/// The causes that currently block a robot from driving.
class KxQBlockDrivingData : public KxQDescriptiveData
{
  Q_OBJECT

public:
  enum Roles
  {
    ShortDescRole = 257,
    LongDescRole = 258,
    BlockDrivingFlagsRole = 259,
    BlockDrivingFlagsStringRole = 260,
    RecoverableRole = 261,
    LastRoleValue = 262
  };
  Q_ENUM(Roles)

  KxQBlockDrivingData(int robotId, QObject *producer);
  ~KxQBlockDrivingData() override;

  /// The name and descriptions; the flags roles answer nothing, the flags
  /// having no meaning in the client.
  Q_INVOKABLE QVariant data(const QModelIndex &index, int role = 0) const override;
};

#endif // KXQBLOCKDRIVINGDATA_H
