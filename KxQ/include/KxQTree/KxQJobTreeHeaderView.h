#ifndef KXQJOBTREEHEADERVIEW_H
#define KXQJOBTREEHEADERVIEW_H

#include <QHeaderView>
#include <QPointer>

class KxQSortFilterProxyModel;

/// Header of the jobs table: a funnel on every filtered column.
class KxQJobTreeHeaderView : public QHeaderView
{
  Q_OBJECT

public:
  KxQJobTreeHeaderView(QObject *proxyModel, Qt::Orientation orientation, QWidget *parent = nullptr);
  ~KxQJobTreeHeaderView() override;

public slots:
  virtual void onProxyModelFilterChanged();

protected:
  void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
  QPointer<KxQSortFilterProxyModel> myProxyModelPtr;
};

#endif // KXQJOBTREEHEADERVIEW_H
