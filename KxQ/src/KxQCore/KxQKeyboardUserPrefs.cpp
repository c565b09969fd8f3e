#include "KxQCore/KxQKeyboardUserPrefs.h"

#include "KxQCore/KxQEnv.h"

#include <QCoreApplication>
#include <QSettings>

KxQKeyboardUserPrefs::KxQKeyboardUserPrefs(bool isReadingState, QObject* parent,
                                           const char* name)
  : KxQUserPrefs(parent, name), myZoomState(Qt::ShiftModifier),
    myRobotControlState(Qt::ControlModifier)
{
  if (isReadingState)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQKeyboardUserPrefs::~KxQKeyboardUserPrefs() = default;

bool KxQKeyboardUserPrefs::setPrefs(const KxQUserPrefs* other)
{
  const auto* prefs = qobject_cast<const KxQKeyboardUserPrefs*>(other);
  if (prefs == nullptr)
    return false;
  myZoomState = prefs->myZoomState;
  myRobotControlState = prefs->myRobotControlState;
  emit prefsChanged();
  return true;
}

KxQUserPrefs* KxQKeyboardUserPrefs::clone()
{
  auto* copy = new KxQKeyboardUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs* KxQKeyboardUserPrefs::createDefault()
{
  return new KxQKeyboardUserPrefs(false);
}

QString KxQKeyboardUserPrefs::settingsGroup()
{
  return QStringLiteral("/KeyboardPrefs");
}

void KxQKeyboardUserPrefs::doSaveState(QSettings* settings)
{
  settings->setValue(QStringLiteral("/zoomState"), myZoomState);
  settings->setValue(QStringLiteral("/robotControlState"), myRobotControlState);
}

void KxQKeyboardUserPrefs::doReadState(QSettings* settings)
{
  myZoomState = settings->value(QStringLiteral("/zoomState"), myZoomState).toInt();
  myRobotControlState =
    settings->value(QStringLiteral("/robotControlState"), myRobotControlState).toInt();
}

int KxQKeyboardUserPrefs::zoomState()
{
  return myZoomState;
}

int KxQKeyboardUserPrefs::robotControlState()
{
  return myRobotControlState;
}

void KxQKeyboardUserPrefs::setZoomState(int zoomState)
{
  if (zoomState == myZoomState)
    return;
  myZoomState = zoomState;
  emit prefsChanged();
}

void KxQKeyboardUserPrefs::setRobotControlState(int robotControlState)
{
  if (robotControlState == myRobotControlState)
    return;
  myRobotControlState = robotControlState;
  emit prefsChanged();
}

KxQKeyboardUserPrefs* KxQEnv::keyboardPrefs()
{
  auto* prefs = findChild<KxQKeyboardUserPrefs*>(QStringLiteral("keyboardPrefs"),
                                                 Qt::FindDirectChildrenOnly);
  if (prefs == nullptr)
    prefs = new KxQKeyboardUserPrefs(false, this, "keyboardPrefs");
  return prefs;
}
