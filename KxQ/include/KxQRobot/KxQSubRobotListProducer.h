#ifndef KXQSUBROBOTLISTPRODUCER_H
#define KXQSUBROBOTLISTPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQSubRobotListData;

/// Producer of the robots behind a fleet server (KxQSubRobotListData).
class KxQSubRobotListProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQSubRobotListProducer(QObject *parent = nullptr);
  ~KxQSubRobotListProducer() override;

  virtual void startProduction(KxQSubRobotListData *subRobotListData) = 0;
};

#endif // KXQSUBROBOTLISTPRODUCER_H
