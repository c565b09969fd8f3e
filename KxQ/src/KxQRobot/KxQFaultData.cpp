#include "KxQRobot/KxQFaultData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQFault.h"
#include "KxQRobot/KxQFaultItem.h"

namespace
{
const char *UNIT = "KxQRobot/KxQFaultData";
}

KxQFaultData::KxQFaultData(int robotId, QObject *producer)
    : KxQDescriptiveData(robotId), myImportantFaultCount(0)
{
  KXQ_ASSERT(producer != NULL, UNIT);
  setObjectName(QStringLiteral("Fault Data"));
  setProducer(producer);
}

KxQFaultData::~KxQFaultData() = default;

int KxQFaultData::importantFaultCount() const
{
  return myImportantFaultCount;
}

KxQFaultItem *KxQFaultData::faultAt(int row) const
{
  if (row < 0 || row >= rowCount())
    return nullptr;
  return qobject_cast<KxQFaultItem *>(itemAt(row));
}

KxQFaultItem *KxQFaultData::findFault(const QString &faultName) const
{
  return qobject_cast<KxQFaultItem *>(findItem(faultName));
}

int KxQFaultData::importantFaultRow() const
{
  for (int flag : {KxQFault::DRIVING_FAULT, KxQFault::CRITICAL_FAULT, KxQFault::APPLICATION_FAULT})
  {
    for (int row = 0; row < rowCount(); ++row)
    {
      KxQFaultItem *item = faultAt(row);
      if (!KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", UNIT))
        continue;
      if (KxQFault::isFlagSet(item->flags(), flag))
        return row;
    }
  }
  return -1;
}

KxQFaultItem *KxQFaultData::findImportantFault() const
{
  const int row = importantFaultRow();
  return row >= 0 && row < rowCount() ? faultAt(row) : nullptr;
}

QVariant KxQFaultData::importantFaultData(int role) const
{
  return data(index(importantFaultRow(), 0), role);
}

QVariant KxQFaultData::data(const QModelIndex &index, int role) const
{
  KxQFaultItem *fault = index.isValid() ? faultAt(index.row()) : nullptr;
  if (!KXQ_ASSERT_TEXT(fault != nullptr, "fault", UNIT))
    return QVariant();
  switch (role)
  {
  case Qt::DisplayRole:
    return fault->displayName();
  case ShortDescRole:
    return fault->shortDescription();
  case LongDescRole:
    return fault->longDescription();
  case FaultFlagsRole:
    return int(fault->flags());
  case FaultFlagsStringRole:
    return KxQFault::flagsToText(fault->flags());
  case RecoverableRole:
    return fault->isRecoverable();
  case AcknowledgeableRole:
    return fault->isAcknowledgeable();
  default:
    return QVariant();
  }
}

bool KxQFaultData::updateItems(const QList<KxQDescriptiveItem *> &items)
{
  const int before = myImportantFaultCount;
  if (!KxQDescriptiveData::updateItems(items))
    return false;
  // Counted from the merged rows, whose flags the merge kept up to date.
  int count = 0;
  for (int row = 0; row < rowCount(); ++row)
  {
    KxQFaultItem *item = faultAt(row);
    if (!KXQ_ASSERT_TEXT(item != nullptr, "item != NULL", UNIT))
      continue;
    if (item->isImportant())
      ++count;
  }
  myImportantFaultCount = count;
  KXQ_ASSERT_TEXT((myImportantFaultCount >= 0) && (myImportantFaultCount <= rowCount()),
                  "(myImportantFaultCount >= 0) && (myImportantFaultCount <= rowCount())", UNIT);
  if (myImportantFaultCount != before)
    emit importantFaultCountChanged();
  return true;
}

void KxQFaultData::clearItems()
{
  myImportantFaultCount = 0;
  KxQDescriptiveData::clearItems();
}

void KxQFaultData::clearProducer()
{
  KxQDescriptiveData::clearProducer();
  myImportantFaultCount = 0;
}
