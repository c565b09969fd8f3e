#include "KxQEnvPrivate.h"

namespace
{
std::atomic<KxQEnv *> ourEnv{nullptr};

// Standard locks: visible to the thread checker, unlike Qt's recursive ones.
std::recursive_mutex &envCreateMutex()
{
  static std::recursive_mutex mutex;
  return mutex;
}

/// Deletes the toolkits an environment still holds in its delete list:
/// their shutdown is done and they wait for the list's timer, but nothing
/// deletes them once the environment goes, nor what they own (a map and
/// its threads). Called while it is still the environment.
void deleteRetired(std::recursive_mutex &mutex, QList<QPointer<KxQRobotToolkit>> &list)
{
  QList<QPointer<KxQRobotToolkit>> retired;
  {
    std::lock_guard<std::recursive_mutex> locker(mutex);
    retired.swap(list);
  }
  if (retired.isEmpty())
    return;
  for (const QPointer<KxQRobotToolkit> &toolkit : retired)
    delete toolkit.data();
  // What they gave up with deleteLater goes too.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

KxQEnv *KxQEnv::getIt()
{
  if (ourEnv.load() == nullptr)
  {
    std::lock_guard<std::recursive_mutex> locker(envCreateMutex());
    if (ourEnv.load() == nullptr)
    {
      static bool isPostRoutineAdded = false;
      KxQEnv *env = new KxQEnv();
      // Its timers and slots belong to the GUI thread, whoever asks first.
      QCoreApplication *app = QCoreApplication::instance();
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

void KxQEnv::toolkitInitChanged(KxQRobotToolkit *toolkit)
{
  KxQEnv *env = ourEnv.load();
  if (env == nullptr || toolkit == nullptr)
    return;
  const int id = toolkit->robotId();
  std::lock_guard<std::recursive_mutex> locker(env->myMutex);
  auto it = env->myImpl->myIdToToolkitMap.find(id);
  // Read again under the lock: the last of two changes on two threads
  // leaves its own state.
  if (it != env->myImpl->myIdToToolkitMap.end() && it->second.data() == toolkit)
    env->noteInitLocked(id, toolkit);
}

void KxQEnv::deleteIt()
{
  // Not under the creation lock: the toolkits' deletion delivers the
  // deferred deletions, whose handlers may take it (GUI thread only).
  if (KxQEnv *current = ourEnv.load())
    deleteRetired(current->myMutex, current->myImpl->myDeleteList);
  std::lock_guard<std::recursive_mutex> locker(envCreateMutex());
  KxQEnv *env = ourEnv.exchange(nullptr);
  if (env != nullptr)
    env->deleteLater();
}

void KxQEnv::deleteAtExit()
{
  if (KxQEnv *current = ourEnv.load())
    deleteRetired(current->myMutex, current->myImpl->myDeleteList);
  std::lock_guard<std::recursive_mutex> locker(envCreateMutex());
  KxQEnv *env = ourEnv.exchange(nullptr);
  delete env;
}

KxQEnv::KxQEnv()
    : QObject(nullptr), myImpl(new KxQEnvPrivate()), myCurrentRobotId(KxQ::NULL_ROBOT_ID),
      myRobotIdCounter(0), myIsShuttingDown(false), myIsChangingRobot(false),
      myIsRobotChangePending(false), myPendingRobotId(0), myPendingRobotTimer(nullptr),
      myNullToolkit(nullptr), myOrganization(tr("Zephyrtron").toStdString()),
      mySettingsFormat(QSettings::NativeFormat), mySettingsScope(QSettings::UserScope),
      myCentralServerName(tr("Dominor Manager")), myCentralServerShortName(tr("Dominor")),
      myMainWindowUserPrefs(nullptr), myLogUserPrefs(nullptr), myPrevLogUserPrefs(nullptr),
      myUserNameUserPrefs(nullptr), myHasLogFileError(false), myIsAutoDeleteMapData(false),
      myProcessingEventsDepth(0)
{
  KxQEnvDetail::sharedCurrentRobotId() = KxQ::NULL_ROBOT_ID;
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
  qDebug("KxQEnv::dtor() timer %s, id = %i", "EnvToolkitTimer", myImpl->myToolkitTimer->timerId());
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
