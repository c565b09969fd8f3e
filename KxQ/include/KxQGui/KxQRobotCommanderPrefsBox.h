#ifndef KXQROBOTCOMMANDERPREFSBOX_H
#define KXQROBOTCOMMANDERPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

#include <QPointer>

class KxQLabelSlider;
class KxQRobotCommanderUserPrefs;

/// The "&Keyboard" preferences page: the robot speed in per cent when the
/// current robot drives by ratio, else the three arrow-key velocities. It
/// edits a private copy; the dialog's save copies it into the shared
/// robot command preferences.
class KxQRobotCommanderPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  KxQRobotCommanderPrefsBox(KxQRobotCommanderUserPrefs *prefs, QWidget *parent = nullptr,
                            const char *name = nullptr);
  ~KxQRobotCommanderPrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs *prefs) override;
  KxQUserPrefs *targetPrefs() override;

  virtual void bindPrefs(KxQRobotCommanderUserPrefs *prefs);
  virtual KxQRobotCommanderUserPrefs *commanderPrefs();

  KxQLabelSlider *forwardSlider() const { return myForwardSlider; }
  KxQLabelSlider *reverseSlider() const { return myReverseSlider; }
  KxQLabelSlider *turnSlider() const { return myTurnSlider; }
  KxQLabelSlider *throttleSlider() const { return myThrottleSlider; }

private:
  KxQLabelSlider *myForwardSlider;
  KxQLabelSlider *myReverseSlider;
  KxQLabelSlider *myTurnSlider;
  KxQLabelSlider *myThrottleSlider;
  QPointer<KxQRobotCommanderUserPrefs> myBoundPrefs;
};

#endif // KXQROBOTCOMMANDERPREFSBOX_H
