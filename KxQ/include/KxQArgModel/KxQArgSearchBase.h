#ifndef KXQARGSEARCHBASE_H
#define KXQARGSEARCHBASE_H

#include <QList>
#include <QModelIndex>
#include <QMultiMap>
#include <QPersistentModelIndex>
#include <QString>
#include <QtPlugin>

/// Search state shared by the search proxies: the text, the option flags,
/// the matched source indexes and the (parent, row) pairs to show.
class KxQArgSearchBase
{
public:
  enum SearchFlag
  {
    SEARCH_PARAM_NAME = 0x1,
    SEARCH_VALUE = 0x2,
    SEARCH_DESCRIPTION = 0x4,
    SEARCH_SECTION_NAME = 0x40,
    SEARCH_NON_DEFAULT = 0x100,
    SEARCH_RESULTS_MODE = 0x8000,
    SEARCH_EXPERT = 0x10000
  };

  explicit KxQArgSearchBase(int options = 0x47);
  virtual ~KxQArgSearchBase();

  /// Drops the matched indexes and accepted rows; text, flags and count stay.
  void clearSearchResults();
  /// The search text when the flags search the index's column at its depth.
  QString searchStringForIndex(const QModelIndex &index) const;

  const QList<QPersistentModelIndex> &matchedIndexes() const { return myMatchedIndexes; }
  int matchedParamCount() const { return myMatchedParamCount; }
  int searchOptions() const { return mySearchOptions; }
  QString searchText() const { return mySearchText; }

protected:
  bool isRowAccepted(const QModelIndex &parent, int row) const;
  void acceptRow(const QModelIndex &parent, int row);

  QList<QPersistentModelIndex> myMatchedIndexes;
  QMultiMap<QPersistentModelIndex, int> myAcceptedRows;
  int mySearchOptions;
  int myMatchedParamCount;
  QString mySearchText;
};

Q_DECLARE_INTERFACE(KxQArgSearchBase, "KxQArgSearchBase")

#endif // KXQARGSEARCHBASE_H
