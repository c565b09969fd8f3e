#ifndef KXQFILETRANSFERMGR_H
#define KXQFILETRANSFERMGR_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQHasRobotId.h"
#include "KxQCore/KxQThread.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <map>
#include <memory>

class KxQFileTransferJob;
class KxQFileTransferMgr;

/// Works off a manager's transfer jobs one at a time: a job stays current
/// from its start until its completion has reached the GUI thread (or it is
/// cancelled). Waits on a condition between looks, at most 100 ms.
class KxQFileTransferThread : public KxQThread
{
  Q_OBJECT

public:
  explicit KxQFileTransferThread(KxQFileTransferMgr *manager);
  ~KxQFileTransferThread() override;

  void addJob(KxQFileTransferJob *job);
  /// Cancels the current job (-101), and with isAll every queued one too.
  /// The current job is stopped on the robot first (the manager's
  /// stopOnRobot, under this thread's lock, so that the job's own end cannot
  /// come between); one past stopping stays current and ends with the
  /// robot's reply, unless isEndingNow (the connection goes).
  void cancel(bool isAll, bool isEndingNow = false);
  /// Cancels the job of that id alone, current (as cancel does) or queued;
  /// nothing when it has ended or is unknown.
  void cancelJob(int transferId);
  /// Ends the current job when it is the one of that id.
  void finishCurrent(int transferId);
  int currentId();
  int queuedCount();
  /// Whether the job is queued or current.
  bool isHolding(const KxQFileTransferJob *job);

public slots:
  void handleQuit() override;

protected:
  void run() override;

private:
  /// Posts a completion to the manager (lock held).
  void postComplete(int transferId, int status);
  /// Stops and ends the current job, as cancel() does (lock held).
  void cancelCurrentLocked(bool isEndingNow);

  KxQFileTransferMgr *myManager;
  /// Not recursive: the thread waits on it.
  QMutex myMutex;
  QWaitCondition myWake;
  QList<KxQFileTransferJob *> myQueue;
  KxQFileTransferJob *myCurrent;
};

/// The file transfers of one robot: gets, puts and deletes are queued and
/// carried out one after another on a transfer thread; every request is
/// kept with its state for the life of the manager, and its progress is
/// signalled in the GUI thread. How a request reaches the robot is left to a
/// subclass.
class KxQFileTransferMgr : public QObject, public KxQDestroyable, public KxQHasRobotId
{
  Q_OBJECT

  friend class KxQFileTransferThread;

public:
  enum SignalCode
  {
    SIGNAL_TRANSFER_STARTED = 86242,
    SIGNAL_TRANSFER_COMPLETE = 86243,
    SIGNAL_DESTROY = 86244
  };

  /// Status codes of a completion besides 0 (success) and the file
  /// clients' own codes.
  enum Status
  {
    NOT_STARTED = -100,
    CANCELLED = -101,
    LOCAL_FILE_UNREADABLE = -102
  };

  explicit KxQFileTransferMgr(int robotId);
  ~KxQFileTransferMgr() override;

  int robotId() const override;
  void destroyLater() override;

  virtual bool isTransferTypeAvailable(int kind) = 0;
  /// Each queues a request and returns its id.
  virtual int getFile(const QString &robotFilePath, const QString &localFilePath);
  virtual int putFile(const QString &localFilePath, const QString &robotFilePath);
  virtual int deleteFile(const QString &robotFilePath);
  virtual void cancelCurrent();
  virtual void cancelAll();
  /// Cancels one request, whether it runs or waits; the others go on.
  virtual void cancelRequest(int transferId);
  virtual bool isTransferInProgress();
  virtual bool hasPendingTransfers();
  virtual int pendingTransferCount();
  /// The job of an id (it stays the manager's), or null.
  virtual KxQFileTransferJob *findRequest(int transferId);
  /// The user's text of a status, empty when there is none.
  virtual QString errorText(int transferId, int status);
  virtual QList<int> transferIds();

signals:
  void transferPending(int transferId);
  void transferStarted(int transferId);
  void transferComplete(int transferId, int status);

public slots:
  virtual void handleTransferComplete(int transferId, int status);
  virtual void handleAboutToShutdown(int robotId);

protected:
  /// Stops a job under way on the robot as it is cancelled, with isEndingNow
  /// for good; false when it is past stopping (an upload whose end has gone
  /// to the robot): the robot's reply ends it then. Called under the
  /// transfer thread's lock; must not wait.
  virtual bool stopOnRobot(KxQFileTransferJob *job, bool isEndingNow);
  /// Each starts one request on the robot; true when it was sent.
  virtual bool doGetFileFromRobot(const QString &robotPath, const QString &localPath) = 0;
  virtual bool doPutFileOnRobot(const QString &localPath, const QString &robotPath) = 0;
  virtual bool doDeleteFileOnRobot(const QString &robotPath) = 0;
  /// The current job's id, -1 when there is none.
  virtual int currentTransferId();
  virtual int addRequest(int kind, const QString &robotPath, const QString &localPath);
  virtual void lock();
  virtual void unlock();
  /// Files the result of the current job and posts its completion; any
  /// thread.
  /// Announces a job's completion on the GUI thread, whatever its state.
  void postTransferComplete(int transferId, int status);
  virtual void reportTransferComplete(int transferId, int status);
  /// Tells the thread to quit; with isJoining waits for it and deletes it.
  void stopThread(bool isJoining);

  void customEvent(QEvent *event) override;

private:
  int myRobotId;
  QMutex myMutex;
  KxQFileTransferThread *myThread;
  std::map<int, std::unique_ptr<KxQFileTransferJob>> myJobs;
};

#endif // KXQFILETRANSFERMGR_H
