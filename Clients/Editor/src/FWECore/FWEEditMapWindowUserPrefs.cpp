#include "FWECore/FWEEditMapWindowUserPrefs.h"

#include <QCoreApplication>
#include <QSettings>

FWEEditMapWindowUserPrefs::FWEEditMapWindowUserPrefs(const QString &settingsGroup, bool read,
                                                     QObject *parent, const char *name)
    : FWEBaseMapWindowUserPrefs(settingsGroup, false, parent, name), myIsRoutePaneVisible(false),
      myIsRobotPaneVisible(false)
{
  if (read)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEEditMapWindowUserPrefs::~FWEEditMapWindowUserPrefs() = default;

bool FWEEditMapWindowUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWEEditMapWindowUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  FWEBaseMapWindowUserPrefs::setPrefs(other);
  myIsRoutePaneVisible = prefs->myIsRoutePaneVisible;
  myIsRobotPaneVisible = prefs->myIsRobotPaneVisible;
  return true;
}

KxQUserPrefs *FWEEditMapWindowUserPrefs::clone()
{
  FWEEditMapWindowUserPrefs *copy = new FWEEditMapWindowUserPrefs(settingsGroup(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEEditMapWindowUserPrefs::createDefault()
{
  return new FWEEditMapWindowUserPrefs(settingsGroup(), false);
}

void FWEEditMapWindowUserPrefs::doSaveState(QSettings *settings)
{
  FWEBaseMapWindowUserPrefs::doSaveState(settings);
  settings->setValue(QStringLiteral("/isRoutePaneVisible"), myIsRoutePaneVisible);
  settings->setValue(QStringLiteral("/isRobotPaneVisible"), myIsRobotPaneVisible);
}

void FWEEditMapWindowUserPrefs::doReadState(QSettings *settings)
{
  FWEBaseMapWindowUserPrefs::doReadState(settings);
  myIsRoutePaneVisible =
      settings->value(QStringLiteral("/isRoutePaneVisible"), myIsRoutePaneVisible).toBool();
  myIsRobotPaneVisible =
      settings->value(QStringLiteral("/isRobotPaneVisible"), myIsRobotPaneVisible).toBool();
}

bool FWEEditMapWindowUserPrefs::isRoutePaneVisible() const
{
  return myIsRoutePaneVisible;
}

bool FWEEditMapWindowUserPrefs::isRobotPaneVisible() const
{
  return myIsRobotPaneVisible;
}

void FWEEditMapWindowUserPrefs::setRoutePaneVisible(bool isVisible)
{
  if (isVisible == myIsRoutePaneVisible)
    return;
  myIsRoutePaneVisible = isVisible;
  emit prefsChanged();
}

void FWEEditMapWindowUserPrefs::setRobotPaneVisible(bool isVisible)
{
  if (isVisible == myIsRobotPaneVisible)
    return;
  myIsRobotPaneVisible = isVisible;
  emit prefsChanged();
}
