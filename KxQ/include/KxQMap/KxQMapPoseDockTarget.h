#ifndef KXQMAPPOSEDOCKTARGET_H
#define KXQMAPPOSEDOCKTARGET_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a bar with a notch on its front side, turned with the heading; no heading line.
class KxQMapPoseDockTarget : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseDockTarget(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                       int layerId);
  ~KxQMapPoseDockTarget() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawGlyph(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                 int level) override;
  void drawHeading(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                   int level) override;
  virtual void drawOrientedGlyph(KxQMapView *view, const QPointF &center, double size,
                                 int pixelSize, QPainter *painter, int level, int renderHint);

public slots:
  void handlePrefsChanged() override;

protected:
  QColor myAccentColor;
};

#endif // KXQMAPPOSEDOCKTARGET_H
