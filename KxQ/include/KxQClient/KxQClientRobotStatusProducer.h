#ifndef KXQCLIENTROBOTSTATUSPRODUCER_H
#define KXQCLIENTROBOTSTATUSPRODUCER_H

#include "KxQClient/KxQPacketText.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotStatusProducer.h"

#include "base/KxFunctor.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <mutex>

class KxClientBase;
class KxNetPacket;

/// Keeps a robot's KxQRobotStatusData up to date: one request per status
/// kind that the server offers (periodic at its preferred interval, or a
/// broadcast), one handler per request; the data is initialized once every
/// offered kind has delivered a first value.
class KxQClientRobotStatusProducer : public KxQRobotStatusProducer
{
  Q_OBJECT

public:
  /// Command ids of the delivery requests whose replies are handled here.
  enum DeliveryCommand
  {
    CALL_TO_DELIVER = 21,
    CHANGE_DELIVERY = 22,
    CANCEL_DELIVERY = 23
  };

  explicit KxQClientRobotStatusProducer(KxClientBase *client);
  ~KxQClientRobotStatusProducer() override;

  /// The server's request name of a data-type name ("" when unknown).
  static QByteArray requestNameOfType(const QByteArray &dataTypeName);
  /// The data-type names of the status kinds, in table order, each once.
  static QList<QByteArray> dataTypeNames();

  void startProduction(KxQRobotStatusData *statusData) override;
  void restartProduction() override;
  void stopProduction() override;

  virtual void handleSafeDrivePacket(KxNetPacket *packet);
  virtual void handleWaitStatePacket(KxNetPacket *packet);
  virtual void handlePauseStatePacket(KxNetPacket *packet);
  virtual void handlePathPlannerStatusPacket(KxNetPacket *packet);
  virtual void handleGoalNamePacket(KxNetPacket *packet);
  virtual void handleMotorsStatePacket(KxNetPacket *packet);
  virtual void handleRobotLocStatePacket(KxNetPacket *packet);
  virtual void handleAutoDockPacket(KxNetPacket *packet);
  virtual void handleDeliveryStatePacket(KxNetPacket *packet);
  virtual void handleDeliveryCompletePacket(KxNetPacket *packet);
  virtual void handleCallToDeliverPacket(KxNetPacket *packet);
  virtual void handleChangeDeliveryPacket(KxNetPacket *packet);
  virtual void handleCancelDeliveryPacket(KxNetPacket *packet);
  virtual void handleBusyChangedPacket(KxNetPacket *packet);
  virtual void handleIdleProcessingPendingPacket(KxNetPacket *packet);
  virtual void handleMapChangeInProgressPacket(KxNetPacket *packet);
  virtual void handleStartupStatePacket(KxNetPacket *packet);
  virtual void handleConfigCausingRestartPacket(KxNetPacket *packet);
  virtual void handleRobotStateLitePacket(KxNetPacket *packet);

  virtual void startAllProduction(bool isRestart);
  virtual void startPeriodicProduction(KxQRobotStatusData::StatusType kind,
                                       const char *dataTypeName, bool isRestart);
  virtual void startBroadcastProduction(KxQRobotStatusData::StatusType kind,
                                        const char *dataTypeName, bool isRestart,
                                        bool isRequestOnce);
  virtual void markReceived(KxQRobotStatusData::StatusType kind);
  virtual void handleDeliveryRequestStatus(int command, KxNetPacket *packet);

  /// Registers the reply handler of a delivery command under the request
  /// name the robot's commander sends it with, when the commander offers
  /// the command.
  virtual bool addCommandHandler(int command);
  /// The same under a given request name; false for an id without a
  /// handler.
  virtual bool addCommandHandler(int command, const QByteArray &requestName);

private:
  typedef KxFunctor1C<KxQClientRobotStatusProducer, KxNetPacket *> Handler;

  /// The frame of every handler: under the lock, with packet and data
  /// there, reads the fields and applies them unless the packet was short.
  template <typename Read, typename Apply>
  void handlePacket(KxNetPacket *packet, const char *handlerName, Read read, Apply apply);
  /// Start steps shared by both request modes: the request name, whether
  /// the server offers it (noted at the first start) and the handler; null
  /// when the kind is not started. The lock is held on entry and return.
  Handler *kindHandler(std::unique_lock<QMutex> &locker, KxQRobotStatusData::StatusType kind,
                       const char *dataTypeName, bool isRestart, bool isBroadcast,
                       QByteArray *requestName);
  /// The wait and pause reports, and the two text reports.
  void handleWait(KxNetPacket *packet, int waitType, const char *handlerName);
  void handleText(KxNetPacket *packet, int kind, const char *handlerName);
  QByteArray prefix();

  KxQRobotStatusData *myStatusData;
  int myRobotId;
  bool myIsReceived[KxQRobotStatusData::STATUS_TYPE_COUNT];
  KxClientBase *myClient;
  QString myLogPrefix;
  QMap<QByteArray, Handler *> *myTypeToCBMap;
  QMap<int, Handler *> *myCmdToCBMap;
  QMap<int, QByteArray> *myCmdToPacketNameMap;
  KxQPacketText myText;
  KxQPacketText mySecondText;
};

#endif // KXQCLIENTROBOTSTATUSPRODUCER_H
