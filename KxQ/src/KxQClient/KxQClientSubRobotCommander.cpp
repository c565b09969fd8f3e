#include "KxQClient/KxQClientSubRobotCommander.h"

#include "KxQRobot/KxQRobotCommands.h"

KxQClientSubRobotCommander::KxQClientSubRobotCommander(int robotId, const QString &name,
                                                       KxClientBase *client,
                                                       QObject *parentCommander)
    : KxQClientRobotCommander(robotId, name, client),
      myParent(qobject_cast<KxQRobotCommander *>(parentCommander))
{
}

KxQClientSubRobotCommander::~KxQClientSubRobotCommander() = default;

// The parent is asked under this commander's mutex; it takes its own in
// turn, always in that order.

bool KxQClientSubRobotCommander::isCommandAvailable(int commandId)
{
  if (KxQClientRobotCommander::isCommandAvailable(commandId))
    return true;
  if (commandId != KxQRobotCommands::PAUSE_SCHEDULER &&
      commandId != KxQRobotCommands::RESUME_SCHEDULER)
    return false;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return !myParent.isNull() && myParent->isCommandAvailable(commandId);
}

bool KxQClientSubRobotCommander::isCommandEnabled(int commandId)
{
  if (KxQClientRobotCommander::isCommandAvailable(commandId))
    return KxQClientRobotCommander::isCommandEnabled(commandId);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return !myParent.isNull() && myParent->isCommandAvailable(commandId) &&
         myParent->isCommandEnabled(commandId);
}

bool KxQClientSubRobotCommander::isCommandValid(const QString &name)
{
  if (KxQClientRobotCommander::isCommandValid(name))
    return true;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return !myParent.isNull() && myParent->isCommandValid(name);
}

bool KxQClientSubRobotCommander::isParamRequired(const QString &name)
{
  if (KxQClientRobotCommander::isCommandValid(name))
    return KxQClientRobotCommander::isParamRequired(name);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return !myParent.isNull() && myParent->isCommandValid(name) && myParent->isParamRequired(name);
}

QString KxQClientSubRobotCommander::commandDescription(const QString &name)
{
  if (KxQClientRobotCommander::isCommandValid(name))
    return KxQClientRobotCommander::commandDescription(name);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!myParent.isNull() && myParent->isCommandValid(name))
    return myParent->commandDescription(name);
  return QString("");
}

QStringList KxQClientSubRobotCommander::customCommands()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myCustomCommands.isEmpty())
  {
    for (const QString &name : KxQClientRobotCommander::customCommands())
    {
      if (!name.isEmpty())
        myCustomCommands.append(name);
    }
    if (!myParent.isNull())
    {
      for (const QString &name : myParent->customCommands())
      {
        if (!name.isEmpty())
          myCustomCommands.append(name);
      }
    }
  }
  return myCustomCommands;
}

int KxQClientSubRobotCommander::customCommandCount()
{
  return customCommands().count();
}

template <class Send>
bool KxQClientSubRobotCommander::route(int commandId, Send send)
{
  // Availability on the own connection is the connection's, not the
  // widened one: a scheduler command only the parent offers goes there.
  if (KxQClientRobotCommander::isCommandAvailable(commandId))
    return send(static_cast<KxQRobotCommander *>(this), true);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myParent.isNull() || !myParent->isCommandAvailable(commandId))
    return false;
  return send(myParent.data(), false);
}

template <class Send>
bool KxQClientSubRobotCommander::routeByName(const QString &name, Send send)
{
  if (KxQClientRobotCommander::isCommandValid(name))
    return send(static_cast<KxQRobotCommander *>(this), true);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myParent.isNull() || !myParent->isCommandValid(name))
    return false;
  return send(myParent.data(), false);
}

// Each overload: the own send (the base class's) or the parent's same
// overload.
#define KXQ_ROUTED(call)                                                                           \
  [&](KxQRobotCommander *target, bool isOwn)                                                       \
  { return isOwn ? KxQClientRobotCommander::call : target->call; }

bool KxQClientSubRobotCommander::sendCommand(const QString &requestName, const QString &argument)
{
  return routeByName(requestName, KXQ_ROUTED(sendCommand(requestName, argument)));
}

bool KxQClientSubRobotCommander::sendCommand(const QString &requestName)
{
  return routeByName(requestName, KXQ_ROUTED(sendCommand(requestName)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, double a, double b, double c, double d)
{
  // A ratio drive goes on the own connection only: a drive through the
  // central server would lag behind the controls.
  return KxQClientRobotCommander::sendCommand(commandId, a, b, c, d);
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, int a, int b, int c)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, a, b, c)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, int a, int b)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, a, b)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, int value)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, value)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &text, int a, int b)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, text, a, b)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &text, int a,
                                             const QString &text2)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, text, a, text2)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &text, int n)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, text, n)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &jobId,
                                             bool hasPriorities, const QStringList &goals,
                                             const QList<int> &types, const QList<int> &priorities)
{
  return route(commandId,
               KXQ_ROUTED(sendCommand(commandId, jobId, hasPriorities, goals, types, priorities)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &pickup,
                                             const QString &dropoff, const QString &jobId,
                                             bool hasPickupPriority, bool hasDropoffPriority,
                                             int pickupPriority, int dropoffPriority)
{
  return route(commandId,
               KXQ_ROUTED(sendCommand(commandId, pickup, dropoff, jobId, hasPickupPriority,
                                      hasDropoffPriority, pickupPriority, dropoffPriority)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &s1, const QString &s2,
                                             int a, int b)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, s1, s2, a, b)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &s1, const QString &s2,
                                             int a)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, s1, s2, a)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, int type, const QString &value,
                                             const QString &text2, const QString &text3, int code)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, type, value, text2, text3, code)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, int type, const QString &value,
                                             const QString &text2, const QString &text3)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, type, value, text2, text3)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &s1, const QString &s2)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, s1, s2)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId, const QString &text)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId, text)));
}

bool KxQClientSubRobotCommander::sendCommand(int commandId)
{
  return route(commandId, KXQ_ROUTED(sendCommand(commandId)));
}

#undef KXQ_ROUTED
