#ifndef KXQHASROBOTID_H
#define KXQHASROBOTID_H

/// Interface of objects that serve one robot.
class KxQHasRobotId
{
public:
  virtual ~KxQHasRobotId() = default;
  /// The robot served; KxQ::NULL_ROBOT_ID (0) for none.
  virtual int robotId() const = 0;
};

#endif // KXQHASROBOTID_H
