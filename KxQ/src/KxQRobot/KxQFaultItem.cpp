#include "KxQRobot/KxQFaultItem.h"

#include "KxQRobot/KxQFault.h"

KxQFaultItem::KxQFaultItem(const QString &itemName, const QString &shortDescription,
                           const QString &longDescription, quint32 flags, QObject *parent)
    : KxQDescriptiveItem(itemName, shortDescription, longDescription, parent), myFlags(flags)
{
}

KxQDescriptiveItem *KxQFaultItem::clone() const
{
  return new KxQFaultItem(myItemName, myShortDescription, myLongDescription, myFlags);
}

bool KxQFaultItem::isSameAs(const KxQDescriptiveItem *other) const
{
  const KxQFaultItem *fault = qobject_cast<const KxQFaultItem *>(other);
  return fault != nullptr && isEqual(fault) && myFlags == fault->myFlags;
}

void KxQFaultItem::takeValuesOf(const KxQDescriptiveItem *other)
{
  KxQDescriptiveItem::takeValuesOf(other);
  const KxQFaultItem *fault = qobject_cast<const KxQFaultItem *>(other);
  if (fault != nullptr)
    myFlags = fault->myFlags;
}

quint32 KxQFaultItem::flags() const
{
  return myFlags;
}

bool KxQFaultItem::isImportant() const
{
  return KxQFault::isImportant(myFlags);
}

bool KxQFaultItem::isRecoverable() const
{
  return false;
}

bool KxQFaultItem::isAcknowledgeable() const
{
  return KxQFault::isFlagSet(myFlags, KxQFault::CLEARED_ON_ACK_FAULT);
}

bool KxQFaultItem::isEqualWithFlags(const KxQFaultItem *other) const
{
  return other != nullptr && myItemName.compare(other->myItemName, Qt::CaseInsensitive) == 0 &&
         myShortDescription.compare(other->myShortDescription, Qt::CaseInsensitive) == 0 &&
         myLongDescription.compare(other->myLongDescription, Qt::CaseInsensitive) == 0 &&
         myFlags == other->myFlags;
}

int KxQFaultItem::compare(const KxQFaultItem *other) const
{
  if (other == nullptr || isEqualWithFlags(other))
    return 0;
  if (isImportant() != other->isImportant())
    return isImportant() ? 1 : -1;
  for (int flag : {KxQFault::DRIVING_FAULT, KxQFault::CRITICAL_FAULT, KxQFault::APPLICATION_FAULT})
  {
    const bool mine = KxQFault::isFlagSet(myFlags, flag);
    const bool theirs = KxQFault::isFlagSet(other->myFlags, flag);
    if (mine && theirs)
      return 0;
    if (mine != theirs)
      return mine ? 1 : -1;
  }
  return 0;
}
