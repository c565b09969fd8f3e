#include "KxQRobot/KxQFileTransferMgr.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQFileTransferMgr";
/// Longest wait between two looks at the queue.
const unsigned long POLL_MSEC = 100;
} // namespace

// ---------------------------------------------------------------------------
// The transfer thread
// ---------------------------------------------------------------------------

KxQFileTransferThread::KxQFileTransferThread(KxQFileTransferMgr *manager)
    : myManager(manager), myCurrent(nullptr)
{
  setObjectName(QStringLiteral("KxQFileTransferThread"));
}

KxQFileTransferThread::~KxQFileTransferThread()
{
  handleQuit();
  wait();
}

void KxQFileTransferThread::addJob(KxQFileTransferJob *job)
{
  std::lock_guard<QMutex> locker(myMutex);
  myQueue.append(job);
  myWake.wakeAll();
}

void KxQFileTransferThread::postComplete(int transferId, int status)
{
  QCoreApplication::postEvent(
      myManager, new KxQEmitSignalEvent(KxQFileTransferMgr::SIGNAL_TRANSFER_COMPLETE,
                                        new QVariant(transferId), new QVariant(status)));
}

void KxQFileTransferThread::cancelCurrentLocked(bool isEndingNow)
{
  if (myManager != nullptr && myCurrent != nullptr &&
      (myManager->stopOnRobot(myCurrent, isEndingNow) || isEndingNow))
  {
    // The robot may have reported the end already.
    if (myCurrent->finish(KxQFileTransferJob::CANCELLED, 0))
      postComplete(myCurrent->id(), KxQFileTransferMgr::CANCELLED);
    myCurrent = nullptr;
  }
}

void KxQFileTransferThread::cancel(bool isAll, bool isEndingNow)
{
  std::lock_guard<QMutex> locker(myMutex);
  cancelCurrentLocked(isEndingNow);
  if (!isAll)
  {
    myWake.wakeAll();
    return;
  }
  for (KxQFileTransferJob *job : myQueue)
  {
    if (!KXQ_ASSERT_TEXT(job != nullptr, "req != NULL", UNIT))
      continue;
    if (job->finish(KxQFileTransferJob::CANCELLED, 0) && myManager != nullptr)
      postComplete(job->id(), KxQFileTransferMgr::CANCELLED);
  }
  myQueue.clear();
  myWake.wakeAll();
}

void KxQFileTransferThread::cancelJob(int transferId)
{
  std::lock_guard<QMutex> locker(myMutex);
  if (myCurrent != nullptr && myCurrent->id() == transferId)
    cancelCurrentLocked(false);
  for (int i = 0; i < myQueue.size(); ++i)
  {
    if (myQueue[i] == nullptr || myQueue[i]->id() != transferId)
      continue;
    KxQFileTransferJob *job = myQueue.takeAt(i);
    if (job->finish(KxQFileTransferJob::CANCELLED, 0) && myManager != nullptr)
      postComplete(job->id(), KxQFileTransferMgr::CANCELLED);
    break;
  }
  myWake.wakeAll();
}

void KxQFileTransferThread::finishCurrent(int transferId)
{
  std::lock_guard<QMutex> locker(myMutex);
  // The completion of a job cancelled meanwhile must not end the job that
  // took its place.
  if (myCurrent != nullptr && myCurrent->id() == transferId)
    myCurrent = nullptr;
  myWake.wakeAll();
}

int KxQFileTransferThread::currentId()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myCurrent != nullptr ? myCurrent->id() : -1;
}

int KxQFileTransferThread::queuedCount()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myQueue.size();
}

bool KxQFileTransferThread::isHolding(const KxQFileTransferJob *job)
{
  std::lock_guard<QMutex> locker(myMutex);
  return job != nullptr &&
         (job == myCurrent || myQueue.contains(const_cast<KxQFileTransferJob *>(job)));
}

void KxQFileTransferThread::handleQuit()
{
  {
    std::lock_guard<QMutex> locker(myMutex);
    myManager = nullptr;
    KxQThread::handleQuit();
    myWake.wakeAll();
  }
}

void KxQFileTransferThread::run()
{
  while (true)
  {
    KxQFileTransferJob *job = nullptr;
    KxQFileTransferMgr *manager = nullptr;
    {
      std::unique_lock<QMutex> locker(myMutex);
      if (isQuitting())
        return;
      if (myCurrent != nullptr || myQueue.isEmpty())
      {
        myWake.wait(&myMutex, POLL_MSEC);
        continue;
      }
      job = myQueue.takeFirst();
      myCurrent = job;
      manager = myManager;
      if (manager != nullptr)
      {
        job->setState(KxQFileTransferJob::STARTED, 0);
        QCoreApplication::postEvent(
            manager, new KxQEmitSignalEvent(KxQFileTransferMgr::SIGNAL_TRANSFER_STARTED,
                                            new QVariant(job->id())));
      }
    }
    // The manager joins this thread before it goes, so it outlives the call.
    bool isSent = false;
    if (manager != nullptr)
    {
      switch (job->kind())
      {
      case KxQFileTransferJob::GET_FILE:
        isSent = manager->doGetFileFromRobot(job->robotPath(), job->localPath());
        break;
      case KxQFileTransferJob::PUT_FILE:
        isSent = manager->doPutFileOnRobot(job->localPath(), job->robotPath());
        break;
      case KxQFileTransferJob::DELETE_FILE:
        isSent = manager->doDeleteFileOnRobot(job->robotPath());
        break;
      default:
        break;
      }
    }
    if (isSent)
      continue;
    int status = KxQFileTransferMgr::NOT_STARTED;
    if (job->kind() == KxQFileTransferJob::PUT_FILE)
    {
      const QFileInfo local(job->localPath());
      if (!local.exists() || !local.isReadable())
        status = KxQFileTransferMgr::LOCAL_FILE_UNREADABLE;
    }
    std::lock_guard<QMutex> locker(myMutex);
    // A job cancelled meanwhile was reported as such already.
    if (myManager != nullptr && myCurrent == job && job->finish(KxQFileTransferJob::FAILED, status))
      postComplete(job->id(), status);
  }
}

// ---------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------

KxQFileTransferMgr::KxQFileTransferMgr(int robotId)
    : QObject(nullptr), myRobotId(robotId), myMutex(QMutex::Recursive), myThread(nullptr)
{
  // First: the thread is free again before any dialog hears of a completion.
  connect(this, SIGNAL(transferComplete(int, int)), this, SLOT(handleTransferComplete(int, int)));
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    connect(toolkit, SIGNAL(aboutToShutdown(int)), this, SLOT(handleAboutToShutdown(int)));
}

KxQFileTransferMgr::~KxQFileTransferMgr()
{
  stopThread(true);
}

int KxQFileTransferMgr::robotId() const
{
  return myRobotId;
}

void KxQFileTransferMgr::lock()
{
  myMutex.lock();
}

void KxQFileTransferMgr::unlock()
{
  myMutex.unlock();
}

int KxQFileTransferMgr::getFile(const QString &robotFilePath, const QString &localFilePath)
{
  return addRequest(KxQFileTransferJob::GET_FILE, robotFilePath, localFilePath);
}

int KxQFileTransferMgr::putFile(const QString &localFilePath, const QString &robotFilePath)
{
  return addRequest(KxQFileTransferJob::PUT_FILE, robotFilePath, localFilePath);
}

int KxQFileTransferMgr::deleteFile(const QString &robotFilePath)
{
  return addRequest(KxQFileTransferJob::DELETE_FILE, robotFilePath, QString());
}

int KxQFileTransferMgr::addRequest(int kind, const QString &robotPath, const QString &localPath)
{
  KxQFileTransferJob *job = new KxQFileTransferJob(kind, robotPath, localPath);
  KxQFileTransferThread *thread = nullptr;
  {
    std::lock_guard<QMutex> locker(myMutex);
    if (myThread != nullptr)
    {
      // After the ids came round: an id still queued or under way is not
      // given again; a finished job of that id gives way to the new one.
      for (int tries = 0; tries < KxQFileTransferJob::MAX_ID; ++tries)
      {
        auto held = myJobs.find(job->id());
        if (held == myJobs.end() || !myThread->isHolding(held->second.get()))
          break;
        job->renumber();
      }
    }
    myJobs[job->id()].reset(job);
    if (myThread == nullptr)
    {
      myThread = new KxQFileTransferThread(this);
      myThread->start(QThread::InheritPriority);
    }
    thread = myThread;
  }
  const int id = job->id();
  thread->addJob(job);
  emit transferPending(id);
  return id;
}

void KxQFileTransferMgr::cancelCurrent()
{
  std::lock_guard<QMutex> locker(myMutex);
  if (myThread != nullptr)
    myThread->cancel(false);
}

void KxQFileTransferMgr::cancelAll()
{
  std::lock_guard<QMutex> locker(myMutex);
  if (myThread != nullptr)
    myThread->cancel(true);
}

void KxQFileTransferMgr::cancelRequest(int transferId)
{
  std::lock_guard<QMutex> locker(myMutex);
  if (myThread != nullptr)
    myThread->cancelJob(transferId);
}

bool KxQFileTransferMgr::isTransferInProgress()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myThread != nullptr && myThread->currentId() != -1;
}

bool KxQFileTransferMgr::hasPendingTransfers()
{
  return pendingTransferCount() > 0;
}

int KxQFileTransferMgr::pendingTransferCount()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myThread != nullptr ? myThread->queuedCount() : 0;
}

int KxQFileTransferMgr::currentTransferId()
{
  std::lock_guard<QMutex> locker(myMutex);
  return myThread != nullptr ? myThread->currentId() : -1;
}

KxQFileTransferJob *KxQFileTransferMgr::findRequest(int transferId)
{
  std::lock_guard<QMutex> locker(myMutex);
  auto it = myJobs.find(transferId);
  return it != myJobs.end() ? it->second.get() : nullptr;
}

QList<int> KxQFileTransferMgr::transferIds()
{
  std::lock_guard<QMutex> locker(myMutex);
  QList<int> ids;
  for (const auto &entry : myJobs)
    ids.append(entry.first);
  return ids;
}

QString KxQFileTransferMgr::errorText(int transferId, int status)
{
  if (status == NOT_STARTED)
    return tr("An internal scheduling error occurred.\nPlease try again in a few minutes.");
  if (status == LOCAL_FILE_UNREADABLE)
  {
    KxQFileTransferJob *job = findRequest(transferId);
    return job != nullptr ? tr("Error reading file %1.").arg(job->localPath())
                          : tr("Error reading file.");
  }
  return QString("");
}

void KxQFileTransferMgr::reportTransferComplete(int transferId, int status)
{
  {
    std::lock_guard<QMutex> locker(myMutex);
    auto it = myJobs.find(transferId);
    if (it != myJobs.end())
    {
      const int state = status == CANCELLED ? KxQFileTransferJob::CANCELLED
                        : status != 0       ? KxQFileTransferJob::FAILED
                                            : KxQFileTransferJob::SUCCEEDED;
      // A job cancelled here meanwhile was reported already.
      if (!it->second->finish(state, status == CANCELLED ? 0 : status))
        return;
    }
  }
  postTransferComplete(transferId, status);
}

void KxQFileTransferMgr::postTransferComplete(int transferId, int status)
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_TRANSFER_COMPLETE,
                                                           new QVariant(transferId),
                                                           new QVariant(status)));
}

void KxQFileTransferMgr::handleTransferComplete(int transferId, int)
{
  KxQFileTransferThread *thread = nullptr;
  {
    std::lock_guard<QMutex> locker(myMutex);
    thread = myThread;
  }
  if (thread != nullptr)
    thread->finishCurrent(transferId);
}

bool KxQFileTransferMgr::stopOnRobot(KxQFileTransferJob *, bool)
{
  return true;
}

void KxQFileTransferMgr::handleAboutToShutdown(int)
{
  // No reply of the robot's can end a job any more.
  {
    std::lock_guard<QMutex> locker(myMutex);
    if (myThread != nullptr)
      myThread->cancel(true, true);
  }
  stopThread(false);
}

void KxQFileTransferMgr::stopThread(bool isJoining)
{
  KxQFileTransferThread *thread = nullptr;
  {
    std::lock_guard<QMutex> locker(myMutex);
    if (myThread == nullptr)
      return;
    if (!myThread->isQuitting())
      myThread->handleQuit();
    if (!isJoining && myThread->isRunning())
      return;
    thread = myThread;
    myThread = nullptr;
  }
  // Outside the lock: the thread may be finishing a call that reports to
  // the manager.
  thread->wait();
  delete thread;
}

void KxQFileTransferMgr::destroyLater()
{
  stopThread(true);
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(SIGNAL_DESTROY));
}

void KxQFileTransferMgr::customEvent(QEvent *event)
{
  if (event == nullptr || event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    QObject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
  if (!KXQ_ASSERT_TEXT(signalEvent != nullptr, "sigEvt != NULL", UNIT))
  {
    QObject::customEvent(event);
    return;
  }
  switch (signalEvent->mySignalCode)
  {
  case SIGNAL_TRANSFER_STARTED:
    emit transferStarted(signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toInt() : -1);
    break;
  case SIGNAL_TRANSFER_COMPLETE:
    emit transferComplete(signalEvent->myArg1 != nullptr ? signalEvent->myArg1->toInt() : -1,
                          signalEvent->myArg2 != nullptr ? signalEvent->myArg2->toInt() : 0);
    break;
  case SIGNAL_DESTROY:
  {
    std::lock_guard<QMutex> locker(myMutex);
    emit destroyed(nullptr);
    emit destroyed(this);
    disconnect();
    deleteLater();
    break;
  }
  default:
    QObject::customEvent(event);
    break;
  }
}
