#ifndef KXQMAPPOSEVBARS_H
#define KXQMAPPOSEVBARS_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a square with bars along its left and right edges.
class KxQMapPoseVBars : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseVBars(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                  int layerId);
  ~KxQMapPoseVBars() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;

public slots:
  void handlePrefsChanged() override;

protected:
  QColor myAccentColor;
};

#endif // KXQMAPPOSEVBARS_H
