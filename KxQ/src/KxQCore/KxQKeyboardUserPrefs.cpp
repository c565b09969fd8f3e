#include "KxQCore/KxQKeyboardUserPrefs.h"

#include "KxQCore/KxQEnv.h"

#include <QCoreApplication>
#include <QSettings>

KxQKeyboardUserPrefs::KxQKeyboardUserPrefs(bool isReadingState, QObject *parent, const char *name)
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

bool KxQKeyboardUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const KxQKeyboardUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myZoomState = prefs->myZoomState;
  myRobotControlState = prefs->myRobotControlState;
  emit prefsChanged();
  return true;
}

KxQUserPrefs *KxQKeyboardUserPrefs::clone()
{
  auto *copy = new KxQKeyboardUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQKeyboardUserPrefs::createDefault()
{
  return new KxQKeyboardUserPrefs(false);
}

QString KxQKeyboardUserPrefs::settingsGroup()
{
  return QStringLiteral("/KeyboardPrefs");
}

void KxQKeyboardUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/zoomState"), myZoomState);
  settings->setValue(QStringLiteral("/robotControlState"), myRobotControlState);
}

void KxQKeyboardUserPrefs::doReadState(QSettings *settings)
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
  myZoomState = zoomState;
}

void KxQKeyboardUserPrefs::setRobotControlState(int robotControlState)
{
  myRobotControlState = robotControlState;
}

QString KxQKeyboardUserPrefs::modifierText(int modifiers)
{
  const int shift = int(Qt::ShiftModifier);
  const int control = int(Qt::ControlModifier);
  const int alt = int(Qt::AltModifier);
  if (modifiers == shift)
    return QCoreApplication::translate("KxQKeyboardUserPrefs", "Shift");
  if (modifiers == control)
    return QCoreApplication::translate("KxQKeyboardUserPrefs", "Ctrl");
  if (modifiers == (control | shift))
    return QCoreApplication::translate("KxQKeyboardUserPrefs", "Ctrl-Shift");
  if (modifiers == alt)
    return QCoreApplication::translate("KxQKeyboardUserPrefs", "Alt");
  if (modifiers == (shift | alt))
    return QCoreApplication::translate("KxQKeyboardUserPrefs", "Shift-Alt");
  if (modifiers == (control | alt))
    return QCoreApplication::translate("KxQKeyboardUserPrefs", "Ctrl-Alt");
  if (modifiers == (control | shift | alt))
    return QCoreApplication::translate("KxQKeyboardUserPrefs", "Ctrl-Shift-Alt");
  return QString();
}

int KxQKeyboardUserPrefs::modifierKey(int modifier)
{
  switch (modifier)
  {
  case Qt::ShiftModifier:
    return Qt::Key_Shift;
  case Qt::ControlModifier:
    return Qt::Key_Control;
  case Qt::AltModifier:
    return Qt::Key_Alt;
  case Qt::MetaModifier:
    return Qt::Key_Meta;
  default:
    return -1;
  }
}

KxQKeyboardUserPrefs *KxQEnv::keyboardPrefs()
{
  auto *prefs = findChild<KxQKeyboardUserPrefs *>(QStringLiteral("keyboardPrefs"),
                                                  Qt::FindDirectChildrenOnly);
  if (prefs == nullptr)
    prefs = new KxQKeyboardUserPrefs(false, this, "keyboardPrefs");
  return prefs;
}
