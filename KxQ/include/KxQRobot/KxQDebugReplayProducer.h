#ifndef KXQDEBUGREPLAYPRODUCER_H
#define KXQDEBUGREPLAYPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQDebugReplayData;

/// Producer of a robot's debug replay (KxQDebugReplayData).
class KxQDebugReplayProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQDebugReplayProducer(QObject *parent = nullptr);
  ~KxQDebugReplayProducer() override;

  virtual void startProduction(KxQDebugReplayData *debugReplayData) = 0;
};

#endif // KXQDEBUGREPLAYPRODUCER_H
