#ifndef KXQROUTELISTDATA_H
#define KXQROUTELISTDATA_H

#include "KxQTaskModel/KxQTaskListData.h"

#include <QByteArray>

class KxQRouteData;
class KxQRouteListProducer;

/// The routes of a robot (filled by its route list producer) or of a map,
/// with the robot's route progress: the route and task being driven, the
/// goal being driven to and the route that can be resumed. Progress comes
/// from any thread; its three signals are emitted on the GUI thread.
class KxQRouteListData : public KxQTaskListData
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_ROUTE_IN_PROGRESS = 79850,
    SIGNAL_GOAL_IN_PROGRESS = 79851,
    SIGNAL_ROUTE_RESUMABLE = 79852
  };

  /// A robot's routes.
  KxQRouteListData(int robotId, QObject *producer);
  /// A map's routes.
  KxQRouteListData(QObject *owner, QObject *parent, const char *objectName);
  ~KxQRouteListData() override;

  virtual int constructorRobotId();
  virtual KxQRouteListProducer *routeListProducer();
  virtual QList<KxQRouteData *> routes();
  virtual QStringList routeNames();
  virtual KxQRouteData *findRoute(const QString &name);
  virtual QString routeInProgress();
  virtual int taskIndexInProgress();
  virtual QString goalInProgress();
  virtual bool isRouteResumable(const QString &name);
  virtual bool isRouteInProgress(const QString &name);
  virtual QString resumableRoute();
  virtual void setGoalInProgress(const QString &name);
  virtual void setRouteInProgress(const QString &name, int taskIndex, bool isInProgress);
  virtual void setRouteResumable(const QString &name, bool isResumable);

  void clear(bool emitSignals, bool deleteTasks) override;
  void destroyLater() override;

signals:
  void routeInProgressChanged(QString routeName, int taskIndex);
  void goalInProgressChanged(QString goalName);
  void routeResumableChanged(QString routeName, bool isResumable);

protected:
  void customEvent(QEvent *event) override;

private:
  bool isRobotList() const;
  QByteArray whose() const;

  int myConstructorRobotId;
  QByteArray myRouteInProgress;
  int myTaskIndexInProgress;
  bool myIsRouteInProgress;
  QByteArray myGoalInProgress;
  QByteArray myResumableRoute;
  bool myIsRouteResumable;
};

#endif // KXQROUTELISTDATA_H
