#ifndef KXQHOOKS_H
#define KXQHOOKS_H

#include <QVariantList>

class KxQMainWindowUserPrefs;
class KxQRobotServerUserPrefs;
class KxQRobotToolkit;
class QObject;

/// Calls that the folders at the bottom of the library (the environment,
/// task data, argument models) make into the folders above them. Each is
/// set while the library's statics are made, by a source file of the folder
/// it reaches that is linked wherever an object of that kind can be made;
/// while one is unset, the caller answers as if there were no such object
/// (no toolkit, no commander, no network thread).
struct KxQHooks
{
  /// The ids of the commands task data send (the values of KxQRobotCommands).
  enum TaskCommand
  {
    EXECUTE_MACRO = 11,
    EXECUTE_MACRO_TEMPLATE = 12,
    PATROL_ROUTE = 13,
    PATROL_ROUTE_WITH_COUNT = 14,
    PATROL_ROUTE_FROM_INDEX = 15
  };

  /// The map data category a route's edit marks (KxQMapData::ROUTE_INFO_DATA).
  enum MapCategory
  {
    ROUTE_INFO_DATA = 8
  };

  /// Makes the toolkit of no robot (KxQNullRobotToolkit), which answers
  /// for robot id 0.
  KxQRobotToolkit *(*makeNullRobotToolkit)() = nullptr;
  /// The map data (a KxQMapData) of a robot's toolkit (KxQRobotToolkit::getIt
  /// and its getMapData); null without a toolkit.
  QObject *(*robotMapData)(int robotId) = nullptr;
  /// Marks a data category of a map data edited (KxQMapData::setEdited).
  void (*setMapEdited)(QObject *mapData, int category) = nullptr;
  /// Sends a command through the robot's commander (KxQRobotCommander::getIt)
  /// with the arguments of one of its sendCommand overloads: (text),
  /// (text, text), (text, int) or (text, text, int, int). False, with nothing
  /// sent, when the robot has no commander.
  bool (*sendRobotCommand)(int robotId, int commandId, const QVariantList &args) = nullptr;

  /// Stops the network thread that serves the robot connections
  /// (KxQClientBaseManager::stopIt); it is joined as the application goes.
  void (*stopNetworkThread)() = nullptr;
  /// Moves the network thread's loop off the idle class for the shutdown
  /// (KxQClientBaseManager::hurryIt), so that a busy machine does not
  /// starve the closing of the connections.
  void (*hurryNetworkThread)() = nullptr;
  /// Has a robot's map loaded afresh from the robot when its map producer
  /// reads it from its connection; the map name is for the log.
  void (*reloadRobotMap)(KxQRobotToolkit *toolkit, const char *mapName) = nullptr;
  /// Makes the robot-server preferences (reading the settings now).
  KxQRobotServerUserPrefs *(*makeRobotServerUserPrefs)(QObject *parent, const char *name) = nullptr;
  /// The main window's minimize-memory option.
  bool (*isMinimizeMemory)(KxQMainWindowUserPrefs *prefs) = nullptr;

  /// The one set of calls of the process.
  static KxQHooks &get();

  /// robotMapData's answer; null while it is unset.
  static QObject *mapDataOfRobot(int robotId);
  /// sendRobotCommand's answer; false while it is unset.
  static bool sendCommand(int robotId, int commandId, const QVariantList &args);
};

#endif // KXQHOOKS_H
