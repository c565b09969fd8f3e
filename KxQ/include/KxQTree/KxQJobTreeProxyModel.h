#ifndef KXQJOBTREEPROXYMODEL_H
#define KXQJOBTREEPROXYMODEL_H

#include "KxQArgModel/KxQSortFilterProxyModel.h"

#include <QPointer>

class KxQQueueData;

/// The jobs table's sort and filter proxy: segments of one job keep the
/// job's order, job identifiers sort naturally ("J9" before "J10").
class KxQJobTreeProxyModel : public KxQSortFilterProxyModel
{
  Q_OBJECT

public:
  KxQJobTreeProxyModel(KxQHasSortFilterUserPrefs *prefs, const QStringList &rowLevelNames,
                       QObject *parent = nullptr);
  ~KxQJobTreeProxyModel() override;

  void setSourceModel(QAbstractItemModel *model) override;

  virtual bool isNaturalLess(const QString &a, const QString &b) const;
  virtual bool lessThanJobIdColumn(const QModelIndex &left, const QModelIndex &right) const;
  virtual bool lessThanSegmentId(const QModelIndex &left, const QModelIndex &right) const;
  virtual bool lessThanIdColumn(const QModelIndex &left, const QModelIndex &right) const;

protected:
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
  bool lessThanJobColumn(int column, const QModelIndex &left, const QModelIndex &right) const;
  /// The common checks; false when the base comparison decides.
  bool checkPair(const QModelIndex &left, const QModelIndex &right) const;

  QPointer<KxQQueueData> myQueueDataPtr;
};

#endif // KXQJOBTREEPROXYMODEL_H
