#include "KxQArgModel/KxQArgConfigSearchResultProxyModel.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQArgModelInterface.h"
#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQArgModel/KxQArgConfigSearchResultProxyModel";
}

KxQArgConfigSearchResultProxyModel::KxQArgConfigSearchResultProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent), KxQArgSearchBase(0x47), myIsExpert(false)
{
  connect(this, &QAbstractItemModel::modelAboutToBeReset, this,
          &KxQArgConfigSearchResultProxyModel::resetInternalData);
}

void KxQArgConfigSearchResultProxyModel::resetInternalData()
{
  clearSearchResults();
}

void KxQArgConfigSearchResultProxyModel::findText(const QString &text, int options, bool expert)
{
  if (options != 0)
  {
    mySearchOptions = options;
    myIsExpert = expert;
    myAcceptedRows.clear();
    myMatchedParamCount = 0;
    mySearchText = text;
    QAbstractItemModel *source = sourceModel();
    if (source != nullptr && (!text.isEmpty() || (options & SEARCH_NON_DEFAULT) != 0))
    {
      const QModelIndex first = source->index(0, 0);
      KxQArgModelInterface *argModel = dynamic_cast<KxQArgModelInterface *>(source);
      if (first.isValid() && argModel != nullptr)
      {
        int flags = options | SEARCH_RESULTS_MODE;
        if (expert)
          flags |= SEARCH_EXPERT;
        const QModelIndexList found = argModel->findMatches(first, text, flags);
        myMatchedIndexes.clear();
        for (const QModelIndex &index : found)
          myMatchedIndexes.append(QPersistentModelIndex(index));
        for (const QModelIndex &index : found)
        {
          if (source->flags(index) == Qt::NoItemFlags)
            continue;
          // The results repeat ancestors and name each hit cell: a parameter
          // counts once, however many of its cells matched.
          if (isRowAccepted(index.parent(), index.row()))
            continue;
          acceptRow(index.parent(), index.row());
          if (index.parent().isValid() && index.parent().parent().isValid())
            ++myMatchedParamCount;
        }
      }
    }
  }
  invalidate();
}

bool KxQArgConfigSearchResultProxyModel::filterAcceptsRow(int sourceRow,
                                                          const QModelIndex &sourceParent) const
{
  if (!KXQ_ASSERT(sourceModel() != NULL, UNIT))
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  return isRowAccepted(sourceParent, sourceRow);
}

bool KxQArgConfigSearchResultProxyModel::setData(const QModelIndex &index, const QVariant &value,
                                                 int role)
{
  if (!KXQ_ASSERT(sourceModel() != NULL, UNIT))
    return false;
  const QModelIndex sourceIndex = mapToSource(index);
  if (role == KxQArgModel::SEARCH_RESULT_SELECTED_ROLE || role == KxQArgModel::SEARCH_SELECTED_ROLE)
    return sourceModel()->setData(sourceIndex, value, role);
  emit setDataFromDialog(sourceIndex, value, role);
  return true;
}
