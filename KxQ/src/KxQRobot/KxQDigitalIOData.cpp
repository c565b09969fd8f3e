#include "KxQRobot/KxQDigitalIOData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPostBatch.h"
#include "KxQRobot/KxQDigitalIOItem.h"
#include "KxQRobot/KxQDigitalInputData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQRobot/KxQUpdateNameListEvent.h"
#include "KxQRobot/KxQUpdateOnListEvent.h"

#include <QtDebug>

namespace
{
const char *UNIT = "KxQRobot/KxQDigitalIOData";
}

// ---------------------------------------------------------------------------
// Items and events

KxQDigitalIOItem::KxQDigitalIOItem(const QString &name, QObject *parent)
    : QObject(parent), myName(name), myIsOn(false)
{
}

KxQDigitalIOItem::~KxQDigitalIOItem() = default;

QString KxQDigitalIOItem::name() const
{
  return myName;
}

bool KxQDigitalIOItem::isOn() const
{
  return myIsOn;
}

void KxQDigitalIOItem::setOn(bool b)
{
  if (b == myIsOn)
    return;
  myIsOn = b;
  emit isOnChanged();
}

KxQUpdateNameListEvent::KxQUpdateNameListEvent(const QStringList &names)
    : KxQCustomEvent(EVENT_TYPE), myNames(names)
{
}

KxQUpdateNameListEvent::~KxQUpdateNameListEvent() = default;

KxQUpdateOnListEvent::KxQUpdateOnListEvent(const QList<bool> &states)
    : KxQCustomEvent(EVENT_TYPE), myStates(states)
{
}

KxQUpdateOnListEvent::~KxQUpdateOnListEvent() = default;

// ---------------------------------------------------------------------------
// The model

KxQDigitalIOData::KxQDigitalIOData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, nullptr, nullptr, false), myRobotId(robotId), myIsNamesHidden(false)
{
  setObjectName(QStringLiteral("Digital I/O Data"));
  KXQ_ASSERT_TEXT(producer != nullptr, "producer != NULL", UNIT);
  setProducer(producer);
}

KxQDigitalIOData::~KxQDigitalIOData()
{
  qDeleteAll(myItemList);
}

int KxQDigitalIOData::robotId() const
{
  return myRobotId;
}

QModelIndex KxQDigitalIOData::index(int row, int column, const QModelIndex &parent) const
{
  if (parent.isValid() || column != 0 || row < 0 || row >= myItemList.size())
    return QModelIndex();
  return createIndex(row, column, myItemList.at(row));
}

QModelIndex KxQDigitalIOData::parent(const QModelIndex &) const
{
  return QModelIndex();
}

int KxQDigitalIOData::rowCount(const QModelIndex &parent) const
{
  // A flat list: rows only under the root.
  return parent.isValid() ? 0 : myItemList.size();
}

int KxQDigitalIOData::columnCount(const QModelIndex &) const
{
  return 1;
}

QVariant KxQDigitalIOData::data(const QModelIndex &index, int role) const
{
  if (!KXQ_ASSERT_TEXT((index.row() >= 0) && (index.row() < myItemList.size()),
                       "(index.row() >= 0) && (index.row() < myItemList.size())", UNIT))
    return QVariant();
  const KxQDigitalIOItem *item = myItemList.at(index.row());
  if (!KXQ_ASSERT_TEXT(item != nullptr, "item", UNIT))
    return QVariant(0);
  switch (role)
  {
  case Qt::DisplayRole:
    return myIsNamesHidden ? QString() : item->name();
  case NameRole:
    return item->name();
  case IsOnRole:
    return item->isOn();
  default:
    return QVariant();
  }
}

void KxQDigitalIOData::clearProducer()
{
  KxQDataSubject::clearProducer();
  clearItems();
}

bool KxQDigitalIOData::isOn(const QString &name)
{
  KxQDigitalIOItem *item = findItem(name);
  return item != nullptr && item->isOn();
}

QModelIndex KxQDigitalIOData::modelIndex(int listIndex)
{
  return index(listIndex, 0);
}

int KxQDigitalIOData::listIndex(const QModelIndex &modelIndex)
{
  return modelIndex.row();
}

void KxQDigitalIOData::postNameList(const QStringList &names)
{
  KxQPostBatch::post(this, new KxQUpdateNameListEvent(names));
}

void KxQDigitalIOData::postOnList(const QList<bool> &states)
{
  KxQPostBatch::post(this, new KxQUpdateOnListEvent(states));
}

bool KxQDigitalIOData::setNameList(const QStringList &names)
{
  bool isChanged = false;
  if (!myItemList.isEmpty())
  {
    beginRemoveRows(QModelIndex(), 0, myItemList.size() - 1);
    qDeleteAll(myItemList);
    myItemList.clear();
    endRemoveRows();
    isChanged = true;
  }
  if (!names.isEmpty())
  {
    beginInsertRows(QModelIndex(), 0, names.size() - 1);
    for (const QString &name : names)
      myItemList.append(new KxQDigitalIOItem(name));
    endInsertRows();
    isChanged = true;
  }
  if (isChanged)
    postSubjectChanged();
  return isChanged;
}

bool KxQDigitalIOData::setOnList(const QList<bool> &states)
{
  if (!KXQ_ASSERT_TEXT(states.length() == myItemList.length(),
                       "onList.length() == myItemList.length()", UNIT))
  {
    qDebug() << KxQ::robotName(myRobotId) << "KxQDigitalIOData::setOnList()"
             << "unexpected size, nameListSize =" << myItemList.size()
             << "onListSize =" << states.size();
    return false;
  }
  for (int i = 0; i < states.size(); ++i)
  {
    KxQDigitalIOItem *item = myItemList.at(i);
    if (!KXQ_ASSERT_TEXT(item != nullptr, "curItem != NULL", UNIT))
      continue;
    if (item->isOn() == states.at(i))
      continue;
    item->setOn(states.at(i));
    const QModelIndex changed = index(i, 0);
    emit dataChanged(changed, changed, QVector<int>());
  }
  postSubjectChanged();
  return true;
}

void KxQDigitalIOData::clearItems()
{
  if (myItemList.isEmpty())
    return;
  beginRemoveRows(QModelIndex(), 0, myItemList.size() - 1);
  qDeleteAll(myItemList);
  myItemList.clear();
  endRemoveRows();
}

KxQDigitalIOItem *KxQDigitalIOData::findItem(const QString &name)
{
  for (KxQDigitalIOItem *item : myItemList)
    if (item != nullptr && item->name() == name)
      return item;
  return nullptr;
}

void KxQDigitalIOData::setNamesHidden(bool isHidden)
{
  myIsNamesHidden = isHidden;
}

void KxQDigitalIOData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQUpdateNameListEvent::EVENT_TYPE))
  {
    if (KxQUpdateNameListEvent *names = dynamic_cast<KxQUpdateNameListEvent *>(event))
      setNameList(names->myNames);
    return;
  }
  if (event->type() == QEvent::Type(KxQUpdateOnListEvent::EVENT_TYPE))
  {
    if (KxQUpdateOnListEvent *states = dynamic_cast<KxQUpdateOnListEvent *>(event))
      setOnList(states->myStates);
    return;
  }
  KxQDataSubject::customEvent(event);
}

// ---------------------------------------------------------------------------

KxQDigitalInputData::KxQDigitalInputData(int robotId, QObject *producer)
    : KxQDigitalIOData(robotId, producer)
{
  setObjectName(QStringLiteral("Digital Input Data"));
}

KxQDigitalInputData::~KxQDigitalInputData() = default;

KxQDigitalOutputData::KxQDigitalOutputData(int robotId, QObject *producer)
    : KxQDigitalIOData(robotId, producer)
{
  setObjectName(QStringLiteral("Digital Output Data"));
}

KxQDigitalOutputData::~KxQDigitalOutputData() = default;
