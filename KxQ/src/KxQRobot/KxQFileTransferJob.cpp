#include "KxQRobot/KxQFileTransferJob.h"

#include <QDir>

#include <atomic>

namespace
{
std::atomic<int> &counter()
{
  static std::atomic<int> next{1};
  return next;
}

QByteArray native(const QString &path)
{
  return path.isNull() ? QByteArray("") : QDir::toNativeSeparators(path).toUtf8();
}
} // namespace

KxQFileTransferJob::KxQFileTransferJob(int kind, const QString &robotPath, const QString &localPath)
    : myId(drawId()), myKind(kind), myRobotPath(native(robotPath)), myLocalPath(native(localPath)),
      myState(PENDING), myErrorCode(0), myTime(QDateTime::currentDateTime())
{
}

KxQFileTransferJob::~KxQFileTransferJob() = default;

int KxQFileTransferJob::drawId()
{
  int id = counter().load();
  int next = 0;
  do
  {
    if (id < 1 || id > MAX_ID)
      id = 1;
    next = id >= MAX_ID ? 1 : id + 1;
  } while (!counter().compare_exchange_weak(id, next));
  return id;
}

void KxQFileTransferJob::renumber()
{
  myId = drawId();
}

void KxQFileTransferJob::setNextId(int id)
{
  counter().store(id >= 1 && id <= MAX_ID ? id : 1);
}

int KxQFileTransferJob::id() const
{
  return myId;
}

int KxQFileTransferJob::kind() const
{
  return myKind;
}

QString KxQFileTransferJob::robotPath() const
{
  return QString::fromUtf8(myRobotPath);
}

QString KxQFileTransferJob::localPath() const
{
  return QString::fromUtf8(myLocalPath);
}

int KxQFileTransferJob::state()
{
  std::lock_guard<std::mutex> locker(myMutex);
  return myState;
}

int KxQFileTransferJob::errorCode()
{
  std::lock_guard<std::mutex> locker(myMutex);
  return myErrorCode;
}

QDateTime KxQFileTransferJob::time()
{
  std::lock_guard<std::mutex> locker(myMutex);
  return myTime;
}

void KxQFileTransferJob::setState(int state, int code)
{
  std::lock_guard<std::mutex> locker(myMutex);
  myState = state;
  if (state > STARTED)
    myErrorCode = code;
  myTime = QDateTime::currentDateTime();
}

bool KxQFileTransferJob::finish(int state, int code)
{
  std::lock_guard<std::mutex> locker(myMutex);
  if (myState > STARTED)
    return false;
  myState = state;
  myErrorCode = code;
  myTime = QDateTime::currentDateTime();
  return true;
}
