#ifndef KXQJOYSTICKUSERPREFS_H
#define KXQJOYSTICKUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

/// The joystick preferences: camera flip and the mode.
class KxQJoystickUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  /// With isReadingState the state is read at once and saved on quit.
  explicit KxQJoystickUserPrefs(bool isReadingState, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~KxQJoystickUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual bool isCameraFlip();
  virtual int mode();

public slots:
  virtual void setCameraFlip(bool isCameraFlip);
  virtual void setMode(int mode);

signals:
  void cameraFlipChanged(bool isCameraFlip);
  void modeChanged(int mode);

private:
  bool myIsCameraFlip;
  int myMode;
};

#endif // KXQJOYSTICKUSERPREFS_H
