#ifndef KXQCLIENTSUBROBOTLISTPRODUCER_H
#define KXQCLIENTSUBROBOTLISTPRODUCER_H

#include "KxQRobot/KxQSubRobotListProducer.h"

#include "base/KxFunctor.h"

#include "KxQRobot/KxQRobotServerInfo.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class KxClientBase;
class KxNetPacket;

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
    /// The most robots a list may hold, counted over every "clientList"
    /// packet: a longer list (the count field alone allows 65,535) is
    /// refused whole, a robot joining a full list too. Each listed robot
    /// gets a toolkit and, once reached, two sockets.
    MAX_SUB_ROBOTS = 1000,
    DESCRIPTORS_PER_ROBOT = 2,
    /// Descriptors kept for the application's own files, display and
    /// direct robots.
    RESERVED_DESCRIPTORS = 256
  };

  /// The most robots a list may hold in this process: MAX_SUB_ROBOTS, or
  /// fewer when the descriptor limit has no room for their sockets.
  static int maxSubRobots();

  KxQClientSubRobotListProducer(const QString &centralHost, KxClientBase *client);
  ~KxQClientSubRobotListProducer() override;

  static const char *requestName();

  void startProduction(KxQSubRobotListData *data) override;
  void stopProduction() override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  bool isPaused() override;

  virtual void handleRobotListPacket(KxNetPacket *packet);
  virtual void handleRobotAddedPacket(KxNetPacket *packet);
  virtual void handleRobotRemovedPacket(KxNetPacket *packet);
  /// Reads one robot record; false (and the packet left as it is) when the
  /// record is cut short.
  virtual bool parseRobotInfo(KxNetPacket *packet, const char *callerName,
                              KxQRobotServerInfo *info);

private:
  /// Whether a packet may be handled (lock held).
  bool isReady(KxNetPacket *packet);
  const char *prefix();
  /// Drops every robot the list brought and tells the user that it holds
  /// more than the bound (lock held).
  void refuseList(int bound);

  QByteArray myCentralHost;
  KxClientBase *myClient;
  KxQSubRobotListData *mySubRobotListData;
  bool myIsExpected;
  bool myIsReceived;
  /// Once refused, the list takes no robot until production starts again.
  bool myIsRefused;
  /// The robots taken, by display name: the list's count across packets.
  QHash<QString, KxQRobotServerInfo> myListed;
  KxFunctor1C<KxQClientSubRobotListProducer, KxNetPacket *> myListHandler;
  KxFunctor1C<KxQClientSubRobotListProducer, KxNetPacket *> myAddedHandler;
  KxFunctor1C<KxQClientSubRobotListProducer, KxNetPacket *> myRemovedHandler;
};

#endif // KXQCLIENTSUBROBOTLISTPRODUCER_H
