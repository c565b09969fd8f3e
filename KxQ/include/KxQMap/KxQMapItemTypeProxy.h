#ifndef KXQMAPITEMTYPEPROXY_H
#define KXQMAPITEMTYPEPROXY_H

#include "KxQMap/KxQMapItemProxy.h"

/// A proxy that follows its subject's type: when the type changes, the
/// real item becomes a clone of the new type's prototype.
class KxQMapItemTypeProxy : public KxQMapItemProxy
{
  Q_OBJECT

public:
  KxQMapItemTypeProxy(KxQCoordDataSubject *subject, KxQMapCoordItem *prototype, KxQMap *map,
                      int layerId, bool applyPrefs);
  ~KxQMapItemTypeProxy() override;

  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void updateFromSubject() override;
  bool setRealItem(KxQMapCoordItem *item) override;

  QString typeName() const { return myTypeName; }

private:
  QString myTypeName;
};

#endif // KXQMAPITEMTYPEPROXY_H
