#ifndef KXQROBOTCOMMANDER_H
#define KXQROBOTCOMMANDER_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQHasRobotId.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class KxQRobotCommanderUserPrefs;

/// Sends commands to one robot by command id (KxQRobotCommands). Abstract:
/// the connection-backed commanders derive from it. Signals are only emitted
/// from posted events, so they reach listeners in the commander's thread
/// whichever thread reported the change.
class KxQRobotCommander : public QObject, public KxQDestroyable, public KxQHasRobotId
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_COMMAND_ENABLED_CHANGED = 79518,
    SIGNAL_ROBOT_COMMAND_SENT = 79519,
    SIGNAL_CAMERA_COMMAND_SENT = 79520,
    SIGNAL_COMMAND_COMPLETE = 79521,
    SIGNAL_DESTROY = 79522
  };

  explicit KxQRobotCommander(int robotId);
  ~KxQRobotCommander() override;

  /// The commander of a robot's toolkit; null without a toolkit or commander.
  static KxQRobotCommander *getIt(int robotId);
  /// The key of a command id ("STOP" for 0); "<unknown>" beyond the table.
  static QString commandName(int commandId);

  int robotId() const override;
  void destroyLater() override;

  /// Whether the server offers the command.
  virtual bool isCommandAvailable(int commandId) = 0;
  /// Whether the server offers the command and has not disabled it.
  virtual bool isCommandEnabled(int commandId) = 0;

  // Commands the server defines by name
  virtual QStringList customCommands();
  virtual int customCommandCount();
  virtual bool isCommandValid(const QString &name);
  virtual bool isParamRequired(const QString &name);
  virtual QString commandDescription(const QString &name);

  /// True for the robot commands, ids 0 to 61.
  virtual bool isRobotCommand(int commandId);
  virtual int lastCommand();

  virtual void postCommandEnabledChanged(int commandId, bool isEnabled);
  virtual void postRobotCommandSent(int commandId);
  virtual void postCameraCommandSent(int commandId, const QString &cameraName);
  virtual void noteCommandSent(int commandId);
  virtual bool addCustomCommand(const QString &name, const QString &description,
                                bool isParamRequired);

  /// The commander mutex (recursive); the text names the caller.
  virtual void lock(const char *text);
  virtual void unlock(const char *text);

  // ---- Sending commands --------------------------------------------------
  // Commands by id, one operation per argument shape; true when the request
  // went out. Which ids an overload serves is the connection-backed
  // commander's; here nothing is sent (false). EXECUTE_MACRO and
  // PATROL_ROUTE take the name; EXECUTE_MACRO_TEMPLATE the name and the
  // argument text; PATROL_ROUTE_WITH_COUNT the route and the count;
  // PATROL_ROUTE_FROM_INDEX the route, the goal, its index and the count
  // (-1 endless).
  virtual bool isCameraCommandAvailable(int commandId, const QString &cameraName);
  /// A command the server defines by name, with its text argument.
  virtual bool sendCommand(const QString &requestName, const QString &argument);
  virtual bool sendCommand(const QString &requestName);
  virtual bool sendCommand(int commandId, double a, double b, double c, double d);
  virtual bool sendCommand(int commandId, int a, int b, int c);
  virtual bool sendCommand(int commandId, int a, int b);
  virtual bool sendCommand(int commandId, int value);
  virtual bool sendCommand(int commandId, const QString &text, int a, int b);
  virtual bool sendCommand(int commandId, const QString &text, int a, const QString &text2);
  virtual bool sendCommand(int commandId, const QString &text, int n);
  virtual bool sendCommand(int commandId, const QString &jobId, bool hasPriorities,
                           const QStringList &goals, const QList<int> &types,
                           const QList<int> &priorities);
  virtual bool sendCommand(int commandId, const QString &pickup, const QString &dropoff,
                           const QString &jobId, bool hasPickupPriority, bool hasDropoffPriority,
                           int pickupPriority, int dropoffPriority);
  virtual bool sendCommand(int commandId, const QString &s1, const QString &s2, int a, int b);
  virtual bool sendCommand(int commandId, const QString &s1, const QString &s2, int a);
  virtual bool sendCommand(int commandId, int type, const QString &value, const QString &text2,
                           const QString &text3, int code);
  virtual bool sendCommand(int commandId, int type, const QString &value, const QString &text2,
                           const QString &text3);
  virtual bool sendCommand(int commandId, const QString &s1, const QString &s2);
  virtual bool sendCommand(int commandId, const QString &text);
  virtual bool sendCommand(int commandId);
  virtual bool sendCameraCommand(int commandId, const QString &cameraName, double pan, double tilt,
                                 double zoom);
  /// Takes ownership of x and y.
  virtual bool sendCameraCommand(int commandId, const QString &cameraName, const QString &mode,
                                 QVariant *x, QVariant *y);
  virtual bool sendCameraCommand(int commandId, const QString &cameraName);
  /// The process-wide command preferences, made on first use.
  virtual KxQRobotCommanderUserPrefs *userPrefs(bool readState);
  // ---- End of sending commands -------------------------------------------

signals:
  void commandEnabledChanged(int robotId, int commandId, bool isEnabled);
  void robotCommandSent(int command);
  void cameraCommandSent(int command, QString cameraName);
  void commandComplete(int command, bool isSuccess);

protected:
  void customEvent(QEvent *event) override;

  struct CustomCommand
  {
    std::string name;
    std::string description;
    bool isParamRequired;
  };
  const CustomCommand *findCustomCommand(const QString &name);

  int myRobotId;
  int myLastCommand;
  std::recursive_mutex myMutex;
  std::map<std::string, CustomCommand> myCustomCommands;
  std::vector<std::string> myCustomCommandNames;
};

#endif // KXQROBOTCOMMANDER_H
