#ifndef KXQARGDOUBLEDELEGATE_H
#define KXQARGDOUBLEDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// Doubles in a spin box stepping by the value's last decimal.
class KxQArgDoubleDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgDoubleDelegate(QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
};

#endif // KXQARGDOUBLEDELEGATE_H
