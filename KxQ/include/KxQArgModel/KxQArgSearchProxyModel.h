#ifndef KXQARGSEARCHPROXYMODEL_H
#define KXQARGSEARCHPROXYMODEL_H

#include "KxQArgModel/KxQArgConfigProxyModel.h"
#include "KxQArgModel/KxQArgSearchBase.h"

/// A category filter that shows only the rows found while a search is on.
class KxQArgSearchProxyModel : public KxQArgConfigProxyModel, public KxQArgSearchBase
{
  Q_OBJECT
  Q_INTERFACES(KxQArgSearchBase)

public:
  explicit KxQArgSearchProxyModel(QObject *parent = nullptr);

  void findText(const QString &text, int options);
  void setSearchText(const QString &text);

protected slots:
  void resetInternalData();

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

#endif // KXQARGSEARCHPROXYMODEL_H
