#ifndef KXQHASSORTFILTERUSERPREFS_H
#define KXQHASSORTFILTERUSERPREFS_H

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QRegExp>

/// Where a sort and filter proxy keeps its per-column filter settings. A
/// store merges the proxy's entries into the kept ones; a load overwrites
/// only the columns that the proxy's table already holds.
class KxQHasSortFilterUserPrefs
{
public:
  virtual ~KxQHasSortFilterUserPrefs() = default;

  virtual void setFilterTypePerColumn(const QHash<int, int> &table) = 0;
  virtual void setRegExpPerColumn(const QHash<int, QRegExp> &table) = 0;
  virtual void setMinValuePerColumn(const QHash<int, int> &table) = 0;
  virtual void setMaxValuePerColumn(const QHash<int, int> &table) = 0;
  virtual void setMinTimePerColumn(const QHash<int, QDateTime> &table) = 0;
  virtual void setMaxTimePerColumn(const QHash<int, QDateTime> &table) = 0;
  virtual void setIncludeEmptyTimePerColumn(const QHash<int, bool> &table) = 0;
  virtual void setIgnoreFilterForRowLevelPerColumn(const QHash<int, QHash<int, bool>> &table) = 0;

  virtual void getFilterTypePerColumn(QHash<int, int> &table) = 0;
  virtual void getRegExpPerColumn(QHash<int, QRegExp> &table) = 0;
  virtual void getMinValuePerColumn(QHash<int, int> &table) = 0;
  virtual void getMaxValuePerColumn(QHash<int, int> &table) = 0;
  virtual void getMinTimePerColumn(QHash<int, QDateTime> &table) = 0;
  virtual void getMaxTimePerColumn(QHash<int, QDateTime> &table) = 0;
  virtual void getIncludeEmptyTimePerColumn(QHash<int, bool> &table) = 0;
  virtual void getIgnoreFilterForRowLevelPerColumn(QHash<int, QHash<int, bool>> &table) = 0;
};

// A preference object answers qobject_cast and inherits() with this interface.
Q_DECLARE_INTERFACE(KxQHasSortFilterUserPrefs, "KxQHasSortFilterUserPrefs")

#endif // KXQHASSORTFILTERUSERPREFS_H
