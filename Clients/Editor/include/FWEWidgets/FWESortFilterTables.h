#ifndef FWESORTFILTERTABLES_H
#define FWESORTFILTERTABLES_H

#include "KxQArgModel/KxQHasSortFilterUserPrefs.h"

#include <functional>

class QSettings;

/// The per-column filter tables a sort/filter proxy hands to its
/// preferences: merged on a set, copied out for the keys asked on a get,
/// written and read under a count key and one key per settings index.
class FWESortFilterTables : public KxQHasSortFilterUserPrefs
{
public:
  /// Settings index of a column and back.
  typedef std::function<int(int)> IndexMap;

  /// indexCount: the settings indexes run from 0 below it.
  FWESortFilterTables(IndexMap columnToIndex, IndexMap indexToColumn, bool hasRowLevels,
                      int indexCount);
  ~FWESortFilterTables() override;

  void setFilterTypePerColumn(const QHash<int, int> &table) override;
  void setRegExpPerColumn(const QHash<int, QRegExp> &table) override;
  void setMinValuePerColumn(const QHash<int, int> &table) override;
  void setMaxValuePerColumn(const QHash<int, int> &table) override;
  void setMinTimePerColumn(const QHash<int, QDateTime> &table) override;
  void setMaxTimePerColumn(const QHash<int, QDateTime> &table) override;
  void setIncludeEmptyTimePerColumn(const QHash<int, bool> &table) override;
  void setIgnoreFilterForRowLevelPerColumn(const QHash<int, QHash<int, bool>> &table) override;

  void getFilterTypePerColumn(QHash<int, int> &table) override;
  void getRegExpPerColumn(QHash<int, QRegExp> &table) override;
  void getMinValuePerColumn(QHash<int, int> &table) override;
  void getMaxValuePerColumn(QHash<int, int> &table) override;
  void getMinTimePerColumn(QHash<int, QDateTime> &table) override;
  void getMaxTimePerColumn(QHash<int, QDateTime> &table) override;
  void getIncludeEmptyTimePerColumn(QHash<int, bool> &table) override;
  void getIgnoreFilterForRowLevelPerColumn(QHash<int, QHash<int, bool>> &table) override;

  /// The settings texts of the filter types ("AcceptAll" ...), by value.
  static QString filterTypeText(int type);
  static int filterTypeOfText(const QString &text);

  /// Writes and reads the filter keys in the current settings group.
  void saveFilters(QSettings *settings) const;
  void readFilters(QSettings *settings);
  void copyFilters(const FWESortFilterTables &other);

  QHash<int, int> myFilterTypePerColumn;
  QHash<int, QRegExp> myRegExpPerColumn;
  QHash<int, int> myMinValuePerColumn;
  QHash<int, int> myMaxValuePerColumn;
  QHash<int, QDateTime> myMinTimePerColumn;
  QHash<int, QDateTime> myMaxTimePerColumn;
  QHash<int, bool> myIncludeEmptyTimePerColumn;
  QHash<int, QHash<int, bool>> myIgnoreFilterForRowLevelPerColumn;

protected:
  IndexMap myColumnToIndex;
  IndexMap myIndexToColumn;
  bool myHasRowLevels;
  int myIndexCount;
};

#endif // FWESORTFILTERTABLES_H
