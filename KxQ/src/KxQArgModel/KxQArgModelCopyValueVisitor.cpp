#include "KxQArgModel/KxQArgModelCopyValueVisitor.h"

#include "KxQArgModel/KxQArgModel.h"

#include <QAbstractItemModel>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQArgModel/KxQArgModelCopyValueVisitor";
} // namespace

KxQArgModelCopyValueVisitor::KxQArgModelCopyValueVisitor(KxQArgModelInterface *sourceArgModel)
    : mySourceArgModel(sourceArgModel)
{
  KXQ_ASSERT_TEXT(sourceArgModel != nullptr, "sourceArgModel != NULL", UNIT);
}

bool KxQArgModelCopyValueVisitor::isModelChanged()
{
  return myIsChanged;
}

bool KxQArgModelCopyValueVisitor::visitArgData(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(mySourceArgModel != nullptr, "mySourceArgModel != NULL", UNIT))
    return false;
  if (!KXQ_ASSERT(index.isValid(), UNIT))
    return false;
  const QModelIndex nameIndex = index.sibling(index.row(), KxQArgModel::NAME_COLUMN);
  const QString name = nameIndex.data(Qt::DisplayRole).toString();
  const QString path = nameIndex.data(KxQArgModel::PARENT_PATH_ROLE).toString();
  const QModelIndex sourceIndex = mySourceArgModel->findIndexByPath(name, path);
  if (sourceIndex.isValid())
  {
    const QModelIndex valueIndex = index.sibling(index.row(), KxQArgModel::VALUE_COLUMN);
    const_cast<QAbstractItemModel *>(valueIndex.model())
        ->setData(valueIndex, sourceIndex.data(Qt::EditRole), Qt::EditRole);
    myIsChanged = true;
  }
  else
    qDebug() << "KxQArgModelCopyValueVisitor::visitArgData() did not find source value for" << path
             << ":" << name;
  return true;
}
