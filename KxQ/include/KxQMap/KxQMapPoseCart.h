#ifndef KXQMAPPOSECART_H
#define KXQMAPPOSECART_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a cart seen from above, turned with the pose's heading.
class KxQMapPoseCart : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseCart(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                 int layerId);
  ~KxQMapPoseCart() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawGlyph(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                 int level) override;
  virtual void drawOrientedGlyph(KxQMapView *view, const QPointF &center, double size,
                                 int pixelSize, QPainter *painter, int level, int renderHint);

public slots:
  void handlePrefsChanged() override;

protected:
  QColor myAccentColor;
};

#endif // KXQMAPPOSECART_H
