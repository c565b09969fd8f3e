#include "KxQArgModel/KxQArgSearchBase.h"

KxQArgSearchBase::KxQArgSearchBase(int options) : mySearchOptions(options), myMatchedParamCount(0)
{
}

KxQArgSearchBase::~KxQArgSearchBase() = default;

void KxQArgSearchBase::clearSearchResults()
{
  myMatchedIndexes.clear();
  myAcceptedRows.clear();
}

QString KxQArgSearchBase::searchStringForIndex(const QModelIndex &index) const
{
  if (!index.isValid() || !index.parent().isValid())
    return QString();
  const bool isDeep = index.parent().parent().isValid();
  bool isSearched = false;
  switch (index.column())
  {
  case 0:
    isSearched = isDeep ? (mySearchOptions & SEARCH_PARAM_NAME) != 0
                        : (mySearchOptions & SEARCH_SECTION_NAME) != 0;
    break;
  case 4:
    isSearched = (mySearchOptions & SEARCH_VALUE) != 0;
    break;
  case 8:
    isSearched = (mySearchOptions & SEARCH_DESCRIPTION) != 0;
    break;
  default:
    break;
  }
  return isSearched ? mySearchText : QString();
}

bool KxQArgSearchBase::isRowAccepted(const QModelIndex &parent, int row) const
{
  return myAcceptedRows.contains(QPersistentModelIndex(parent), row);
}

void KxQArgSearchBase::acceptRow(const QModelIndex &parent, int row)
{
  const QPersistentModelIndex key(parent);
  if (!myAcceptedRows.contains(key, row))
    myAcceptedRows.insert(key, row);
}
