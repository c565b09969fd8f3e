#ifndef KXQARGROBOTFILEITEMDELEGATE_H
#define KXQARGROBOTFILEITEMDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// File names on the model's robot, edited in a robot file box with the
/// hint's filters.
class KxQArgRobotFileItemDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgRobotFileItemDelegate(QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;

private:
  mutable int myCursorPosition;
};

#endif // KXQARGROBOTFILEITEMDELEGATE_H
