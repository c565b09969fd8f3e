#ifndef KXQMAPPOSEU_H
#define KXQMAPPOSEU_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a square with a U.
class KxQMapPoseU : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseU(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId);
  ~KxQMapPoseU() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;

public slots:
  void handlePrefsChanged() override;

protected:
  QColor myAccentColor;
};

#endif // KXQMAPPOSEU_H
