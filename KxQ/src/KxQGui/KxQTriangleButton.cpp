#include "KxQGui/KxQTriangleButton.h"

#include <QPainter>
#include <QStyle>

KxQTriangleButton::KxQTriangleButton(int direction, int depth, int innerWidth, QWidget *parent,
                                     const char *name)
    : KxQToolButton(parent, name), myDirection(direction), myDepth(depth), myInnerWidth(innerWidth)
{
  myNormalColor = palette().color(QPalette::Window);
  myPressedColor = myNormalColor.darker(125);
  const int length = innerWidth + 2 * depth;
  if (direction == 0 || direction == 1)
    setFixedSize(length, depth);
  else if (direction == 2 || direction == 3)
    setFixedSize(depth, length);
  connect(this, SIGNAL(pressed()), this, SLOT(handlePressed()));
  connect(this, SIGNAL(released()), this, SLOT(handleReleased()));
}

KxQTriangleButton::~KxQTriangleButton() = default;

void KxQTriangleButton::handlePressed()
{
  KxQHighlightIcons::setBackground(this, myPressedColor);
}

void KxQTriangleButton::handleReleased()
{
  KxQHighlightIcons::setBackground(this, myNormalColor);
}

void KxQTriangleButton::setIconSet(QIcon iconSet)
{
  const int small = style()->pixelMetric(QStyle::PM_SmallIconSize);
  setIconSize(iconSet.pixmap(small, QIcon::Normal, QIcon::Off).size());
  KxQToolButton::setIconSet(iconSet);
  myIcons.remember(iconSet, small);
}

bool KxQTriangleButton::hitButton(const QPoint &pos) const
{
  return KxQToolButton::hitButton(pos) && myRegion.contains(pos);
}

void KxQTriangleButton::resizeEvent(QResizeEvent *event)
{
  myDepth = (myDirection == 0 || myDirection == 1) ? height() : width();
  const int s = myDepth;
  const int e = myInnerWidth;
  switch (myDirection)
  {
  case 0:
    myPolygon = QPolygon({QPoint(0, 0), QPoint(s, s), QPoint(s + e, s), QPoint(2 * s + e, 0)});
    break;
  case 1:
    myPolygon = QPolygon({QPoint(2 * s + e, s), QPoint(s + e, 0), QPoint(s, 0), QPoint(0, s)});
    break;
  case 2:
    myPolygon = QPolygon({QPoint(0, 2 * s + e), QPoint(s, s + e), QPoint(s, s), QPoint(0, 0)});
    break;
  default:
    myPolygon = QPolygon({QPoint(s, 0), QPoint(0, s), QPoint(0, s + e), QPoint(s, 2 * s + e)});
    break;
  }
  myRegion = QRegion(myPolygon, Qt::OddEvenFill);
  clearMask();
  setMask(myRegion);
  KxQToolButton::resizeEvent(event);
}

void KxQTriangleButton::paintEvent(QPaintEvent *event)
{
  KxQToolButton::paintEvent(event);
  if (myPolygon.size() < 4)
    return;
  QPainter painter(this);
  painter.setPen(QPen(myPressedColor, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
  painter.drawLine(myPolygon.point(0), myPolygon.point(1));
  painter.drawLine(myPolygon.point(2), myPolygon.point(3));
}

void KxQTriangleButton::enterEvent(QEvent *event)
{
  KxQToolButton::enterEvent(event);
  myIcons.show(this, true);
}

void KxQTriangleButton::leaveEvent(QEvent *event)
{
  KxQToolButton::leaveEvent(event);
  myIcons.show(this, false);
}
