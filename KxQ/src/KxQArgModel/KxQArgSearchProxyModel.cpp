#include "KxQArgModel/KxQArgSearchProxyModel.h"

#include "KxQCore/KxQArgModelInterface.h"

KxQArgSearchProxyModel::KxQArgSearchProxyModel(QObject *parent)
    : KxQArgConfigProxyModel(parent), KxQArgSearchBase(0x8F)
{
  connect(this, &QAbstractItemModel::modelAboutToBeReset, this,
          &KxQArgSearchProxyModel::resetInternalData);
}

void KxQArgSearchProxyModel::resetInternalData()
{
  clearSearchResults();
}

void KxQArgSearchProxyModel::findText(const QString &text, int options)
{
  mySearchOptions = options;
  setSearchText(text);
}

void KxQArgSearchProxyModel::setSearchText(const QString &text)
{
  QAbstractItemModel *source = sourceModel();
  if (source == nullptr)
    return;
  mySearchText = text.trimmed();
  if (text.isEmpty())
  {
    myMatchedIndexes.clear();
  }
  else
  {
    myAcceptedRows.clear();
    const QModelIndex first = source->index(0, 0);
    KxQArgModelInterface *argModel = dynamic_cast<KxQArgModelInterface *>(source);
    if (first.isValid() && argModel != nullptr)
    {
      const QModelIndexList found = argModel->findMatches(first, text, mySearchOptions);
      myMatchedIndexes.clear();
      for (const QModelIndex &index : found)
      {
        myMatchedIndexes.append(QPersistentModelIndex(index));
        acceptRow(index.parent(), index.row());
      }
    }
  }
  invalidateFilter();
}

bool KxQArgSearchProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
  if (sourceModel() != nullptr && (!myMatchedIndexes.isEmpty() || !mySearchText.isEmpty()))
  {
    const QModelIndex sourceIndex = sourceModel()->index(sourceRow, 0, sourceParent);
    if (sourceIndex.isValid())
    {
      if (!isRowAccepted(sourceParent, sourceRow))
        return false;
      if (!sourceParent.isValid() && !myCategoryNames.isEmpty())
        return isCategoryShown(sourceIndex);
      return true;
    }
  }
  return KxQArgConfigProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
