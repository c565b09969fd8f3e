#ifndef KXQMAPGROUPUPDATER_H
#define KXQMAPGROUPUPDATER_H

#include "KxQMap/KxQMapCoordItemUpdater.h"

class KxQMapGroup;
class KxQGroupData;

/// Puts a group at the pressed point; each press first undoes the previous one.
class KxQMapGroupUpdater : public KxQMapCoordItemUpdater
{
public:
  explicit KxQMapGroupUpdater(KxQMap *map);

  void beginUpdate(const QPointF &point, double scale) override;
  void continueUpdate(const QPointF &point, double scale) override;
  virtual KxQMapGroup *updatedItem();
  virtual KxQGroupData *updatedData();

private:
  QPointF myLastOffset;
};

#endif // KXQMAPGROUPUPDATER_H
