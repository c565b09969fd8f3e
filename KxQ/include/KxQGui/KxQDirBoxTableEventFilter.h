#ifndef KXQDIRBOXTABLEEVENTFILTER_H
#define KXQDIRBOXTABLEEVENTFILTER_H

#include <QObject>

class KxQDirBox;
class QTableWidget;

/// Keys of a directory box's table: Return opens the current row, Delete
/// asks for the selected files to be deleted.
class KxQDirBoxTableEventFilter : public QObject
{
  Q_OBJECT

public:
  KxQDirBoxTableEventFilter(KxQDirBox *box, QTableWidget *table);
  ~KxQDirBoxTableEventFilter() override;

  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  KxQDirBox *myBox;
  QTableWidget *myTable;
};

#endif // KXQDIRBOXTABLEEVENTFILTER_H
