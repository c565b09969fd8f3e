#include "FWEWidgets/FWESizeHintDelegate.h"

FWESizeHintDelegate::FWESizeHintDelegate(int width, int height, QObject *parent)
    : QStyledItemDelegate(parent), mySize(width, height)
{
}

FWESizeHintDelegate::~FWESizeHintDelegate() = default;

QSize FWESizeHintDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
  return mySize;
}
