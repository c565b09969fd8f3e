#ifndef KXQMAPRECT_H
#define KXQMAPRECT_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QPolygon>

/// A rectangle map object drawn as a filled four-point polygon; dotted
/// ("Dash") when its prefs draw dotted lines.
class KxQMapRect : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapRect(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
             bool isLazySubjectUpdate = false);
  ~KxQMapRect() override;

  /// The fill follows the view's render hint unless the brush is solid.
  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void drawOutline(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                   int level) override;
  void calcBoundingRect() override;
  bool isHitWithinBounds() override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  void updateFromSubject() override;

  virtual QColor accentColor();
  QPolygon polygon() const { return myPolygon; }

public slots:
  void handlePrefsChanged() override;

protected:
  QPolygon myPolygon;
  int myBrushStyle;
  int myPenStyle;
};

#endif // KXQMAPRECT_H
