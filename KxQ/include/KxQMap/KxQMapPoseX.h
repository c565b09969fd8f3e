#ifndef KXQMAPPOSEX_H
#define KXQMAPPOSEX_H

#include "KxQMap/KxQMapPose.h"

/// A pose drawn as a square with a cross of diagonals; the go-to mark.
class KxQMapPoseX : public KxQMapPose
{
  Q_OBJECT

public:
  KxQMapPoseX(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId);
  ~KxQMapPoseX() override;

  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  int glyphDetailPixels() override;
  virtual int boldPixelSize();

public slots:
  void handlePrefsChanged() override;

protected:
  QColor myAccentColor;
};

#endif // KXQMAPPOSEX_H
