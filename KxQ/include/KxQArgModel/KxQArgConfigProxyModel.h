#ifndef KXQARGCONFIGPROXYMODEL_H
#define KXQARGCONFIGPROXYMODEL_H

#include <QSortFilterProxyModel>
#include <QStringList>

/// Shows only chosen categories (top-level rows); can hide everything or
/// sections without parameters.
class KxQArgConfigProxyModel : public QSortFilterProxyModel
{
  Q_OBJECT

public:
  explicit KxQArgConfigProxyModel(QObject *parent = nullptr);

  void setCategoryFilter(const QStringList &names, bool hideAll);
  QStringList categoryFilter() const { return myCategoryNames; }
  /// Takes effect at the next re-filter.
  void setHideEmptySections(bool hide) { myIsHideEmptySections = hide; }
  bool isHideAll() const { return myIsHideAll; }

signals:
  void searchResultsSelectedChanged(QModelIndex index, QString searchString);

protected slots:
  virtual void onSearchResultsSelectedChanged(QModelIndex index, QString searchString);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
  bool isCategoryShown(const QModelIndex &sourceIndex) const;

  bool myIsHideAll;
  bool myIsHideEmptySections;
  QStringList myCategoryNames;
};

#endif // KXQARGCONFIGPROXYMODEL_H
