#include "KxQClient/KxQClientFileData.h"

#include <QMutex>

#include <algorithm>
#include <mutex>

KxQClientFileData::KxQClientFileData(int robotId, QObject *parent, const char *objectName)
    : KxQFileData(parent, objectName), myRobotId(robotId), myIsDir(false), mySize(0)
{
}

KxQClientFileData::~KxQClientFileData() = default;

QChar KxQClientFileData::robotSeparator(const QString &robotPath)
{
  const int slash = robotPath.lastIndexOf(QLatin1Char('/'));
  const int backslash = robotPath.lastIndexOf(QLatin1Char('\\'));
  return slash > backslash ? QLatin1Char('/') : QLatin1Char('\\');
}

QString KxQClientFileData::joinRobotPath(const QString &dir, const QString &name)
{
  if (dir.isEmpty())
    return name;
  if (name.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
    return dir + name;
  return dir + robotSeparator(dir) + name;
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

void KxQClientFileData::setFile(const QString &filePathName)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    // A robot path, split at its last separator of either kind.
    const int cut = std::max(filePathName.lastIndexOf(QLatin1Char('/')),
                             filePathName.lastIndexOf(QLatin1Char('\\')));
    myFileName = filePathName.mid(cut + 1);
    myDirName = cut < 0 ? QString() : filePathName.left(cut + 1);
    myFilePathName = myDirName + myFileName;
  }
  postSubjectChanged();
}

void KxQClientFileData::setFileInfo(const QString &path, bool isDir, const QDateTime &lastModified,
                                    const QDateTime &lastRead, qint64 size)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    myIsDir = isDir;
    myLastModified = lastModified;
    myLastRead = lastRead;
    mySize = size < 0 ? 0 : size;
    setFile(path);
  }
  setInitialized(true);
  postSubjectChanged();
}

KxQFileData *KxQClientFileData::clone()
{
  KxQClientFileData *copy = new KxQClientFileData(myRobotId);
  copy->blockSignals(true);
  std::lock_guard<QMutex> locker(*mutex());
  copy->setFileInfo(myFilePathName, myIsDir, myLastModified, myLastRead, mySize);
  return copy;
}

void KxQClientFileData::refresh() {}
