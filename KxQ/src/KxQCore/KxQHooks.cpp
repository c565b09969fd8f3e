#include "KxQCore/KxQHooks.h"

KxQHooks &KxQHooks::get()
{
  // Made on first use: the files that fill it in do so while the library's
  // statics are made, in no set order.
  static KxQHooks hooks;
  return hooks;
}

QObject *KxQHooks::mapDataOfRobot(int robotId)
{
  auto mapDataOf = get().robotMapData;
  return mapDataOf != nullptr ? mapDataOf(robotId) : nullptr;
}

bool KxQHooks::sendCommand(int robotId, int commandId, const QVariantList &args)
{
  auto send = get().sendRobotCommand;
  return send != nullptr && send(robotId, commandId, args);
}
