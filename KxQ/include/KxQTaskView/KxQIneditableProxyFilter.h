#ifndef KXQINEDITABLEPROXYFILTER_H
#define KXQINEDITABLEPROXYFILTER_H

#include <QIdentityProxyModel>

/// Shows its source read-only.
class KxQIneditableProxyFilter : public QIdentityProxyModel
{
  Q_OBJECT

public:
  explicit KxQIneditableProxyFilter(QObject *parent = nullptr);
  Qt::ItemFlags flags(const QModelIndex &index) const override;
};

#endif // KXQINEDITABLEPROXYFILTER_H
