#ifndef KXQCLIENTSUBROBOTLISTPRODUCER_H
#define KXQCLIENTSUBROBOTLISTPRODUCER_H

#include "KxQRobot/KxQSubRobotListProducer.h"

#include "base/KxFunctor.h"

#include <QByteArray>

class KxClientBase;
class KxNetPacket;
class KxQRobotServerInfo;

/// Keeps the robots behind a central fleet server in its list: the whole
/// list once ("clientList"), then the robots joining and leaving
/// ("clientAdded", "clientRemoved"). A robot without a host of its own is
/// reached at the central server's host.
class KxQClientSubRobotListProducer : public KxQSubRobotListProducer
{
  Q_OBJECT

public:
  enum
  {
    /// The most robots a list may hold. Each listed robot gets a toolkit
    /// and, once reached, two sockets: a longer list (the count field
    /// allows 65,535) is refused whole, a robot joining a full list too.
    MAX_SUB_ROBOTS = 250
  };

  KxQClientSubRobotListProducer(const QString& centralHost, KxClientBase* client);
  ~KxQClientSubRobotListProducer() override;

  static const char* requestName();

  void startProduction(KxQSubRobotListData* data) override;
  void stopProduction() override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  bool isPaused() override;

  virtual void handleRobotListPacket(KxNetPacket* packet);
  virtual void handleRobotAddedPacket(KxNetPacket* packet);
  virtual void handleRobotRemovedPacket(KxNetPacket* packet);
  /// Reads one robot record; false (and the packet left as it is) when the
  /// record is cut short.
  virtual bool parseRobotInfo(KxNetPacket* packet, const char* callerName,
                              KxQRobotServerInfo* info);

private:
  /// Whether a packet may be handled (lock held).
  bool isReady(KxNetPacket* packet);
  const char* prefix();

  QByteArray myCentralHost;
  KxClientBase* myClient;
  KxQSubRobotListData* mySubRobotListData;
  bool myIsExpected;
  bool myIsReceived;
  KxFunctor1C<KxQClientSubRobotListProducer, KxNetPacket*> myListHandler;
  KxFunctor1C<KxQClientSubRobotListProducer, KxNetPacket*> myAddedHandler;
  KxFunctor1C<KxQClientSubRobotListProducer, KxNetPacket*> myRemovedHandler;
};

#endif // KXQCLIENTSUBROBOTLISTPRODUCER_H
