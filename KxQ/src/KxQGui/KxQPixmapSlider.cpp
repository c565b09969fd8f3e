#include "KxQGui/KxQPixmapSlider.h"

#include <QPaintEvent>
#include <QPainter>

KxQPixmapSlider::KxQPixmapSlider(QWidget *parent, const char *name) : KxQSlider(parent, name) {}

KxQPixmapSlider::~KxQPixmapSlider() = default;

void KxQPixmapSlider::paintEvent(QPaintEvent *event)
{
  if (event->rect().isEmpty())
    return;
  {
    QPainter painter(this);
    painter.setPen(isEnabled() ? Qt::black : Qt::darkGray);
    painter.drawText(1, height(), QStringLiteral("-"));
    painter.drawText(width() - 9, height(), QStringLiteral("+"));
  }
  KxQSlider::paintEvent(event);
}
