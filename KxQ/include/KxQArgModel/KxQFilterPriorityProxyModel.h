#ifndef KXQFILTERPRIORITYPROXYMODEL_H
#define KXQFILTERPRIORITYPROXYMODEL_H

#include <QPointer>
#include <QSortFilterProxyModel>

/// Hides rows above a priority level, and separators left without a shown
/// row before them or directly followed by another separator.
class KxQFilterPriorityProxyModel : public QSortFilterProxyModel
{
  Q_OBJECT

public:
  enum
  {
    ROLE_SHOW_SEPARATORS = 291
  };

  explicit KxQFilterPriorityProxyModel(QObject *parent = nullptr);

  void setPriorityLevel(int level);
  int priorityLevel() const { return myPriorityLevel; }
  bool isShowSeparators() const { return myIsShowSeparators; }
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  void setSourceModel(QAbstractItemModel *model) override;

signals:
  void searchResultsSelectedChanged(QModelIndex index, QString searchString);

protected slots:
  virtual void onSearchResultsSelectedChanged(QModelIndex index, QString searchString);
  virtual void onDataChanged(QModelIndex topLeft, QModelIndex bottomRight);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
  enum RowKind
  {
    ROW_HIDDEN,
    ROW_SHOWN,
    ROW_SEPARATOR
  };
  /// How a row counts among its siblings, without separator neighbours.
  RowKind rowKind(int sourceRow, const QModelIndex &sourceParent) const;

  int myPriorityLevel;
  bool myIsShowSeparators;
  QPointer<QAbstractItemModel> mySource;
};

#endif // KXQFILTERPRIORITYPROXYMODEL_H
