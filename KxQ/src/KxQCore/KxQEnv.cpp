#include "KxQCore/KxQEnv.h"

#include "KxQClient/KxQLog.h"
#include "KxQClient/KxQLogUserPrefs.h"
#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQRobot/KxQNullRobotToolkit.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "base/KxLog.h"
#include "base/OxnLogHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QtDebug>

#include <atomic>
#include <mutex>
#include <map>
#include <set>

namespace
{
const char* UNIT = "KxQCore/KxQEnv";

std::atomic<KxQEnv*> ourEnv{nullptr};

// Standard locks: visible to the thread checker, unlike Qt's recursive ones.
std::recursive_mutex& envCreateMutex()
{
  static std::recursive_mutex mutex;
  return mutex;
}

QByteArray prefixOf(int robotId)
{
  return QByteArray(KxQ::robotName(robotId));
}

// The rank of toolkits by registry order is the robot id; walk helpers below
// take a snapshot of live toolkits under the environment lock.
} // namespace

class KxQEnvPrivate
{
public:
  ~KxQEnvPrivate() { qDebug("KxQEnvPrivate::~KxQEnvPrivate()"); }

  std::map<int, QPointer<KxQRobotToolkit>> myIdToToolkitMap;
  QList<QPointer<KxQRobotToolkit>> myDeleteList;
  std::set<int> myClearedIds;
  QTimer* myToolkitTimer = nullptr;
  QTimer* myMemoryTimer = nullptr;
  QTimer* myLogTimer = nullptr;
  OxnLogHelper* myLogHelper = nullptr;
  QtMessageHandler myPrevMessageHandler = nullptr;
  bool myIsPrevMessageHandlerKept = false;
  bool myIsLogInit = false;
};

KxQEnv* KxQEnv::getIt()
{
  if (ourEnv.load() == nullptr)
  {
    std::lock_guard<std::recursive_mutex> locker(envCreateMutex());
    if (ourEnv.load() == nullptr)
    {
      static bool isPostRoutineAdded = false;
      KxQEnv* env = new KxQEnv();
      // Its timers and slots belong to the GUI thread, whoever asks first.
      QCoreApplication* app = QCoreApplication::instance();
      if (app != nullptr && QThread::currentThread() != app->thread())
        env->moveToThread(app->thread());
      ourEnv.store(env);
      if (!isPostRoutineAdded)
      {
        qAddPostRoutine(&KxQEnv::deleteAtExit);
        isPostRoutineAdded = true;
      }
    }
  }
  return ourEnv.load();
}

void KxQEnv::deleteIt()
{
  std::lock_guard<std::recursive_mutex> locker(envCreateMutex());
  KxQEnv* env = ourEnv.exchange(nullptr);
  if (env != nullptr)
    env->deleteLater();
}

void KxQEnv::deleteAtExit()
{
  std::lock_guard<std::recursive_mutex> locker(envCreateMutex());
  KxQEnv* env = ourEnv.exchange(nullptr);
  delete env;
}

KxQEnv::KxQEnv()
  : QObject(nullptr), myImpl(new KxQEnvPrivate()),
    myCurrentRobotId(KxQ::NULL_ROBOT_ID), myRobotIdCounter(0), myIsShuttingDown(false),
    myIsChangingRobot(false), myIsRobotChangePending(false), myPendingRobotId(0),
    myPendingRobotTimer(nullptr), myNullToolkit(nullptr),
    myOrganization(tr("Zephyrtron").toStdString()), mySettingsFormat(QSettings::NativeFormat),
    mySettingsScope(QSettings::UserScope), myCentralServerName(tr("Dominor Manager")),
    myCentralServerShortName(tr("Dominor")), myMainWindowUserPrefs(nullptr),
    myLogUserPrefs(nullptr), myPrevLogUserPrefs(nullptr), myUserNameUserPrefs(nullptr),
    myHasLogFileError(false)
{
  myImpl->myToolkitTimer = new QTimer(this);
  myImpl->myToolkitTimer->setObjectName(QStringLiteral("EnvToolkitTimer"));
  myImpl->myToolkitTimer->setSingleShot(true);
  connect(myImpl->myToolkitTimer, SIGNAL(timeout()), this, SLOT(handleToolkitTimeout()));
  qDebug("KxQEnv::ctor() created timer: name = %s, id = %i", "EnvToolkitTimer",
         myImpl->myToolkitTimer->timerId());

  myImpl->myLogTimer = new QTimer(this);
  myImpl->myLogTimer->setObjectName(QStringLiteral("EnvLogTimer"));
  connect(myImpl->myLogTimer, SIGNAL(timeout()), this, SLOT(handleLogTimeout()));
  myImpl->myLogTimer->start(3600000);

  myImpl->myMemoryTimer = new QTimer(this);
  myImpl->myMemoryTimer->setObjectName(QStringLiteral("EnvMemoryTimer"));
  myImpl->myMemoryTimer->setSingleShot(true);
  connect(myImpl->myMemoryTimer, SIGNAL(timeout()), this, SLOT(handleMemoryTimeout()));
}

KxQEnv::~KxQEnv()
{
  qDebug("KxQEnv::dtor() timer %s, id = %i", "EnvToolkitTimer",
         myImpl->myToolkitTimer->timerId());
  myImpl->myToolkitTimer->stop();
  myImpl->myLogTimer->stop();
  myImpl->myMemoryTimer->stop();
  // The preference objects are children of the environment and go with it.
  if (myNullToolkit != nullptr)
    myNullToolkit->deleteLater();
  if (myImpl->myLogHelper != nullptr)
  {
    // The log must stop writing through the helper before it goes.
    KxLog::init(KxLog::StdOut, KxLog::getLevel(), "", false, false, false, nullptr);
    delete myImpl->myLogHelper;
    myImpl->myLogHelper = nullptr;
  }
  delete myImpl;
  myImpl = nullptr;
}

bool KxQEnv::isShuttingDown()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myIsShuttingDown;
}

// ---------------------------------------------------------------------------
// Identity and settings
// ---------------------------------------------------------------------------

void KxQEnv::setOrganization(const QString& organization)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myOrganization = organization.toStdString();
}

QString KxQEnv::organization()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myOrganization);
}

void KxQEnv::setAppName(const QString& appName)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myAppName = appName.toStdString();
}

QString KxQEnv::appName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myAppName);
}

void KxQEnv::setVersion(const QString& version)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myVersion = version.toStdString();
}

QString KxQEnv::version()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myVersion);
}

void KxQEnv::setHelpFileName(const QString& fileName)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myHelpFileName = fileName.toStdString();
}

QString KxQEnv::helpFileName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myHelpFileName);
}

DerivedSettings* KxQEnv::createSettings(QSettings::Format format, QSettings::Scope scope,
                                        const QString& organization)
{
  QString app = appName();
  if (app.isEmpty())
  {
    qDebug("KxQEnv::createSettings setAppName not called; using default");
    app = QStringLiteral("KestrixQt");
  }
  const QString org = organization.isEmpty() ? this->organization() : organization;
  return new DerivedSettings(format, scope, org, app);
}

QSettings* KxQEnv::createSettings()
{
  return createSettings(QSettings::Format(settingsFormat()), QSettings::Scope(settingsScope()),
                        QString());
}

int KxQEnv::settingsFormat()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return mySettingsFormat;
}

void KxQEnv::setSettingsFormat(int format)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  mySettingsFormat = format;
}

int KxQEnv::settingsScope()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return mySettingsScope;
}

void KxQEnv::setSettingsScope(int scope)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  mySettingsScope = scope;
}

void KxQEnv::setMainWindowUserPrefs(KxQMainWindowUserPrefs* prefs)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myMainWindowUserPrefs = prefs;
}

KxQMainWindowUserPrefs* KxQEnv::mainWindowUserPrefs()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myMainWindowUserPrefs;
}

KxQLogUserPrefs* KxQEnv::logUserPrefs(bool initLogWhenCreated, bool readSettings)
{
  if (myLogUserPrefs != nullptr)
    return myLogUserPrefs;
  bool created = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myLogUserPrefs == nullptr)
    {
      myLogUserPrefs = new KxQLogUserPrefs(readSettings, this, "logUserPrefs");
      connect(myLogUserPrefs, SIGNAL(prefsChanged()), this, SLOT(handleLogUserPrefsChanged()));
      myPrevLogUserPrefs = new KxQLogUserPrefs(false, this, "prevLogUserPrefs");
      myPrevLogUserPrefs->setPrefs(myLogUserPrefs);
      created = true;
    }
  }
  if (created && initLogWhenCreated)
    initLog(false);
  return myLogUserPrefs;
}

KxQUserNameUserPrefs* KxQEnv::userNameUserPrefs()
{
  if (myUserNameUserPrefs != nullptr)
    return myUserNameUserPrefs;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myUserNameUserPrefs == nullptr)
    myUserNameUserPrefs = new KxQUserNameUserPrefs(true, this, "userNameUserPrefs");
  return myUserNameUserPrefs;
}

QString KxQEnv::logFileName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return QString::fromStdString(myLogFileName);
}

bool KxQEnv::hasLogFileError()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myHasLogFileError;
}

QString KxQEnv::centralServerName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myCentralServerName;
}

QString KxQEnv::centralServerShortName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myCentralServerShortName;
}

QString KxQEnv::language()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myLanguage;
}

QString KxQEnv::localeName()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myLocaleName;
}

void KxQEnv::setLanguage(const QString& code)
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myLanguage = code;
    myLocaleName = QLocale(code).name();
  }
  QTranslator* translator = new QTranslator(this);
  if (translator->load(QStringLiteral(":/i18n/KxQForClients_%1.qm").arg(code)))
    qDebug() << "KxQEnv::setLanguage() language =" << code << "locale =" << localeName();
  else
    qDebug() << "KxQEnv::setLanguage() Failed to load the language file for" << code;
  QCoreApplication::installTranslator(translator);
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myCentralServerName = tr("Dominor Manager");
  myCentralServerShortName = tr("Dominor");
}

// ---------------------------------------------------------------------------
// Robots
// ---------------------------------------------------------------------------

void KxQEnv::lock()
{
  myMutex.lock();
}

void KxQEnv::unlock()
{
  myMutex.unlock();
}

int KxQEnv::currentRobotId()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myCurrentRobotId;
}

KxQRobotToolkit* KxQEnv::getRobotToolkit(int robotId)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
  {
    if (myNullToolkit == nullptr)
    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      if (myNullToolkit == nullptr)
      {
        KxQRobotToolkit* toolkit = new KxQNullRobotToolkit(KxQ::NULL_ROBOT_ID);
        if (QThread::currentThread() != thread())
          toolkit->moveToThread(thread());
        myNullToolkit = toolkit;
      }
    }
    return myNullToolkit;
  }
  // Other threads look toolkits up too: the registry is read under the lock.
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  auto it = myImpl->myIdToToolkitMap.find(robotId);
  if (it == myImpl->myIdToToolkitMap.end())
    return nullptr;
  return it->second.data();
}

bool KxQEnv::setRobotToolkit(KxQRobotToolkit* toolkit)
{
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return false;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const int id = toolkit->robotId();
  auto iter = myImpl->myIdToToolkitMap.find(id);
  if (!KXQ_ASSERT_TEXT(iter == myImpl->myIdToToolkitMap.end(),
                       "iter == myImpl->myIdToToolkitMap.end()", UNIT))
    return false;
  connect(toolkit, SIGNAL(connectionChanged(int, bool)), this,
          SLOT(handleToolkitConnectionChanged(int, bool)));
  connect(toolkit, SIGNAL(initialized()), this, SLOT(handleToolkitInitialized()));
  connect(toolkit, SIGNAL(shutdownComplete(int)), this, SLOT(handleToolkitShutdown(int)));
  myImpl->myIdToToolkitMap[id] = QPointer<KxQRobotToolkit>(toolkit);
  myImpl->myClearedIds.erase(id);
  return true;
}

int KxQEnv::nextRobotId()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return ++myRobotIdCounter;
}

bool KxQEnv::isRobotIdCleared(int robotId)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myImpl->myClearedIds.count(robotId) != 0;
}

QString KxQEnv::robotName(int robotId)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return QString("");
  KxQRobotToolkit* toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->robotName() : QString("");
}

QString KxQEnv::robotDisplayName(int robotId)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return QString("");
  KxQRobotToolkit* toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->robotName() : QString("");
}

int KxQEnv::findRobotId(const QString& name, bool /*matchReportedName*/)
{
  if (name.isEmpty())
    return KxQ::NULL_ROBOT_ID;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QList<int> topLevel;
  QList<int> subRobots;
  for (const auto& entry : myImpl->myIdToToolkitMap)
  {
    KxQRobotToolkit* toolkit = entry.second.data();
    if (toolkit == nullptr)
      continue;
    if (toolkit->robotName() == name || toolkit->fullServerHostName() == name)
    {
      if (toolkit->isSubRobot())
        subRobots.append(entry.first);
      else
        topLevel.append(entry.first);
    }
  }
  const QByteArray nameBytes = name.toUtf8();
  if (!topLevel.isEmpty())
  {
    if (topLevel.size() > 1)
      KxLog::log(KxLog::Normal, "KxQEnv::findRobotId() multiple toolkits (%i) exist for %s",
                 topLevel.size(), nameBytes.constData());
    return topLevel.last();
  }
  if (!subRobots.isEmpty())
  {
    KxLog::log(KxLog::Normal,
               "KxQEnv::findRobotId() only found a sub toolkit (i.e. no top-level ones) for %s",
               nameBytes.constData());
    if (subRobots.size() > 1)
      KxLog::log(KxLog::Normal, "KxQEnv::findRobotId() multiple sub toolkits (%i) exist for %s",
                 subRobots.size(), nameBytes.constData());
    return subRobots.last();
  }
  return KxQ::NULL_ROBOT_ID;
}

int KxQEnv::subRobotId(const QString& robotName, int centralServerId)
{
  if (robotName.isEmpty())
    return KxQ::NULL_ROBOT_ID;
  if (!KXQ_ASSERT(centralServerId != KxQ::NULL_ROBOT_ID, UNIT))
    return KxQ::NULL_ROBOT_ID;
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  for (const auto& entry : myImpl->myIdToToolkitMap)
  {
    KxQRobotToolkit* toolkit = entry.second.data();
    if (toolkit != nullptr && toolkit->robotName() == robotName &&
        toolkit->centralServerId() == centralServerId)
      return entry.first;
  }
  return KxQ::NULL_ROBOT_ID;
}

int KxQEnv::findCentralServerId(int robotId, bool selfIfNone)
{
  int result = KxQ::NULL_ROBOT_ID;
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit* toolkit = getRobotToolkit(robotId);
    if (toolkit != nullptr)
      result = toolkit->isCentralServer() ? robotId : toolkit->centralServerId();
  }
  if (result == KxQ::NULL_ROBOT_ID && selfIfNone)
    result = robotId;
  return result;
}

QString KxQEnv::findCentralServerName(const QString& robotName, bool fallBackToName)
{
  const QString result = this->robotName(findCentralServerId(findRobotId(robotName, false), false));
  if (result.isEmpty() && fallBackToName)
    return robotName;
  return result;
}

QList<int> KxQEnv::robotIds(bool onlyInitialized)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QList<int> ids;
  for (const auto& entry : myImpl->myIdToToolkitMap)
  {
    KxQRobotToolkit* toolkit = entry.second.data();
    if (toolkit != nullptr && (!onlyInitialized || toolkit->isInit()))
      ids.append(entry.first);
  }
  return ids;
}

QList<int> KxQEnv::robotIdsWithName(const QString& name, bool onlyInitialized, bool topLevelOnly)
{
  QList<int> result;
  for (int id : robotIds(onlyInitialized))
  {
    KxQRobotToolkit* toolkit = getRobotToolkit(id);
    if (toolkit == nullptr || toolkit->robotName() != name)
      continue;
    if (topLevelOnly && toolkit->isSubRobot())
      continue;
    result.append(id);
  }
  return result;
}

bool KxQEnv::isMultiRobot()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const size_t count = myImpl->myIdToToolkitMap.size();
  if (count >= 2)
    return true;
  if (count == 1)
  {
    KxQRobotToolkit* toolkit = myImpl->myIdToToolkitMap.begin()->second.data();
    return toolkit != nullptr && toolkit->isCentralServer();
  }
  return false;
}

void KxQEnv::addRobotIdListener(QObject* listener, const char* slot)
{
  if (!KXQ_ASSERT(listener != NULL, UNIT))
    return;
  const char* slotName = slot;
  if (slotName == nullptr)
  {
    slotName = "1setRobotId(int)";
    if (dynamic_cast<KxQHasModifiableRobotId*>(listener) == nullptr)
      qDebug("KxQEnv::addRobotIdListener() listener is not KxQHasModifiableRobotId, is a %s",
             listener->metaObject()->className());
  }
  disconnect(this, SIGNAL(currentRobotIdChanged(int)), listener, slotName);
  connect(this, SIGNAL(currentRobotIdChanged(int)), listener, slotName);
}

void KxQEnv::removeRobotIdListener(QObject* listener)
{
  if (!KXQ_ASSERT(listener != NULL, UNIT))
    return;
  disconnect(this, nullptr, listener, nullptr);
}

void KxQEnv::dumpToolkits()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  const QString dashes(24, QLatin1Char('-'));
  const QString format = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9 (%10)");
  qDebug("%s", qPrintable(dashes));
  qDebug("%s", qPrintable(format.arg("Index", "RobotID", "CentralID", "ParentID", "ConnID",
                                     "CentSrvr", "SubRobot", "CentQData", "RobotName")
                            .arg("FullName")));
  for (const auto& entry : myImpl->myIdToToolkitMap)
  {
    KxQRobotToolkit* t = entry.second.data();
    if (t == nullptr)
      continue;
    qDebug("%s", qPrintable(format.arg(entry.first)
                              .arg(t->robotId())
                              .arg(t->centralServerId())
                              .arg(t->parentRobotId())
                              .arg(t->connectionId())
                              .arg(int(t->isCentralServer()))
                              .arg(int(t->isSubRobot()))
                              .arg(int(t->isCentralQueueAvailable()))
                              .arg(t->robotName())
                              .arg(t->robotDisplayName(true))));
  }
  qDebug("%s", qPrintable(dashes));
}

void KxQEnv::handleToolkitConnectionChanged(int robotId, bool isConnected)
{
  KxQRobotToolkit* toolkit = getRobotToolkit(robotId);
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return;
  const bool present = toolkit->isConnected();
  const QByteArray cur = prefixOf(currentRobotId());
  const QByteArray own = prefixOf(robotId);
  if (present != isConnected)
    KxLog::log(KxLog::Normal,
               "%sKxQEnv robot %i connected state has changed (from %i to %i) for %s",
               cur.constData(), robotId, int(isConnected), int(present), own.constData());
  KxLog::log(KxLog::Normal, "%sKxQEnv emits robotConnectionChanged(%i, %i) for %s",
             cur.constData(), robotId, int(present), own.constData());
  emit robotConnectionChanged(robotId, present);
  KxLog::log(KxLog::Normal, "%sKxQEnv completed robotConnectionChanged(%i, %i) for %s",
             cur.constData(), robotId, int(present), own.constData());
}

void KxQEnv::handleToolkitInitialized()
{
  QObject* senderObj = sender();
  if (!KXQ_ASSERT(senderObj != NULL, UNIT))
    return;
  KxQRobotToolkit* senderToolkit = qobject_cast<KxQRobotToolkit*>(senderObj);
  if (!KXQ_ASSERT(senderToolkit != NULL, UNIT))
    return;
  emitToolkitInitialized(senderToolkit);
}

void KxQEnv::emitToolkitInitialized(KxQRobotToolkit* toolkit)
{
  if (!KXQ_ASSERT(toolkit != NULL, UNIT))
    return;
  const int id = toolkit->robotId();
  const QByteArray cur = prefixOf(currentRobotId());
  const QByteArray own = prefixOf(id);
  KxLog::log(KxLog::Normal, "%sKxQEnv emits robotToolkitInitialized(%i) for %s", cur.constData(),
             id, own.constData());
  emit robotToolkitInitialized(id, toolkit->robotName());
  KxLog::log(KxLog::Normal, "%sKxQEnv completed robotToolkitInitialized(%i) for %s",
             cur.constData(), id, own.constData());
}

void KxQEnv::handleToolkitShutdown(int robotId)
{
  toolkitShutdown(robotId, true);
}

void KxQEnv::toolkitShutdown(int robotId, bool addToDeleteList)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  QPointer<KxQRobotToolkit> toolkit;
  QString name;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    auto it = myImpl->myIdToToolkitMap.find(robotId);
    if (it == myImpl->myIdToToolkitMap.end() || it->second.isNull())
      return;
    toolkit = it->second;
    if (myIsRobotChangePending && myPendingRobotId == robotId)
      myIsRobotChangePending = false;
    name = toolkit->robotName();
  }
  const QByteArray cur = prefixOf(currentRobotId());
  const QByteArray own = prefixOf(robotId);
  KxLog::log(KxLog::Normal, "%sKxQEnv emits robotToolkitShutdown(%i) for %s", cur.constData(),
             robotId, own.constData());
  emit robotToolkitShutdown(robotId, name);
  KxLog::log(KxLog::Normal, "%sKxQEnv completed robotToolkitShutdown(%i) for %s",
             cur.constData(), robotId, own.constData());

  if (!isShuttingDown() && robotId == currentRobotId())
  {
    KxLog::log(KxLog::Normal,
               "%sKxQEnv about to process events after shutting down current robot %s",
               cur.constData(), own.constData());
    QCoreApplication::processEvents();
    KxLog::log(KxLog::Normal,
               "%sKxQEnv completed processing events after shutting down current robot %s",
               cur.constData(), own.constData());
  }

  clearRobotToolkit(robotId);

  if (addToDeleteList)
  {
    KxLog::log(KxLog::Normal, "KxQEnv::handleToolkitShutdown() adding %i to delete list",
               robotId);
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myImpl->myDeleteList.append(toolkit);
    if (!myIsShuttingDown)
      myImpl->myToolkitTimer->start(1000);
  }
}

void KxQEnv::clearRobotToolkit(int robotId)
{
  KxLog::log(KxLog::Normal, "KxQEnv::clearRobotToolkit(%i)", robotId);
  bool isEmpty = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    auto it = myImpl->myIdToToolkitMap.find(robotId);
    if (it == myImpl->myIdToToolkitMap.end())
    {
      qWarning("KxQEnv::clearRobotToolkit(%i) toolkit already erased", robotId);
      return;
    }
    myImpl->myIdToToolkitMap.erase(it);
    myImpl->myClearedIds.insert(robotId);
    isEmpty = myImpl->myIdToToolkitMap.empty();
  }
  if (isEmpty)
    setCurrentRobotId(KxQ::NULL_ROBOT_ID, false);
}

void KxQEnv::handleToolkitTimeout()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  if (myIsShuttingDown)
    return;
  if (myIsChangingRobot)
    myImpl->myToolkitTimer->start(1000);
  else
    deleteToolkits();
}

void KxQEnv::deleteToolkits()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  QList<KxQRobotToolkit*> ready;
  for (const QPointer<KxQRobotToolkit>& entry : myImpl->myDeleteList)
  {
    KxQRobotToolkit* toolkit = entry.data();
    if (toolkit != nullptr && toolkit->isConnectThreadFinished())
    {
      if (!ready.contains(toolkit))
        ready.append(toolkit);
    }
    else
      KxLog::log(KxLog::Normal, "KxQEnv:deleteToolkits() still waiting to delete toolkit for %i",
                 toolkit != nullptr ? toolkit->robotId() : 0);
  }
  for (KxQRobotToolkit* toolkit : ready)
  {
    for (int i = myImpl->myDeleteList.size() - 1; i >= 0; --i)
    {
      if (myImpl->myDeleteList.at(i).data() == toolkit)
        myImpl->myDeleteList.removeAt(i);
    }
    KxLog::log(KxLog::Normal, "KxQEnv::deleteToolkits() calling delete later on %i",
               toolkit->robotId());
    toolkit->destroyLater();
  }
  if (!ready.isEmpty())
    myImpl->myMemoryTimer->start(5000);
  if (!myImpl->myDeleteList.isEmpty())
    myImpl->myToolkitTimer->start(1000);
}

void KxQEnv::setCurrentRobotId(int robotId, bool force)
{
  myMutex.lock();
  if (!force && robotId == myCurrentRobotId)
  {
    myMutex.unlock();
    return;
  }
  if (myIsChangingRobot)
  {
    if (myPendingRobotTimer == nullptr)
    {
      myPendingRobotTimer = new QTimer(this);
      myPendingRobotTimer->setSingleShot(true);
      connect(myPendingRobotTimer, SIGNAL(timeout()), this, SLOT(handleSetCurrentRobotTimeout()));
    }
    KxLog::log(KxLog::Normal,
               "KxQEnv::setRobotId() postponing setting %s because other robot %s is in progress",
               prefixOf(robotId).constData(), prefixOf(myCurrentRobotId).constData());
    myPendingRobotTimer->start(50);
    myPendingRobotId = robotId;
    myIsRobotChangePending = true;
    myMutex.unlock();
    return;
  }
  if (KxQRobotToolkit::getIt(robotId) == nullptr)
  {
    qWarning("KxQEnv::setCurrentRobotId(%i) cannot set robot, toolkit does not exist", robotId);
    myMutex.unlock();
    return;
  }
  myIsChangingRobot = true;
  const int previous = myCurrentRobotId;
  myCurrentRobotId = robotId;
  KxLog::log(KxLog::Normal, "%s", QByteArray(67, '-').constData());
  KxLog::log(KxLog::Normal, "KxQEnv::setCurrentRobotId() new current robot is %s (id = %i) map = %s",
             robotName(robotId).toUtf8().constData(), robotId, "");
  if (previous != KxQ::NULL_ROBOT_ID)
    KxLog::log(KxLog::Normal,
               "                            previous robot was %s (id = %i) map = %s",
               robotName(previous).toUtf8().constData(), previous, "");
  const bool shuttingDown = myIsShuttingDown;
  myMutex.unlock();
  if (!shuttingDown)
  {
    const QByteArray own = prefixOf(robotId);
    KxLog::log(KxLog::Normal, "%sKxQEnv emits currentRobotIdChanged(%i) for %s", own.constData(),
               robotId, own.constData());
    emit currentRobotIdChanged(robotId);
    KxLog::log(KxLog::Normal, "%sKxQEnv completed currentRobotIdChanged(%i) for %s",
               own.constData(), robotId, own.constData());
  }
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myIsChangingRobot = false;
}

void KxQEnv::handleSetCurrentRobotTimeout()
{
  myMutex.lock();
  if (!myIsRobotChangePending)
  {
    myMutex.unlock();
    return;
  }
  if (!KXQ_ASSERT(myPendingRobotTimer != NULL, UNIT))
  {
    myMutex.unlock();
    return;
  }
  if (myIsChangingRobot)
  {
    KxLog::log(KxLog::Normal, "KxQEnv::handleSetCurrentRobotTimeout() postponing setting %s again...",
               prefixOf(myPendingRobotId).constData());
    myPendingRobotTimer->start(50);
    myMutex.unlock();
    return;
  }
  const int id = myPendingRobotId;
  myIsRobotChangePending = false;
  myMutex.unlock();
  KxLog::log(KxLog::Normal, "KxQEnv::handleSetCurrentRobotTimeout() calling setCurrentRobotId for %s...",
             prefixOf(id).constData());
  setCurrentRobotId(id, false);
}

void KxQEnv::shutdown()
{
  QList<QPointer<KxQRobotToolkit>> toolkits;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (myIsShuttingDown)
      return;
    myIsShuttingDown = true;
    for (const auto& entry : myImpl->myIdToToolkitMap)
    {
      KxQRobotToolkit* toolkit = entry.second.data();
      if (toolkit != nullptr && !toolkit->isShuttingDown())
        toolkits.append(entry.second);
    }
  }
  for (const QPointer<KxQRobotToolkit>& toolkit : toolkits)
  {
    if (!toolkit.isNull())
      toolkit->startNonBlockingShutdown();
  }
  if (!toolkits.isEmpty())
  {
    // Let the toolkits' connections wind down for a second.
    QElapsedTimer elapsed;
    elapsed.start();
    do
    {
      QThread::msleep(100);
      QCoreApplication::processEvents();
    } while (elapsed.elapsed() < 1000);
  }
  for (const QPointer<KxQRobotToolkit>& toolkit : toolkits)
  {
    if (!toolkit.isNull())
      toolkit->finishNonBlockingShutdown();
  }
  QThread::msleep(50);
  deleteToolkits();

  bool done = false;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    done = myImpl->myDeleteList.isEmpty() && myImpl->myIdToToolkitMap.empty();
  }
  if (done)
  {
    // The network thread of the client connections stops here once that
    // manager exists.
    QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_SHUTDOWN_COMPLETE));
  }
}

void KxQEnv::freeMemory()
{
  // There is no call to trim a process's working set on this platform.
}

void KxQEnv::handleMemoryTimeout()
{
  freeMemory();
}

void KxQEnv::customEvent(QEvent* event)
{
  if (event == nullptr)
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    QObject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent* sigEvt = dynamic_cast<KxQEmitSignalEvent*>(event);
  if (!KXQ_ASSERT(sigEvt != NULL, UNIT))
    return;
  if (sigEvt->mySignalCode == SIGNAL_SHUTDOWN_COMPLETE)
    emit shutdownComplete();
}

// ---------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------

QString KxQEnv::iconPath()
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    if (!myIconPath.empty())
      return QString::fromStdString(myIconPath);
  }
  DerivedSettings* settings = createSettings(QSettings::Format(settingsFormat()),
                                             QSettings::Scope(settingsScope()), QString());
  if (!KXQ_ASSERT(settings != NULL, UNIT))
    return QString();
  QString path;
  settings->beginGroup(QStringLiteral("/Paths"));
  const bool hasKey = settings->contains(QStringLiteral("/icons"));
  if (hasKey)
  {
    path = settings->value(QStringLiteral("/icons")).toString();
    if (!QFileInfo::exists(path))
    {
      qWarning("KxQEnv::iconPath() local path (%s) from user settings does not exist",
               qPrintable(path));
      settings->remove(QStringLiteral("/icons"));
      path.clear();
    }
  }
  settings->endGroup();
  settings->deleteLater();

  if (path.isEmpty())
  {
    DerivedSettings* global = createSettings(QSettings::Format(settingsFormat()),
                                             QSettings::SystemScope, QString());
    global->beginGroup(QStringLiteral("/Paths"));
    const bool hasGlobal = global->contains(QStringLiteral("/icons"));
    path = global->value(QStringLiteral("/icons")).toString();
    KxLog::log(KxLog::Normal, "KxQEnv::iconPath() read global entry = %s",
               path.toUtf8().constData());
    if (hasGlobal && !QFileInfo::exists(path))
    {
      qWarning("KxQEnv::iconPath() global path (%s) does not exist", qPrintable(path));
      path.clear();
    }
    global->endGroup();
    global->deleteLater();
  }
  if (path.isEmpty())
  {
    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      path = QString::fromStdString(myDefaultIconPath);
    }
    if (path.isEmpty())
      path = QStringLiteral("../icons/");
    KxLog::log(KxLog::Normal, "KxQEnv::getIconPath defaulting to %s", path.toUtf8().constData());
    if (!QFileInfo::exists(path))
      qWarning("KxQEnv::getIconPath() default icon path (%s) does not exist. we won't have any "
               "program icons!",
               qPrintable(path));
  }
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myIconPath = path.toStdString();
  return path;
}

void KxQEnv::setDefaultIconPath(const QString& path)
{
  QString stored = path;
  if (!stored.isEmpty() && !stored.endsWith(QLatin1Char('/')) &&
      !stored.endsWith(QLatin1Char('\\')))
    stored += QLatin1Char('/');
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  myDefaultIconPath = stored.toStdString();
}

void KxQEnv::setIconPath(const QString& path)
{
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myIconPath = path.toStdString();
  }
  emit iconPathChanged();
}

QIcon KxQEnv::icon(const QString& fileName, const QString& subDir, bool hasOnState,
                   QObject* receiver, const char* slot)
{
  const QString dir = iconPath() + subDir;
  QIcon result(QPixmap(dir + fileName));
  result.addFile(dir + QStringLiteral("active/active_") + fileName, QSize(), QIcon::Active,
                 QIcon::Off);
  result.addFile(dir + QStringLiteral("disabled/disabled_") + fileName, QSize(), QIcon::Disabled,
                 QIcon::Off);
  if (hasOnState)
    result.addFile(dir + QStringLiteral("on/on_") + fileName, QSize(), QIcon::Normal, QIcon::On);
  if (receiver != nullptr && slot != nullptr)
    connect(this, SIGNAL(iconPathChanged()), receiver, slot);
  return result;
}

QPixmap KxQEnv::pixmap(const QString& fileName, const QString& relPathName, QObject* receiver,
                       const char* slot)
{
  KXQ_ASSERT_TEXT(!relPathName.isEmpty(), "! relPathName.isNull() && !relPathName.isEmpty()", UNIT);
  KXQ_ASSERT_TEXT(!iconPath().isEmpty(), "! iconPath().isNull() && !iconPath().isEmpty()", UNIT);
  KXQ_ASSERT_TEXT(!fileName.isEmpty(), "! fileName.isNull() && !fileName.isEmpty()", UNIT);
  if (receiver != nullptr && slot != nullptr)
    connect(this, SIGNAL(iconPathChanged()), receiver, slot);
  return QPixmap(iconPath() + relPathName + fileName);
}

// ---------------------------------------------------------------------------
// Log
// ---------------------------------------------------------------------------

void KxQEnv::handleLogTimeout()
{
  qDebug("KxQEnv running at %s", qPrintable(QDateTime::currentDateTime().toString()));
}

void KxQEnv::handleLogUserPrefsChanged()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  initLog(myImpl->myIsLogInit);
}

void KxQEnv::initLog(bool reinit)
{
  KxQLogUserPrefs* prefs = logUserPrefs(false, true);
  if (!KXQ_ASSERT_TEXT(prefs != NULL, "logUserPrefs != NULL", UNIT))
    return;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myHasLogFileError = false;
  }
  KxLog::LogType type = prefs->getType();
  QString fileName = prefs->getFileName();
  QString configuredName;

  if (type == KxLog::File)
  {
    fileName = KxQ::expandTempPath(fileName);
    if (fileName.isEmpty())
    {
      KxLog::log(KxLog::Normal, "KxQEnv::initLog() file name not specified; overriding to StdOut");
      type = KxLog::StdOut;
    }
    else
    {
      const QString folder = QFileInfo(fileName).path();
      if (!KxQ::pathDirName(fileName).isEmpty() && !QDir(folder).exists())
      {
        qDebug() << "KxQEnv::initLog()" << folder << "not found, creating";
        if (!QDir().mkpath(folder))
          qDebug() << "KxQEnv::initLog()" << folder << "error creating folder";
      }
    }
  }
  configuredName = fileName;

  bool keepCurrentFile = false;
  if (reinit && myPrevLogUserPrefs != nullptr && type == myPrevLogUserPrefs->getType() &&
      prefs->getFileName() == myPrevLogUserPrefs->getFileName() &&
      prefs->isAutoRotateLogFiles() == myPrevLogUserPrefs->isAutoRotateLogFiles() &&
      prefs->isAppendDateTime() == myPrevLogUserPrefs->isAppendDateTime())
  {
    keepCurrentFile = true;
    if (type == KxLog::File)
      fileName = logFileName();
  }

  bool success = true;
  bool isBackupAttempted = false;
  bool isBackupDone = false;
  QString backupName;
  bool isNewFile = false;
  bool setUpLog = true;

  if (type != KxLog::File)
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    myLogFileName.clear();
  }
  else if (!keepCurrentFile)
  {
    isNewFile = true;
    if (prefs->isAutoRotateLogFiles())
    {
      // Rotation writes numbered files into a folder of this name.
    }
    else if (prefs->isSaveBackup())
    {
      if (QFile::exists(fileName))
      {
        isBackupAttempted = true;
        backupName = fileName + QStringLiteral(".bak");
        if (!QFile::rename(fileName, backupName))
        {
          QFile::remove(backupName);
          success = QFile::rename(fileName, backupName);
        }
        isBackupDone = success;
      }
    }
    else if (prefs->isAppendDateTime())
    {
      fileName = KxQ::appendDateTimeToFileName(fileName);
      if (QFile::exists(fileName))
        success = QFile::remove(fileName);
    }
    else if (QFile::exists(fileName))
      success = QFile::remove(fileName);

    {
      std::lock_guard<std::recursive_mutex> locker(myMutex);
      myLogFileName = fileName.toStdString();
    }
    if (!success)
    {
      {
        std::lock_guard<std::recursive_mutex> locker(myMutex);
        myHasLogFileError = true;
      }
      emit logFileError();
      setUpLog = false;
    }
  }

  bool isLogUp = false;
  if (setUpLog)
  {
    OxnLogHelper* oldHelper = myImpl->myLogHelper;
    if (type == KxLog::File && prefs->isAutoRotateLogFiles())
    {
      QString folder = fileName;
      if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
      QDir().mkpath(folder);
      const QByteArray folderBytes = folder.toUtf8();
      myImpl->myLogHelper =
        new OxnLogHelper(folderBytes.constData(), false, prefs->getMaxFileSize(),
                         prefs->getTotalMaxSize(), prefs->getMaxFileCount());
      KxLog::initInDirectory(folderBytes.constData(), prefs->getLevel(), prefs->getMaxFileSize(),
                             false, myImpl->myLogHelper->getLineFunctor());
      isLogUp = success;
    }
    else
    {
      isLogUp = KxLog::init(type, prefs->getLevel(), fileName.toUtf8().constData(),
                            prefs->isTimestamp(), false, false, nullptr);
      if (isLogUp)
        myImpl->myLogHelper = nullptr;
    }
    // The replaced writer goes once the log no longer writes through it.
    if (oldHelper != nullptr && oldHelper != myImpl->myLogHelper)
      delete oldHelper;
    if (isLogUp)
      myImpl->myIsLogInit = true;
    else
    {
      {
        std::lock_guard<std::recursive_mutex> locker(myMutex);
        myHasLogFileError = true;
      }
      emit logFileError();
    }
  }

  if (isLogUp && prefs->isIncludeGui())
  {
    QtMessageHandler previous = qInstallMessageHandler(&KxQLog::handleQtMessage);
    if (!myImpl->myIsPrevMessageHandlerKept)
    {
      myImpl->myPrevMessageHandler = previous;
      myImpl->myIsPrevMessageHandlerKept = true;
    }
  }
  else if (myImpl->myIsPrevMessageHandlerKept)
  {
    qInstallMessageHandler(myImpl->myPrevMessageHandler);
    myImpl->myIsPrevMessageHandlerKept = false;
    myImpl->myPrevMessageHandler = nullptr;
  }

  KxLog::log(KxLog::Terse, "%s version %s%s running...", appName().toUtf8().constData(),
             version().toUtf8().constData(), "");
  if (isBackupAttempted)
  {
    if (isBackupDone)
      KxLog::log(KxLog::Normal, "Saved previous log file to %s", backupName.toUtf8().constData());
    else
      KxLog::log(KxLog::Normal, "Could not rename previous log file to %s",
                 backupName.toUtf8().constData());
  }

  if (reinit)
  {
    if (isNewFile && isLogUp)
      KxLog::log(KxLog::Normal, "New log created after Output Log Settings changed.");
  }
  else if (type == KxLog::File && prefs->isAppendDateTime() && prefs->getDaysToSaveAppended() > 0)
    deleteOldLogFiles(configuredName,
                      QDateTime::currentDateTime().addDays(-prefs->getDaysToSaveAppended()));

  if (myPrevLogUserPrefs != nullptr)
  {
    const QSignalBlocker blocker(myPrevLogUserPrefs);
    myPrevLogUserPrefs->setPrefs(prefs);
  }
}

void KxQEnv::deleteOldLogFiles(const QString& logFileName, const QDateTime& olderThan)
{
  const QString expanded = KxQ::expandTempPath(logFileName);
  const QString name = KxQ::pathFileName(expanded);
  QStringList parts = name.split(QLatin1Char('.'));
  const QString stamp = QStringLiteral("_????????_??????");
  if (parts.size() == 1)
    parts[0] += stamp;
  else
    parts[parts.size() - 2] += stamp;
  const QString pattern = parts.join(QLatin1Char('.'));
  const QString folder = KxQ::pathDirName(expanded);
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  for (const QString& entry : dir.entryList(QStringList(pattern)))
  {
    const QFileInfo info(dir, entry);
    if (!info.isFile() || info.lastModified() >= olderThan)
      continue;
    KxLog::log(KxLog::Normal, "KxQEnv::deleteOldLogFiles() will delete %s (last modified %s)",
               entry.toUtf8().constData(), info.lastModified().toString().toUtf8().constData());
    if (!QFile::remove(dir.filePath(entry)))
      KxLog::log(KxLog::Normal, "KxQEnv::deleteOldLogFiles() error deleting %s",
                 entry.toUtf8().constData());
  }
}
