#ifndef KXQARGTREEPROXYMODEL_H
#define KXQARGTREEPROXYMODEL_H

#include "KxQArgModel/KxQSortFilterProxyModel.h"

/// General proxy of parameter tree views: hides invisible rows, hides
/// separators while sorted, sorts only the top level.
class KxQArgTreeProxyModel : public KxQSortFilterProxyModel
{
  Q_OBJECT

public:
  KxQArgTreeProxyModel(KxQHasSortFilterUserPrefs *prefs, const QStringList &rowLevelNames,
                       QObject *parent = nullptr);
  KxQArgTreeProxyModel(KxQHasSortFilterUserPrefs *prefs, QObject *parent = nullptr);

  void setSourceModel(QAbstractItemModel *model) override;
  /// The header's sort order of column 0, -1 when unsorted.
  void setFilterLevel(int order);
  int filterLevel() const { return myFilterLevel; }

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
  int myFilterLevel;
};

#endif // KXQARGTREEPROXYMODEL_H
