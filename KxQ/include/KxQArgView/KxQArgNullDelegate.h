#ifndef KXQARGNULLDELEGATE_H
#define KXQARGNULLDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// Shown like the base, never edited.
class KxQArgNullDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgNullDelegate(QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
};

#endif // KXQARGNULLDELEGATE_H
