#include "KxQGui/KxQSeparator.h"

#include <QPainter>

KxQSeparator::KxQSeparator(QWidget *parent, const char *name, Qt::WindowFlags flags, int thickness)
    : QWidget(parent, flags), myOrientation(Qt::Horizontal), myLinePosition(thickness / 2)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
  setMinimumWidth(thickness);
  setMinimumHeight(thickness);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  resize(width(), thickness);
  QPalette pal = palette();
  pal.setBrush(foregroundRole(), QBrush(Qt::gray));
  setPalette(pal);
}

KxQSeparator::~KxQSeparator() = default;

Qt::Orientation KxQSeparator::orientation() const
{
  return myOrientation;
}

void KxQSeparator::setParentOrientation(Qt::Orientation o)
{
  setOrientation(o == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
}

void KxQSeparator::setOrientation(Qt::Orientation o)
{
  if (o == myOrientation)
    return;
  myOrientation = o;
  QWidget *parent = parentWidget();
  if (parent == nullptr)
    return;
  if (o == Qt::Horizontal)
  {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resize(parent->width(), minimumHeight());
  }
  else
  {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    resize(minimumWidth(), parent->height());
  }
  updateGeometry();
}

void KxQSeparator::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  if (myOrientation == Qt::Horizontal)
    painter.drawLine(0, myLinePosition, width(), myLinePosition);
  else
    painter.drawLine(myLinePosition, 0, myLinePosition, height());
}
