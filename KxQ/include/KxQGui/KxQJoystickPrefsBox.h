#ifndef KXQJOYSTICKPREFSBOX_H
#define KXQJOYSTICKPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

#include <QPointer>

class KxQCheckBox;
class KxQJoystickUserPrefs;

/// The "&Joystick" preferences page: the camera fly mode.
class KxQJoystickPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  KxQJoystickPrefsBox(KxQJoystickUserPrefs *prefs, QWidget *parent = nullptr,
                      const char *name = nullptr);
  ~KxQJoystickPrefsBox() override;

  QString title() override;
  KxQUserPrefs *targetPrefs() override;
  void setUserPrefs(KxQUserPrefs *prefs) override;
  virtual void setPrefs(KxQUserPrefs *prefs);
  virtual void bindPrefs(KxQJoystickUserPrefs *prefs);
  virtual KxQJoystickUserPrefs *joystickPrefs();

  KxQCheckBox *flipCheckBox() const { return myFlipCheck; }

private:
  KxQCheckBox *myFlipCheck;
  QPointer<KxQJoystickUserPrefs> myBoundPrefs;
};

#endif // KXQJOYSTICKPREFSBOX_H
