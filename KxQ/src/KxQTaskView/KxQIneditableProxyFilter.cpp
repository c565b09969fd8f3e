#include "KxQTaskView/KxQIneditableProxyFilter.h"

KxQIneditableProxyFilter::KxQIneditableProxyFilter(QObject *parent) : QIdentityProxyModel(parent) {}

Qt::ItemFlags KxQIneditableProxyFilter::flags(const QModelIndex &index) const
{
  if (sourceModel() == nullptr)
    return Qt::NoItemFlags;
  return sourceModel()->flags(mapToSource(index)) & ~Qt::ItemIsEditable;
}
