#ifndef KXQCLIENTROBOTAUXPOLYPRODUCER_H
#define KXQCLIENTROBOTAUXPOLYPRODUCER_H

#include "KxQRobot/KxQRobotAuxPolyProducer.h"

#include "base/KxFunctor.h"
#include "base/KxTime.h"

#include <QByteArray>
#include <QPoint>
#include <QVector>

#include <memory>

class KxClientBase;
class KxNetPacket;
class KxQClientRobotAuxPolyProducerPrivate;
class KxQItemPacketEvent;

/// Keeps one robot point list from one request ("getPath", "getLocPoints"
/// or a named list). Packets are decoded on the GUI thread: at most three
/// are on their way there; beyond that only the newest waits, and the ones
/// in between are dropped.
class KxQClientRobotAuxPolyProducer : public KxQRobotAuxPolyProducer
{
  Q_OBJECT

  friend class KxQClientRobotAuxPolyProducerPrivate;

public:
  enum
  {
    MAX_IN_FLIGHT = 3,
    /// Point counts from 0 to MAX_POINTS - 1 are taken.
    MAX_POINTS = 4000,
    BACKUP_LOG_SECONDS = 60
  };

  /// isShortCount: point counts of 16 bits (else 32).
  KxQClientRobotAuxPolyProducer(KxClientBase *client, const QString &dataName, int defaultInterval,
                                bool isShortCount);
  ~KxQClientRobotAuxPolyProducer() override;

  bool classFlag() override;
  bool isPaused() override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;
  void startProduction(KxQRobotAuxPolyData *polyData) override;

  /// The polygon data's robot id (0 without data).
  virtual int robotId();
  virtual QString dataName();
  /// Network thread: hands the packet to the GUI thread.
  virtual void handleUpdatePacket(KxNetPacket *packet);

private:
  /// The interval of the polygon's type, or the default (lock held).
  int lookUpInterval();

  KxClientBase *myClient;
  QByteArray myDataName;
  int myDefaultInterval;
  bool myIsShortCount;
  KxQRobotAuxPolyData *myPolyData;
  bool myIsPaused;
  KxFunctor1C<KxQClientRobotAuxPolyProducer, KxNetPacket *> myHandler;
  KxQClientRobotAuxPolyProducerPrivate *myReceiver;
};

/// Decodes the point packets of one producer on the GUI thread.
class KxQClientRobotAuxPolyProducerPrivate : public QObject
{
  Q_OBJECT

public:
  KxQClientRobotAuxPolyProducerPrivate(KxQClientRobotAuxPolyProducer *producer, bool isShortCount);
  ~KxQClientRobotAuxPolyProducerPrivate() override;

  /// Called by the producer before it goes.
  void detachProducer();

protected:
  void customEvent(QEvent *event) override;

private:
  friend class KxQClientRobotAuxPolyProducer;

  /// Reads the points into the buffer; false (points kept) for a count out
  /// of range or a packet shorter than its count.
  bool decode(KxNetPacket *packet, KxQRobotAuxPolyData *polyData);

  KxQClientRobotAuxPolyProducer *myProducer;
  bool myIsShortCount;
  QVector<QPoint> myPoints;
  int myLastCount;
  int myInFlight;
  std::unique_ptr<KxQItemPacketEvent> myWaitingPacket;
  KxTime myTimeStamp;
};

#endif // KXQCLIENTROBOTAUXPOLYPRODUCER_H
