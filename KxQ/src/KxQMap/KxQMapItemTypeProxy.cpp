#include "KxQMap/KxQMapItemTypeProxy.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

namespace
{
const char *const UNIT = "src/KxQMap/KxQMapItemTypeProxy";
} // namespace

KxQMapItemTypeProxy::KxQMapItemTypeProxy(KxQCoordDataSubject *subject, KxQMapCoordItem *prototype,
                                         KxQMap *map, int layerId, bool applyPrefs)
    : KxQMapItemProxy(subject, prototype, map, layerId, applyPrefs),
      myTypeName(subject != nullptr ? subject->type() : QString())
{
}

KxQMapItemTypeProxy::~KxQMapItemTypeProxy() {}

bool KxQMapItemTypeProxy::setRealItem(KxQMapCoordItem *item)
{
  myTypeName =
      (item != nullptr && item->subject() != nullptr) ? item->subject()->type() : QString();
  return KxQMapItemProxy::setRealItem(item);
}

void KxQMapItemTypeProxy::updateFromSubject()
{
  KxQCoordDataSubject *data = subject();
  if (!KXQ_ASSERT_TEXT(data != nullptr, "data != NULL", UNIT))
    return;
  if (data->type() == myTypeName)
    return;
  myTypeName = data->type();
  if (!KXQ_ASSERT_TEXT((map() != nullptr) && (map()->mapData() != nullptr),
                       "(map() != NULL) && (map()->mapData() != NULL)", UNIT))
    return;
  KxQMapPrototypeMgr *mgr = map()->mapData()->prototypeMgr();
  KxQMapCoordItem *newItem =
      mgr != nullptr ? qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(myTypeName)) : nullptr;
  if (KxQMapItemProxy *proxy = qobject_cast<KxQMapItemProxy *>(newItem))
    newItem = proxy->realMapItem();
  if (KXQ_ASSERT_TEXT(newItem != nullptr, "newItem != NULL", UNIT))
  {
    const QString keep = myTypeName;
    KxQMapItemProxy::setRealItem(newItem);
    myTypeName = keep;
  }
}

KxQMapCoordItem *KxQMapItemTypeProxy::clone(KxQCoordDataSubject *subject)
{
  return cloneProxy(subject,
                    [this](KxQCoordDataSubject *bound, KxQMapCoordItem *real)
                    {
                      auto *copy = new KxQMapItemTypeProxy(bound, real, nullptr, layerId(), true);
                      copyStateTo(copy);
                      copy->connectSubject();
                      return copy;
                    });
}
