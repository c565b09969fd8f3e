#include "KxQArgModel/KxQArgChangeParamRefValuesVisitor.h"

#include "KxQArgModel/KxQArgModel.h"

#include <QAbstractItemModel>
#include <QtDebug>

KxQArgChangeParamRefValuesVisitor::KxQArgChangeParamRefValuesVisitor(const QString &oldName,
                                                                     const QString &newName,
                                                                     int specialArgType)
    : myOldName(oldName), myNewName(newName), mySpecialArgType(specialArgType)
{
}

bool KxQArgChangeParamRefValuesVisitor::isModelChanged()
{
  return myIsChanged;
}

bool KxQArgChangeParamRefValuesVisitor::visitArgData(const QModelIndex &index)
{
  if (!KXQ_ASSERT(index.isValid(), "KxQArgModel/KxQArgChangeParamRefValuesVisitor"))
    return false;
  const QModelIndex valueIndex = index.sibling(index.row(), KxQArgModel::VALUE_COLUMN);
  if (valueIndex.data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt() != mySpecialArgType)
    return true;
  if (valueIndex.data(Qt::DisplayRole).toString() == myOldName)
  {
    const_cast<QAbstractItemModel *>(valueIndex.model())
        ->setData(valueIndex, myNewName, Qt::EditRole);
    myIsChanged = true;
  }
  else
    qDebug() << " KxQArgChangeParamRefValuesVisitor::visitArgData() Not changing :"
             << index.data(Qt::DisplayRole).toString();
  return true;
}
