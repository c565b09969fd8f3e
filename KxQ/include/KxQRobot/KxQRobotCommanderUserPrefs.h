#ifndef KXQROBOTCOMMANDERUSERPREFS_H
#define KXQROBOTCOMMANDERUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"

/// The user's preferences for commanding robots (group "/RobotCmdPrefs"):
/// keyboard drive velocities, throttle, the keyboard drive send interval and,
/// per robot command, whether it needs confirming before it is sent.
class KxQRobotCommanderUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  enum
  {
    /// Command ids run from 0 to KxQRobotCommands::LAST_STD_COMMAND.
    COMMAND_COUNT = KxQRobotCommands::LAST_STD_COMMAND + 1,
    MIN_THROTTLE_RATIO = 0,
    MAX_THROTTLE_RATIO = 100
  };

  explicit KxQRobotCommanderUserPrefs(bool isRead = true, QObject *parent = nullptr,
                                      const char *name = nullptr);
  ~KxQRobotCommanderUserPrefs() override;

  /// The settings key of a command's confirmation flag; null for an id
  /// without a key.
  static const char *settingsKeyOfCommand(int commandId);

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  virtual int forwardKeyVelocity();
  virtual int reverseKeyVelocity();
  virtual int turnKeyVelocity();
  virtual int keyThrottleRatio();
  virtual int keyDriveSendInterval();
  virtual bool isConfirmCommand(int commandId);
  /// Only the nine changeable commands take a flag (true); others: false.
  virtual bool setConfirmCommand(int commandId, bool isConfirm);

public slots:
  virtual void resetAllConfirmCommands();
  virtual void setForwardKeyVelocity(int vel);
  virtual void setReverseKeyVelocity(int vel);
  virtual void setTurnKeyVelocity(int vel);
  virtual void setKeyThrottleRatio(int r);
  virtual void setKeyDriveSendInterval(int interval);

private:
  void setVelocity(int *field, int vel);

  int myForwardKeyVelocity;
  int myReverseKeyVelocity;
  int myTurnKeyVelocity;
  int myKeyThrottleRatio;
  int myKeyDriveSendInterval;
  bool myIsConfirm[COMMAND_COUNT];
};

#endif // KXQROBOTCOMMANDERUSERPREFS_H
