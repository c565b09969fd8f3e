#ifndef KXQKEYBOARDUSERPREFS_H
#define KXQKEYBOARDUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

/// The modifier chords of the map and video windows: the one for zooming
/// and the one for robot control.
class KxQKeyboardUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  /// With isReadingState the state is read at once and saved on quit.
  explicit KxQKeyboardUserPrefs(bool isReadingState, QObject *parent = nullptr,
                                const char *name = nullptr);
  ~KxQKeyboardUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual int zoomState();
  virtual int robotControlState();

  /// The name of a modifier chord for help texts ("Ctrl-Shift"); empty for
  /// a chord without a name.
  static QString modifierText(int modifiers);
  /// The key code of a single modifier; -1 for anything else.
  static int modifierKey(int modifier);

public slots:
  virtual void setZoomState(int zoomState);
  virtual void setRobotControlState(int robotControlState);

private:
  int myZoomState;
  int myRobotControlState;
};

#endif // KXQKEYBOARDUSERPREFS_H
