#include "KxQRobot/KxQDescriptiveItem.h"

#include "KxQCore/KxQGlobal.h"

namespace
{
const char *UNIT = "KxQRobot/KxQDescriptiveItem";
}

KxQDescriptiveItem::KxQDescriptiveItem(const QString &itemName, const QString &shortDescription,
                                       const QString &longDescription, QObject *parent)
    : QObject(parent), myItemName(itemName), myShortDescription(shortDescription),
      myLongDescription(longDescription)
{
  KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(itemName), "!KxQ::isStringEmpty(itemName)", UNIT);
}

KxQDescriptiveItem::~KxQDescriptiveItem() = default;

QString KxQDescriptiveItem::itemName() const
{
  return myItemName;
}

QString KxQDescriptiveItem::displayName() const
{
  return itemName();
}

QString KxQDescriptiveItem::shortDescription() const
{
  return myShortDescription;
}

QString KxQDescriptiveItem::longDescription() const
{
  return myLongDescription;
}

bool KxQDescriptiveItem::isEqual(const KxQDescriptiveItem *other) const
{
  return other != nullptr && myItemName == other->myItemName &&
         myShortDescription == other->myShortDescription &&
         myLongDescription == other->myLongDescription;
}

bool KxQDescriptiveItem::isSameAs(const KxQDescriptiveItem *other) const
{
  return isEqual(other);
}

void KxQDescriptiveItem::takeValuesOf(const KxQDescriptiveItem *other)
{
  if (other == nullptr)
    return;
  myShortDescription = other->myShortDescription;
  myLongDescription = other->myLongDescription;
}
