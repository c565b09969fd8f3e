#ifndef KXQARGWORDWRAPDELEGATE_H
#define KXQARGWORDWRAPDELEGATE_H

#include "KxQArgView/KxQArgBaseDelegate.h"

/// Lays a description out on up to 13 lines once a wrap width is given.
class KxQArgWordWrapDelegate : public KxQArgBaseDelegate
{
  Q_OBJECT

public:
  explicit KxQArgWordWrapDelegate(QObject *parent = nullptr);

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void textLayoutSize(const QString &text, const QFont &font, const QStyleOptionViewItem &option,
                      int *lineCount, int *width) const override;
  bool isWordWrap() const override;
  void setWrapWidth(int width) { myWrapWidth = width; }

private:
  int myWrapWidth;
};

#endif // KXQARGWORDWRAPDELEGATE_H
