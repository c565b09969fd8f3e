#include "KxQTaskView/KxQTaskInProgressProxyFilter.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQRouteListData.h"

#include <QFont>

namespace
{
const char *UNIT = "KxQTaskView/KxQTaskInProgressProxyFilter";
} // namespace

KxQTaskInProgressProxyFilter::KxQTaskInProgressProxyFilter(int robotId, QObject *parent)
    : QIdentityProxyModel(parent), myRobotId(0),
      myInProgressPixmap(KxQEnv::getIt()->pixmap(QStringLiteral("sched_in_progress.png"),
                                                 QStringLiteral("patrol/")))
{
  setRobotId(robotId);
}

KxQTaskInProgressProxyFilter::~KxQTaskInProgressProxyFilter() = default;

int KxQTaskInProgressProxyFilter::robotId() const
{
  return myRobotId;
}

void KxQTaskInProgressProxyFilter::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  disconnectRouteProgress();
  myRobotId = robotId;
  if (robotId != 0)
    connectRouteProgress();
}

void KxQTaskInProgressProxyFilter::disconnectRouteProgress()
{
  if (QObject *data = myRouteListData.data())
    disconnect(data, nullptr, this, nullptr);
  myRouteListData.clear();
}

void KxQTaskInProgressProxyFilter::connectRouteProgress()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  KxQRouteListData *routes = toolkit != nullptr ? toolkit->getRouteListData() : nullptr;
  if (routes == nullptr)
    return;
  myRouteListData = routes;
  connect(routes, SIGNAL(routeInProgressChanged(QString, int)), this,
          SLOT(onRouteInProgressChanged(QString, int)));
  onRouteInProgressChanged(routes->routeInProgress(), routes->taskIndexInProgress());
}

bool KxQTaskInProgressProxyFilter::routeProgress(QString *routeName, int *taskIndex) const
{
  // Guarded: the route list data goes with the robot's toolkit.
  auto *routes = qobject_cast<KxQRouteListData *>(myRouteListData.data());
  if (routes == nullptr)
    return false;
  *routeName = routes->routeInProgress();
  *taskIndex = routes->taskIndexInProgress();
  return true;
}

void KxQTaskInProgressProxyFilter::onRouteInProgressChanged(QString, int)
{
  const int rows = rowCount();
  const int columns = columnCount();
  if (rows > 0 && columns > 0)
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

bool KxQTaskInProgressProxyFilter::isInProgress(const QModelIndex &proxyIndex) const
{
  const QModelIndex source = mapToSource(proxyIndex);
  if (!KXQ_ASSERT_TEXT(source.isValid(), "sourceIndex.isValid()", UNIT))
    return false;
  QString routeName;
  int taskIndex = -1;
  if (myRobotId == 0 || !routeProgress(&routeName, &taskIndex) || routeName.isEmpty())
    return false;
  QAbstractItemModel *model = sourceModel();
  const QModelIndex routeList = model->index(ROUTE_LIST_ROW, 0);
  if (!KXQ_ASSERT_TEXT(routeList.isValid(), "routeListIndex.isValid()", UNIT))
    return false;
  QModelIndex route;
  for (int r = 0; r < model->rowCount(routeList) && !route.isValid(); ++r)
  {
    const QModelIndex current = model->index(r, 0, routeList);
    if (!KXQ_ASSERT_TEXT(current.isValid(), "currentIndex.isValid()", UNIT))
      continue;
    if (current.data(Qt::DisplayRole).toString() == routeName)
      route = current;
  }
  if (!KXQ_ASSERT_TEXT(route.isValid(), "routeIndex.isValid()", UNIT))
    return false;
  return source.parent() == route && source.row() == taskIndex;
}

QVariant KxQTaskInProgressProxyFilter::data(const QModelIndex &index, int role) const
{
  if (!KXQ_ASSERT_TEXT(sourceModel() != nullptr, "sourceModel() != NULL", UNIT))
    return QVariant();
  switch (role)
  {
  case Qt::DecorationRole:
    return isInProgress(index) ? myInProgressPixmap : QPixmap();
  case Qt::FontRole:
  {
    const QVariant sourceFont = QIdentityProxyModel::data(index, role);
    QFont font = sourceFont.canConvert<QFont>() ? sourceFont.value<QFont>() : QFont();
    if (isInProgress(index))
      font.setWeight(75);
    return font;
  }
  case IS_TASK_IN_PROGRESS_ROLE:
    return isInProgress(index);
  default:
    return QIdentityProxyModel::data(index, role);
  }
}
