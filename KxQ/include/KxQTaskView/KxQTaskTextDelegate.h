#ifndef KXQTASKTEXTDELEGATE_H
#define KXQTASKTEXTDELEGATE_H

#include "KxQTaskView/KxQTaskBaseDelegate.h"

/// Renames a task in a line edit; a name used in the task tree or by
/// another map object is refused and reported through taskNamed.
class KxQTaskTextDelegate : public KxQTaskBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQTaskTextDelegate(QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model,
                    const QModelIndex &index) const override;

  bool isNameUnique(const QString &name, QAbstractItemModel *model) const;
  bool isNameFree(const QString &name, const QModelIndex &index) const;
};

#endif // KXQTASKTEXTDELEGATE_H
