#ifndef KXQGOALDATA_H
#define KXQGOALDATA_H

#include "KxQCore/KxQPoseData.h"

/// A pose the robot can be sent to, with two task lists run before and
/// after the robot drives to it.
class KxQGoalData : public KxQPoseData
{
  Q_OBJECT

public:
  enum
  {
    TASK_LIST_COUNT = 2
  };

  explicit KxQGoalData(int headingMode);

  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  virtual QString goalName();
  virtual void setGoalName(const QString &name);

  /// "GoalBefore", "GoalAfter".
  static QString taskListId(int index);
  static QString taskListDisplayName(int index);
  static QString taskListUntranslatedName(int index);
};

#endif // KXQGOALDATA_H
