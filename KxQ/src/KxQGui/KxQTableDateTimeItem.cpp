#include "KxQGui/KxQTableDateTimeItem.h"

#include <QObject>

KxQTableDateTimeItem::KxQTableDateTimeItem(const QDateTime &dateTime, int type)
    : QTableWidgetItem(type), myDateTime(dateTime)
{
  setText(dateTime.toString(QObject::tr("M/d/yyyy h:mm AP")));
  const qint64 seconds = dateTime.isValid() ? dateTime.toSecsSinceEpoch() : 0;
  mySortText = QString::asprintf("%030lld", static_cast<long long>(seconds > 0 ? seconds : 0));
}

KxQTableDateTimeItem::~KxQTableDateTimeItem() = default;

QDateTime KxQTableDateTimeItem::dateTime() const
{
  return myDateTime;
}

QString KxQTableDateTimeItem::sortText() const
{
  return mySortText;
}

bool KxQTableDateTimeItem::operator<(const QTableWidgetItem &other) const
{
  const KxQTableDateTimeItem *item = dynamic_cast<const KxQTableDateTimeItem *>(&other);
  if (item == nullptr)
    return true;
  return myDateTime < item->myDateTime;
}
