#ifndef KXQARGLLONGDELEGATE_H
#define KXQARGLLONGDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// 64-bit integers in their own spin box; the value is always written.
class KxQArgLLongDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgLLongDelegate(QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
};

#endif // KXQARGLLONGDELEGATE_H
