#ifndef KXQMAPVIEWMOUSEGOTOHANDLER_H
#define KXQMAPVIEWMOUSEGOTOHANDLER_H

#include "KxQMap/KxQMapViewMousePoseMarkHandler.h"

/// Sends the robot to the clicked point; a drag from the point gives the
/// heading. The mark stays as the robot's destination until the robot is
/// sent another command.
class KxQMapViewMouseGoToHandler : public KxQMapViewMousePoseMarkHandler
{
  Q_OBJECT

public:
  KxQMapViewMouseGoToHandler(int robotId, KxQMapView *view, int button, int modifiers,
                             bool isListenToCurrentRobot);
  ~KxQMapViewMouseGoToHandler() override;

  void disconnectFromView(KxQMapView *view) override;
  bool completeMark(KxQMapItem *item) override;

public slots:
  void handleRobotCommandSent(int commandId) override;
  void setRobotId(int robotId) override;

private:
  bool myIsSentByThis;
};

#endif // KXQMAPVIEWMOUSEGOTOHANDLER_H
