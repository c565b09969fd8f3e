#ifndef KXQDATASUBJECT_H
#define KXQDATASUBJECT_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQHasRobotId.h"

#include <QAbstractItemModel>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <vector>

class QEvent;
class QThread;

/// Base of every observable data model. Producers change it under its lock on
/// any thread and post the change; the signals are emitted on the thread the
/// subject lives in, at most once per turn of the event loop.
class KxQDataSubject : public QAbstractItemModel, public KxQDestroyable, public KxQHasRobotId
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_INITIALIZED = 79343,
    SIGNAL_SUBJECT_CHANGED = 79344,
    SIGNAL_DESTROY = 79345,
    SIGNAL_DISCONNECT_NOTIFY = 79346,
    SIGNAL_CONNECT_NOTIFY = 79347,
    SIGNAL_SET_INITIALIZED = 79348
  };

  enum StateFlag
  {
    FLAG_INITIALIZED = 0x01,
    FLAG_PRODUCTION_ON_DEMAND = 0x02,
    FLAG_SIGNALS_ON_DEMAND = 0x04,
    FLAG_HAS_LISTENERS = 0x08,
    FLAG_PRODUCTION_PAUSED = 0x10,
    FLAG_DATA_CURRENT = 0x20,
    FLAG_CHANGE_PENDING = 0x40,
    FLAG_DELETE_PENDING = 0x80,
    FLAG_WAIT_FOR_INITIALIZED = 0x100,
    /// The initialized notice is on its way: it tells of changes made
    /// meanwhile too (its subjectChanged comes after them).
    FLAG_INITIALIZED_POSTED = 0x200
  };

  KxQDataSubject(QObject *parent = nullptr, const char *objectName = nullptr,
                 QObject *producer = nullptr, bool productionOnDemand = false);
  ~KxQDataSubject() override;

  // Empty item model; subclasses that show tables override these.
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  virtual bool connectInitialized(QObject *receiver, const char *initializedSlot,
                                  const char *destroyedSlot);
  virtual bool isInitialized();
  virtual void setInitialized(bool value);
  /// setInitialized on the subject's own thread, after the changes posted
  /// to it (and through the poster's batch) before: a producer whose data
  /// arrives as posted changes marks the subject initialized this way, so
  /// that it reports initialized only once that data is in.
  virtual void postSetInitialized(bool value);
  virtual bool isDataCurrent();
  /// The lock shared by the subjects ranks last: the environment's, a
  /// toolkit's, a core map's and a map's are taken before it, never under
  /// it (what needs them is read first, or handed in). No lock is held
  /// while an event loop runs (processEvents, a dialog's exec): a handler
  /// run there may wait for a lock whose holder waits for this one.
  virtual void lock();
  virtual void unlock();
  virtual void connectSubjectChanged(QObject *receiver, const char *slotName);
  virtual void notifySubjectChanged();
  virtual void recursiveBlockSignals(bool block);
  virtual QObject *producer();
  virtual void clearProducer();
  virtual bool canPauseProduction();
  virtual void setProducer(QObject *producer);
  virtual void postSubjectChanged();
  virtual QMutex *mutex();
  /// Whether the calling thread holds the lock shared by the subjects
  /// (taken through lock()); the lock-order checks ask it.
  static bool isSharedLockHeld();
  /// Holds subjectChanged back until initialized has been posted; the
  /// initialized signal is followed by one subjectChanged that covers it all.
  void setWaitForInitialized(bool isWait);

  void destroyLater() override;
  int robotId() const override;

  /// Current state flags (read under the lock).
  int flags();
  using QAbstractItemModel::flags;
  /// Nesting depth of recursiveBlockSignals(true).
  int blockCount();

signals:
  void initialized();
  void subjectChanged();

protected slots:
  void handleDisconnectNotify();
  void handleConnectNotify();

protected:
  void addWatchedSignal(const char *signature);
  void postEvent(QEvent *event);
  void setSignalsOnDemand(bool isOnDemand);
  void setProductionOnDemand(bool isOnDemand);
  void setFlags(int mask);
  bool testFlags(int mask);
  void internalRecursiveBlockSignals(bool block, bool takeLock);
  /// Deletes the subject once destroyLater has sent destroyed(): as the
  /// next deferred deletion.
  virtual void deleteDestroyed();

  /// Hands the events held on a thread without an event loop on as the
  /// subject moves to another thread.
  bool event(QEvent *event) override;
  void customEvent(QEvent *event) override;
  void connectNotify(const QMetaMethod &signal) override;
  void disconnectNotify(const QMetaMethod &signal) override;

private:
  void clearFlags(int mask);
  bool countListeners(bool skipEmpty);
  /// Posts an event of the subject's own, guarded or plain, unless it is
  /// held.
  void postOwn(QEvent *event, bool isGuarded);
  /// Keeps the event while the subject lives on a thread without an event
  /// loop (a worker that makes objects for another thread): posted there,
  /// it would wait in that thread's queue, and Qt searches that queue each
  /// time an object moves out of it. Held events are handed on in order
  /// when the subject moves (event()). Takes the event when it keeps it.
  bool holdEvent(QEvent *event);
  void handOverHeldEvents();

  QObject *myProducer;
  int myFlags;
  int myBlockCount;
  QStringList *myWatchedSignals;
  // Held events and the thread a handover left, under their own lock.
  std::vector<QEvent *> *myHeldEvents;
  QThread *myHandoverFrom;
  // Either of the two is set.
  std::atomic<bool> myIsHolding;
};

#endif // KXQDATASUBJECT_H
