#ifndef KXQTASKDISPLAYPROXYDELEGATE_H
#define KXQTASKDISPLAYPROXYDELEGATE_H

#include "KxQTaskView/KxQTaskBaseDelegate.h"

#include <QMap>

/// The delegate of a task tree's column 0: per row it hands the work to a
/// text delegate (rename in place) or to a check-box delegate (a goto
/// task's lists switched on and off).
class KxQTaskDisplayProxyDelegate : public KxQTaskBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQTaskDisplayProxyDelegate(QObject *view);
  ~KxQTaskDisplayProxyDelegate() override;

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

  /// The working delegate of a row, made on first need; null for none.
  KxQTaskBaseDelegate *delegateForIndex(const QModelIndex &index) const;

private:
  mutable QMap<int, KxQTaskBaseDelegate *> myDelegates;
  QObject *myView;
};

#endif // KXQTASKDISPLAYPROXYDELEGATE_H
