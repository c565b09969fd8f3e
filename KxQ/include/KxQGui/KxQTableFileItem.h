#ifndef KXQTABLEFILEITEM_H
#define KXQTABLEFILEITEM_H

#include <QPointer>
#include <QTableWidgetItem>

class KxQFileData;

/// Name cell of a directory table: folders first, then files, each by name
/// in the user's locale.
class KxQTableFileItem : public QTableWidgetItem
{
public:
  KxQTableFileItem(KxQFileData *fileData, int type = QTableWidgetItem::UserType);
  ~KxQTableFileItem() override;

  /// The row's entry; null once the directory data dropped it.
  virtual KxQFileData *fileData() const;
  /// "0" and the name for a folder, "1" and the name for a file.
  virtual QString sortText() const;
  bool operator<(const QTableWidgetItem &other) const override;

private:
  QPointer<KxQFileData> myFileData;
  bool myIsDir;
  QString myName;
};

#endif // KXQTABLEFILEITEM_H
