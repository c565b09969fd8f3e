#include "KxQGui/KxQJoystickPrefsBox.h"

#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQJoystick.h"
#include "KxQGui/KxQJoystickUserPrefs.h"

#include <QBoxLayout>

KxQJoystickPrefsBox::KxQJoystickPrefsBox(KxQJoystickUserPrefs *prefs, QWidget *parent,
                                         const char *name)
    : KxQUserPrefsBox(prefs, parent, name), myFlipCheck(nullptr)
{
  KxQJoystickUserPrefs *copy = prefs;
  if (copy == nullptr)
  {
    copy = new KxQJoystickUserPrefs(false, this);
    copy->setPrefs(targetPrefs());
    KxQUserPrefsBox::setUserPrefs(copy);
  }
  if (layout() != nullptr)
  {
    layout()->setContentsMargins(15, 15, 15, 15);
    layout()->setSpacing(20);
  }
  myFlipCheck = new KxQCheckBox(tr("Fly mode for camera"), this, "flipYCheck");
  if (auto *box = qobject_cast<QBoxLayout *>(layout()))
  {
    box->addWidget(myFlipCheck);
    box->addStretch();
  }
  bindPrefs(copy);
}

KxQJoystickPrefsBox::~KxQJoystickPrefsBox() = default;

QString KxQJoystickPrefsBox::title()
{
  return tr("&Joystick");
}

KxQUserPrefs *KxQJoystickPrefsBox::targetPrefs()
{
  KxQJoystick *joystick = KxQJoystick::getIt();
  return joystick != nullptr ? joystick->getUserPrefs(true) : nullptr;
}

void KxQJoystickPrefsBox::setUserPrefs(KxQUserPrefs *prefs)
{
  KxQUserPrefsBox::setUserPrefs(prefs);
  setPrefs(prefs);
}

void KxQJoystickPrefsBox::setPrefs(KxQUserPrefs *prefs)
{
  bindPrefs(qobject_cast<KxQJoystickUserPrefs *>(prefs));
}

void KxQJoystickPrefsBox::bindPrefs(KxQJoystickUserPrefs *prefs)
{
  if (!myBoundPrefs.isNull() && myFlipCheck != nullptr)
    disconnect(myFlipCheck, nullptr, myBoundPrefs.data(), nullptr);
  myBoundPrefs = prefs;
  if (myFlipCheck != nullptr)
  {
    if (prefs == nullptr)
      myFlipCheck->setChecked(false);
    else
    {
      myFlipCheck->setChecked(prefs->isCameraFlip());
      connect(myFlipCheck, SIGNAL(toggled(bool)), prefs, SLOT(setCameraFlip(bool)));
    }
  }
  setEnabled(prefs != nullptr);
}

KxQJoystickUserPrefs *KxQJoystickPrefsBox::joystickPrefs()
{
  return myBoundPrefs.data();
}
