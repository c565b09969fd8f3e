#ifndef KXQARGINTDELEGATE_H
#define KXQARGINTDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// Integers in a spin box bounded by the Min and Max columns.
class KxQArgIntDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgIntDelegate(QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
};

#endif // KXQARGINTDELEGATE_H
