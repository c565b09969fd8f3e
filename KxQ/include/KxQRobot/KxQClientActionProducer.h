#ifndef KXQCLIENTACTIONPRODUCER_H
#define KXQCLIENTACTIONPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQClientActionData;

/// Producer of the requests a robot's server makes of the client
/// (KxQClientActionData).
class KxQClientActionProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQClientActionProducer(QObject *parent = nullptr);
  ~KxQClientActionProducer() override;

  virtual void startProduction(KxQClientActionData *clientActionData) = 0;
};

#endif // KXQCLIENTACTIONPRODUCER_H
