#include "KxQRobot/KxQBlockDrivingData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQBlockDrivingItem.h"

namespace
{
const char *UNIT = "KxQRobot/KxQBlockDrivingData";
}

KxQBlockDrivingData::KxQBlockDrivingData(int robotId, QObject *producer)
    : KxQDescriptiveData(robotId)
{
  KXQ_ASSERT(producer != NULL, UNIT);
  setObjectName(QStringLiteral("Block Driving Data"));
  setProducer(producer);
}

KxQBlockDrivingData::~KxQBlockDrivingData() = default;

QVariant KxQBlockDrivingData::data(const QModelIndex &index, int role) const
{
  KxQBlockDrivingItem *item =
      index.isValid() ? qobject_cast<KxQBlockDrivingItem *>(itemAt(index.row())) : nullptr;
  if (!KXQ_ASSERT_TEXT(item != nullptr, "item", UNIT))
    return QVariant();
  switch (role)
  {
  case Qt::DisplayRole:
    return item->displayName();
  case ShortDescRole:
    return item->shortDescription();
  case LongDescRole:
    return item->longDescription();
  default:
    return QVariant();
  }
}
