// The command requests: which overload serves which command, the packet of
// each, its trace, its log message and its follow-up request.

#include "KxQClient/KxQClientRobotCommander.h"

#include "KxQClientRobotCommanderConnection.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotCommands.h"

#include "base/KxLog.h"
#include "base/KxUtil.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotCommander";
typedef KxQRobotCommands Cmd;

std::unique_ptr<KxNetPacket> newPacket()
{
  return std::unique_ptr<KxNetPacket>(new KxNetPacket(KxQClientRobotCommander::PACKET_CAPACITY));
}

/// The priority as the messages show it.
QString priorityText(bool hasPriority, int priority)
{
  return hasPriority ? QString::number(priority) : QStringLiteral("default");
}
} // namespace

bool KxQClientRobotCommander::prepare(int commandId, QByteArray *name, bool isWarnEmpty)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr && myImpl, "myClient != NULL", UNIT))
    return false;
  auto it = myImpl->myNames.find(commandId);
  *name = it != myImpl->myNames.end() ? QByteArray(it->second.c_str()) : QByteArray();
  if (name->isEmpty())
  {
    if (isWarnEmpty)
      KxQ::assertWarning("!KxQ::isStringEmpty(packetName)", UNIT, __LINE__);
    return false;
  }
  return true;
}

QByteArray KxQClientRobotCommander::requiredSecondName(int commandId)
{
  auto it = myImpl->mySecondNames.find(commandId);
  const QByteArray second =
      it != myImpl->mySecondNames.end() ? QByteArray(it->second.c_str()) : QByteArray();
  if (second.isEmpty())
    KxQ::assertWarning("!KxQ::isStringEmpty(secondPacketName)", UNIT, __LINE__);
  return second;
}

void KxQClientRobotCommander::request(const QByteArray &name, KxNetPacket *packet, bool isQuiet)
{
  myClient->requestOnce(name.constData(), packet, isQuiet);
}

void KxQClientRobotCommander::trace(const char *format, ...)
{
  if (!myImpl || !myImpl->myIsTrace)
    return;
  char buffer[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  qDebug("KxQClientRobotCommander::sendCommand (%s): %s", myName.toUtf8().constData(), buffer);
}

void KxQClientRobotCommander::message(const QString &text)
{
  KxLog::log(KxLog::Normal, "%s", text.toUtf8().constData());
}

void KxQClientRobotCommander::sendSecond(int commandId)
{
  auto it = myImpl->mySecondNames.find(commandId);
  if (it != myImpl->mySecondNames.end() && !it->second.empty())
    myClient->requestOnce(it->second.c_str(), nullptr, false);
}

// ---------------------------------------------------------------------------
// By request name (commands the server defines)
// ---------------------------------------------------------------------------

bool KxQClientRobotCommander::sendCommand(const QString &requestName, const QString &argument)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return false;
  const QByteArray name = requestName.toUtf8();
  auto packet = newPacket();
  packet->strToBuf(argument.toUtf8().constData());
  request(name, packet.get());
  // A text-server log command is traced even with tracing off.
  const bool isLogCommand = requestName == QLatin1String("TeskCommand") &&
                            argument.startsWith(QLatin1String("log "), Qt::CaseInsensitive);
  if (isLogCommand && (!myImpl || !myImpl->myIsTrace))
    qDebug("KxQClientRobotCommander::sendCommand (%s): %s(%s)", myName.toUtf8().constData(),
           name.constData(), argument.toUtf8().constData());
  else
    trace("%s(%s)", name.constData(), argument.toUtf8().constData());
  noteCommandSent(Cmd::FIRST_USER_COMMAND);
  return true;
}

bool KxQClientRobotCommander::sendCommand(const QString &requestName)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return false;
  const QByteArray name = requestName.toUtf8();
  request(name, nullptr);
  trace("%s", name.constData());
  noteCommandSent(Cmd::FIRST_USER_COMMAND);
  return true;
}

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

bool KxQClientRobotCommander::sendCommand(int commandId, double a, double b, double c, double d)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) || commandId != Cmd::RATIO_DRIVE)
    return false;
  const double values[4] = {a, b, c, d};
  bool isRepeat = myImpl->myHasLastDrive;
  for (int i = 0; i < 4 && isRepeat; ++i)
    isRepeat = std::fabs(values[i] - myImpl->myLastDrive[i]) <= KxUtil::epsilon();
  if (!isRepeat)
  {
    std::copy(values, values + 4, myImpl->myLastDrive);
    myImpl->myIsRepeatLogged = false;
  }
  auto packet = newPacket();
  for (double value : values)
    packet->doubleToBuf(value);
  // A repeat (the drive controls send one every cycle) goes out quietly.
  request(name, packet.get(), isRepeat);
  myImpl->myHasLastDrive = true;
  if (!isRepeat)
    trace("%s(%f, %f, %f, %f)", name.constData(), a, b, c, d);
  else if (!myImpl->myIsRepeatLogged)
  {
    trace("%s(%f, %f, %f, %f) is repeating...", name.constData(), a, b, c, d);
    myImpl->myIsRepeatLogged = myImpl->myIsTrace;
  }
  noteCommandSent(commandId);
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, int a, int b, int c)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) ||
      (commandId != Cmd::GO_TO_POINT && commandId != Cmd::LOCALIZE_TO_POINT))
    return false;
  auto packet = newPacket();
  packet->byte4ToBuf(a);
  packet->byte4ToBuf(b);
  packet->byte4ToBuf(c);
  request(name, packet.get());
  trace("%s(%i, %i, %i)", name.constData(), a, b, c);
  noteCommandSent(commandId);
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, int a, int b)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name))
    return false;
  auto packet = newPacket();
  switch (commandId)
  {
  case Cmd::DRIVE:
    // The controls pass rotation first; the request carries translation
    // first.
    packet->byte2ToBuf(int16_t(b));
    packet->byte2ToBuf(int16_t(a));
    request(name, packet.get());
    trace("%s(%i, %i)", name.constData(), b, a);
    break;
  case Cmd::GO_TO_POINT:
    packet->byte4ToBuf(a);
    packet->byte4ToBuf(b);
    request(name, packet.get());
    trace("%s(%i, %i)", name.constData(), a, b);
    break;
  case Cmd::STOP_SAFETY_TEST:
    packet->byte2ToBuf(int16_t(a));
    packet->byteToBuf(int8_t(b));
    request(name, packet.get());
    trace("%s(%i, %i)", name.constData(), a, b);
    break;
  default:
    return false;
  }
  noteCommandSent(commandId);
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, int value)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name))
    return false;
  auto packet = newPacket();
  int written = value;
  switch (commandId)
  {
  case Cmd::RESUME_SCHEDULER:
  case Cmd::SET_SAFE_DRIVE:
  case Cmd::SET_AUTO_DOCK:
    written = value != 0 ? 1 : 0;
    packet->byteToBuf(int8_t(written));
    break;
  case Cmd::STARTUP_POSTPONE_RESTART:
    // A delay beyond the request's range becomes its largest value, not its
    // low bits.
    written = std::max(0, std::min(value, int(MAX_RESTART_DELAY)));
    packet->uByte2ToBuf(uint16_t(written));
    break;
  case Cmd::START_SAFETY_TEST:
  case Cmd::DOMINOR_DEBUGREPLAY_SETABS_TIMESECS:
  case Cmd::DOMINOR_DEBUGREPLAY_SETREL_TIMESECS:
    packet->byte2ToBuf(int16_t(value));
    break;
  case Cmd::SAFETY_LASER_TEST_DRIVE:
    packet->byteToBuf(int8_t(value));
    break;
  default:
    return false;
  }
  request(name, packet.get());
  trace("%s(%i)", name.constData(), written);
  noteCommandSent(commandId);
  sendSecond(commandId);
  return true;
}

// ---------------------------------------------------------------------------
// Texts and numbers
// ---------------------------------------------------------------------------

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &text, int a, int b)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) || commandId != Cmd::QUEUE_MODIFY)
    return false;
  if (!KXQ_ASSERT_TEXT(a == 6, "p2 == 6", UNIT))
    return false;
  auto packet = newPacket();
  packet->strToBuf(text.toUtf8().constData());
  packet->byteToBuf(int8_t(a));
  packet->byte4ToBuf(b);
  request(name, packet.get());
  trace("%s (%s, %i, %i)", name.constData(), text.toUtf8().constData(), a, b);
  noteCommandSent(commandId);
  sendSecond(commandId);
  message(QStringLiteral("QueueModify priority %1 %2 %3").arg(text).arg(a).arg(b));
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &text, int a,
                                          const QString &text2)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) || commandId != Cmd::QUEUE_MODIFY)
    return false;
  if (!KXQ_ASSERT_TEXT(a == 5, "p2 == 5", UNIT))
    return false;
  auto packet = newPacket();
  packet->strToBuf(text.toUtf8().constData());
  packet->byteToBuf(int8_t(a));
  packet->strToBuf(text2.toUtf8().constData());
  request(name, packet.get());
  trace("%s (%s, %i, %s)", name.constData(), text.toUtf8().constData(), a,
        text2.toUtf8().constData());
  noteCommandSent(commandId);
  sendSecond(commandId);
  message(QStringLiteral("QueueModify goal name %1 %2 %3").arg(text).arg(a).arg(text2));
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &text, int n)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name))
    return false;
  auto packet = newPacket();
  packet->strToBuf(text.toUtf8().constData());
  QString messageText;
  switch (commandId)
  {
  case Cmd::PATROL_ROUTE_WITH_COUNT:
    packet->byte4ToBuf(n);
    messageText = QStringLiteral("Patrolling %1 %2 time(s)").arg(text).arg(n);
    break;
  case Cmd::WRITE_TO_ROBOT_LOG:
    packet->byteToBuf(int8_t(n));
    messageText = QStringLiteral("Logging '%1' with log level %2").arg(text).arg(n);
    break;
  case Cmd::SET_DIGITAL_OUTPUT:
  {
    const QByteArray ioName = n != 0 ? QByteArray(myImpl->mySecondNames[commandId].c_str()) : name;
    if (!KXQ_ASSERT_TEXT(!ioName.isEmpty(), "!KxQ::isStringEmpty(ioPacketName)", UNIT))
      return false;
    name = ioName;
    break;
  }
  default:
    return false;
  }
  request(name, packet.get());
  trace("%s (%s, %i)", name.constData(), text.toUtf8().constData(), n);
  noteCommandSent(commandId);
  if (!messageText.isEmpty())
    message(messageText);
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &jobId, bool hasPriorities,
                                          const QStringList &goals, const QList<int> &types,
                                          const QList<int> &priorities)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) || commandId != Cmd::QUEUE_MULTI)
    return false;
  if (!KXQ_ASSERT_TEXT(goals.count() == types.count(), "ls3.count() == lp4.count()", UNIT) ||
      !KXQ_ASSERT_TEXT(types.count() == priorities.count(), "lp4.count() == lp5.count()", UNIT))
    return false;
  QString messageText = QStringLiteral("Requesting queue-multi job ID = ") + jobId;
  auto packet = newPacket();
  packet->byte4ToBuf(goals.count());
  packet->byteToBuf(hasPriorities ? 1 : 0);
  packet->strToBuf(jobId.toUtf8().constData());
  for (int i = 0; i < goals.count(); ++i)
  {
    const QString priority = priorityText(hasPriorities, priorities.at(i));
    if (types.at(i) == 1)
      messageText +=
          QStringLiteral(" pick-up at ") + goals.at(i) + QStringLiteral(" priority = ") + priority;
    else if (types.at(i) == 2)
      messageText +=
          QStringLiteral(" drop-off at ") + goals.at(i) + QStringLiteral(" priority = ") + priority;
    packet->strToBuf(goals.at(i).toUtf8().constData());
    packet->byteToBuf(int8_t(types.at(i)));
    packet->byte4ToBuf(priorities.at(i));
  }
  request(name, packet.get());
  for (int i = 0; i < goals.count(); ++i)
    trace("%s(%s, %i, %i, %i, %s)", name.constData(), jobId.toUtf8().constData(),
          int(hasPriorities), types.at(i), priorities.at(i), goals.at(i).toUtf8().constData());
  noteCommandSent(commandId);
  message(messageText);
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &pickup,
                                          const QString &dropoff, const QString &jobId,
                                          bool hasPickupPriority, bool hasDropoffPriority,
                                          int pickupPriority, int dropoffPriority)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) || commandId != Cmd::QUEUE_PICKUPDROPOFF)
    return false;
  auto packet = newPacket();
  packet->strToBuf(pickup.toUtf8().constData());
  packet->strToBuf(dropoff.toUtf8().constData());
  packet->byteToBuf(hasPickupPriority ? 1 : 0);
  packet->byteToBuf(hasDropoffPriority ? 1 : 0);
  packet->byte4ToBuf(pickupPriority);
  packet->byte4ToBuf(dropoffPriority);
  packet->strToBuf(jobId.toUtf8().constData());
  request(name, packet.get());
  trace("%s(%s, %i, %i, %s, %i, %i, %s)", name.constData(), pickup.toUtf8().constData(),
        int(hasPickupPriority), pickupPriority, dropoff.toUtf8().constData(),
        int(hasDropoffPriority), dropoffPriority, jobId.toUtf8().constData());
  noteCommandSent(commandId);
  message(QStringLiteral("Requesting pick-up drop-off job ID = ") + jobId +
          QStringLiteral(" pick-up at ") + pickup + QStringLiteral(" priority = ") +
          priorityText(hasPickupPriority, pickupPriority) + QStringLiteral(" drop-off at ") +
          dropoff + QStringLiteral(" priority = ") +
          priorityText(hasDropoffPriority, dropoffPriority));
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &s1, const QString &s2,
                                          int a, int b)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name))
    return false;
  auto packet = newPacket();
  switch (commandId)
  {
  case Cmd::PATROL_ROUTE_FROM_INDEX:
    packet->strToBuf(s1.toUtf8().constData());
    packet->byte4ToBuf(b);
    packet->strToBuf(s2.toUtf8().constData());
    packet->byte2ToBuf(int16_t(a));
    request(name, packet.get());
    trace("%s(%s, %s, %i, %i)", name.constData(), s1.toUtf8().constData(), s2.toUtf8().constData(),
          a, b);
    noteCommandSent(commandId);
    message(QStringLiteral("Patrolling route ") + s1 + QStringLiteral(" starting at ") + s2 +
            QStringLiteral(" (index #") + QString::number(a) + QStringLiteral(") count = ") +
            QString::number(b));
    return true;
  case Cmd::QUEUE_PICKUP:
  case Cmd::QUEUE_DROPOFF:
    packet->strToBuf(s1.toUtf8().constData());
    packet->byteToBuf(int8_t(a));
    packet->byte4ToBuf(b);
    packet->strToBuf(s2.toUtf8().constData());
    request(name, packet.get());
    trace("%s(%s, %i, %i, %s)", name.constData(), s1.toUtf8().constData(), a, b,
          s2.toUtf8().constData());
    noteCommandSent(commandId);
    message((commandId == Cmd::QUEUE_PICKUP ? QStringLiteral("Requesting pick-up at ")
                                            : QStringLiteral("Requesting drop-off at ")) +
            s1 + QStringLiteral(" job ID = ") + s2 + QStringLiteral(" priority = ") +
            priorityText(a != 0, b));
    return true;
  default:
    return false;
  }
}

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &s1, const QString &s2,
                                          int a)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) || commandId != Cmd::GO_TO_INDEXED_ROUTE_GOAL)
    return false;
  const QByteArray second = requiredSecondName(commandId);
  if (second.isEmpty())
    return false;
  auto packet = newPacket();
  packet->strToBuf(s1.toUtf8().constData());
  request(name, packet.get());
  trace("%s(%s)", name.constData(), s1.toUtf8().constData());
  packet->empty();
  packet->strToBuf(s2.toUtf8().constData());
  packet->byte2ToBuf(int16_t(a));
  request(second, packet.get());
  trace("%s(%s, %i)", second.constData(), s2.toUtf8().constData(), a);
  noteCommandSent(commandId);
  message(QStringLiteral("Going to goal ") + s2 + QStringLiteral(" (index #") + QString::number(a) +
          QStringLiteral(") in route ") + s1);
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, int type, const QString &value,
                                          const QString &text2, const QString &text3, int code)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) || commandId != Cmd::QUEUE_CANCEL)
    return false;
  auto packet = newPacket();
  packet->byteToBuf(int8_t(type));
  packet->strToBuf(value.toUtf8().constData());
  packet->strToBuf(text2.toUtf8().constData());
  packet->strToBuf(text3.toUtf8().constData());
  packet->byteToBuf(int8_t(code));
  request(name, packet.get());
  trace("%s(%i, %s, %s, %s, %i)", name.constData(), type, value.toUtf8().constData(),
        text2.toUtf8().constData(), text3.toUtf8().constData(), code);
  noteCommandSent(commandId);
  sendSecond(commandId);
  message(QStringLiteral("Queue cancel ") + QString::number(type) + QStringLiteral(" = ") + value +
          QStringLiteral("(") + text3 + QStringLiteral(" ") + QString::number(code) +
          QStringLiteral(")"));
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, int type, const QString &value,
                                          const QString &text2, const QString &text3)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name) || commandId != Cmd::QUEUE_CANCEL_LOCAL)
    return false;
  auto packet = newPacket();
  packet->byteToBuf(int8_t(type));
  packet->strToBuf(value.toUtf8().constData());
  packet->strToBuf(text2.toUtf8().constData());
  packet->strToBuf(text3.toUtf8().constData());
  request(name, packet.get());
  trace("%s(%i, %s, %s, %s)", name.constData(), type, value.toUtf8().constData(),
        text2.toUtf8().constData(), text3.toUtf8().constData());
  noteCommandSent(commandId);
  sendSecond(commandId);
  message(QStringLiteral("Queue cancel ") + QString::number(type) + QStringLiteral(" = ") + value +
          QStringLiteral("(") + text3 + QStringLiteral(")"));
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &s1, const QString &s2)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name))
    return false;
  auto packet = newPacket();
  switch (commandId)
  {
  case Cmd::EXECUTE_MACRO_TEMPLATE:
    packet->strToBuf(s1.toUtf8().constData());
    packet->strToBuf(s2.toUtf8().constData());
    request(name, packet.get());
    trace("%s(%s, %s)", name.constData(), s1.toUtf8().constData(), s2.toUtf8().constData());
    noteCommandSent(commandId);
    message(QStringLiteral("Executing macro template ") + s1 + QStringLiteral("(") + s2 +
            QStringLiteral(")"));
    return true;
  case Cmd::GO_TO_ROUTE_GOAL:
  {
    const QByteArray second = requiredSecondName(commandId);
    if (second.isEmpty())
      return false;
    packet->strToBuf(s1.toUtf8().constData());
    request(name, packet.get());
    trace("%s(%s)", name.constData(), s1.toUtf8().constData());
    packet->empty();
    packet->strToBuf(s2.toUtf8().constData());
    request(second, packet.get());
    trace("%s(%s)", second.constData(), s2.toUtf8().constData());
    noteCommandSent(commandId);
    message(QStringLiteral("Going to goal ") + s2 + QStringLiteral(" in route ") + s1);
    return true;
  }
  case Cmd::CALL_TO_DELIVER:
  case Cmd::CHANGE_DELIVERY:
  case Cmd::CANCEL_DELIVERY:
  {
    packet->strToBuf(s1.toUtf8().constData());
    packet->strToBuf(s2.toUtf8().constData());
    packet->dataToBuf(myImpl->myKey, int(sizeof(myImpl->myKey)));
    request(name, packet.get());
    trace("%s(%s, %s)", name.constData(), s1.toUtf8().constData(), s2.toUtf8().constData());
    noteCommandSent(commandId);
    sendSecond(commandId);
    if (commandId == Cmd::CALL_TO_DELIVER)
      message(QStringLiteral("Call to deliver from ") + s1 + QStringLiteral(" to ") + s2);
    else if (commandId == Cmd::CHANGE_DELIVERY)
      message(QStringLiteral("Changing ") + s1 + QStringLiteral(" delivery destination to ") + s2);
    else
      message(QStringLiteral("Cancelling delivery from ") + s1 + QStringLiteral(" to ") + s2);
    return true;
  }
  default:
    return false;
  }
}

bool KxQClientRobotCommander::sendCommand(int commandId, const QString &text)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name))
    return false;
  auto packet = newPacket();
  QString messageText;
  bool isNoted = true;
  switch (commandId)
  {
  case Cmd::GO_TO_GOAL:
    messageText = QStringLiteral("Going to goal ") + text;
    break;
  case Cmd::EXECUTE_MACRO:
    messageText = QStringLiteral("Executing macro ") + text;
    break;
  case Cmd::PATROL_ROUTE:
    messageText = QStringLiteral("Patrolling ") + text;
    break;
  case Cmd::RESUME_PATROL_ROUTE:
    messageText = QStringLiteral("Resuming patrol of ") + text;
    break;
  case Cmd::START_MAPPING:
    messageText = QStringLiteral("Starting map ") + text;
    break;
  case Cmd::SET_MESSAGE_OF_THE_DAY:
    messageText = QStringLiteral("Set Message of the Day ") + text;
    isNoted = false;
    // Its reply reports whether the robot took the message.
    if (mySetMOTDHandler == nullptr)
    {
      mySetMOTDHandler = new Handler(this, &KxQClientRobotCommander::handleSetMOTDPacket);
      myClient->addHandler(name.constData(), mySetMOTDHandler);
    }
    break;
  case Cmd::ACKNOWLEDGE_FAULT:
    messageText = QStringLiteral("Acknowledging fault: ") + text;
    break;
  case Cmd::SET_SELF_ID:
    messageText = QStringLiteral("Set self ID ") + text;
    break;
  case Cmd::SET_NEAREST_GOAL:
    messageText = QStringLiteral("Set nearest goal ") + text;
    break;
  case Cmd::TESK:
    messageText = QStringLiteral("Sending TESK command: ") + text;
    break;
  case Cmd::AUDIO_SAY:
    isNoted = false;
    break;
  default:
    return false;
  }
  QByteArray second;
  if (commandId == Cmd::PATROL_ROUTE)
  {
    second = requiredSecondName(commandId);
    if (second.isEmpty())
      return false;
  }
  if (commandId == Cmd::ACKNOWLEDGE_FAULT)
  {
    // A null fault acknowledges every fault.
    packet->byteToBuf(text.isNull() ? 1 : 0);
    packet->strToBuf(text.isNull() ? "" : text.toUtf8().constData());
  }
  else
    packet->strToBuf(text.toUtf8().constData());
  request(name, packet.get());
  trace("%s(%s)", name.constData(), text.toUtf8().constData());
  if (!second.isEmpty())
  {
    request(second, nullptr);
    trace("%s", second.constData());
  }
  if (isNoted)
    noteCommandSent(commandId);
  if (!messageText.isEmpty())
    message(messageText);
  return true;
}

bool KxQClientRobotCommander::sendCommand(int commandId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QByteArray name;
  if (!prepare(commandId, &name, false))
    return false;
  switch (commandId)
  {
  case Cmd::STARTUP_RESTART_NOW:
  {
    auto packet = newPacket();
    packet->uByte2ToBuf(0);
    request(name, packet.get());
    break;
  }
  case Cmd::STOP:
  case Cmd::HOME:
  case Cmd::FOLLOW:
  case Cmd::WANDER:
  case Cmd::TOUR_GOALS:
  case Cmd::DOCK:
  case Cmd::UNDOCK:
  case Cmd::STAY:
  case Cmd::GO:
  case Cmd::PAUSE_SCHEDULER:
  case Cmd::RESET_TO_HOME:
  case Cmd::RELOAD_CONFIG:
  case Cmd::CANCEL_WAIT:
  case Cmd::CANCEL_PAUSE:
  case Cmd::ENABLE_MOTORS:
  case Cmd::SHUTDOWN:
  case Cmd::STOP_MAPPING:
  case Cmd::DEBUG_LOG_START:
  case Cmd::DEBUG_LOG_RESTART:
  case Cmd::DEBUG_LOG_STOP:
  case Cmd::DOMINOR_DEBUGREPLAY_RUN:
  case Cmd::DOMINOR_DEBUGREPLAY_PAUSE:
    request(name, nullptr);
    break;
  default:
    return false;
  }
  trace("%s", name.constData());
  noteCommandSent(commandId);
  return true;
}

// ---------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------

bool KxQClientRobotCommander::sendCameraCommand(int commandId, const QString &cameraName,
                                                double pan, double tilt, double zoom)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!KXQ_ASSERT_TEXT(hasCameraCollection(), "myImpl->myCameraCollection != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myClient != nullptr && myImpl, "myClient != NULL", UNIT))
    return false;
  bool hundredths = true;
  const QByteArray name = findCameraPacketName(commandId, cameraName, &hundredths).toUtf8();
  if (name.isEmpty())
    return false;
  auto packet = newPacket();
  for (double value : {pan, tilt, zoom})
  {
    if (hundredths)
      packet->byte2ToBuf(int16_t(int(value * 100)));
    else
      packet->byteToBuf(int8_t(int(value)));
  }
  request(name, packet.get());
  if (myImpl->myIsTrace)
    qDebug("KxQClientRobotCommander::sendCameraCommand (%s): %s (%f, %f, %f)",
           myName.toUtf8().constData(), name.constData(), pan, tilt, zoom);
  postCameraCommandSent(commandId, cameraName);
  return true;
}

bool KxQClientRobotCommander::sendCameraCommand(int commandId, const QString &cameraName,
                                                const QString &mode, QVariant *x, QVariant *y)
{
  std::unique_ptr<QVariant> xOwned(x);
  std::unique_ptr<QVariant> yOwned(y);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!KXQ_ASSERT_TEXT(hasCameraCollection(), "myImpl->myCameraCollection != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myClient != nullptr && myImpl, "myClient != NULL", UNIT))
    return false;
  const QByteArray name = findCameraPacketName(commandId, cameraName, nullptr).toUtf8();
  if (name.isEmpty())
    return false;
  auto packet = newPacket();
  packet->strToBuf(mode.toUtf8().constData());
  if (mode == QLatin1String("LookAtPoint"))
  {
    // Looking at a point needs the point: without it nothing is sent, and
    // that is no success.
    if (x == nullptr || y == nullptr)
    {
      qDebug("KxQClientRobotCommander::sendCameraCommand: %s x y coords not specified",
             name.constData());
      return false;
    }
    bool isXGood = false;
    bool isYGood = false;
    const int xValue = x->toInt(&isXGood);
    const int yValue = y->toInt(&isYGood);
    if (!isXGood || !isYGood)
      return false;
    packet->byte4ToBuf(xValue);
    packet->byte4ToBuf(yValue);
  }
  request(name, packet.get());
  if (myImpl->myIsTrace)
    qDebug("KxQClientRobotCommander::sendCameraCommand (%s): %s", myName.toUtf8().constData(),
           name.constData());
  postCameraCommandSent(commandId, cameraName);
  return true;
}

bool KxQClientRobotCommander::sendCameraCommand(int commandId, const QString &cameraName)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (!KXQ_ASSERT_TEXT(hasCameraCollection(), "myImpl->myCameraCollection != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myClient != nullptr && myImpl, "myClient != NULL", UNIT))
    return false;
  // A camera without a reset request is reset by an absolute move to 0, 0, 0:
  // that request needs its three values.
  if (commandId == KxQRobotCommands::RESET_CAMERA &&
      cameraCommandName(cameraName, QStringLiteral("resetCamera")).isEmpty())
    return sendCameraCommand(KxQRobotCommands::SET_CAMERA_ABSOLUTE, cameraName, 0.0, 0.0, 0.0);
  const QByteArray name = findCameraPacketName(commandId, cameraName, nullptr).toUtf8();
  if (name.isEmpty())
    return false;
  request(name, nullptr);
  if (myImpl->myIsTrace)
    qDebug("KxQClientRobotCommander::sendCameraCommand (%s): %s", myName.toUtf8().constData(),
           name.constData());
  postCameraCommandSent(commandId, cameraName);
  return true;
}
