#ifndef KXQMAPLINE_H
#define KXQMAPLINE_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QLine>

/// A map object between two points, drawn in the item colour and pen style;
/// dotted ("Dash") when its prefs draw dotted lines.
class KxQMapLine : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapLine(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
             bool isLazySubjectUpdate = false);
  ~KxQMapLine() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  void updateFromSubject() override;
  using KxQMapCoordItem::intersects;
  /// A selected line meets every rectangle its bounds meet.
  bool intersects(const KxQDoubleRect &rect) override;
  bool isHitWithinBounds() override;
  /// For "GuidanceLine" objects the subject's tip and the line's angle.
  QString toolTipText() override;

  QLine line() const { return myLine; }

public slots:
  void handlePrefsChanged() override;

protected:
  QLine myLine;
  int myPenStyle;
  int myLineWidth;
};

#endif // KXQMAPLINE_H
