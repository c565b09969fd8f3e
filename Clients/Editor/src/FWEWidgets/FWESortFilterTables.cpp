#include "FWEWidgets/FWESortFilterTables.h"

#include <QSettings>

namespace fwe_sort_filter_tables
{
const char *const TYPE_TEXTS[] = {"AcceptAll",   "AcceptNone", "RegExp",
                                  "MultiRegExp", "Value",      "Time"};

template <class T>
void mergeInto(const QHash<int, T> &from, QHash<int, T> *to)
{
  for (auto it = from.constBegin(); it != from.constEnd(); ++it)
    to->insert(it.key(), it.value());
}

template <class T>
void fillFrom(const QHash<int, T> &stored, QHash<int, T> *given)
{
  for (auto it = given->begin(); it != given->end(); ++it)
  {
    auto found = stored.constFind(it.key());
    if (found != stored.constEnd())
      it.value() = found.value();
  }
}

template <class T>
void writeTable(QSettings *settings, const QHash<int, T> &table, const QString &countKey,
                const QString &key, const FWESortFilterTables::IndexMap &toIndex)
{
  settings->setValue(countKey, table.size());
  for (auto it = table.constBegin(); it != table.constEnd(); ++it)
    settings->setValue(key.arg(toIndex(it.key())), it.value());
}

/// The settings indexes a table was written under: every index below the
/// column count whose key is there. A table of only some columns is
/// written under those columns' indexes, so reading 0 to count - 1 would
/// put its values into other columns.
QList<int> storedIndexes(QSettings *settings, const QString &key, int indexCount)
{
  QList<int> indexes;
  for (int i = 0; i < indexCount; ++i)
    if (settings->contains(key.arg(i)))
      indexes << i;
  return indexes;
}

template <class T>
void readTable(QSettings *settings, QHash<int, T> *table, const QString &key, int indexCount,
               const FWESortFilterTables::IndexMap &toColumn)
{
  for (int i : storedIndexes(settings, key, indexCount))
    table->insert(toColumn(i),
                  settings->value(key.arg(i), QVariant::fromValue(T())).template value<T>());
}
} // namespace fwe_sort_filter_tables

using namespace fwe_sort_filter_tables;

FWESortFilterTables::FWESortFilterTables(IndexMap columnToIndex, IndexMap indexToColumn,
                                         bool hasRowLevels, int indexCount)
    : myColumnToIndex(std::move(columnToIndex)), myIndexToColumn(std::move(indexToColumn)),
      myHasRowLevels(hasRowLevels), myIndexCount(indexCount)
{
}

FWESortFilterTables::~FWESortFilterTables() = default;

void FWESortFilterTables::setFilterTypePerColumn(const QHash<int, int> &table)
{
  mergeInto(table, &myFilterTypePerColumn);
}
void FWESortFilterTables::setRegExpPerColumn(const QHash<int, QRegExp> &table)
{
  mergeInto(table, &myRegExpPerColumn);
}
void FWESortFilterTables::setMinValuePerColumn(const QHash<int, int> &table)
{
  mergeInto(table, &myMinValuePerColumn);
}
void FWESortFilterTables::setMaxValuePerColumn(const QHash<int, int> &table)
{
  mergeInto(table, &myMaxValuePerColumn);
}
void FWESortFilterTables::setMinTimePerColumn(const QHash<int, QDateTime> &table)
{
  mergeInto(table, &myMinTimePerColumn);
}
void FWESortFilterTables::setMaxTimePerColumn(const QHash<int, QDateTime> &table)
{
  mergeInto(table, &myMaxTimePerColumn);
}
void FWESortFilterTables::setIncludeEmptyTimePerColumn(const QHash<int, bool> &table)
{
  mergeInto(table, &myIncludeEmptyTimePerColumn);
}
void FWESortFilterTables::setIgnoreFilterForRowLevelPerColumn(
    const QHash<int, QHash<int, bool>> &table)
{
  if (myHasRowLevels)
    mergeInto(table, &myIgnoreFilterForRowLevelPerColumn);
}

void FWESortFilterTables::getFilterTypePerColumn(QHash<int, int> &table)
{
  fillFrom(myFilterTypePerColumn, &table);
}
void FWESortFilterTables::getRegExpPerColumn(QHash<int, QRegExp> &table)
{
  fillFrom(myRegExpPerColumn, &table);
}
void FWESortFilterTables::getMinValuePerColumn(QHash<int, int> &table)
{
  fillFrom(myMinValuePerColumn, &table);
}
void FWESortFilterTables::getMaxValuePerColumn(QHash<int, int> &table)
{
  fillFrom(myMaxValuePerColumn, &table);
}
void FWESortFilterTables::getMinTimePerColumn(QHash<int, QDateTime> &table)
{
  fillFrom(myMinTimePerColumn, &table);
}
void FWESortFilterTables::getMaxTimePerColumn(QHash<int, QDateTime> &table)
{
  fillFrom(myMaxTimePerColumn, &table);
}
void FWESortFilterTables::getIncludeEmptyTimePerColumn(QHash<int, bool> &table)
{
  fillFrom(myIncludeEmptyTimePerColumn, &table);
}
void FWESortFilterTables::getIgnoreFilterForRowLevelPerColumn(QHash<int, QHash<int, bool>> &table)
{
  if (myHasRowLevels)
    fillFrom(myIgnoreFilterForRowLevelPerColumn, &table);
}

QString FWESortFilterTables::filterTypeText(int type)
{
  if (type < 0 || type > 5)
    return QString("");
  return QString::fromLatin1(TYPE_TEXTS[type]);
}

int FWESortFilterTables::filterTypeOfText(const QString &text)
{
  for (int i = 0; i < 6; ++i)
    if (text == QLatin1String(TYPE_TEXTS[i]))
      return i;
  return -1;
}

void FWESortFilterTables::saveFilters(QSettings *settings) const
{
  settings->setValue("/filterTypeCount", myFilterTypePerColumn.size());
  for (auto it = myFilterTypePerColumn.constBegin(); it != myFilterTypePerColumn.constEnd(); ++it)
    settings->setValue(QString("/filterType%1").arg(myColumnToIndex(it.key())),
                       filterTypeText(it.value()));
  settings->setValue("/regExpCount", myRegExpPerColumn.size());
  for (auto it = myRegExpPerColumn.constBegin(); it != myRegExpPerColumn.constEnd(); ++it)
  {
    const int index = myColumnToIndex(it.key());
    settings->setValue(QString("/regExp%1Pattern").arg(index), it.value().pattern());
    settings->setValue(QString("/regExp%1CaseSensitivity").arg(index),
                       int(it.value().caseSensitivity()));
    settings->setValue(QString("/regExp%1PatternSyntax").arg(index),
                       int(it.value().patternSyntax()));
  }
  writeTable(settings, myMinValuePerColumn, "/minValueCount", "/minValue%1", myColumnToIndex);
  writeTable(settings, myMaxValuePerColumn, "/maxValueCount", "/maxValue%1", myColumnToIndex);
  writeTable(settings, myMinTimePerColumn, "/minTimeCount", "/minTime%1", myColumnToIndex);
  writeTable(settings, myMaxTimePerColumn, "/maxTimeCount", "/maxTime%1", myColumnToIndex);
  writeTable(settings, myIncludeEmptyTimePerColumn, "/includeEmptyTimeCount", "/includeEmptyTime%1",
             myColumnToIndex);
  if (!myHasRowLevels)
    return;
  settings->setValue("/ignoreFilterForRowLevelPerColumnCount",
                     myIgnoreFilterForRowLevelPerColumn.size());
  for (auto it = myIgnoreFilterForRowLevelPerColumn.constBegin();
       it != myIgnoreFilterForRowLevelPerColumn.constEnd(); ++it)
  {
    const int index = myColumnToIndex(it.key());
    const int levels = it.value().size();
    settings->setValue(QString("/ignoreFilterForRowLevelCount%1").arg(index), levels);
    for (int j = 0; j < levels; ++j)
      settings->setValue(QString("/ignoreFilterForRowLevelPerColumn%1_%2").arg(index).arg(j),
                         it.value().value(j, false));
  }
}

void FWESortFilterTables::readFilters(QSettings *settings)
{
  for (int i : storedIndexes(settings, "/filterType%1", myIndexCount))
  {
    const int type =
        filterTypeOfText(settings->value(QString("/filterType%1").arg(i), QString()).toString());
    if (type >= 0)
      myFilterTypePerColumn.insert(myIndexToColumn(i), type);
  }
  for (int i : storedIndexes(settings, "/regExp%1Pattern", myIndexCount))
  {
    QRegExp regExp(
        settings->value(QString("/regExp%1Pattern").arg(i), QString()).toString(),
        Qt::CaseSensitivity(settings->value(QString("/regExp%1CaseSensitivity").arg(i), 0).toInt()),
        QRegExp::PatternSyntax(
            settings->value(QString("/regExp%1PatternSyntax").arg(i), 0).toInt()));
    myRegExpPerColumn.insert(myIndexToColumn(i), regExp);
  }
  readTable(settings, &myMinValuePerColumn, "/minValue%1", myIndexCount, myIndexToColumn);
  readTable(settings, &myMaxValuePerColumn, "/maxValue%1", myIndexCount, myIndexToColumn);
  readTable(settings, &myMinTimePerColumn, "/minTime%1", myIndexCount, myIndexToColumn);
  readTable(settings, &myMaxTimePerColumn, "/maxTime%1", myIndexCount, myIndexToColumn);
  readTable(settings, &myIncludeEmptyTimePerColumn, "/includeEmptyTime%1", myIndexCount,
            myIndexToColumn);
  if (!myHasRowLevels)
    return;
  for (int i : storedIndexes(settings, "/ignoreFilterForRowLevelCount%1", myIndexCount))
  {
    QHash<int, bool> &levels = myIgnoreFilterForRowLevelPerColumn[myIndexToColumn(i)];
    levels.clear();
    const int m = settings->value(QString("/ignoreFilterForRowLevelCount%1").arg(i), 0).toInt();
    for (int j = 0; j < m; ++j)
      levels.insert(
          j, settings->value(QString("/ignoreFilterForRowLevelPerColumn%1_%2").arg(i).arg(j), false)
                 .toBool());
  }
}

void FWESortFilterTables::copyFilters(const FWESortFilterTables &other)
{
  myFilterTypePerColumn = other.myFilterTypePerColumn;
  myRegExpPerColumn = other.myRegExpPerColumn;
  myMinValuePerColumn = other.myMinValuePerColumn;
  myMaxValuePerColumn = other.myMaxValuePerColumn;
  myMinTimePerColumn = other.myMinTimePerColumn;
  myMaxTimePerColumn = other.myMaxTimePerColumn;
  myIncludeEmptyTimePerColumn = other.myIncludeEmptyTimePerColumn;
  if (myHasRowLevels)
    myIgnoreFilterForRowLevelPerColumn = other.myIgnoreFilterForRowLevelPerColumn;
}
