#ifndef KXQACTIONSCAMERA_H
#define KXQACTIONSCAMERA_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQActionSet.h"

#include <map>

#include <QString>

class KxQAction;

/// The actions of a robot's cameras: one Reset action per camera, made on
/// first request and kept for the life of the set.
class KxQActionsCamera : public KxQActionSet, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  KxQActionsCamera(int robotId, QObject *parent, bool isFollowingCurrentRobot);
  ~KxQActionsCamera() override;

  int robotId() const override;

  virtual KxQAction *getResetCameraAction(const QString &cameraName);
  virtual bool isResetCameraEnabled(const QString &cameraName);
  virtual bool isCameraCommandAvailable(int commandId, const QString &cameraName);
  virtual void sendCameraCommand(int commandId, const QString &cameraName);

public slots:
  virtual void handleResetCamera(const QString &cameraName);
  void setRobotId(int robotId) override;
  virtual void updateActionsEnabled();

private:
  int myRobotId;
  std::map<QString, KxQAction *> myResetActions;
};

#endif // KXQACTIONSCAMERA_H
