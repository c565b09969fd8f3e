#ifndef KXQROBOTCOMMANDER_H
#define KXQROBOTCOMMANDER_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQHasRobotId.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <string>
#include <vector>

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
  static KxQRobotCommander* getIt(int robotId);
  /// The key of a command id ("STOP" for 0); "<unknown>" beyond the table.
  static QString commandName(int commandId);

  int robotId() const override;
  void destroyLater() override;

  /// Whether the server offers the command.
  virtual bool isCommandAvailable(int commandId) = 0;
  /// Whether the server offers the command and has not disabled it.
  virtual bool isCommandEnabled(int commandId) = 0;

  // Commands by id, one operation per argument shape; true when the
  // request went out. EXECUTE_MACRO and PATROL_ROUTE take the name;
  // EXECUTE_MACRO_TEMPLATE the name and the argument text;
  // PATROL_ROUTE_WITH_COUNT the route and the count; PATROL_ROUTE_FROM_INDEX
  // the route, the goal, its index and the count (-1 endless).
  virtual bool sendCommand(int commandId, int value) = 0;
  virtual bool sendCommand(int commandId, const QString& text, int value) = 0;
  virtual bool sendCommand(int commandId, const QString& text1, const QString& text2, int value1,
                           int value2) = 0;
  virtual bool sendCommand(int commandId, const QString& text1, const QString& text2) = 0;
  virtual bool sendCommand(int commandId, const QString& text) = 0;
  virtual bool sendCommand(int commandId) = 0;

  // Commands the server defines by name
  virtual QStringList customCommands();
  virtual int customCommandCount();
  virtual bool isCommandValid(const QString& name);
  virtual bool isParamRequired(const QString& name);
  virtual QString commandDescription(const QString& name);

  /// True for the robot commands, ids 0 to 61.
  virtual bool isRobotCommand(int commandId);
  virtual int lastCommand();

  virtual void postCommandEnabledChanged(int commandId, bool isEnabled);
  virtual void postRobotCommandSent(int commandId);
  virtual void postCameraCommandSent(int commandId, const QString& cameraName);
  virtual void noteCommandSent(int commandId);
  virtual bool addCustomCommand(const QString& name, const QString& description,
                                bool isParamRequired);

  /// The commander mutex (recursive); the text names the caller.
  virtual void lock(const char* text);
  virtual void unlock(const char* text);

signals:
  void commandEnabledChanged(int robotId, int commandId, bool isEnabled);
  void robotCommandSent(int command);
  void cameraCommandSent(int command, QString cameraName);
  void commandComplete(int command, bool isSuccess);

protected:
  void customEvent(QEvent* event) override;

  struct CustomCommand
  {
    std::string name;
    std::string description;
    bool isParamRequired;
  };
  const CustomCommand* findCustomCommand(const QString& name);

  int myRobotId;
  int myLastCommand;
  std::recursive_mutex myMutex;
  std::map<std::string, CustomCommand> myCustomCommands;
  std::vector<std::string> myCustomCommandNames;
};

#endif // KXQROBOTCOMMANDER_H
