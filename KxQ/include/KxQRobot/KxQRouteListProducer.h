#ifndef KXQROUTELISTPRODUCER_H
#define KXQROUTELISTPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQRouteListData;

/// Producer of a robot's routes and route progress (KxQRouteListData).
class KxQRouteListProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQRouteListProducer(QObject *parent = nullptr) : KxQDataProducer(parent) {}
  ~KxQRouteListProducer() override = default;

  virtual void startProduction(KxQRouteListData *routeListData) = 0;
  virtual int robotId() = 0;
};

#endif // KXQROUTELISTPRODUCER_H
