#include "KxQGui/KxQPassArrowKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

bool KxQ::passArrowKey(QAbstractButton *button, QKeyEvent *event, bool isToggle)
{
  switch (event->key())
  {
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_Right:
  case Qt::Key_Down:
    event->ignore();
    return false;
  case Qt::Key_Space:
  case Qt::Key_Select:
    // Show the press before any slow handler of the click runs.
    if (!event->isAutoRepeat())
    {
      button->setDown(isToggle ? !button->isDown() : true);
      button->repaint();
    }
    return true;
  default:
    event->ignore();
    return true;
  }
}
