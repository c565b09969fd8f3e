#include "KxQClient/KxQClientFileData.h"

#include "KxQCore/KxQGlobal.h"

#include <QMutex>

#include <limits>
#include <mutex>

KxQClientFileData::KxQClientFileData(int robotId, QObject* parent, const char* objectName)
  : KxQFileData(parent, objectName), myRobotId(robotId), myIsDir(false), mySize(0)
{
}

KxQClientFileData::~KxQClientFileData() = default;

qint32 KxQClientFileData::clampSize(qint64 size)
{
  const qint64 largest = std::numeric_limits<qint32>::max();
  if (size > largest)
    return qint32(largest);
  return size < 0 ? 0 : qint32(size);
}

int KxQClientFileData::robotId() const
{
  return myRobotId;
}

QString KxQClientFileData::filePathName()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myFilePathName;
}

QString KxQClientFileData::dirName()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myDirName;
}

QString KxQClientFileData::fileName()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myFileName;
}

bool KxQClientFileData::isFile()
{
  return !isDir();
}

bool KxQClientFileData::isDir()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myIsDir;
}

QDateTime KxQClientFileData::lastModified()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myLastModified;
}

QDateTime KxQClientFileData::lastRead()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myLastRead;
}

qint64 KxQClientFileData::size()
{
  std::lock_guard<QMutex> locker(*mutex());
  return mySize;
}

void KxQClientFileData::setFile(const QString& filePathName)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    myFileName = KxQ::pathFileName(filePathName);
    myDirName = KxQ::pathDirName(filePathName);
    myFilePathName = KxQ::joinPath(myDirName, myFileName);
  }
  postSubjectChanged();
}

void KxQClientFileData::setFileInfo(const QString& path, bool isDir,
                                    const QDateTime& lastModified, const QDateTime& lastRead,
                                    qint64 size)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    myIsDir = isDir;
    myLastModified = lastModified;
    myLastRead = lastRead;
    mySize = clampSize(size);
    setFile(path);
  }
  setInitialized(true);
  postSubjectChanged();
}

KxQFileData* KxQClientFileData::clone()
{
  KxQClientFileData* copy = new KxQClientFileData(myRobotId);
  copy->blockSignals(true);
  std::lock_guard<QMutex> locker(*mutex());
  copy->setFileInfo(myFilePathName, myIsDir, myLastModified, myLastRead, mySize);
  return copy;
}

void KxQClientFileData::refresh()
{
}
