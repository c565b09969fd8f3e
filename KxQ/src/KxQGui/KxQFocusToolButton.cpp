#include "KxQGui/KxQFocusToolButton.h"

#include <QStyle>

KxQFocusToolButton::KxQFocusToolButton(const QString &text, QWidget *parent) : KxQToolButton(parent)
{
  myNormalColor = palette().color(QPalette::Window);
  myHighlightColor = myNormalColor.lighter(125);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  setText(text);
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::StrongFocus);
  QFont bigger = font();
  if (bigger.pointSize() > 0)
    bigger.setPointSize(int(bigger.pointSize() * 1.2));
  QToolButton::setFont(bigger);
  connect(this, SIGNAL(toggled(bool)), this, SLOT(handleToggled(bool)));
}

KxQFocusToolButton::~KxQFocusToolButton() = default;

void KxQFocusToolButton::handleToggled(bool isOn)
{
  KxQHighlightIcons::setBackground(this, myNormalColor);
  QFont weighted = font();
  weighted.setWeight(isOn ? QFont::Bold : QFont::Normal);
  QToolButton::setFont(weighted);
}

void KxQFocusToolButton::setHighlighted(bool on)
{
  KxQHighlightIcons::setBackground(this, on ? myHighlightColor : myNormalColor);
}

void KxQFocusToolButton::setIconSet(QIcon iconSet)
{
  KxQToolButton::setIconSet(iconSet);
  myIcons.remember(iconSet, style()->pixelMetric(QStyle::PM_SmallIconSize));
}

void KxQFocusToolButton::showHighlight(bool on)
{
  setHighlighted(on);
  myIcons.show(this, on);
}

void KxQFocusToolButton::enterEvent(QEvent *event)
{
  KxQToolButton::enterEvent(event);
  showHighlight(true);
}

void KxQFocusToolButton::leaveEvent(QEvent *event)
{
  KxQToolButton::leaveEvent(event);
  showHighlight(false);
}

void KxQFocusToolButton::focusInEvent(QFocusEvent *event)
{
  KxQToolButton::focusInEvent(event);
  showHighlight(true);
}

void KxQFocusToolButton::focusOutEvent(QFocusEvent *event)
{
  KxQToolButton::focusOutEvent(event);
  showHighlight(false);
}
