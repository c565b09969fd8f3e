#include "KxQGui/KxQRectButton.h"

#include <QPolygon>
#include <QStyle>

KxQRectButton::KxQRectButton(int width, int height, QWidget *parent, const char *name)
    : KxQToolButton(parent, name)
{
  myNormalColor = palette().color(QPalette::Window);
  myPressedColor = myNormalColor.darker(125);
  setFixedSize(width, height);
  connect(this, SIGNAL(pressed()), this, SLOT(handlePressed()));
  connect(this, SIGNAL(released()), this, SLOT(handleReleased()));
}

KxQRectButton::~KxQRectButton() = default;

void KxQRectButton::handlePressed()
{
  KxQHighlightIcons::setBackground(this, myPressedColor);
}

void KxQRectButton::handleReleased()
{
  KxQHighlightIcons::setBackground(this, myNormalColor);
}

void KxQRectButton::setIconSet(QIcon iconSet)
{
  KxQToolButton::setIconSet(iconSet);
  myIcons.remember(iconSet, style()->pixelMetric(QStyle::PM_SmallIconSize));
}

bool KxQRectButton::hitButton(const QPoint &pos) const
{
  return KxQToolButton::hitButton(pos) && myRegion.contains(pos);
}

void KxQRectButton::resizeEvent(QResizeEvent *event)
{
  const int w = width();
  const int h = height();
  myRegion =
      QRegion(QPolygon({QPoint(0, 0), QPoint(0, h), QPoint(w, h), QPoint(w, 0)}), Qt::OddEvenFill);
  clearMask();
  setMask(myRegion);
  KxQToolButton::resizeEvent(event);
}

void KxQRectButton::enterEvent(QEvent *event)
{
  KxQToolButton::enterEvent(event);
  myIcons.show(this, true);
}

void KxQRectButton::leaveEvent(QEvent *event)
{
  KxQToolButton::leaveEvent(event);
  myIcons.show(this, false);
}
