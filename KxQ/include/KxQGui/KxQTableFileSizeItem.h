#ifndef KXQTABLEFILESIZEITEM_H
#define KXQTABLEFILESIZEITEM_H

#include <QTableWidgetItem>

class KxQFileData;

/// Size cell of a directory table, in started kilobytes; folders show a
/// blank and sort with the empty files. Sizes are 64-bit.
class KxQTableFileSizeItem : public QTableWidgetItem
{
public:
  KxQTableFileSizeItem(KxQFileData *fileData, int type = QTableWidgetItem::UserType);
  ~KxQTableFileSizeItem() override;

  virtual quint64 size() const;
  virtual QString sortText() const;
  bool operator<(const QTableWidgetItem &other) const override;

private:
  quint64 mySize;
  QString mySortText;
};

#endif // KXQTABLEFILESIZEITEM_H
