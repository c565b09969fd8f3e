#pragma once

#include "FWEConfig/FWEEditConfigWindow.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QString>
#include <QVariant>

/// The row of that name at any depth of the model.
inline QModelIndex rowNamed(const QAbstractItemModel *model, const QString &name,
                            const QModelIndex &parent = QModelIndex())
{
  for (int row = 0; row < model->rowCount(parent); ++row)
  {
    const QModelIndex index = model->index(row, 0, parent);
    if (index.data().toString() == name)
      return index;
    const QModelIndex inner = rowNamed(model, name, index);
    if (inner.isValid())
      return inner;
  }
  return QModelIndex();
}

/// Sets a value of the configuration window as its own editor does: its
/// tab and section shown, through its view's model.
inline bool editConfigValue(FWEEditConfigWindow *window, const QString &category,
                            const QString &section, const QString &name, const QVariant &value)
{
  KxQConfigBox2 *box = window->tabBox()->boxOf(category);
  if (box == nullptr)
    return false;
  window->tabBox()->selectTabOfCategory(category);
  box->selectSection(section);
  kxqtest::flushEvents();
  QAbstractItemModel *model = box->treeView()->model();
  const QModelIndex row = rowNamed(model, name);
  return row.isValid() &&
         model->setData(row.sibling(row.row(), KxQArgModel::VALUE_COLUMN), value, Qt::EditRole);
}
