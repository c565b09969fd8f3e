#ifndef KXQCLIENTVOLUMEDATA_H
#define KXQCLIENTVOLUMEDATA_H

#include "KxQCore/KxQDataSubject.h"

#include "base/KxFunctor.h"

#include <atomic>

class KxClientBase;
class KxNetPacket;

/// The robot's loudspeaker volume alone ("AudioVol", "setAudioVol").
class KxQClientVolumeData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum
  {
    VOLUME_CHANGED_EVENT = 1333
  };

  /// Hears "AudioVol" only when made on a connection that is complete.
  KxQClientVolumeData(int robotId, KxClientBase *client, QObject *parent = nullptr);
  ~KxQClientVolumeData() override;

  int robotId() const override;

  virtual bool canSetServerVolume();
  /// The last volume (0..1), -1 until one came; the first call asks for it
  /// every interval ms.
  virtual float serverVolume(int interval);
  /// Sent as percent, cut toward zero.
  virtual void setServerVolume(float volume);

  void handleVolumePacket(KxNetPacket *packet);

protected:
  void customEvent(QEvent *event) override;

private:
  int myRobotId;
  KxClientBase *myClient;
  std::atomic<float> myVolume;
  std::atomic<bool> myIsRequested;
  bool myIsHandlerAdded;
  KxFunctor1C<KxQClientVolumeData, KxNetPacket *> myVolumeHandler;
};

#endif // KXQCLIENTVOLUMEDATA_H
