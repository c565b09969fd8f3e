#ifndef FWECLIENTROBOTCOMMANDER_H
#define FWECLIENTROBOTCOMMANDER_H

#include "KxQClient/KxQClientSubRobotCommander.h"

class KxQMapData;

/// The commander the application makes for every robot: a go-to-goal for a
/// goal the active map window keeps local-only becomes a go-to-pose, and
/// sent moves, turns and goals are reported for the robot's task monitor.
class FWEClientRobotCommander : public KxQClientSubRobotCommander
{
  Q_OBJECT

public:
  FWEClientRobotCommander(int robotId, const QString &name, KxClientBase *client,
                          QObject *parentCommander);
  ~FWEClientRobotCommander() override;

  using KxQClientSubRobotCommander::sendCommand;
  bool sendCommand(int commandId, const QString &text) override;
  bool sendCommand(int commandId, int first, int second) override;
  bool sendCommand(int commandId, double a, double b, double c, double d) override;

signals:
  void goToGoalSent(QString goalName);
  void goToLocalOnlyGoalSent(QString goalName);
  void turnSent();
  void moveSent();

protected:
  /// The map of the active edit window when that window keeps the goal
  /// local-only; null otherwise (the goal then goes out as a goal).
  virtual KxQMapData *localOnlyGoalMap(const QString &goalName);
  /// Sends the goal's pose as a go-to-point; false when the map does not
  /// know the goal or the send fails.
  bool sendLocalOnlyGoal(KxQMapData *mapData, const QString &goalName);
};

#endif // FWECLIENTROBOTCOMMANDER_H
