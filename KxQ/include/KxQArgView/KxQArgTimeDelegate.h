#ifndef KXQARGTIMEDELEGATE_H
#define KXQARGTIMEDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// Times in a time editor with the hint's display format.
class KxQArgTimeDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgTimeDelegate(QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
};

#endif // KXQARGTIMEDELEGATE_H
