#ifndef KXQJOYSTICK_H
#define KXQJOYSTICK_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQModalJoystick.h"

#include <QList>
#include <QObject>
#include <QPointer>

class KxJoystickDevice;
class KxJoystickSource;
class KxQJoystickUserPrefs;
class KxQRobotCommander;
class QTimer;

/// The process-wide joystick manager: polls a joystick on a timer (every
/// 2000 ms while none is found, 100 ms while one is), reports when one is
/// plugged in or lost, and hands each poll to the current mode. Buttons 5
/// and 6 step through the registered modes.
class KxQJoystick : public QObject, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    NULL_MODE_ID = KxQModalJoystick::NULL_MODE_ID,
    CONNECTED_INTERVAL = 100,
    SEARCH_INTERVAL = 2000
  };

  /// The manager, made on first use (following the current robot).
  static KxQJoystick *getIt();
  /// Makes getIt return this manager (tests); null goes back to the
  /// process's own.
  static void setIt(KxQJoystick *joystick);

  /// source: where readings come from; null reads the system's joysticks.
  /// A given source is not owned.
  explicit KxQJoystick(bool isFollowingCurrentRobot, KxJoystickSource *source = nullptr);
  ~KxQJoystick() override;

  int robotId() const override;
  virtual KxQJoystickUserPrefs *getUserPrefs(bool isReadingState);
  virtual bool isConnected();
  virtual int currentModeId();
  virtual QList<int> modeIds();
  virtual KxQModalJoystick *findMode(int modeId);
  virtual void addMode(KxQModalJoystick *mode);
  virtual bool removeMode(int modeId, bool isDeleting);
  virtual void removeAllModes(bool isDeleting);

  KxJoystickDevice *device() const { return myDevice; }
  QTimer *pollTimer() const { return myTimer; }

signals:
  void connectionChanged(bool isConnected);
  void modeChanged(int modeId);

public slots:
  virtual void handleJoystick();
  virtual void setCurrentMode(int modeId);
  void setRobotId(int robotId) override;

private:
  int indexOfMode(int modeId) const;

  KxJoystickDevice *myDevice;
  bool myIsConnected;
  QTimer *myTimer;
  QList<KxQModalJoystick *> myModes;
  int myCurrentIndex;
  bool myHasDriven;
  bool myIsStopped;
  int myRobotId;
  QPointer<KxQRobotCommander> myCommander;
  QPointer<KxQJoystickUserPrefs> myPrefs;
};

#endif // KXQJOYSTICK_H
