#ifndef FWESIZEHINTDELEGATE_H
#define FWESIZEHINTDELEGATE_H

#include <QStyledItemDelegate>

/// Gives every item of a view one fixed size.
class FWESizeHintDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  FWESizeHintDelegate(int width, int height, QObject *parent = nullptr);
  ~FWESizeHintDelegate() override;

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  QSize mySize;
};

#endif // FWESIZEHINTDELEGATE_H
