#include "KxQGui/KxQCheckColorBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

KxQCheckColorBox::KxQCheckColorBox(const QColor &color, QWidget *parent, const char *name,
                                   bool isPassArrowKeys)
    : KxQCheckBox(parent, name, isPassArrowKeys), myCheckColor(color)
{
}

KxQCheckColorBox::~KxQCheckColorBox() = default;

void KxQCheckColorBox::setCheckColor(QColor color)
{
  myCheckColor = color;
}

void KxQCheckColorBox::paintEvent(QPaintEvent *)
{
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  if (isEnabled())
    option.palette.setBrush(QPalette::Text, QBrush(myCheckColor));
  painter.drawControl(QStyle::CE_CheckBox, option);
}
