#ifndef KXQFILETRANSFERJOB_H
#define KXQFILETRANSFERJOB_H

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <mutex>

/// One file transfer request: get (0), put (1) or delete (2), with its state
/// and the time of its last change. Ids come from one counter of the process
/// running from 1 to 999999 and round again. State, error code and time may
/// be read on any thread.
class KxQFileTransferJob
{
public:
  enum Kind
  {
    GET_FILE = 0,
    PUT_FILE = 1,
    DELETE_FILE = 2
  };

  enum State
  {
    PENDING = 1,
    STARTED = 2,
    SUCCEEDED = 3,
    FAILED = 4,
    CANCELLED = 5
  };

  enum
  {
    MAX_ID = 999999
  };

  KxQFileTransferJob(int kind, const QString &robotPath, const QString &localPath);
  ~KxQFileTransferJob();
  KxQFileTransferJob(const KxQFileTransferJob &) = delete;
  KxQFileTransferJob &operator=(const KxQFileTransferJob &) = delete;

  /// Takes the next id of the counter (when the one drawn is still in use).
  void renumber();
  /// The id the next job takes; 1 after MAX_ID (and for anything outside).
  /// A test's hook: the counter runs on by itself.
  static void setNextId(int id);

  int id() const;
  int kind() const;
  QString robotPath() const;
  QString localPath() const;
  int state();
  int errorCode();
  QDateTime time();
  /// Stores the state (the code as error code above STARTED) and the time.
  void setState(int state, int code);
  /// Stores an end state (above STARTED) only when the job has none yet;
  /// true when this call ended it, so its completion is reported once.
  bool finish(int state, int code);

private:
  static int drawId();

  int myId;
  int myKind;
  QByteArray myRobotPath;
  QByteArray myLocalPath;
  std::mutex myMutex;
  int myState;
  int myErrorCode;
  QDateTime myTime;
};

#endif // KXQFILETRANSFERJOB_H
