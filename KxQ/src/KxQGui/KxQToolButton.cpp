#include "KxQGui/KxQToolButton.h"

KxQToolButton::KxQToolButton(const QIcon &icon, const QString &text, const QString &statusTip,
                             QObject *receiver, const char *member, QWidget *parent,
                             const char *name)
    : KxQToolButton(parent, name)
{
  QToolButton::setIcon(icon);
  setText(text);
  if (!statusTip.isEmpty())
    setStatusTip(statusTip);
  if (receiver != nullptr && member != nullptr)
    connect(this, SIGNAL(clicked()), receiver, member);
}

KxQToolButton::KxQToolButton(QWidget *parent, const char *name)
    : QToolButton(parent), myIsFixedIconSize(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
}

KxQToolButton::~KxQToolButton() = default;

void KxQToolButton::setFixedIconSize(bool isFixed, const QSize &size)
{
  myIsFixedIconSize = isFixed;
  myFixedIconSize = size;
  if (isFixed)
    setIconSize(size);
}

QSize KxQToolButton::sizeHint() const
{
  return QToolButton::sizeHint();
}

void KxQToolButton::applyEnabled()
{
  const bool wasEnabled = isEnabled();
  QToolButton::setEnabled(isEffectivelyEnabled());
  if (isEnabled() != wasEnabled)
    emit enabledChanged(isEnabled());
}

void KxQToolButton::setEnabled(bool b)
{
  setUserEnabled(b);
}

void KxQToolButton::setPixmap(QString pixmapName, QString pixmapRelativePath)
{
  setPixmap(KxQ::loadRefreshablePixmap(myPixmapInfo, this, pixmapName, pixmapRelativePath));
}

void KxQToolButton::setPixmap(QPixmap pixmap)
{
  setIconSet(QIcon(pixmap));
}

void KxQToolButton::setIconSet(QString iconName, QString iconRelativePath, bool hasOnPixmap)
{
  setIconSet(KxQ::loadRefreshableIcon(myPixmapInfo, this, iconName, iconRelativePath, hasOnPixmap));
}

void KxQToolButton::setIconSet(QIcon iconSet)
{
  QToolButton::setIcon(iconSet);
}

void KxQToolButton::refreshPixmaps()
{
  if (!myPixmapInfo)
    return;
  if (myPixmapInfo->isIconSet())
    setIconSet(myPixmapInfo->iconName(), myPixmapInfo->iconRelativePath(),
               myPixmapInfo->hasOnPixmap());
  if (myPixmapInfo->isPixmapSet())
    setPixmap(myPixmapInfo->pixmapName(), myPixmapInfo->pixmapRelativePath());
}

void KxQToolButton::bindRobotCommand(int robotId, int commandId)
{
  bind(this, robotId, commandId, false, false);
}

void KxQToolButton::handleCommandEnabledChanged(int robotId, int commandId, bool isCommandEnabled)
{
  takeCommandEnabled(robotId, commandId, isCommandEnabled);
}
