#include "KxQGui/KxQPushButton.h"

#include "KxQGui/KxQPushButtonBar.h"
#include "KxQRobot/KxQRobotCommander.h"

#include <QKeyEvent>
#include <QLayout>

namespace
{
// A button made on a button bar goes into the bar's inner button row.
QWidget* buttonParent(QWidget* parent)
{
  KxQPushButtonBar* bar = qobject_cast<KxQPushButtonBar*>(parent);
  return bar != nullptr && bar->buttonBar() != nullptr ? bar->buttonBar() : parent;
}
} // namespace

KxQPushButton::KxQPushButton(const QIcon& icon, const QString& text, QWidget* parent,
                             const char* name, bool isPassArrowKeys)
  : QPushButton(icon, text, buttonParent(parent))
{
  init(name, isPassArrowKeys, parent);
}

KxQPushButton::KxQPushButton(const QString& text, QWidget* parent, const char* name,
                             bool isPassArrowKeys)
  : QPushButton(text, buttonParent(parent))
{
  init(name, isPassArrowKeys, parent);
}

KxQPushButton::KxQPushButton(QWidget* parent, const char* name, bool isPassArrowKeys)
  : QPushButton(buttonParent(parent))
{
  init(name, isPassArrowKeys, parent);
}

KxQPushButton::~KxQPushButton() = default;

void KxQPushButton::init(const char* name, bool isPassArrowKeys, QWidget* givenParent)
{
  myIsPassArrowKeys = isPassArrowKeys;
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (qobject_cast<KxQPushButtonBar*>(givenParent) != nullptr && parentWidget() != nullptr &&
      parentWidget()->layout() != nullptr)
    parentWidget()->layout()->addWidget(this);
}

void KxQPushButton::applyEnabled()
{
  const bool wasEnabled = isEnabled();
  QPushButton::setEnabled(isEffectivelyEnabled());
  if (isEnabled() != wasEnabled)
    emit enabledChanged(isEnabled());
}

void KxQPushButton::setEnabled(bool b)
{
  myIsUserEnabled = b;
  applyEnabled();
}

void KxQPushButton::setPixmap(QString pixmapName, QString pixmapRelativePath)
{
  setPixmap(KxQ::loadRefreshablePixmap(myPixmapInfo, this, pixmapName, pixmapRelativePath));
}

void KxQPushButton::setPixmap(QPixmap pixmap)
{
  QPushButton::setIcon(QIcon(pixmap));
}

void KxQPushButton::setIcon(QString iconName, QString iconRelativePath, bool hasOnPixmap)
{
  setIcon(KxQ::loadRefreshableIcon(myPixmapInfo, this, iconName, iconRelativePath, hasOnPixmap));
}

void KxQPushButton::setIcon(QIcon icon)
{
  QPushButton::setIcon(icon);
}

void KxQPushButton::refreshPixmaps()
{
  if (!myPixmapInfo)
    return;
  if (myPixmapInfo->isIconSet())
    setIcon(myPixmapInfo->iconName(), myPixmapInfo->iconRelativePath(),
            myPixmapInfo->hasOnPixmap());
  if (myPixmapInfo->isPixmapSet())
    setPixmap(myPixmapInfo->pixmapName(), myPixmapInfo->pixmapRelativePath());
}

void KxQPushButton::bindRobotCommand(int robotId, int commandId)
{
  // Without a commander the button keeps the command state it had.
  KxQRobotCommander* commander = rebind(this, robotId, commandId, false);
  if (commander != nullptr)
    handleCommandEnabledChanged(robotId, commandId, commander->isCommandEnabled(commandId));
}

void KxQPushButton::handleCommandEnabledChanged(int robotId, int commandId,
                                                bool isCommandEnabled)
{
  if (!isBoundTo(robotId, commandId))
    return;
  myIsCommandEnabled = isCommandEnabled;
  applyEnabled();
}

void KxQPushButton::keyPressEvent(QKeyEvent* event)
{
  if (!myIsPassArrowKeys)
  {
    QPushButton::keyPressEvent(event);
    return;
  }
  switch (event->key())
  {
  case Qt::Key_Left:
  case Qt::Key_Up:
  case Qt::Key_Right:
  case Qt::Key_Down:
    event->ignore();
    return;
  case Qt::Key_Space:
  case Qt::Key_Select:
    // Show the press at once, before any slow handler of the click runs.
    if (!event->isAutoRepeat())
    {
      setDown(true);
      repaint();
    }
    break;
  default:
    event->ignore();
    break;
  }
  QPushButton::keyPressEvent(event);
}
