#ifndef KXQMAPPOLYITEM_H
#define KXQMAPPOLYITEM_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QPointer>
#include <QPolygon>

/// Base of the polygon items: holds the subject's points.
class KxQMapPolyItem : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapPolyItem(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
                 bool isLazySubjectUpdate);
  ~KxQMapPolyItem() override;

  /// The points' bounds grown by 50; all zero without points.
  void calcBoundingRect() override;
  void updateFromSubject() override;
  using KxQMapCoordItem::intersects;
  /// A selected item meets every rectangle; else its clipped polygon must
  /// not be empty.
  bool intersects(const KxQDoubleRect &rect) override;
  bool isHitWithinBounds() override;
  QPolygon polygon() const { return myPolygon; }

protected:
  /// The polygon's bounds grown by margin; all zero when empty.
  KxQDoubleRect grownBounds(double margin) const;
  /// The robot item of the subject's robot on the view's scene, looked up
  /// once; held guarded, so a robot item the scene deleted reads as none.
  KxQMapCoordItem *robotItem(KxQMapView *view);
  /// The polygon to draw: itself, or clipped to rect when its bounds leave
  /// the integer range.
  QPolygon drawnPolygon(const KxQDoubleRect &rect) const;

  QPolygon myPolygon;
  QPointer<KxQMapCoordItem> myRobotItemPtr;
};

#endif // KXQMAPPOLYITEM_H
