#ifndef KXQCLIENTVIDEOPRODUCER_H
#define KXQCLIENTVIDEOPRODUCER_H

#include "KxQRobot/KxQVideoProducer.h"

#include "base/KxFunctor.h"
#include "base/KxTime.h"
#include "net/KxNetPacket.h"

#include <QByteArray>

class KxClientBase;
class KxQCameraCollectionData;

/// Fetches one camera's pictures into its KxQVideoData: one picture at a
/// time over UDP from the connection's cycle, paced by the time since the
/// last picture (half the interval), at most two requests in flight, a
/// retry after 5 s without an answer. A camera command or a parameter
/// change of the camera, and with "getPictureOptim" every picture, ask for
/// the next one at once.
class KxQClientVideoProducer : public KxQVideoProducer
{
  Q_OBJECT

public:
  enum
  {
    /// The value of the picture request's one byte.
    REQUEST_VALUE = 90,
    MAX_OUTSTANDING = 2,
    RETRY_MSEC = 5000,
    DEFAULT_INTERVAL = 100,
    DEFAULT_MISSED_LIMIT = 6
  };

  KxQClientVideoProducer(const QString &cameraName, KxQCameraCollectionData *collection,
                         KxClientBase *client);
  ~KxQClientVideoProducer() override;

  bool classFlag() override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  bool isPaused() override;
  void startProduction(KxQVideoData *videoData) override;
  void requestImage() override;
  /// The slow interval (while two-way audio runs) or the normal one.
  virtual void setSlowVideo(bool isSlow);

  virtual void handleVideoPacket(KxNetPacket *packet);
  /// The connection's cycle callback.
  virtual void requestVideoPacket();

  /// The interval in force; requests sent and not yet answered; retries
  /// since the last picture.
  int interval();
  int outstandingRequests();
  int missedCount();
  KxTime lastRequestTime();
  KxTime lastImageTime();

protected slots:
  virtual void handleCameraCommandSent(int command, const QString &cameraName);

private:
  QByteArray myCameraName;
  int myRobotId;
  KxQCameraCollectionData *myCameraCollection;
  KxClientBase *myClient;
  QByteArray myCommand;
  QByteArray myPacketName;
  QByteArray myDataKindName;
  QByteArray mySlowDataKindName;
  bool myIsSlow;
  int myNormalInterval;
  int mySlowInterval;
  KxNetPacket myRequestPacket;
  KxTime myLastRequestTime;
  KxTime myLastImageTime;
  int myInterval;
  bool myIsPaused;
  int myOutstandingRequests;
  bool myIsImageReceived;
  KxFunctor1C<KxQClientVideoProducer, KxNetPacket *> myVideoHandler;
  KxFunctorC<KxQClientVideoProducer> myCycleCallback;
  bool myIsCycleCallbackRegistered;
  bool myIsRequestNow;
  int myMissedLimit;
  int myMissedCount;
  bool myIsStopped;
};

#endif // KXQCLIENTVIDEOPRODUCER_H
