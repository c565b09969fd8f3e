#include "KxQTree/KxQFilterUserPrefsProxyModel.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTree/KxQFlatDataProxyModel.h"

#include <QMap>

namespace
{
const char *UNIT = "KxQTree/KxQFilterUserPrefsProxyModel";
const int ROBOT_ID_ROLE = 266;
} // namespace

KxQFilterUserPrefsProxyModel::KxQFilterUserPrefsProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), myFlatModel(nullptr)
{
}

KxQFilterUserPrefsProxyModel::~KxQFilterUserPrefsProxyModel()
{
  if (myFlatModel != nullptr)
    myFlatModel->setSourceModel(nullptr);
}

KxQFlatDataProxyModel *KxQFilterUserPrefsProxyModel::flatModel() const
{
  return myFlatModel;
}

void KxQFilterUserPrefsProxyModel::setSourceModel(QAbstractItemModel *model)
{
  if (myFlatModel == nullptr)
    myFlatModel = new KxQFlatDataProxyModel(this);
  if (model == nullptr)
    myFlatModel->clear();
  myFlatModel->setSourceModel(model);
  QSortFilterProxyModel::setSourceModel(myFlatModel);
}

void KxQFilterUserPrefsProxyModel::setAcceptedItems(const QList<KxQFlatDataItem> &items)
{
  myAcceptedItems = items;
  invalidateFilter();
}

bool KxQFilterUserPrefsProxyModel::filterAcceptsRow(int sourceRow,
                                                    const QModelIndex &sourceParent) const
{
  if (!KXQ_ASSERT_TEXT(sourceModel() != nullptr, "sourceModel() != NULL", UNIT))
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  if (myFlatModel == nullptr || myAcceptedItems.isEmpty())
    return false;
  const QModelIndex cell = myFlatModel->index(sourceRow, 1, sourceParent);
  if (!cell.isValid())
    return false;
  const QString text = cell.data(Qt::DisplayRole).toString();
  if (KxQ::isStringEmpty(text))
    return false;
  bool notCentral = true;
  const int robotId = cell.data(ROBOT_ID_ROLE).toInt();
  if (robotId != 0)
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
      notCentral = !toolkit->isCentralServer();
  return myAcceptedItems.contains(KxQFlatDataItem(text, notCentral));
}

QList<KxQFlatDataItem>
KxQFilterUserPrefsProxyModel::orderedItems(const QList<KxQFlatDataItem> &items) const
{
  if (myFlatModel == nullptr)
    return QList<KxQFlatDataItem>();
  QMap<int, KxQFlatDataItem> byRow;
  for (const KxQFlatDataItem &item : items)
    byRow.insert(myFlatModel->rowOfItem(item), item);
  return byRow.values();
}

QList<KxQFlatDataItem> KxQFilterUserPrefsProxyModel::acceptedItems() const
{
  return myAcceptedItems.isEmpty() ? QList<KxQFlatDataItem>() : orderedItems(myAcceptedItems);
}
