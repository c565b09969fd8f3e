#include "KxQGui/KxQButtonWithPopup.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace
{
int ourStandardButtonHeight = -1;
} // namespace

KxQButtonWithPopup::KxQButtonWithPopup(QWidget *parent, const char *name)
    : KxQToolButton(parent, name), myIsPopupOpen(false), myIsPushButtonLook(true)
{
  if (ourStandardButtonHeight == -1)
  {
    // Measured once from a real push button, which stays as a hidden child.
    QPushButton *probe = new QPushButton(tr("OK"), parent);
    probe->adjustSize();
    ourStandardButtonHeight = probe->height();
    probe->setEnabled(false);
    probe->hide();
  }
  setMinimumHeight(ourStandardButtonHeight);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setPopupMode(QToolButton::MenuButtonPopup);
  installEventFilter(this);
}

KxQButtonWithPopup::~KxQButtonWithPopup() = default;

int KxQButtonWithPopup::standardButtonHeight()
{
  return ourStandardButtonHeight;
}

void KxQButtonWithPopup::setPushButtonLook(bool isPushButtonLook)
{
  myIsPushButtonLook = isPushButtonLook;
}

void KxQButtonWithPopup::setPopupOpen(bool isOpen)
{
  myIsPopupOpen = isOpen;
}

void KxQButtonWithPopup::handlePopupActivated(int)
{
  animateClick(100);
}

bool KxQButtonWithPopup::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::KeyPress && !myIsPopupOpen &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down)
  {
    myIsPopupOpen = true;
    if (menu() != nullptr)
    {
      menu()->popup(mapToGlobal(rect().bottomLeft()));
      menu()->setFocus();
    }
    return true;
  }
  return KxQToolButton::eventFilter(watched, event);
}

void KxQButtonWithPopup::paintEvent(QPaintEvent *event)
{
  if (!myIsPushButtonLook)
  {
    KxQToolButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionToolButton toolOption;
  initStyleOption(&toolOption);
  QRect arrowRect =
      style()->subControlRect(QStyle::CC_ToolButton, &toolOption, QStyle::SC_ToolButtonMenu, this);
  arrowRect.translate(-1, 0);

  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  option.icon = icon();
  option.iconSize = iconSize();
  if (isDown() || isChecked())
    option.state |= QStyle::State_Sunken;
  else
    option.state |= QStyle::State_Raised;
  painter.drawControl(QStyle::CE_PushButton, option);

  if (popupMode() == QToolButton::MenuButtonPopup)
  {
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(arrowRect.left(), arrowRect.top() + 2, arrowRect.left(),
                     arrowRect.bottom() - 2);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = arrowRect;
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrowOption);
  }
}
