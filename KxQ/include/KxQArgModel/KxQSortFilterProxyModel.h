#ifndef KXQSORTFILTERPROXYMODEL_H
#define KXQSORTFILTERPROXYMODEL_H

#include <QDateTime>
#include <QHash>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QStringList>

class KxQHasSortFilterUserPrefs;

/// Filters rows column by column (all, none, a pattern, a list of
/// patterns, an integer range, a time-of-day range). A column's filter can
/// be left out for rows of chosen tree depths. The settings are kept by a
/// preferences object; with row-level names every change is stored at once.
class KxQSortFilterProxyModel : public QSortFilterProxyModel
{
  Q_OBJECT

public:
  enum FilterType
  {
    AcceptAll = 0,
    AcceptNone = 1,
    RegExp = 2,
    MultiRegExp = 3,
    Value = 4,
    Time = 5
  };
  Q_ENUM(FilterType)

  KxQSortFilterProxyModel(KxQHasSortFilterUserPrefs *prefs, QObject *parent = nullptr);
  KxQSortFilterProxyModel(KxQHasSortFilterUserPrefs *prefs, const QStringList &rowLevelNames,
                          QObject *parent = nullptr);
  ~KxQSortFilterProxyModel() override;

  void setSourceModel(QAbstractItemModel *model) override;

  virtual bool isColumnFiltered(int column) const;
  virtual bool isFilterActive() const;
  virtual QString columnFilterDescription(int column) const;
  virtual QString filterDescription() const;
  virtual void clearAllFilters();
  virtual int filterType(int column) const;
  virtual void setAcceptAllFilter(int column);
  virtual void setAcceptNoneFilter(int column);
  virtual QRegExp regExp(int column) const;
  virtual void setRegExpFilter(int column, const QRegExp &regExp);
  virtual void setMultiRegExpFilter(int column, const QRegExp &regExp);
  virtual QStringList textHistory(int column) const;
  virtual void setTextHistory(int column, const QStringList &history);
  virtual int minValue(int column) const;
  virtual int maxValue(int column) const;
  virtual void setValueFilter(int column, int minimum, int maximum);
  virtual QDateTime minTime(int column) const;
  virtual QDateTime maxTime(int column) const;
  virtual bool isIncludeEmptyTime(int column) const;
  virtual void setTimeFilter(int column, const QDateTime &minimum, const QDateTime &maximum,
                             bool includeEmpty);
  virtual bool isIgnoreFilterForRowLevel(int column, int level) const;
  virtual void setIgnoreFilterForRowLevel(int column, int level, bool ignore);
  virtual QStringList rowLevelNames() const;
  virtual void readUserPrefs();
  virtual void saveUserPrefs();

signals:
  /// Before the rows are filtered anew (a view may drop state it would
  /// otherwise carry through every removed row).
  void filterAboutToChange();
  void filterChanged();

public slots:
  virtual void onFilterChanged();

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

  virtual bool acceptsRegExp(int column, int sourceRow, const QModelIndex &sourceParent) const;
  virtual bool acceptsMultiRegExp(int column, int sourceRow, const QModelIndex &sourceParent) const;
  virtual bool acceptsValue(int column, int sourceRow, const QModelIndex &sourceParent) const;
  virtual bool acceptsTime(int column, int sourceRow, const QModelIndex &sourceParent) const;

private:
  /// The display data of a cell; false (the cell passes) when there is none.
  bool cellData(int column, int sourceRow, const QModelIndex &sourceParent, QVariant *value) const;
  void setFilterKind(int column, int kind);

  KxQHasSortFilterUserPrefs *myUserPrefsPtr;
  QHash<int, int> myFilterTypePerColumn;
  QHash<int, QRegExp> myRegExpPerColumn;
  QHash<int, QStringList> myTextHistoryPerColumn;
  QHash<int, int> myMinValuePerColumn;
  QHash<int, int> myMaxValuePerColumn;
  QHash<int, QDateTime> myMinTimePerColumn;
  QHash<int, QDateTime> myMaxTimePerColumn;
  QHash<int, bool> myIncludeEmptyTimePerColumn;
  QHash<int, QHash<int, bool>> myIgnoreFilterForRowLevelPerColumn;
  QStringList myRowLevelNames;
};

#endif // KXQSORTFILTERPROXYMODEL_H
