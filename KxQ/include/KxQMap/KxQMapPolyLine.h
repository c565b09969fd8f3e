#ifndef KXQMAPPOLYLINE_H
#define KXQMAPPOLYLINE_H

#include "KxQMap/KxQMapPolyItem.h"

/// A polygon object drawn as an open line through its points, optionally
/// starting at its robot (a robot's path).
class KxQMapPolyLine : public KxQMapPolyItem
{
  Q_OBJECT

public:
  KxQMapPolyLine(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
                 bool isLazySubjectUpdate = true);
  ~KxQMapPolyLine() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  QString shapeId() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  virtual bool isStartAtRobot();
  /// Does not repaint.
  virtual void setStartAtRobot(bool isStartAtRobot);

public slots:
  void handlePrefsChanged() override;

protected:
  bool myIsStartAtRobot;
  int myLineWidth;
};

#endif // KXQMAPPOLYLINE_H
