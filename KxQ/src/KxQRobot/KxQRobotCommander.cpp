#include "KxQRobot/KxQRobotCommander.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QtDebug>

#include <atomic>

namespace
{
const char *UNIT = "KxQRobot/KxQRobotCommander";

std::atomic<KxQRobotCommanderUserPrefs *> ourUserPrefs{nullptr};

std::mutex &userPrefsMutex()
{
  static std::mutex mutex;
  return mutex;
}
} // namespace

KxQRobotCommander::KxQRobotCommander(int robotId)
    : QObject(nullptr), myRobotId(robotId), myLastCommand(-1)
{
}

KxQRobotCommander::~KxQRobotCommander() = default;

KxQRobotCommander *KxQRobotCommander::getIt(int robotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
}

QString KxQRobotCommander::commandName(int commandId)
{
  if (unsigned(commandId) > unsigned(KxQRobotCommands::LAST_STD_COMMAND))
    return QStringLiteral("<unknown>");
  const QMetaEnum meta = QMetaEnum::fromType<KxQRobotCommands::Commands>();
  return QString::fromLatin1(meta.valueToKey(commandId));
}

int KxQRobotCommander::robotId() const
{
  return myRobotId;
}

void KxQRobotCommander::destroyLater()
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_DESTROY));
  deleteLater();
}

const KxQRobotCommander::CustomCommand *KxQRobotCommander::findCustomCommand(const QString &name)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  auto it = myCustomCommands.find(name.toStdString());
  return it != myCustomCommands.end() ? &it->second : nullptr;
}

QStringList KxQRobotCommander::customCommands()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QStringList names;
  for (const std::string &name : myCustomCommandNames)
    names.append(QString::fromStdString(name));
  return names;
}

int KxQRobotCommander::customCommandCount()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return int(myCustomCommandNames.size());
}

bool KxQRobotCommander::isCommandValid(const QString &name)
{
  return !name.isEmpty() && findCustomCommand(name) != nullptr;
}

bool KxQRobotCommander::isParamRequired(const QString &name)
{
  if (name.isEmpty())
    return false;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const CustomCommand *info = findCustomCommand(name);
  if (!KXQ_ASSERT(info != NULL, UNIT))
    return false;
  return info->isParamRequired;
}

QString KxQRobotCommander::commandDescription(const QString &name)
{
  if (name.isEmpty())
    return QString("");
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const CustomCommand *info = findCustomCommand(name);
  if (!KXQ_ASSERT(info != NULL, UNIT))
    return QString("");
  return QString::fromStdString(info->description);
}

bool KxQRobotCommander::isRobotCommand(int commandId)
{
  return unsigned(commandId) <= unsigned(KxQRobotCommands::LAST_ROBOT_COMMAND);
}

int KxQRobotCommander::lastCommand()
{
  return myLastCommand;
}

void KxQRobotCommander::postCommandEnabledChanged(int commandId, bool isEnabled)
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_COMMAND_ENABLED_CHANGED,
                                                           new QVariant(commandId),
                                                           new QVariant(isEnabled)));
}

void KxQRobotCommander::postRobotCommandSent(int commandId)
{
  QCoreApplication::postEvent(
      this, new KxQEmitSignalEvent(SIGNAL_ROBOT_COMMAND_SENT, new QVariant(commandId)));
}

void KxQRobotCommander::postCameraCommandSent(int commandId, const QString &cameraName)
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_CAMERA_COMMAND_SENT,
                                                           new QVariant(commandId),
                                                           new QVariant(cameraName)));
}

void KxQRobotCommander::noteCommandSent(int commandId)
{
  myLastCommand = commandId;
  postRobotCommandSent(commandId);
}

bool KxQRobotCommander::addCustomCommand(const QString &name, const QString &description,
                                         bool isParamRequired)
{
  if (name.isEmpty())
    return false;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const std::string key = name.toStdString();
  if (myCustomCommands.count(key) > 0)
  {
    qDebug("KxQRobotCommander::addCustomCommand(%s, %i) already added", key.c_str(),
           isParamRequired ? 1 : 0);
    return false;
  }
  myCustomCommands[key] = CustomCommand{key, description.toStdString(), isParamRequired};
  myCustomCommandNames.push_back(key);
  return true;
}

void KxQRobotCommander::lock(const char *)
{
  myMutex.lock();
}

void KxQRobotCommander::unlock(const char *)
{
  myMutex.unlock();
}

void KxQRobotCommander::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  KxQEmitSignalEvent *signalEvent = event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE)
                                        ? dynamic_cast<KxQEmitSignalEvent *>(event)
                                        : nullptr;
  const int code = signalEvent != nullptr ? signalEvent->mySignalCode : 0;
  if (signalEvent == nullptr || code < SIGNAL_COMMAND_ENABLED_CHANGED || code > SIGNAL_DESTROY)
  {
    QObject::customEvent(event);
    return;
  }
  const QVariant *arg1 = signalEvent->myArg1;
  const QVariant *arg2 = signalEvent->myArg2;
  const int id = arg1 != nullptr ? arg1->toInt() : -1;
  switch (code)
  {
  case SIGNAL_COMMAND_ENABLED_CHANGED:
    if (id >= 0)
      emit commandEnabledChanged(myRobotId, id, arg2 != nullptr ? arg2->toBool() : true);
    break;
  case SIGNAL_ROBOT_COMMAND_SENT:
    if (id >= 0)
      emit robotCommandSent(id);
    break;
  case SIGNAL_CAMERA_COMMAND_SENT:
    if (id >= 0)
      emit cameraCommandSent(id, arg2 != nullptr ? arg2->toString() : QString(""));
    break;
  case SIGNAL_COMMAND_COMPLETE:
    if (id >= 0)
      emit commandComplete(id, arg2 != nullptr ? arg2->toBool() : false);
    break;
  case SIGNAL_DESTROY:
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    emit destroyed(nullptr);
    emit destroyed(this);
    disconnect();
    break;
  }
  }
}

// ---- Sending commands ------------------------------------------------------

bool KxQRobotCommander::isCameraCommandAvailable(int, const QString &)
{
  return false;
}

bool KxQRobotCommander::sendCommand(const QString &, const QString &)
{
  return false;
}

bool KxQRobotCommander::sendCommand(const QString &)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, double, double, double, double)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, int, int, int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, int, int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &, int, int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &, int, const QString &)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &, int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &, bool, const QStringList &,
                                    const QList<int> &, const QList<int> &)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &, const QString &, const QString &, bool,
                                    bool, int, int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &, const QString &, int, int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &, const QString &, int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, int, const QString &, const QString &, const QString &,
                                    int)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, int, const QString &, const QString &, const QString &)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &, const QString &)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int, const QString &)
{
  return false;
}

bool KxQRobotCommander::sendCommand(int)
{
  return false;
}

bool KxQRobotCommander::sendCameraCommand(int, const QString &, double, double, double)
{
  return false;
}

bool KxQRobotCommander::sendCameraCommand(int, const QString &, const QString &, QVariant *x,
                                          QVariant *y)
{
  delete x;
  delete y;
  return false;
}

bool KxQRobotCommander::sendCameraCommand(int, const QString &)
{
  return false;
}

KxQRobotCommanderUserPrefs *KxQRobotCommander::userPrefs(bool readState)
{
  if (ourUserPrefs.load() == nullptr)
  {
    std::lock_guard<std::mutex> locker(userPrefsMutex());
    if (ourUserPrefs.load() == nullptr)
      ourUserPrefs.store(new KxQRobotCommanderUserPrefs(readState));
  }
  return ourUserPrefs.load();
}
