#ifndef KXQARGTEXTDELEGATE_H
#define KXQARGTEXTDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// Texts in a line edit, checked by a "RegExp" hint.
class KxQArgTextDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgTextDelegate(QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  mutable int myCursorPosition;
};

#endif // KXQARGTEXTDELEGATE_H
