#ifndef KXQARGCONFIGSEARCHRESULTPROXYMODEL_H
#define KXQARGCONFIGSEARCHRESULTPROXYMODEL_H

#include "KxQArgModel/KxQArgSearchBase.h"

#include <QSortFilterProxyModel>

/// Shows only the rows a configuration search found; edits other than the
/// search-selection roles are handed to the listening window.
class KxQArgConfigSearchResultProxyModel : public QSortFilterProxyModel, public KxQArgSearchBase
{
  Q_OBJECT
  Q_INTERFACES(KxQArgSearchBase)

public:
  explicit KxQArgConfigSearchResultProxyModel(QObject *parent = nullptr);

  /// Searches the source; options 0 keeps the previous results.
  void findText(const QString &text, int options, bool expert);
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
  void setDataFromDialog(QModelIndex index, QVariant value, int role);

protected slots:
  void resetInternalData();

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
  bool myIsExpert;
};

#endif // KXQARGCONFIGSEARCHRESULTPROXYMODEL_H
