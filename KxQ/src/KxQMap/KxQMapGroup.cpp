#include "KxQMap/KxQMapGroup.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQMap/KxQMapItemUserPrefs.h"

KxQMapGroup::KxQMapGroup(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map, int layerId,
                         bool isLazySubjectUpdate)
  : KxQMapCoordItem(subject, prefs, map, layerId, isLazySubjectUpdate), myIsMembersBuilt(false)
{
  connectSubject();
  handlePrefsChanged();
}

KxQMapGroup::~KxQMapGroup() = default;

QString KxQMapGroup::shapeId()
{
  return QString();
}

void KxQMapGroup::updateFromSubject()
{
  if (mySubject != nullptr)
    myGroupRect = mySubject->boundingRect();
}

void KxQMapGroup::addMember(KxQMapItem* item)
{
  if (item == nullptr || myMembers.contains(item))
    return;
  myMembers.append(item);
  item->setGroupItem(this);
}

int KxQMapGroup::removeMember(KxQMapItem* item)
{
  return myMembers.removeAll(item);
}

QList<KxQMapItem*> KxQMapGroup::members()
{
  return myMembers;
}

KxQMapCoordItem* KxQMapGroup::clone(KxQCoordDataSubject* subject)
{
  return cloneAs<KxQMapGroup>(subject);
}
