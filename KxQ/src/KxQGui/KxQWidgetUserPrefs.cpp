#include "KxQGui/KxQWidgetUserPrefs.h"

#include "KxQCore/KxQGlobal.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QSettings>
#include <QWidget>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQWidgetUserPrefs";
}

KxQWidgetUserPrefs::KxQWidgetUserPrefs(const QString &subGroup, int width, int height, bool isRead,
                                       QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), mySettingsSubGroup(subGroup), myX(0), myY(0), myWidth(width),
      myHeight(height), myDefaultWidth(width), myDefaultHeight(height)
{
  if (isRead)
    readState();
}

KxQWidgetUserPrefs::KxQWidgetUserPrefs(const QString &subGroup, bool isRead, QObject *parent,
                                       const char *name)
    : KxQWidgetUserPrefs(subGroup, -1, -1, isRead, parent, name)
{
}

KxQWidgetUserPrefs::~KxQWidgetUserPrefs() = default;

bool KxQWidgetUserPrefs::copyGeometry(const KxQWidgetUserPrefs *other)
{
  bool changed = false;
  if (myX != other->myX)
  {
    myX = other->myX;
    changed = true;
  }
  if (myY != other->myY)
  {
    myY = other->myY;
    changed = true;
  }
  if (myWidth != other->myWidth)
  {
    myWidth = other->myWidth;
    changed = true;
  }
  if (myHeight != other->myHeight)
  {
    myHeight = other->myHeight;
    changed = true;
  }
  return changed;
}

bool KxQWidgetUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQWidgetUserPrefs *prefs = qobject_cast<const KxQWidgetUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  return copyGeometry(prefs);
}

KxQUserPrefs *KxQWidgetUserPrefs::clone()
{
  KxQWidgetUserPrefs *copy = new KxQWidgetUserPrefs(QString(), 0, 0, false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQWidgetUserPrefs::createDefault()
{
  return new KxQWidgetUserPrefs(QString(), 0, 0, false, nullptr, nullptr);
}

QString KxQWidgetUserPrefs::settingsGroup()
{
  KXQ_ASSERT_TEXT(!mySettingsSubGroup.isEmpty(), "mySettingsSubGroup != \"\"", UNIT);
  return QStringLiteral("/Widget/") + mySettingsSubGroup;
}

int KxQWidgetUserPrefs::getX()
{
  return myX;
}

int KxQWidgetUserPrefs::getY()
{
  return myY;
}

int KxQWidgetUserPrefs::getWidth()
{
  return myWidth;
}

int KxQWidgetUserPrefs::getHeight()
{
  return myHeight;
}

void KxQWidgetUserPrefs::savePosition(QWidget *widget)
{
  if (widget == nullptr)
    return;
  setX(widget->x());
  setY(widget->y());
}

void KxQWidgetUserPrefs::saveSize(QWidget *widget)
{
  if (widget == nullptr)
    return;
  setWidth(widget->width());
  setHeight(widget->height());
}

void KxQWidgetUserPrefs::setX(int x)
{
  if (!KXQ_ASSERT(x >= -50, UNIT))
    x = 0;
  if (x == myX)
    return;
  myX = x;
  emit prefsChanged();
}

void KxQWidgetUserPrefs::setY(int y)
{
  if (!KXQ_ASSERT(y >= -50, UNIT))
    y = 0;
  if (y == myY)
    return;
  myY = y;
  emit prefsChanged();
}

void KxQWidgetUserPrefs::setWidth(int w)
{
  if (!KXQ_ASSERT(w >= 0, UNIT) || w == myWidth)
    return;
  myWidth = w;
  emit prefsChanged();
}

void KxQWidgetUserPrefs::setHeight(int h)
{
  if (!KXQ_ASSERT(h >= 0, UNIT) || h == myHeight)
    return;
  myHeight = h;
  emit prefsChanged();
}

void KxQWidgetUserPrefs::setPosition(QWidget *widget)
{
  if (widget == nullptr)
    return;
  fitToDesktop();
  if (myX != 0 || myY != 0)
    widget->move(myX, myY);
}

void KxQWidgetUserPrefs::setSize(QWidget *widget)
{
  if (widget == nullptr || (myWidth == -1 && myHeight == -1))
    return;
  fitToDesktop();
  widget->resize(myWidth, myHeight);
}

void KxQWidgetUserPrefs::fitToDesktop()
{
  // A side of zero, a negative or a few pixels (from a broken or
  // hand-edited store) would open a window of the title bar's height. A
  // side of -1 is one not stored (yet: a dialog reads a second group).
  auto isUnusable = [](int side) { return side != -1 && side < MIN_STORED_SIZE; };
  if ((isUnusable(myWidth) || isUnusable(myHeight)) &&
      (myWidth != myDefaultWidth || myHeight != myDefaultHeight))
  {
    qDebug("KxQWidgetUserPrefs::fitToDesktop() stored size %i x %i unusable, using %i x %i",
           myWidth, myHeight, myDefaultWidth, myDefaultHeight);
    myWidth = myDefaultWidth;
    myHeight = myDefaultHeight;
  }
  QWidget *desktop = QApplication::desktop();
  if (desktop != nullptr)
  {
    const int dw = desktop->width();
    const int dh = desktop->height();
    if (dw < myWidth)
    {
      qDebug("FWEMainWindow::init() reducing width from %i to %i", myWidth, dw);
      myX = 5;
      myWidth = dw - 20;
    }
    if (dh < myHeight)
    {
      qDebug("FWEMainWindow::init() reducing height from %i to %i", myHeight, dh);
      myY = 5;
      myHeight = dh - 20;
    }
    if (myX < 0 || myX > dw - 20)
      myX = 5;
    if (myY < 0 || myY > dh - 20)
      myY = 5;
  }
  if (!(myWidth == -1 && myHeight == -1))
  {
    if (myWidth < 0)
      myWidth = 0;
    if (myHeight < 0)
      myHeight = 0;
  }
}

void KxQWidgetUserPrefs::doSaveState(QSettings *settings)
{
  settings->beginGroup(QStringLiteral("/Dimensions"));
  fitToDesktop();
  settings->setValue(QStringLiteral("/x"), myX);
  settings->setValue(QStringLiteral("/y"), myY);
  settings->setValue(QStringLiteral("/width"), myWidth);
  settings->setValue(QStringLiteral("/height"), myHeight);
  settings->endGroup();
}

void KxQWidgetUserPrefs::doReadState(QSettings *settings)
{
  settings->beginGroup(QStringLiteral("/Dimensions"));
  myX = settings->value(QStringLiteral("/x"), myX).toInt();
  myY = settings->value(QStringLiteral("/y"), myY).toInt();
  myWidth = settings->value(QStringLiteral("/width"), myWidth).toInt();
  myHeight = settings->value(QStringLiteral("/height"), myHeight).toInt();
  fitToDesktop();
  settings->endGroup();
}

KxQDialogUserPrefs::KxQDialogUserPrefs(const QString &subGroup, int width, int height, bool isRead,
                                       QObject *parent, const char *name)
    : KxQWidgetUserPrefs(subGroup, width, height, isRead, parent, name)
{
  // The widget constructor read the "/Widget" group; the dialog's own group
  // overrides whatever it holds.
  if (isRead)
    readState();
}

KxQDialogUserPrefs::KxQDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent,
                                       const char *name)
    : KxQDialogUserPrefs(subGroup, -1, -1, isRead, parent, name)
{
}

KxQDialogUserPrefs::~KxQDialogUserPrefs() = default;

bool KxQDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQDialogUserPrefs *prefs = qobject_cast<const KxQDialogUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  return copyGeometry(prefs);
}

KxQUserPrefs *KxQDialogUserPrefs::clone()
{
  KxQDialogUserPrefs *copy = new KxQDialogUserPrefs(QString(), 0, 0, false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQDialogUserPrefs::createDefault()
{
  return new KxQDialogUserPrefs(QString(), 0, 0, false, nullptr, nullptr);
}

QString KxQDialogUserPrefs::settingsGroup()
{
  KXQ_ASSERT_TEXT(!mySettingsSubGroup.isEmpty(), "mySettingsSubGroup != \"\"",
                  "KxQGui/KxQDialogUserPrefs");
  return QStringLiteral("/Dialog/") + mySettingsSubGroup;
}
