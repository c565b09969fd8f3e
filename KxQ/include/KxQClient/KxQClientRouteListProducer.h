#ifndef KXQCLIENTROUTELISTPRODUCER_H
#define KXQCLIENTROUTELISTPRODUCER_H

#include "KxQRobot/KxQRouteListProducer.h"

#include "base/KxFunctor.h"

#include <QString>

#include <memory>
#include <mutex>

class KxClientBase;
class KxNetPacket;

/// Fills a robot's route list: downloads "getRoutes" (one route per packet,
/// an empty packet at the end), again after each "routesUpdated", and
/// follows "patrolInProgress", "gotoGoalInProgress" and "patrolResumable".
/// Routes are built on the GUI thread; each later download is noted in
/// the download status of the robot (and of the robots behind a fleet
/// server).
class KxQClientRouteListProducer : public KxQRouteListProducer
{
  Q_OBJECT

public:
  enum
  {
    DOWNLOAD_EVENT = 2804,
    SIGNAL_ROUTE_ARRIVED = 89856,
    SIGNAL_ROUTES_ENDED = 89857
  };

  KxQClientRouteListProducer(int robotId, KxClientBase *client);
  ~KxQClientRouteListProducer() override;

  static const char *requestName();

  void startProduction(KxQRouteListData *routeListData) override;
  int robotId() override;
  bool classFlag() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;

  virtual void handleRoutesPacket(KxNetPacket *packet);
  virtual void handleRoutesUpdated(KxNetPacket *packet = nullptr);
  virtual void handlePatrolInProgressPacket(KxNetPacket *packet);
  virtual void handleGotoGoalInProgressPacket(KxNetPacket *packet);
  virtual void handlePatrolResumablePacket(KxNetPacket *packet);
  virtual void notifyDownloadInfo(const QString &title, const QString &message, int type);
  virtual void postDownloadInfo(int robotId, const QString &text, int type);

protected:
  void customEvent(QEvent *event) override;

private:
  typedef KxFunctor1C<KxQClientRouteListProducer, KxNetPacket *> Handler;
  enum Slot
  {
    ROUTES_SLOT,
    PATROL_SLOT,
    GOTO_GOAL_SLOT,
    RESUMABLE_SLOT,
    SLOT_COUNT
  };

  /// The progress requests with their handlers (made on first need).
  struct Progress
  {
    const char *name;
    std::unique_ptr<Handler> handler;
  };

  /// Marks a first answer received; initialises the data once every
  /// expected one has come (route mutex held).
  void markReceived(int slot);
  /// A progress packet: its name text, then what read takes from it; the
  /// value is stored only when the packet held it all.
  template <class Read>
  void handleProgress(KxNetPacket *packet, int slot, const char *caller, const Read &read);
  void addRoute(const QString &name, const QStringList &goalNames);
  void routesEnded();

  int myRobotId;
  KxClientBase *myClient;
  KxQRouteListData *myRouteListData;
  bool myIsProgressPaused;
  Handler myRoutesHandler;
  Handler myUpdateHandler;
  Progress myProgress[3];
  bool myIsDownloadInProgress;
  bool myIsDownloadAgain;
  int myPendingNotices;
  bool myExpected[SLOT_COUNT];
  bool myReceived[SLOT_COUNT];
  std::recursive_mutex myRouteMutex;
};

#endif // KXQCLIENTROUTELISTPRODUCER_H
