#include "KxQArgView/KxQArgWordWrapDelegate.h"

#include <QApplication>
#include <QTextLayout>

KxQArgWordWrapDelegate::KxQArgWordWrapDelegate(QObject *parent)
    : KxQArgBaseDelegate(parent), myWrapWidth(-1)
{
}

bool KxQArgWordWrapDelegate::isWordWrap() const
{
  return myWrapWidth > 0;
}

void KxQArgWordWrapDelegate::textLayoutSize(const QString &text, const QFont &font,
                                            const QStyleOptionViewItem &option, int *lineCount,
                                            int *width) const
{
  QTextLayout layout(text, font);
  int lines = 0;
  int w = 0;
  layout.beginLayout();
  while (lines < 13)
  {
    QTextLine line = layout.createLine();
    if (!line.isValid())
      break;
    ++lines;
    line.setLineWidth(option.rect.width());
    w += static_cast<int>(line.naturalTextWidth());
  }
  layout.endLayout();
  w += option.rect.width();
  if (lineCount != nullptr)
    *lineCount = lines;
  if (width != nullptr)
    *width = w;
}

QSize KxQArgWordWrapDelegate::sizeHint(const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
  const QSize base = QStyledItemDelegate::sizeHint(option, index);
  if (myWrapWidth < 0)
    return base;
  QStyleOptionViewItem layoutOption;
  layoutOption.rect = QRect(0, 0, myWrapWidth, base.height());
  layoutOption.state = option.state;
  int lines = 1;
  int width = 0;
  textLayoutSize(cellText(index), QApplication::font(), layoutOption, &lines, &width);
  return QSize(myWrapWidth, base.height() * lines);
}

void KxQArgWordWrapDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
  KxQArgBaseDelegate::paint(painter, option, index);
}
