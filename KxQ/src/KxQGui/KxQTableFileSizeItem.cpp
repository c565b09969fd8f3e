#include "KxQGui/KxQTableFileSizeItem.h"

#include "KxQCore/KxQFileData.h"

#include <QObject>

KxQTableFileSizeItem::KxQTableFileSizeItem(KxQFileData *fileData, int type)
    : QTableWidgetItem(type), mySize(0)
{
  if (fileData != nullptr && fileData->isDir())
  {
    setText(QStringLiteral(" "));
  }
  else if (fileData != nullptr && fileData->isFile())
  {
    const qint64 size = fileData->size();
    mySize = size > 0 ? quint64(size) : 0;
    // Started kilobytes: any byte counts as one.
    const quint64 kb = mySize > 0 ? mySize / 1024 + 1 : 0;
    setText(QObject::tr("%1 KB").arg(kb));
  }
  mySortText = QString::asprintf("%020llu", static_cast<unsigned long long>(mySize));
}

KxQTableFileSizeItem::~KxQTableFileSizeItem() = default;

quint64 KxQTableFileSizeItem::size() const
{
  return mySize;
}

QString KxQTableFileSizeItem::sortText() const
{
  return mySortText;
}

bool KxQTableFileSizeItem::operator<(const QTableWidgetItem &other) const
{
  const KxQTableFileSizeItem *item = dynamic_cast<const KxQTableFileSizeItem *>(&other);
  if (item == nullptr)
    return true;
  return mySize < item->mySize;
}
