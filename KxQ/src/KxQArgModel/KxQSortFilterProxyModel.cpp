#include "KxQArgModel/KxQSortFilterProxyModel.h"

#include "KxQArgModel/KxQHasSortFilterUserPrefs.h"
#include "KxQCore/KxQGlobal.h"

#include <QTime>

#include <algorithm>

namespace
{
const char *UNIT = "KxQArgModel/KxQSortFilterProxyModel";
const char *const SORT_SOURCE_CHECK = "sourceModel() != NULL";
} // namespace

KxQSortFilterProxyModel::KxQSortFilterProxyModel(KxQHasSortFilterUserPrefs *prefs, QObject *parent)
    : QSortFilterProxyModel(parent), myUserPrefsPtr(prefs)
{
}

KxQSortFilterProxyModel::KxQSortFilterProxyModel(KxQHasSortFilterUserPrefs *prefs,
                                                 const QStringList &rowLevelNames, QObject *parent)
    : QSortFilterProxyModel(parent), myUserPrefsPtr(prefs), myRowLevelNames(rowLevelNames)
{
  connect(this, &KxQSortFilterProxyModel::filterChanged, this,
          &KxQSortFilterProxyModel::onFilterChanged);
}

KxQSortFilterProxyModel::~KxQSortFilterProxyModel() = default;

void KxQSortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
  QSortFilterProxyModel::setSourceModel(model);
  if (model != nullptr)
  {
    const int columns = model->columnCount(QModelIndex());
    for (int c = 0; c < columns; ++c)
    {
      myFilterTypePerColumn[c] = AcceptAll;
      myRegExpPerColumn[c] = QRegExp();
      myTextHistoryPerColumn[c] = QStringList();
      myMinValuePerColumn[c] = 0;
      myMaxValuePerColumn[c] = 0;
      myMinTimePerColumn[c] = QDateTime();
      myMaxTimePerColumn[c] = QDateTime();
      myIncludeEmptyTimePerColumn[c] = true;
      myIgnoreFilterForRowLevelPerColumn[c] = QHash<int, bool>();
    }
  }
  readUserPrefs();
}

// ---------------------------------------------------------------------------
// Filtering

bool KxQSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
  QAbstractItemModel *source = sourceModel();
  if (!KXQ_ASSERT_TEXT(source != nullptr, SORT_SOURCE_CHECK, UNIT))
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  int level = 0;
  for (QModelIndex p = sourceParent; p.isValid(); p = p.parent())
    ++level;

  bool accepted = true;
  for (int c = 0; c < source->columnCount(QModelIndex()); ++c)
  {
    if (isIgnoreFilterForRowLevel(c, level))
      continue;
    int kind = AcceptAll;
    if (!KXQ_ASSERT_TEXT(myFilterTypePerColumn.contains(c),
                         "myFilterTypePerColumn.contains(i) == true", UNIT))
      accepted = accepted && QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    else
      kind = myFilterTypePerColumn.value(c);
    switch (kind)
    {
    case AcceptAll:
      break;
    case AcceptNone:
      accepted = false;
      break;
    case RegExp:
      accepted = accepted && acceptsRegExp(c, sourceRow, sourceParent);
      break;
    case MultiRegExp:
      accepted = accepted && acceptsMultiRegExp(c, sourceRow, sourceParent);
      break;
    case Value:
      accepted = accepted && acceptsValue(c, sourceRow, sourceParent);
      break;
    case Time:
      accepted = accepted && acceptsTime(c, sourceRow, sourceParent);
      break;
    default:
      accepted = accepted && QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
      break;
    }
  }
  return accepted;
}

bool KxQSortFilterProxyModel::cellData(int column, int sourceRow, const QModelIndex &sourceParent,
                                       QVariant *value) const
{
  QAbstractItemModel *source = sourceModel();
  if (!KXQ_ASSERT_TEXT(source != nullptr, SORT_SOURCE_CHECK, UNIT))
    return false;
  const QModelIndex sourceIndex = source->index(sourceRow, column, sourceParent);
  if (!KXQ_ASSERT_TEXT(sourceIndex.isValid(), "sourceIndex.isValid() == true", UNIT))
    return false;
  *value = source->data(sourceIndex, Qt::DisplayRole);
  return true;
}

bool KxQSortFilterProxyModel::acceptsRegExp(int column, int sourceRow,
                                            const QModelIndex &sourceParent) const
{
  QVariant value;
  if (!cellData(column, sourceRow, sourceParent, &value))
    return true;
  QRegExp expression = myRegExpPerColumn.value(column);
  return expression.exactMatch(value.toString());
}

bool KxQSortFilterProxyModel::acceptsMultiRegExp(int column, int sourceRow,
                                                 const QModelIndex &sourceParent) const
{
  QVariant value;
  if (!cellData(column, sourceRow, sourceParent, &value))
    return true;
  const QRegExp stored = myRegExpPerColumn.value(column);
  const QString text = value.toString();
  const QStringList parts =
      stored.pattern().split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
  for (const QString &part : parts)
  {
    QRegExp expression(part, stored.caseSensitivity(), stored.patternSyntax());
    if (expression.exactMatch(text))
      return true;
  }
  return false;
}

bool KxQSortFilterProxyModel::acceptsValue(int column, int sourceRow,
                                           const QModelIndex &sourceParent) const
{
  QVariant value;
  if (!cellData(column, sourceRow, sourceParent, &value))
    return true;
  const int v = value.toInt();
  return myMinValuePerColumn.value(column, 0) <= v && v <= myMaxValuePerColumn.value(column, 0);
}

bool KxQSortFilterProxyModel::acceptsTime(int column, int sourceRow,
                                          const QModelIndex &sourceParent) const
{
  QVariant value;
  if (!cellData(column, sourceRow, sourceParent, &value))
    return true;
  const QString text = value.toString();
  if (text.isEmpty())
    return myIncludeEmptyTimePerColumn.value(column, false);
  // An invalid time orders before every valid one.
  auto order = [](const QTime &t) { return t.isValid() ? t.msecsSinceStartOfDay() : -1; };
  const int t = order(QTime::fromString(text, Qt::TextDate));
  return t >= order(myMinTimePerColumn.value(column).time()) &&
         t <= order(myMaxTimePerColumn.value(column).time());
}

// ---------------------------------------------------------------------------
// Settings of the columns

bool KxQSortFilterProxyModel::isColumnFiltered(int column) const
{
  return myFilterTypePerColumn.contains(column) && myFilterTypePerColumn.value(column) != AcceptAll;
}

bool KxQSortFilterProxyModel::isFilterActive() const
{
  QAbstractItemModel *source = sourceModel();
  if (!KXQ_ASSERT_TEXT(source != nullptr, SORT_SOURCE_CHECK, UNIT))
    return false;
  for (int c = 0; c < source->columnCount(QModelIndex()); ++c)
    if (isColumnFiltered(c))
      return true;
  return false;
}

QString KxQSortFilterProxyModel::columnFilterDescription(int column) const
{
  QAbstractItemModel *source = sourceModel();
  if (!KXQ_ASSERT_TEXT(source != nullptr, SORT_SOURCE_CHECK, UNIT))
    return QString();
  if (!myFilterTypePerColumn.contains(column))
    return QString();
  const QString name = source->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  QString text;
  switch (myFilterTypePerColumn.value(column))
  {
  case AcceptAll:
    break;
  case AcceptNone:
    text = tr("No '%1'").arg(name);
    break;
  case RegExp:
  case MultiRegExp:
    text = tr("'%1' matches '%2'").arg(name, myRegExpPerColumn.value(column).pattern());
    break;
  case Value:
    text = tr("'%1' between '%2' and '%3'")
               .arg(name)
               .arg(myMinValuePerColumn.value(column, 0))
               .arg(myMaxValuePerColumn.value(column, 0));
    break;
  case Time:
    text =
        tr("'%1' between '%2' and '%3'")
            .arg(name, myMinTimePerColumn.value(column).time().toString(QStringLiteral("hh:mm:ss")),
                 myMaxTimePerColumn.value(column).time().toString(QStringLiteral("hh:mm:ss")));
    break;
  default:
    KXQ_ASSERT_TEXT(false, "false", UNIT);
    break;
  }

  const QHash<int, bool> levels = myIgnoreFilterForRowLevelPerColumn.value(column);
  QList<int> keys = levels.keys();
  std::sort(keys.begin(), keys.end());
  QString list;
  int appended = 0;
  for (int level : keys)
  {
    if (levels.value(level))
      continue;
    // A level without a name is shown by its number.
    const QString levelName = level >= 0 && level < myRowLevelNames.size()
                                  ? myRowLevelNames.at(level)
                                  : QString::number(level);
    list = appended == 0 ? tr("%1").arg(levelName) : tr("%1, %2").arg(list, levelName);
    ++appended;
  }
  if (appended == keys.size())
    list.clear();
  return list.isEmpty() ? text : tr("%1 for %2").arg(text, list);
}

QString KxQSortFilterProxyModel::filterDescription() const
{
  if (!isFilterActive())
    return tr("No Active Filter");
  QAbstractItemModel *source = sourceModel();
  if (!KXQ_ASSERT_TEXT(source != nullptr, SORT_SOURCE_CHECK, UNIT))
    return QString();
  QString text;
  bool first = true;
  for (int c = 0; c < source->columnCount(QModelIndex()); ++c)
  {
    if (!isColumnFiltered(c))
      continue;
    text = first ? tr("Active Filter: %1").arg(columnFilterDescription(c))
                 : tr("%1 AND %2").arg(text, columnFilterDescription(c));
    first = false;
  }
  return text;
}

void KxQSortFilterProxyModel::clearAllFilters()
{
  QAbstractItemModel *source = sourceModel();
  if (!KXQ_ASSERT_TEXT(source != nullptr, SORT_SOURCE_CHECK, UNIT))
    return;
  emit filterAboutToChange();
  for (int c = 0; c < source->columnCount(QModelIndex()); ++c)
    myFilterTypePerColumn[c] = AcceptAll;
  invalidateFilter();
  emit filterChanged();
}

int KxQSortFilterProxyModel::filterType(int column) const
{
  if (!KXQ_ASSERT_TEXT(myFilterTypePerColumn.contains(column),
                       "myFilterTypePerColumn.contains(column) == true", UNIT))
    return 0;
  return myFilterTypePerColumn.value(column);
}

void KxQSortFilterProxyModel::setFilterKind(int column, int kind)
{
  emit filterAboutToChange();
  myFilterTypePerColumn[column] = kind;
  invalidateFilter();
  emit filterChanged();
}

void KxQSortFilterProxyModel::setAcceptAllFilter(int column)
{
  setFilterKind(column, AcceptAll);
}

void KxQSortFilterProxyModel::setAcceptNoneFilter(int column)
{
  setFilterKind(column, AcceptNone);
}

QRegExp KxQSortFilterProxyModel::regExp(int column) const
{
  return myRegExpPerColumn.value(column);
}

void KxQSortFilterProxyModel::setRegExpFilter(int column, const QRegExp &regExp)
{
  myRegExpPerColumn[column] = regExp;
  setFilterKind(column, RegExp);
}

void KxQSortFilterProxyModel::setMultiRegExpFilter(int column, const QRegExp &regExp)
{
  myRegExpPerColumn[column] = regExp;
  setFilterKind(column, MultiRegExp);
}

QStringList KxQSortFilterProxyModel::textHistory(int column) const
{
  return myTextHistoryPerColumn.value(column);
}

void KxQSortFilterProxyModel::setTextHistory(int column, const QStringList &history)
{
  myTextHistoryPerColumn[column] = history;
}

int KxQSortFilterProxyModel::minValue(int column) const
{
  return myMinValuePerColumn.value(column, 0);
}

int KxQSortFilterProxyModel::maxValue(int column) const
{
  return myMaxValuePerColumn.value(column, 0);
}

void KxQSortFilterProxyModel::setValueFilter(int column, int minimum, int maximum)
{
  myMinValuePerColumn[column] = minimum;
  myMaxValuePerColumn[column] = maximum;
  setFilterKind(column, Value);
}

QDateTime KxQSortFilterProxyModel::minTime(int column) const
{
  return myMinTimePerColumn.value(column);
}

QDateTime KxQSortFilterProxyModel::maxTime(int column) const
{
  return myMaxTimePerColumn.value(column);
}

bool KxQSortFilterProxyModel::isIncludeEmptyTime(int column) const
{
  return myIncludeEmptyTimePerColumn.value(column, false);
}

void KxQSortFilterProxyModel::setTimeFilter(int column, const QDateTime &minimum,
                                            const QDateTime &maximum, bool includeEmpty)
{
  myMinTimePerColumn[column] = minimum;
  myMaxTimePerColumn[column] = maximum;
  myIncludeEmptyTimePerColumn[column] = includeEmpty;
  setFilterKind(column, Time);
}

bool KxQSortFilterProxyModel::isIgnoreFilterForRowLevel(int column, int level) const
{
  return myIgnoreFilterForRowLevelPerColumn.value(column).value(level, false);
}

void KxQSortFilterProxyModel::setIgnoreFilterForRowLevel(int column, int level, bool ignore)
{
  myIgnoreFilterForRowLevelPerColumn[column][level] = ignore;
  emit filterChanged();
}

QStringList KxQSortFilterProxyModel::rowLevelNames() const
{
  return myRowLevelNames;
}

// ---------------------------------------------------------------------------
// Preferences

void KxQSortFilterProxyModel::readUserPrefs()
{
  if (myUserPrefsPtr == nullptr)
    return;
  myUserPrefsPtr->getFilterTypePerColumn(myFilterTypePerColumn);
  myUserPrefsPtr->getRegExpPerColumn(myRegExpPerColumn);
  myUserPrefsPtr->getMinValuePerColumn(myMinValuePerColumn);
  myUserPrefsPtr->getMaxValuePerColumn(myMaxValuePerColumn);
  myUserPrefsPtr->getMinTimePerColumn(myMinTimePerColumn);
  myUserPrefsPtr->getMaxTimePerColumn(myMaxTimePerColumn);
  myUserPrefsPtr->getIncludeEmptyTimePerColumn(myIncludeEmptyTimePerColumn);
  myUserPrefsPtr->getIgnoreFilterForRowLevelPerColumn(myIgnoreFilterForRowLevelPerColumn);
}

void KxQSortFilterProxyModel::saveUserPrefs()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr != nullptr, "myUserPrefsPtr != NULL", UNIT))
    return;
  myUserPrefsPtr->setFilterTypePerColumn(myFilterTypePerColumn);
  myUserPrefsPtr->setRegExpPerColumn(myRegExpPerColumn);
  myUserPrefsPtr->setMinValuePerColumn(myMinValuePerColumn);
  myUserPrefsPtr->setMaxValuePerColumn(myMaxValuePerColumn);
  myUserPrefsPtr->setMinTimePerColumn(myMinTimePerColumn);
  myUserPrefsPtr->setMaxTimePerColumn(myMaxTimePerColumn);
  myUserPrefsPtr->setIncludeEmptyTimePerColumn(myIncludeEmptyTimePerColumn);
  myUserPrefsPtr->setIgnoreFilterForRowLevelPerColumn(myIgnoreFilterForRowLevelPerColumn);
}

void KxQSortFilterProxyModel::onFilterChanged()
{
  // A proxy without preferences keeps its filters for the session only.
  if (myUserPrefsPtr != nullptr)
    saveUserPrefs();
}
