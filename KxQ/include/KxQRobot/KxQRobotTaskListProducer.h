#ifndef KXQROBOTTASKLISTPRODUCER_H
#define KXQROBOTTASKLISTPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQRobotTaskData;
class KxQTaskListData;

/// Producer of the task classes a robot offers, into its task model or a
/// plain task list.
class KxQRobotTaskListProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQRobotTaskListProducer(QObject *parent = nullptr) : KxQDataProducer(parent) {}
  ~KxQRobotTaskListProducer() override = default;

  virtual void startProduction(KxQRobotTaskData *taskListModel) = 0;
  virtual void startProduction(KxQTaskListData *taskListData) = 0;
  virtual int robotId() = 0;
};

#endif // KXQROBOTTASKLISTPRODUCER_H
