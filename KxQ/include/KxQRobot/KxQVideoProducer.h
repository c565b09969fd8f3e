#ifndef KXQVIDEOPRODUCER_H
#define KXQVIDEOPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

class KxQVideoData;

/// Producer of one robot camera's pictures (KxQVideoData).
class KxQVideoProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQVideoProducer(QObject *parent = nullptr);
  ~KxQVideoProducer() override;

  void restartProduction() override = 0;
  void pauseProduction() override = 0;
  void resumeProduction() override = 0;
  void stopProduction() override = 0;
  bool isPaused() override = 0;
  virtual void startProduction(KxQVideoData *videoData) = 0;
  /// Asks for the next picture at the next chance.
  virtual void requestImage() = 0;

protected:
  KxQVideoData *myVideoData;
};

#endif // KXQVIDEOPRODUCER_H
