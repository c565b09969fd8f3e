#include "KxQClient/KxQClientRobotUserPrefs.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQClientDataTypes.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtDebug>

#include <atomic>

namespace
{
const char *UNIT = "KxQClient/KxQClientRobotUserPrefs";

std::atomic<KxQClientRobotUserPrefs *> ourRobotUserPrefs{nullptr};

struct BuiltIn
{
  const char *type;
  int interval;
};

const BuiltIn BUILT_IN_INTERVALS[] = {
    {"robotData", 100},
    {"cameraData", 600},
    {"commMonitorData", 500},
    {"dockData", 300},
    {"locData", 500},
    {"mappingData", 1000},
    {"pathData", 500},
    {"videoData", 300},
    {"distRemaining", 300},
    {"slowVideoData", 1000},
    {"statusSafeDriveData", 300},
    {"pathPlannerStatus", 0},
    {"goalName", 0},
    {"autoDockInfo", 300},
    {"locState", 300},
    {"deliveryState", 300},
    {"audioRecLev", 4000},
    {"audioVolume", 4000},
};

const QChar LIST_SEPARATOR('|');

QString key(const QByteArray &type)
{
  return QStringLiteral("/") + QString::fromUtf8(type);
}
} // namespace

KxQClientRobotUserPrefs::KxQClientRobotUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name)
{
  for (const BuiltIn &entry : BUILT_IN_INTERVALS)
    myRecord.myIntervals.insert(QByteArray(entry.type), entry.interval);
  if (isRead)
  {
    readState();
    // Made at a robot's first connection, often on the GUI thread: the
    // defaults the store lacks are written there without waiting on the disk.
    saveStateInBackground();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQClientRobotUserPrefs::~KxQClientRobotUserPrefs() = default;

KxQClientRobotUserPrefs *KxQClientRobotUserPrefs::getIt()
{
  if (ourRobotUserPrefs.load() == nullptr)
  {
    static std::mutex mutex;
    std::lock_guard<std::mutex> locker(mutex);
    if (ourRobotUserPrefs.load() == nullptr)
    {
      KxQClientRobotUserPrefs *prefs = new KxQClientRobotUserPrefs(true);
      // Its posted signals are delivered on the GUI thread.
      QCoreApplication *app = QCoreApplication::instance();
      if (app != nullptr && prefs->thread() != app->thread())
        prefs->moveToThread(app->thread());
      ourRobotUserPrefs.store(prefs);
    }
  }
  return ourRobotUserPrefs.load();
}

int KxQClientRobotUserPrefs::builtInRequestInterval(const QString &type)
{
  const QByteArray name = type.toUtf8();
  for (const BuiltIn &entry : BUILT_IN_INTERVALS)
  {
    if (name == entry.type)
      return entry.interval;
  }
  return -1;
}

bool KxQClientRobotUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQClientRobotUserPrefs *source = qobject_cast<const KxQClientRobotUserPrefs *>(other);
  if (source == nullptr)
    return false;
  if (source == this)
    return true;
  Record from;
  {
    KxQClientRobotUserPrefs *mutableSource = const_cast<KxQClientRobotUserPrefs *>(source);
    std::lock_guard<std::recursive_mutex> sourceLock(mutableSource->myMutex);
    from = source->myRecord;
  }
  bool isChanged = false;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  for (auto it = from.myIntervals.constBegin(); it != from.myIntervals.constEnd(); ++it)
  {
    const int old = myRecord.myIntervals.value(it.key(), -1);
    if (old == it.value())
      continue;
    isChanged = true;
    if (old >= 0)
      qDebug("KxQClientRobotUserPrefs::setPrefs() %s interval changed = %i old = %i",
             it.key().constData(), it.value(), old);
    myRecord.myIntervals.insert(it.key(), it.value());
    postIntervalChanged(it.key(), it.value());
  }
  for (auto it = from.myDefaultIntervals.constBegin(); it != from.myDefaultIntervals.constEnd();
       ++it)
    myRecord.myDefaultIntervals.insert(it.key(), it.value());
  for (const QByteArray &type : myRecord.myIntervals.keys())
  {
    if (from.myIntervals.contains(type))
      continue;
    qDebug("KxQClientRobotUserPrefs::setPrefs() erasing %s", type.constData());
    myRecord.myIntervals.remove(type);
    isChanged = true;
  }
  const Record &to = myRecord;
  isChanged = isChanged || to.myIsTcpOnly != from.myIsTcpOnly ||
              to.myConnectTimeout != from.myConnectTimeout ||
              to.myIsCommMonitoring != from.myIsCommMonitoring ||
              to.myDegradedHeartbeat != from.myDegradedHeartbeat ||
              to.myFailedHeartbeat != from.myFailedHeartbeat ||
              to.myDegradedAck != from.myDegradedAck || to.myFailedAck != from.myFailedAck ||
              to.myUdpAckRatio != from.myUdpAckRatio ||
              to.myMissedVideoThreshold != from.myMissedVideoThreshold ||
              to.myBackupTimeout != from.myBackupTimeout ||
              to.myModerateFleetSize != from.myModerateFleetSize ||
              to.myLargeFleetSize != from.myLargeFleetSize ||
              to.myModerateFleetTimingMod != from.myModerateFleetTimingMod ||
              to.myLargeFleetTimingMod != from.myLargeFleetTimingMod;
  from.myIntervals = myRecord.myIntervals;
  from.myDefaultIntervals = myRecord.myDefaultIntervals;
  myRecord = from;
  if (isChanged)
    QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_PREFS_CHANGED));
  return true;
}

KxQUserPrefs *KxQClientRobotUserPrefs::clone()
{
  KxQClientRobotUserPrefs *copy = new KxQClientRobotUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQClientRobotUserPrefs::createDefault()
{
  KxQClientRobotUserPrefs *defaults = new KxQClientRobotUserPrefs(false);
  QMap<QByteArray, int> defaultIntervals;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    defaultIntervals = myRecord.myDefaultIntervals;
  }
  for (auto it = defaultIntervals.constBegin(); it != defaultIntervals.constEnd(); ++it)
  {
    const QString type = QString::fromUtf8(it.key());
    defaults->setDefaultRequestInterval(type, it.value());
    if (defaults->getRequestInterval(type) == -1)
      defaults->setRequestInterval(type, it.value());
  }
  return defaults;
}

QString KxQClientRobotUserPrefs::settingsGroup()
{
  return QStringLiteral("/Client");
}

int KxQClientRobotUserPrefs::getRequestInterval(const QString &type)
{
  if (type.isEmpty())
    return -1;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myRecord.myIntervals.value(type.toUtf8(), -1);
}

template <typename T>
T KxQClientRobotUserPrefs::getScalar(T Record::*field)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myRecord.*field;
}

template <typename T>
void KxQClientRobotUserPrefs::setScalar(T Record::*field, T value)
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myRecord.*field == value)
      return;
    myRecord.*field = value;
  }
  emit prefsChanged();
}

bool KxQClientRobotUserPrefs::isTcpOnly()
{
  return getScalar(&Record::myIsTcpOnly);
}

int KxQClientRobotUserPrefs::getConnectTimeout()
{
  return getScalar(&Record::myConnectTimeout);
}

QStringList KxQClientRobotUserPrefs::getRequestIntervalTypes()
{
  QList<QByteArray> types;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    types = myRecord.myIntervals.keys();
  }
  KxQClientDataTypes *dataTypes = KxQClientDataTypes::getIt();
  QStringList result;
  for (const QByteArray &type : types)
  {
    const QString name = QString::fromUtf8(type);
    if (!dataTypes->dataTypeFlag(name))
      result.append(name);
  }
  return result;
}

int KxQClientRobotUserPrefs::getDegradedHeartbeatThreshold()
{
  return getScalar(&Record::myDegradedHeartbeat);
}

int KxQClientRobotUserPrefs::getFailedHeartbeatThreshold()
{
  return getScalar(&Record::myFailedHeartbeat);
}

int KxQClientRobotUserPrefs::getDegradedAckThreshold()
{
  return getScalar(&Record::myDegradedAck);
}

int KxQClientRobotUserPrefs::getFailedAckThreshold()
{
  return getScalar(&Record::myFailedAck);
}

double KxQClientRobotUserPrefs::getUdpAckRatio()
{
  return getScalar(&Record::myUdpAckRatio);
}

int KxQClientRobotUserPrefs::getBackupTimeout()
{
  return getScalar(&Record::myBackupTimeout);
}

int KxQClientRobotUserPrefs::getMissedVideoThreshold()
{
  return getScalar(&Record::myMissedVideoThreshold);
}

int KxQClientRobotUserPrefs::getModerateFleetSize()
{
  return getScalar(&Record::myModerateFleetSize);
}

int KxQClientRobotUserPrefs::getLargeFleetSize()
{
  return getScalar(&Record::myLargeFleetSize);
}

float KxQClientRobotUserPrefs::getModerateFleetTimingMod()
{
  return getScalar(&Record::myModerateFleetTimingMod);
}

float KxQClientRobotUserPrefs::getLargeFleetTimingMod()
{
  return getScalar(&Record::myLargeFleetTimingMod);
}

void KxQClientRobotUserPrefs::setRequestInterval(const QString &type, int interval)
{
  if (type.isEmpty() || interval == getRequestInterval(type))
    return;
  const QByteArray name = type.toUtf8();
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    // A negative interval puts the kind back to its built-in value.
    myRecord.myIntervals.insert(name, interval < 0 ? builtInRequestInterval(type) : interval);
  }
  postIntervalChanged(name, interval);
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_PREFS_CHANGED));
}

void KxQClientRobotUserPrefs::setDefaultRequestInterval(const QString &type, int interval)
{
  if (type.isEmpty())
    return;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myRecord.myDefaultIntervals.insert(type.toUtf8(), interval);
}

void KxQClientRobotUserPrefs::setTcpOnly(bool isTcpOnly)
{
  setScalar(&Record::myIsTcpOnly, isTcpOnly);
}

void KxQClientRobotUserPrefs::setConnectTimeout(int secs)
{
  setScalar(&Record::myConnectTimeout, secs);
}

bool KxQClientRobotUserPrefs::isCommMonitoring()
{
  return getScalar(&Record::myIsCommMonitoring);
}

void KxQClientRobotUserPrefs::setCommMonitoring(bool isOn)
{
  setScalar(&Record::myIsCommMonitoring, isOn);
}

void KxQClientRobotUserPrefs::setDegradedHeartbeatThreshold(int msecs)
{
  setScalar(&Record::myDegradedHeartbeat, msecs);
}

void KxQClientRobotUserPrefs::setFailedHeartbeatThreshold(int msecs)
{
  setScalar(&Record::myFailedHeartbeat, msecs);
}

void KxQClientRobotUserPrefs::setDegradedAckThreshold(int msecs)
{
  setScalar(&Record::myDegradedAck, msecs);
}

void KxQClientRobotUserPrefs::setFailedAckThreshold(int msecs)
{
  setScalar(&Record::myFailedAck, msecs);
}

void KxQClientRobotUserPrefs::setUdpAckRatio(double r)
{
  setScalar(&Record::myUdpAckRatio, r);
}

void KxQClientRobotUserPrefs::setBackupTimeout(int min)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myRecord.myBackupTimeout = min;
}

void KxQClientRobotUserPrefs::readIntervals(const QStringList &types, QSettings *settings)
{
  for (const QString &type : types)
  {
    const QByteArray name = type.toUtf8();
    const int current = getRequestInterval(type);
    const int interval = settings->value(key(name), current).toInt();
    qDebug("KxQClientRobotUserPrefs::readIntervals() type = %s interval %d ", name.constData(),
           interval);
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myRecord.myIntervals.insert(name, interval);
  }
}

void KxQClientRobotUserPrefs::doReadState(QSettings *settings)
{
  DerivedSettings *derived = dynamic_cast<DerivedSettings *>(settings);
  if (!KXQ_ASSERT(derived != NULL, UNIT))
    return;
  const QStringList customTypes =
      derived->readStringList(QStringLiteral("/customTypes"), LIST_SEPARATOR, nullptr);
  settings->beginGroup(QStringLiteral("/Intervals"));
  readIntervals(KxQClientDataTypes::getIt()->dataTypeNames(), settings);
  readIntervals(customTypes, settings);
  settings->endGroup();

  setTcpOnly(settings->value(QStringLiteral("/isTcpOnly"), isTcpOnly()).toBool());
  setConnectTimeout(
      settings->value(QStringLiteral("/connectTimeout"), getConnectTimeout()).toInt());
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  Record &r = myRecord;
  r.myMissedVideoThreshold =
      settings->value(QStringLiteral("/missedVideoThreshold"), r.myMissedVideoThreshold).toInt();
  r.myBackupTimeout = settings->value(QStringLiteral("/backupTimeout"), r.myBackupTimeout).toInt();

  settings->beginGroup(QStringLiteral("/Monitor"));
  r.myIsCommMonitoring =
      settings->value(QStringLiteral("/isCommMonitoring"), r.myIsCommMonitoring).toBool();
  r.myDegradedHeartbeat =
      settings->value(QStringLiteral("/degradedHeartbeat"), r.myDegradedHeartbeat).toInt();
  r.myFailedHeartbeat =
      settings->value(QStringLiteral("/failedHeartbeat"), r.myFailedHeartbeat).toInt();
  r.myDegradedAck = settings->value(QStringLiteral("/degradedAck"), r.myDegradedAck).toInt();
  r.myFailedAck = settings->value(QStringLiteral("/failedAck"), r.myFailedAck).toInt();
  r.myUdpAckRatio = derived->readDouble(QStringLiteral("/udpAckRatio2"), r.myUdpAckRatio, nullptr);
  settings->endGroup();

  settings->beginGroup(QStringLiteral("/FleetMods"));
  r.myModerateFleetSize =
      settings->value(QStringLiteral("/moderateFleetSize"), r.myModerateFleetSize).toInt();
  r.myLargeFleetSize =
      settings->value(QStringLiteral("/largeFleetSize"), r.myLargeFleetSize).toInt();
  r.myModerateFleetTimingMod = float(derived->readDouble(
      QStringLiteral("/moderateFleetTimingMod"), double(r.myModerateFleetTimingMod), nullptr));
  r.myLargeFleetTimingMod = float(derived->readDouble(QStringLiteral("/largeFleetTimingMod"),
                                                      double(r.myLargeFleetTimingMod), nullptr));
  settings->endGroup();
}

void KxQClientRobotUserPrefs::doSaveState(QSettings *settings)
{
  Record r;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    r = myRecord;
  }
  KxQClientDataTypes *dataTypes = KxQClientDataTypes::getIt();
  QStringList customTypes;
  for (const QByteArray &type : r.myIntervals.keys())
  {
    if (dataTypes->isUnlistedName(QString::fromUtf8(type)))
      customTypes.append(QString::fromUtf8(type));
  }
  DerivedSettings *derived = dynamic_cast<DerivedSettings *>(settings);
  if (derived != nullptr)
    derived->writeStringList(QStringLiteral("/customTypes"), customTypes, LIST_SEPARATOR);
  else
    settings->setValue(QStringLiteral("/customTypes"), customTypes.join(LIST_SEPARATOR));

  settings->beginGroup(QStringLiteral("/Intervals"));
  for (auto it = r.myIntervals.constBegin(); it != r.myIntervals.constEnd(); ++it)
  {
    const QString type = QString::fromUtf8(it.key());
    if (dataTypes->dataTypeFlag(type) && !dataTypes->isUnlistedName(type))
      continue;
    if (it.value() < 0)
      settings->remove(key(it.key()));
    else
    {
      qDebug("KxQClientRobotUserPrefs::doSaveState() type = %s interval %d ", it.key().constData(),
             it.value());
      settings->setValue(key(it.key()), it.value());
    }
  }
  settings->endGroup();

  settings->setValue(QStringLiteral("/isTcpOnly"), r.myIsTcpOnly);
  settings->setValue(QStringLiteral("/connectTimeout"), r.myConnectTimeout);
  settings->setValue(QStringLiteral("/missedVideoThreshold"), r.myMissedVideoThreshold);
  settings->setValue(QStringLiteral("/backupTimeout"), r.myBackupTimeout);
  settings->beginGroup(QStringLiteral("/Monitor"));
  settings->setValue(QStringLiteral("/isCommMonitoring"), r.myIsCommMonitoring);
  settings->setValue(QStringLiteral("/degradedHeartbeat"), r.myDegradedHeartbeat);
  settings->setValue(QStringLiteral("/failedHeartbeat"), r.myFailedHeartbeat);
  settings->setValue(QStringLiteral("/degradedAck"), r.myDegradedAck);
  settings->setValue(QStringLiteral("/failedAck"), r.myFailedAck);
  settings->setValue(QStringLiteral("/udpAckRatio2"), r.myUdpAckRatio);
  settings->endGroup();
  settings->beginGroup(QStringLiteral("/FleetMods"));
  settings->setValue(QStringLiteral("/moderateFleetSize"), r.myModerateFleetSize);
  settings->setValue(QStringLiteral("/largeFleetSize"), r.myLargeFleetSize);
  settings->setValue(QStringLiteral("/moderateFleetTimingMod"),
                     QString::number(double(r.myModerateFleetTimingMod)));
  settings->setValue(QStringLiteral("/largeFleetTimingMod"),
                     QString::number(double(r.myLargeFleetTimingMod)));
  settings->endGroup();
}

void KxQClientRobotUserPrefs::postIntervalChanged(const QByteArray &type, int interval)
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_REQUEST_INTERVAL_CHANGED,
                                                           new QVariant(QString::fromUtf8(type)),
                                                           new QVariant(interval)));
}

void KxQClientRobotUserPrefs::customEvent(QEvent *event)
{
  if (event == nullptr || event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQUserPrefs::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  switch (signalEvent->mySignalCode)
  {
  case SIGNAL_PREFS_CHANGED:
    emit prefsChanged();
    break;
  case SIGNAL_REQUEST_INTERVAL_CHANGED:
    if (!KXQ_ASSERT_TEXT(
            (signalEvent->myArg1 != nullptr) && (signalEvent->myArg2 != nullptr),
            "(signalEvent->getSignalParam() != NULL) && (signalEvent->getSignalParam2() != NULL)",
            UNIT))
      break;
    emit requestIntervalChanged(signalEvent->myArg1->toString(), signalEvent->myArg2->toInt());
    break;
  default:
    KxQUserPrefs::customEvent(event);
    break;
  }
}
