#include "KxQRobot/KxQBlockDrivingItem.h"

KxQBlockDrivingItem::KxQBlockDrivingItem(const QString &itemName, const QString &shortDescription,
                                         const QString &longDescription, quint32 flags,
                                         QObject *parent)
    : KxQDescriptiveItem(itemName, shortDescription, longDescription, parent), myFlags(flags)
{
}

KxQDescriptiveItem *KxQBlockDrivingItem::clone() const
{
  return new KxQBlockDrivingItem(myItemName, myShortDescription, myLongDescription, myFlags);
}

bool KxQBlockDrivingItem::isSameAs(const KxQDescriptiveItem *other) const
{
  const KxQBlockDrivingItem *item = qobject_cast<const KxQBlockDrivingItem *>(other);
  return item != nullptr && isEqual(item) && myFlags == item->myFlags;
}

void KxQBlockDrivingItem::takeValuesOf(const KxQDescriptiveItem *other)
{
  KxQDescriptiveItem::takeValuesOf(other);
  const KxQBlockDrivingItem *item = qobject_cast<const KxQBlockDrivingItem *>(other);
  if (item != nullptr)
    myFlags = item->myFlags;
}

quint32 KxQBlockDrivingItem::flags() const
{
  return myFlags;
}

bool KxQBlockDrivingItem::isEqualWithFlags(const KxQBlockDrivingItem *other) const
{
  return other != nullptr && myItemName.compare(other->myItemName, Qt::CaseInsensitive) == 0 &&
         myShortDescription.compare(other->myShortDescription, Qt::CaseInsensitive) == 0 &&
         myLongDescription.compare(other->myLongDescription, Qt::CaseInsensitive) == 0 &&
         myFlags == other->myFlags;
}
