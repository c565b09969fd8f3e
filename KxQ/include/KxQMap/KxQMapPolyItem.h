#ifndef KXQMAPPOLYITEM_H
#define KXQMAPPOLYITEM_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QPolygon>

/// Base of the polygon items: holds the subject's points.
class KxQMapPolyItem : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapPolyItem(KxQCoordDataSubject* subject, KxQMapItemUserPrefs* prefs, KxQMap* map,
                 int layerId, bool isLazySubjectUpdate);
  ~KxQMapPolyItem() override;

  void updateFromSubject() override;
  using KxQMapCoordItem::intersects;
  /// A selected item meets every rectangle; else its clipped polygon must
  /// not be empty.
  bool intersects(const KxQDoubleRect& rect) override;
  QPolygon polygon() const { return myPolygon; }

protected:
  QPolygon myPolygon;
};

#endif // KXQMAPPOLYITEM_H
