#ifndef KXQTASKCHECKBOXDELEGATE_H
#define KXQTASKCHECKBOXDELEGATE_H

#include "KxQTaskView/KxQTaskBaseDelegate.h"

#include <QPersistentModelIndex>

class QTimer;

/// A check box before each of a goto task's presented lists: a single
/// click on it switches the list on or off; a double click does not.
class KxQTaskCheckboxDelegate : public KxQTaskBaseDelegate
{
  Q_OBJECT

public:
  enum
  {
    /// A single click waits this long for a second one.
    CLICK_DELAY_MS = 199
  };

  explicit KxQTaskCheckboxDelegate(QObject *parent = nullptr);

  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
  void paintTaskText(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const override;

  /// The list a row stands for (0-3), -1 for a row of no list.
  static int listOfRow(const QModelIndex &index);
  QTimer *clickTimer() const;

public slots:
  virtual void onTimeout();

private:
  QTimer *myTimer;
  QPersistentModelIndex myClickedIndex;
  QAbstractItemModel *myClickedModel;
};

#endif // KXQTASKCHECKBOXDELEGATE_H
