#ifndef KXQFLATDATAITEM_H
#define KXQFLATDATAITEM_H

#include <QString>

/// One row of a flattened robot tree: its text and whether it belongs to a
/// robot rather than to a central server.
struct KxQFlatDataItem
{
  QString text;
  bool notCentral = true;

  KxQFlatDataItem() = default;
  KxQFlatDataItem(const QString &itemText, bool isNotCentral)
      : text(itemText), notCentral(isNotCentral)
  {
  }
  bool operator==(const KxQFlatDataItem &other) const
  {
    return notCentral == other.notCentral && text.compare(other.text, Qt::CaseSensitive) == 0;
  }
  bool operator!=(const KxQFlatDataItem &other) const { return !(*this == other); }
};

#endif // KXQFLATDATAITEM_H
