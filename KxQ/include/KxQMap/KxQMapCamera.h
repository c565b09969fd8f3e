#ifndef KXQMAPCAMERA_H
#define KXQMAPCAMERA_H

#include "KxQMap/KxQMapCoordItem.h"

#include <QPointer>

class KxQCameraData;
class KxQMapRobot;

/// One camera of a robot on the map: a T-shaped mark on the robot pointing
/// where the camera is panned, and a line along the robot's heading. It has
/// no geometry of its own and takes its robot item's bounds.
class KxQMapCamera : public KxQMapCoordItem
{
  Q_OBJECT

public:
  KxQMapCamera(KxQCoordDataSubject *cameraData, KxQMapItemUserPrefs *prefs, KxQMap *map,
               int layerId);
  ~KxQMapCamera() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
  void calcBoundingRect() override;
  KxQMapCoordItem *clone(KxQCoordDataSubject *subject) override;
  void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter, int level,
                 int renderHint) override;
  void updateFromSubject() override;

  virtual KxQCameraData *cameraData();
  /// The robot item of the camera's robot in the item's map, looked up
  /// again whenever the one found last has gone.
  KxQMapRobot *robotItem();
  double pan() const { return myPan; }

private:
  QPointer<KxQCameraData> myCameraData;
  QPointer<KxQMapRobot> myRobotItem;
  double myPan;
};

#endif // KXQMAPCAMERA_H
