#ifndef KXQSUBROBOTLISTPRODUCER_H
#define KXQSUBROBOTLISTPRODUCER_H

#include "KxQClient/KxQDataProducer.h"

class KxQSubRobotListData;

/// Producer of the robot list of a central fleet server (KxQSubRobotListData).
class KxQSubRobotListProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQSubRobotListProducer(QObject* parent = nullptr);
  ~KxQSubRobotListProducer() override;

  virtual void startProduction(KxQSubRobotListData* data) = 0;
};

#endif // KXQSUBROBOTLISTPRODUCER_H
