#include "KxQRobot/KxQQueueDataItemBase.h"

#include <QtDebug>

KxQQueueDataItemBase::KxQQueueDataItemBase(const QString &id, QObject *parent)
    : QObject(parent), myId(id)
{
}

KxQQueueDataItemBase::~KxQQueueDataItemBase() = default;

QString KxQQueueDataItemBase::id() const
{
  return myId;
}

void KxQQueueDataItemBase::dump(const QString &caller) const
{
  qDebug() << QString("KxQQueueDataItemBase::%1").arg(caller) << "Item ID:" << myId;
}
