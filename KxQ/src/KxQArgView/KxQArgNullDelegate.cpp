#include "KxQArgView/KxQArgNullDelegate.h"

KxQArgNullDelegate::KxQArgNullDelegate(QObject *parent) : KxQArgBaseDelegate(parent) {}

QWidget *KxQArgNullDelegate::createEditor(QWidget *, const QStyleOptionViewItem &,
                                          const QModelIndex &) const
{
  return nullptr;
}

void KxQArgNullDelegate::setEditorData(QWidget *, const QModelIndex &) const {}

void KxQArgNullDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void KxQArgNullDelegate::updateEditorGeometry(QWidget *, const QStyleOptionViewItem &,
                                              const QModelIndex &) const
{
}
