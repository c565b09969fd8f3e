#include "KxQGui/KxQJoystickUserPrefs.h"

#include <QCoreApplication>
#include <QSettings>

KxQJoystickUserPrefs::KxQJoystickUserPrefs(bool isReadingState, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), myIsCameraFlip(false), myMode(0)
{
  if (isReadingState)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQJoystickUserPrefs::~KxQJoystickUserPrefs() = default;

bool KxQJoystickUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const KxQJoystickUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  setCameraFlip(prefs->myIsCameraFlip);
  setMode(prefs->myMode);
  return true;
}

KxQUserPrefs *KxQJoystickUserPrefs::clone()
{
  auto *copy = new KxQJoystickUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQJoystickUserPrefs::createDefault()
{
  return new KxQJoystickUserPrefs(false);
}

QString KxQJoystickUserPrefs::settingsGroup()
{
  return QStringLiteral("/JoystickPrefs");
}

void KxQJoystickUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/isCameraFlip"), myIsCameraFlip);
  settings->setValue(QStringLiteral("/mode"), myMode);
}

void KxQJoystickUserPrefs::doReadState(QSettings *settings)
{
  setCameraFlip(settings->value(QStringLiteral("/isCameraFlip"), false).toBool());
  setMode(settings->value(QStringLiteral("/mode"), 0).toInt());
}

bool KxQJoystickUserPrefs::isCameraFlip()
{
  return myIsCameraFlip;
}

int KxQJoystickUserPrefs::mode()
{
  return myMode;
}

void KxQJoystickUserPrefs::setCameraFlip(bool isCameraFlip)
{
  if (isCameraFlip == myIsCameraFlip)
    return;
  myIsCameraFlip = isCameraFlip;
  emit cameraFlipChanged(isCameraFlip);
}

void KxQJoystickUserPrefs::setMode(int mode)
{
  if (mode == myMode)
    return;
  myMode = mode;
  emit modeChanged(mode);
}
