#ifndef KXQARGCHECKBOXDELEGATE_H
#define KXQARGCHECKBOXDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

#include <QRect>

/// Booleans as a check mark; a click on the mark toggles at once.
class KxQArgCheckBoxDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgCheckBoxDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;

private:
  mutable QRect myEditorRect;
  int myIndicatorOffset;
};

#endif // KXQARGCHECKBOXDELEGATE_H
