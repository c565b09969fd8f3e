#ifndef KXQLISTDEFNBOX_H
#define KXQLISTDEFNBOX_H

#include <QList>
#include <QWidget>

class KxQLabel;
class KxQListBox;
class KxQPushButton;
class QListWidget;
class QListWidgetItem;

/// Defines a list by moving entries between an available ("from", 0) list and
/// a chosen ("to", 1) list. In ordered mode both lists keep the entries in
/// the order they were first added, so an entry moved back returns to its
/// place.
class KxQListDefnBox : public QWidget
{
  Q_OBJECT

public:
  KxQListDefnBox(const QString &fromLabelText, const QString &toLabelText,
                 QWidget *parent = nullptr, const char *name = nullptr,
                 Qt::WindowFlags flags = Qt::WindowFlags(), bool ordered = false);
  ~KxQListDefnBox() override;

  virtual void insertItem(int list, const QPixmap &pixmap, const QString &text, int index);
  virtual void insertItem(int list, const QPixmap &pixmap, int index);
  virtual void insertItem(int list, const QString &text, int index);
  /// The box takes the item.
  virtual void insertItem(int list, QListWidgetItem *item, int index);
  virtual void insertPixmapItem(int list, const QString &pixmapName,
                                const QString &pixmapRelativePath, int ignored, int index);
  virtual void insertPixmapItem(int list, const QString &pixmapName,
                                const QString &pixmapRelativePath, int index);
  virtual int count(int list);
  virtual QListWidgetItem *item(int list, int row);
  virtual void clear();
  virtual KxQLabel *fromLabel();
  virtual KxQListBox *fromList();
  virtual KxQLabel *toLabel();
  virtual KxQListBox *toList();
  virtual KxQPushButton *addButton();
  virtual KxQPushButton *removeButton();

signals:
  void itemAdded(int toListIndex);
  void itemRemoved(int fromListIndex);

public slots:
  virtual void refreshPixmaps();

protected slots:
  virtual void addButtonClicked();
  virtual void removeButtonClicked();
  virtual void fromSelectionChanged();
  virtual void toSelectionChanged();

public:
  virtual QListWidget *list(int index);
  virtual int selectedCount(int list);
  virtual void moveSelected(int source, int destination);
  virtual int orderedRow(int list, QListWidgetItem *item);
  virtual void connectRefresh();

private:
  bool myIsOrdered;
  QList<QListWidgetItem *> myOrder;
  QString myFromLabelText;
  QString myToLabelText;
  KxQLabel *myFromLabel;
  KxQLabel *myToLabel;
  KxQListBox *myFromList;
  KxQListBox *myToList;
  KxQPushButton *myAddButton;
  KxQPushButton *myRemoveButton;
  bool myIsRefreshConnected;
};

#endif // KXQLISTDEFNBOX_H
