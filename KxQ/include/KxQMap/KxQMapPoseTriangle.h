#ifndef KXQMAPPOSETRIANGLE_H
#define KXQMAPPOSETRIANGLE_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a square with a triangle pointing up.
class KxQMapPoseTriangle : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseTriangle(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                     int layerId);
  ~KxQMapPoseTriangle() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;

public slots:
  void handlePrefsChanged() override;

protected:
  QColor myAccentColor;
};

#endif // KXQMAPPOSETRIANGLE_H
