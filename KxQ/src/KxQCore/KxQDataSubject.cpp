#include "KxQCore/KxQDataSubject.h"

#include "KxQCore/KxQChangeStamp.h"
#include "KxQCore/KxQDataProducer.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPostBatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>
#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQCore/KxQDataSubject";

QMutex &sharedSubjectMutex()
{
  static QMutex mutex(QMutex::Recursive);
  return mutex;
}

// Created before main so every thread sees the same lock.
QMutex &ourSubjectMutexInit = sharedSubjectMutex();

// How deep the calling thread holds the shared lock.
thread_local int tlsSharedLockDepth = 0;

// Guards every subject's held events; taken last, around a few reads.
std::mutex &heldEventsMutex()
{
  static std::mutex mutex;
  return mutex;
}

/// Whether events posted to an object of the thread would only wait: not
/// the GUI thread, and no event loop has been made on it.
bool isWithoutLoop(QThread *thread)
{
  QCoreApplication *application = QCoreApplication::instance();
  return application != nullptr && thread != nullptr && thread != application->thread() &&
         QAbstractEventDispatcher::instance(thread) == nullptr;
}
std::atomic<quint64> ourChangeStamp{0};

/// The initialized notice the subjects of a batch share; never destroyed,
/// as a batch may be delivered as the program ends.
QEvent *sharedInitializedEvent()
{
  static QEvent *event = new KxQEmitSignalEvent(KxQDataSubject::SIGNAL_INITIALIZED);
  return event;
}
} // namespace

KxQDataSubject::KxQDataSubject(QObject *parent, const char *objectName, QObject *producer,
                               bool productionOnDemand)
    : QAbstractItemModel(parent), myProducer(producer), myFlags(0), myBlockCount(0),
      myWatchedSignals(nullptr), myHeldEvents(nullptr), myHandoverFrom(nullptr), myIsHolding(false)
{
  (void)ourSubjectMutexInit;
  if (objectName != nullptr)
    setObjectName(QString::fromUtf8(objectName));
  if (productionOnDemand)
    myFlags |= FLAG_PRODUCTION_ON_DEMAND;
}

KxQDataSubject::~KxQDataSubject()
{
  KxQChangeStamp::bump();
  delete myWatchedSignals;
  myWatchedSignals = nullptr;
  // Deleted before a handover: its held events go with it.
  std::vector<QEvent *> *held = nullptr;
  {
    std::lock_guard<std::mutex> locker(heldEventsMutex());
    held = myHeldEvents;
    myHeldEvents = nullptr;
  }
  if (held != nullptr)
    for (QEvent *event : *held)
      delete event;
  delete held;
}

QModelIndex KxQDataSubject::index(int, int, const QModelIndex &) const
{
  return QModelIndex();
}

QModelIndex KxQDataSubject::parent(const QModelIndex &) const
{
  return QModelIndex();
}

int KxQDataSubject::rowCount(const QModelIndex &) const
{
  return 0;
}

int KxQDataSubject::columnCount(const QModelIndex &) const
{
  return 0;
}

QVariant KxQDataSubject::data(const QModelIndex &, int) const
{
  return QVariant();
}

bool KxQDataSubject::connectInitialized(QObject *receiver, const char *initializedSlot,
                                        const char *destroyedSlot)
{
  lock();
  const bool wasInitialized = (myFlags & FLAG_INITIALIZED) != 0;
  if (!wasInitialized && receiver != nullptr && initializedSlot != nullptr)
    connect(this, SIGNAL(initialized()), receiver, initializedSlot, Qt::UniqueConnection);
  if (receiver != nullptr && destroyedSlot != nullptr)
    connect(this, SIGNAL(destroyed()), receiver, destroyedSlot, Qt::UniqueConnection);
  unlock();
  return wasInitialized;
}

bool KxQDataSubject::isInitialized()
{
  lock();
  const bool result = (myFlags & FLAG_INITIALIZED) != 0;
  unlock();
  return result;
}

void KxQDataSubject::setInitialized(bool value)
{
  lock();
  bool newlyInitialized = false;
  const bool current = (myFlags & FLAG_INITIALIZED) != 0;
  if (value != current)
  {
    if (value)
    {
      myFlags |= FLAG_INITIALIZED;
      newlyInitialized = true;
    }
    else
      myFlags &= ~FLAG_INITIALIZED;
  }
  if (value && (myFlags & FLAG_PRODUCTION_PAUSED) == 0)
    myFlags |= FLAG_DATA_CURRENT;
  const bool isPosted =
      newlyInitialized && !signalsBlocked() && (myFlags & FLAG_DELETE_PENDING) == 0;
  if (isPosted)
    myFlags |= FLAG_INITIALIZED_POSTED;
  unlock();
  if (!isPosted)
    return;
  // In a batch (a load's many objects) all share one notice.
  if (!myIsHolding.load(std::memory_order_acquire) && !isWithoutLoop(thread()) &&
      KxQPostBatch::postShared(this, sharedInitializedEvent(),
                               []() -> QEvent *
                               { return new KxQEmitSignalEvent(SIGNAL_INITIALIZED); }))
    return;
  postOwn(new KxQEmitSignalEvent(SIGNAL_INITIALIZED), true);
}

void KxQDataSubject::postSetInitialized(bool value)
{
  lock();
  const bool isDeletePending = (myFlags & FLAG_DELETE_PENDING) != 0;
  unlock();
  // Not through postEvent: blocked signals must not lose the state.
  if (!isDeletePending)
    postOwn(new KxQEmitSignalEvent(SIGNAL_SET_INITIALIZED, new QVariant(value)), true);
}

bool KxQDataSubject::isDataCurrent()
{
  lock();
  const bool result =
      (myFlags & (FLAG_INITIALIZED | FLAG_DATA_CURRENT)) == (FLAG_INITIALIZED | FLAG_DATA_CURRENT);
  unlock();
  return result;
}

void KxQDataSubject::lock()
{
  QMutex *m = mutex();
  m->lock();
  if (m == &sharedSubjectMutex())
    ++tlsSharedLockDepth;
}

void KxQDataSubject::unlock()
{
  QMutex *m = mutex();
  if (m == &sharedSubjectMutex())
    --tlsSharedLockDepth;
  m->unlock();
}

quint64 KxQChangeStamp::current()
{
  return ourChangeStamp.load();
}

namespace
{
thread_local int ourQuietDepth = 0;
} // namespace

void KxQChangeStamp::bump()
{
  if (ourQuietDepth == 0)
    ourChangeStamp.fetch_add(1);
}

KxQChangeStamp::Quiet::Quiet()
{
  ++ourQuietDepth;
}

KxQChangeStamp::Quiet::~Quiet()
{
  --ourQuietDepth;
}

bool KxQDataSubject::isSharedLockHeld()
{
  return tlsSharedLockDepth > 0;
}

void KxQDataSubject::connectSubjectChanged(QObject *receiver, const char *slotName)
{
  if (!KXQ_ASSERT((receiver != NULL) && (slotName != NULL), UNIT))
    return;
  connect(this, SIGNAL(subjectChanged()), receiver, slotName, Qt::UniqueConnection);
}

void KxQDataSubject::notifySubjectChanged()
{
  postSubjectChanged();
}

void KxQDataSubject::recursiveBlockSignals(bool block)
{
  internalRecursiveBlockSignals(block, true);
}

QObject *KxQDataSubject::producer()
{
  return myProducer;
}

void KxQDataSubject::clearProducer()
{
  myProducer = nullptr;
}

bool KxQDataSubject::canPauseProduction()
{
  // The producer's thread sets the other flags meanwhile.
  std::lock_guard<KxQDataSubject> locker(*this);
  return (myFlags & FLAG_PRODUCTION_ON_DEMAND) == 0;
}

void KxQDataSubject::setProducer(QObject *producer)
{
  if (producer == myProducer)
    return;
  myProducer = producer;
  if (signalsBlocked())
    recursiveBlockSignals(false);
}

void KxQDataSubject::postSubjectChanged()
{
  KxQChangeStamp::bump();
  lock();
  const bool isHeld =
      (myFlags & (FLAG_WAIT_FOR_INITIALIZED | FLAG_INITIALIZED)) == FLAG_WAIT_FOR_INITIALIZED;
  // The initialized notice on its way tells of this change too.
  if ((myFlags & (FLAG_CHANGE_PENDING | FLAG_INITIALIZED_POSTED)) == 0 && !isHeld)
  {
    // Made only to be posted: a copy filled with signals blocked makes none.
    if (!signalsBlocked() && (myFlags & FLAG_DELETE_PENDING) == 0)
      postOwn(new KxQEmitSignalEvent(SIGNAL_SUBJECT_CHANGED), true);
    myFlags |= FLAG_CHANGE_PENDING;
  }
  unlock();
}

QMutex *KxQDataSubject::mutex()
{
  return &sharedSubjectMutex();
}

void KxQDataSubject::setWaitForInitialized(bool isWait)
{
  if (isWait)
    setFlags(FLAG_WAIT_FOR_INITIALIZED);
  else
    clearFlags(FLAG_WAIT_FOR_INITIALIZED);
}

void KxQDataSubject::destroyLater()
{
  lock();
  myProducer = nullptr;
  myFlags |= FLAG_DELETE_PENDING;
  if ((myFlags & FLAG_INITIALIZED) == 0)
    setInitialized(true);
  unlock();
  postOwn(new KxQEmitSignalEvent(SIGNAL_DESTROY), false);
}

void KxQDataSubject::deleteDestroyed()
{
  deleteLater();
}

int KxQDataSubject::robotId() const
{
  qWarning("KxQDataSubject::robotId() method should be overridden for %s",
           qPrintable(objectName()));
  return 0;
}

int KxQDataSubject::flags()
{
  lock();
  const int result = myFlags;
  unlock();
  return result;
}

int KxQDataSubject::blockCount()
{
  lock();
  const int result = myBlockCount;
  unlock();
  return result;
}

void KxQDataSubject::addWatchedSignal(const char *signature)
{
  if (!KXQ_ASSERT(signature != NULL, UNIT))
    return;
  lock();
  if (myWatchedSignals == nullptr)
  {
    myWatchedSignals = new QStringList();
    myWatchedSignals->append(QStringLiteral("2subjectChanged()"));
  }
  myWatchedSignals->append(QString::fromLatin1(signature));
  unlock();
}

void KxQDataSubject::postEvent(QEvent *event)
{
  if (event == nullptr)
    return;
  lock();
  const bool drop = signalsBlocked() || (myFlags & FLAG_DELETE_PENDING) != 0;
  unlock();
  if (drop)
    delete event;
  else
    postOwn(event, true);
}

void KxQDataSubject::postOwn(QEvent *event, bool isGuarded)
{
  if (holdEvent(event))
    return;
  if (isGuarded)
    KxQPostBatch::postGuarded(this, event);
  else
    KxQPostBatch::post(this, event);
}

bool KxQDataSubject::holdEvent(QEvent *event)
{
  if (!myIsHolding.load(std::memory_order_acquire) && !isWithoutLoop(thread()))
    return false;
  std::lock_guard<std::mutex> locker(heldEventsMutex());
  QThread *current = thread();
  if (myHandoverFrom != nullptr)
  {
    // Still moving: Qt's own post follows the subject to its new thread.
    if (current == myHandoverFrom)
      return false;
    myHandoverFrom = nullptr;
  }
  if (myHeldEvents == nullptr)
  {
    if (!isWithoutLoop(current))
    {
      myIsHolding.store(false, std::memory_order_release);
      return false;
    }
    myHeldEvents = new std::vector<QEvent *>();
    // A subject made on a worker holds a few notices before it moves.
    myHeldEvents->reserve(4);
  }
  myHeldEvents->push_back(event);
  myIsHolding.store(true, std::memory_order_release);
  return true;
}

void KxQDataSubject::handOverHeldEvents()
{
  std::vector<QEvent *> *held = nullptr;
  {
    std::lock_guard<std::mutex> locker(heldEventsMutex());
    QThread *current = thread();
    if (myHeldEvents == nullptr && !isWithoutLoop(current))
      return;
    held = myHeldEvents;
    myHeldEvents = nullptr;
    // Until the move is done, posts from other threads take Qt's way.
    myHandoverFrom = current;
    myIsHolding.store(true, std::memory_order_release);
  }
  if (held != nullptr)
    KxQPostBatch::postHandedOver(this, std::move(*held));
  delete held;
}

bool KxQDataSubject::event(QEvent *event)
{
  // Sent on the old thread just before the move: the held events reach the
  // GUI thread ahead of anything posted after the move.
  if (event->type() == QEvent::ThreadChange)
    handOverHeldEvents();
  return QAbstractItemModel::event(event);
}

void KxQDataSubject::setSignalsOnDemand(bool isOnDemand)
{
  if (isOnDemand)
    setFlags(FLAG_SIGNALS_ON_DEMAND);
  else
    clearFlags(FLAG_SIGNALS_ON_DEMAND);
}

void KxQDataSubject::setProductionOnDemand(bool isOnDemand)
{
  if (isOnDemand)
    setFlags(FLAG_PRODUCTION_ON_DEMAND);
  else
    clearFlags(FLAG_PRODUCTION_ON_DEMAND);
}

void KxQDataSubject::setFlags(int mask)
{
  lock();
  myFlags |= mask;
  unlock();
}

bool KxQDataSubject::testFlags(int mask)
{
  lock();
  const bool result = (myFlags & mask) != 0;
  unlock();
  return result;
}

void KxQDataSubject::clearFlags(int mask)
{
  lock();
  myFlags &= ~mask;
  unlock();
}

void KxQDataSubject::internalRecursiveBlockSignals(bool block, bool takeLock)
{
  if (takeLock)
    lock();
  if (block)
  {
    ++myBlockCount;
    myFlags &= ~FLAG_CHANGE_PENDING;
    blockSignals(true);
  }
  else if (myBlockCount < 1)
  {
    myFlags &= ~FLAG_CHANGE_PENDING;
    if (blockSignals(false))
      qWarning("KxQDataSubject::internalRecursiveBlockSignals() mismatched block/unblock count "
               "for %s",
               qPrintable(objectName()));
    myBlockCount = 0;
  }
  else
  {
    --myBlockCount;
    if (myBlockCount == 0)
    {
      myFlags &= ~FLAG_CHANGE_PENDING;
      blockSignals(false);
    }
  }
  if (takeLock)
    unlock();
}

void KxQDataSubject::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    QAbstractItemModel::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  switch (signalEvent->mySignalCode)
  {
  case SIGNAL_INITIALIZED:
  {
    lock();
    // Changes from here on are notices of their own.
    myFlags &= ~FLAG_INITIALIZED_POSTED;
    if ((myFlags & FLAG_DELETE_PENDING) != 0)
    {
      qDebug("KxQDataSubject::customEvent() SIGNAL_INITIALIZED delete pending");
      unlock();
      break;
    }
    unlock();
    emit initialized();
    emit subjectChanged();
    lock();
    if ((myFlags & (FLAG_PRODUCTION_ON_DEMAND | FLAG_SIGNALS_ON_DEMAND)) != 0)
    {
      // Assume listeners, then have them counted.
      myFlags |= FLAG_HAS_LISTENERS;
      unlock();
      disconnectNotify(QMetaMethod());
    }
    else
      unlock();
    break;
  }
  case SIGNAL_SET_INITIALIZED:
    if (signalEvent->myArg1 != nullptr)
      setInitialized(signalEvent->myArg1->toBool());
    break;
  case SIGNAL_SUBJECT_CHANGED:
  {
    lock();
    if ((myFlags & FLAG_DELETE_PENDING) != 0)
    {
      qDebug("KxQDataSubject::customEvent() SIGNAL_SUBJECT_CHANGED delete pending");
      unlock();
      break;
    }
    myFlags &= ~FLAG_CHANGE_PENDING;
    const bool emitIt = (myFlags & FLAG_HAS_LISTENERS) != 0 ||
                        (myFlags & (FLAG_PRODUCTION_ON_DEMAND | FLAG_SIGNALS_ON_DEMAND)) == 0;
    unlock();
    if (emitIt)
      emit subjectChanged();
    break;
  }
  case SIGNAL_DESTROY:
    lock();
    myFlags |= FLAG_DELETE_PENDING;
    unlock();
    emit destroyed(nullptr);
    emit destroyed(this);
    disconnect();
    deleteDestroyed();
    break;
  case SIGNAL_DISCONNECT_NOTIFY:
    handleDisconnectNotify();
    break;
  case SIGNAL_CONNECT_NOTIFY:
    handleConnectNotify();
    break;
  default:
    QAbstractItemModel::customEvent(event);
    break;
  }
}

void KxQDataSubject::connectNotify(const QMetaMethod &signal)
{
  QAbstractItemModel::connectNotify(signal);
  lock();
  const bool post = myProducer != nullptr && (myFlags & FLAG_INITIALIZED) != 0 &&
                    (myFlags & FLAG_HAS_LISTENERS) == 0 &&
                    (myFlags & (FLAG_PRODUCTION_ON_DEMAND | FLAG_SIGNALS_ON_DEMAND)) != 0;
  unlock();
  if (post)
    postOwn(new KxQEmitSignalEvent(SIGNAL_CONNECT_NOTIFY), false);
}

void KxQDataSubject::disconnectNotify(const QMetaMethod &signal)
{
  QAbstractItemModel::disconnectNotify(signal);
  if (signal.isValid() && signal.name() == "destroyed")
    return;
  lock();
  const bool candidate = myProducer != nullptr && (myFlags & FLAG_INITIALIZED) != 0 &&
                         (myFlags & FLAG_HAS_LISTENERS) != 0 &&
                         (myFlags & (FLAG_PRODUCTION_ON_DEMAND | FLAG_SIGNALS_ON_DEMAND)) != 0;
  unlock();
  // Without an application nothing would deliver the event.
  if (!candidate || QCoreApplication::instance() == nullptr || KxQEnv::getIt()->isShuttingDown())
    return;
  postOwn(new KxQEmitSignalEvent(SIGNAL_DISCONNECT_NOTIFY), false);
}

bool KxQDataSubject::countListeners(bool skipEmpty)
{
  lock();
  bool hasListeners = false;
  if (myWatchedSignals == nullptr)
    hasListeners = receivers(SIGNAL(subjectChanged())) > 0;
  else
  {
    for (const QString &signature : *myWatchedSignals)
    {
      if (skipEmpty && signature.isEmpty())
        continue;
      const QByteArray bytes = signature.toLatin1();
      if (receivers(bytes.constData()) > 0)
      {
        hasListeners = true;
        break;
      }
    }
  }
  if (hasListeners)
    myFlags |= FLAG_HAS_LISTENERS;
  else
    myFlags &= ~FLAG_HAS_LISTENERS;
  unlock();
  return hasListeners;
}

void KxQDataSubject::handleConnectNotify()
{
  const bool hasListeners = countListeners(false);
  lock();
  QObject *producerObj = myProducer;
  if (producerObj == nullptr || !hasListeners)
  {
    unlock();
    return;
  }
  if ((myFlags & FLAG_PRODUCTION_ON_DEMAND) != 0)
  {
    myFlags &= ~FLAG_PRODUCTION_PAUSED;
    unlock();
    if (KxQDataProducer *dataProducer = qobject_cast<KxQDataProducer *>(producerObj))
      dataProducer->resumeProduction();
  }
  else if ((myFlags & FLAG_SIGNALS_ON_DEMAND) != 0)
  {
    unlock();
    recursiveBlockSignals(false);
  }
  else
    unlock();
}

void KxQDataSubject::handleDisconnectNotify()
{
  const bool hasListeners = countListeners(true);
  lock();
  QObject *producerObj = myProducer;
  if (producerObj == nullptr)
  {
    unlock();
    return;
  }
  KxQDataProducer *dataProducer = qobject_cast<KxQDataProducer *>(producerObj);
  if (hasListeners)
  {
    unlock();
    if (dataProducer != nullptr && dataProducer->isPaused())
      dataProducer->resumeProduction();
    return;
  }
  if ((myFlags & FLAG_PRODUCTION_ON_DEMAND) != 0)
  {
    myFlags &= ~FLAG_DATA_CURRENT;
    myFlags |= FLAG_PRODUCTION_PAUSED;
    unlock();
    if (dataProducer != nullptr)
      dataProducer->pauseProduction();
  }
  else if ((myFlags & FLAG_SIGNALS_ON_DEMAND) != 0)
  {
    unlock();
    recursiveBlockSignals(true);
  }
  else
    unlock();
}
