#ifndef KXQTASKTREEVIEWROWVISIBILITYPROXYFILTER_H
#define KXQTASKTREEVIEWROWVISIBILITYPROXYFILTER_H

#include <QSortFilterProxyModel>

/// Hides the rows of one depth whose text differs from a given text, and
/// sorts the second level by text in reverse (the rest in source order,
/// reversed), so a view sorted descending shows both ascending.
class KxQTaskTreeViewRowVisibilityProxyFilter : public QSortFilterProxyModel
{
  Q_OBJECT

public:
  KxQTaskTreeViewRowVisibilityProxyFilter(QObject *parent, const QString &text, int depth);

  virtual void setRowFilter(const QString &text, int depth);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
  QString myText;
  int myDepth;
};

#endif // KXQTASKTREEVIEWROWVISIBILITYPROXYFILTER_H
