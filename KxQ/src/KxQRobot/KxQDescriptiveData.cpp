#include "KxQRobot/KxQDescriptiveData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDescriptiveItem.h"

#include <QCoreApplication>
#include <QPair>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQRobot/KxQDescriptiveData";

/// The first item of a list with the name, letter case not counting.
const KxQDescriptiveItem *firstNamed(const QList<KxQDescriptiveItem *> &items, const QString &name)
{
  for (const KxQDescriptiveItem *item : items)
  {
    if (item != nullptr && item->itemName().compare(name, Qt::CaseInsensitive) == 0)
      return item;
  }
  return nullptr;
}
} // namespace

KxQDescriptiveItemUpdateEvent::KxQDescriptiveItemUpdateEvent(
    const QList<KxQDescriptiveItem *> &items)
    : KxQCustomEvent(EVENT_TYPE)
{
  for (const KxQDescriptiveItem *item : items)
  {
    if (KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", UNIT))
      myItems.append(item->clone());
  }
}

KxQDescriptiveItemUpdateEvent::~KxQDescriptiveItemUpdateEvent()
{
  qDeleteAll(myItems);
}

KxQDescriptiveData::KxQDescriptiveData(int robotId) : KxQDataSubject(nullptr), myRobotId(robotId) {}

KxQDescriptiveData::~KxQDescriptiveData()
{
  qDeleteAll(myItems);
  myItems.clear();
}

int KxQDescriptiveData::robotId() const
{
  return myRobotId;
}

QModelIndex KxQDescriptiveData::index(int row, int column, const QModelIndex &parent) const
{
  if (parent.isValid() || row < 0 || row >= myItems.size() || column < 0 || column >= 1 ||
      myItems[row] == nullptr)
    return QModelIndex();
  return createIndex(row, column, myItems[row]);
}

QModelIndex KxQDescriptiveData::parent(const QModelIndex &) const
{
  return QModelIndex();
}

int KxQDescriptiveData::rowCount(const QModelIndex &parent) const
{
  // A flat list: the items have no children.
  return parent.isValid() ? 0 : myItems.size();
}

int KxQDescriptiveData::columnCount(const QModelIndex &parent) const
{
  return parent.isValid() ? 0 : 1;
}

KxQDescriptiveItem *KxQDescriptiveData::itemAt(int row) const
{
  return row >= 0 && row < myItems.size() ? myItems[row] : nullptr;
}

void KxQDescriptiveData::postItems(const QList<KxQDescriptiveItem *> &items)
{
  QCoreApplication::postEvent(this, new KxQDescriptiveItemUpdateEvent(items));
}

KxQDescriptiveItem *KxQDescriptiveData::findItem(const QString &itemName) const
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(itemName), "!KxQ::isStringEmpty(itemName)", UNIT))
    return nullptr;
  for (KxQDescriptiveItem *item : myItems)
  {
    if (!KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", UNIT))
      continue;
    if (item->itemName().compare(itemName, Qt::CaseInsensitive) == 0)
      return item;
  }
  return nullptr;
}

QModelIndex KxQDescriptiveData::indexOfItem(KxQDescriptiveItem *item) const
{
  const int row = item != nullptr ? myItems.indexOf(item) : -1;
  return row >= 0 ? createIndex(row, 0, item) : QModelIndex();
}

bool KxQDescriptiveData::updateItems(const QList<KxQDescriptiveItem *> &items)
{
  // Items whose name the new list lacks, from row 0 upward.
  QList<QPair<int, KxQDescriptiveItem *>> gone;
  for (int row = 0; row < myItems.size(); ++row)
  {
    KxQDescriptiveItem *origItem = myItems[row];
    if (!KXQ_ASSERT_TEXT(origItem != nullptr, "origItem != NULL", UNIT))
      continue;
    if (firstNamed(items, origItem->itemName()) == nullptr)
      gone.append(qMakePair(row, origItem));
  }
  for (int i = gone.size() - 1; i >= 0; --i)
  {
    const int row = gone[i].first;
    beginRemoveRows(QModelIndex(), row, row);
    const int removeCount = myItems.removeAll(gone[i].second);
    KXQ_ASSERT_TEXT(removeCount == 1, "removeCount == 1", UNIT);
    endRemoveRows();
    gone[i].second->deleteLater();
  }
  for (int i = 0; i < items.size(); ++i)
  {
    const KxQDescriptiveItem *copyItem = items[i];
    if (!KXQ_ASSERT_TEXT(copyItem != nullptr, "copyItem != NULL", UNIT))
      continue;
    KxQDescriptiveItem *kept = findItem(copyItem->itemName());
    if (kept == nullptr)
    {
      const int row = qMin(i, myItems.size());
      beginInsertRows(QModelIndex(), row, row);
      KxQDescriptiveItem *made = copyItem->clone();
      // Owned here, on the model's thread, where deferred deletion runs.
      if (made->thread() != thread())
        made->moveToThread(thread());
      myItems.insert(row, made);
      endInsertRows();
    }
    else if (firstNamed(items, copyItem->itemName()) == copyItem && !kept->isSameAs(copyItem))
    {
      // A kept item takes over what changed, so its row shows the robot's
      // present flags and texts.
      kept->takeValuesOf(copyItem);
      const QModelIndex at = indexOfItem(kept);
      emit dataChanged(at, at);
    }
  }
  return true;
}

void KxQDescriptiveData::clearItems()
{
  if (myItems.isEmpty())
    return;
  beginRemoveRows(QModelIndex(), 0, myItems.size() - 1);
  qDeleteAll(myItems);
  myItems.clear();
  endRemoveRows();
}

void KxQDescriptiveData::clearProducer()
{
  KxQDataSubject::clearProducer();
  clearItems();
}

void KxQDescriptiveData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (int(event->type()) != KxQDescriptiveItemUpdateEvent::EVENT_TYPE)
  {
    KxQDataSubject::customEvent(event);
    return;
  }
  KxQDescriptiveItemUpdateEvent *update = static_cast<KxQDescriptiveItemUpdateEvent *>(event);
  const QList<KxQDescriptiveItem *> items = update->myItems;
  if (!updateItems(items))
    qDebug("KxQDescriptiveData::customEvent() error setting the item list");
}
