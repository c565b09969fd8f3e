#ifndef KXQTASKINPROGRESSPROXYFILTER_H
#define KXQTASKINPROGRESSPROXYFILTER_H

#include <QIdentityProxyModel>
#include <QPixmap>
#include <QPointer>

/// Marks the step of the route a robot is running: an icon, a bold font
/// and a true IS_TASK_IN_PROGRESS_ROLE. The routes are the children of the
/// source's top-level row 4.
class KxQTaskInProgressProxyFilter : public QIdentityProxyModel
{
  Q_OBJECT

public:
  enum Roles
  {
    IS_TASK_IN_PROGRESS_ROLE = 294
  };

  enum
  {
    /// The top-level row that lists the routes.
    ROUTE_LIST_ROW = 4
  };

  KxQTaskInProgressProxyFilter(int robotId, QObject *parent = nullptr);
  ~KxQTaskInProgressProxyFilter() override;

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  virtual int robotId() const;
  virtual bool isInProgress(const QModelIndex &index) const;

public slots:
  virtual void setRobotId(int robotId);
  virtual void onRouteInProgressChanged(QString routeName, int taskIndex);

protected:
  /// The route the robot runs and the index of its step; false when the
  /// robot reports no route progress.
  virtual bool routeProgress(QString *routeName, int *taskIndex) const;
  /// Follows the route progress of the robot now chosen.
  virtual void connectRouteProgress();
  virtual void disconnectRouteProgress();

  int myRobotId;
  QPointer<QObject> myRouteListData;
  QPixmap myInProgressPixmap;
};

#endif // KXQTASKINPROGRESSPROXYFILTER_H
