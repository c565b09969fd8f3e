#include "KxQGui/KxQPushButton.h"

#include "KxQGui/KxQPushButtonBar.h"

#include "KxQGui/KxQPassArrowKeys.h"

#include <QKeyEvent>
#include <QLayout>

namespace
{
// A button made on a button bar goes into the bar's inner button row.
QWidget *buttonParent(QWidget *parent)
{
  KxQPushButtonBar *bar = qobject_cast<KxQPushButtonBar *>(parent);
  return bar != nullptr && bar->buttonBar() != nullptr ? bar->buttonBar() : parent;
}
} // namespace

KxQPushButton::KxQPushButton(const QIcon &icon, const QString &text, QWidget *parent,
                             const char *name, bool isPassArrowKeys)
    : QPushButton(icon, text, buttonParent(parent))
{
  init(name, isPassArrowKeys, parent);
}

KxQPushButton::KxQPushButton(const QString &text, QWidget *parent, const char *name,
                             bool isPassArrowKeys)
    : QPushButton(text, buttonParent(parent))
{
  init(name, isPassArrowKeys, parent);
}

KxQPushButton::KxQPushButton(QWidget *parent, const char *name, bool isPassArrowKeys)
    : QPushButton(buttonParent(parent))
{
  init(name, isPassArrowKeys, parent);
}

KxQPushButton::~KxQPushButton() = default;

void KxQPushButton::init(const char *name, bool isPassArrowKeys, QWidget *givenParent)
{
  myIsPassArrowKeys = isPassArrowKeys;
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (qobject_cast<KxQPushButtonBar *>(givenParent) != nullptr && parentWidget() != nullptr &&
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
  setUserEnabled(b);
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
  // Without a commander a push button keeps the command state it had.
  bind(this, robotId, commandId, false, true);
}

void KxQPushButton::handleCommandEnabledChanged(int robotId, int commandId, bool isCommandEnabled)
{
  takeCommandEnabled(robotId, commandId, isCommandEnabled);
}

void KxQPushButton::keyPressEvent(QKeyEvent *event)
{
  if (!myIsPassArrowKeys || KxQ::passArrowKey(this, event, false))
    QPushButton::keyPressEvent(event);
}
