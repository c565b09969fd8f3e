#include "KxQGui/KxQLocalDirData.h"

#include "KxQClient/KxQLocalFileData.h"
#include "KxQCore/KxQGlobal.h"

#include <QFileInfo>
#include <QMutex>

#include <mutex>

KxQLocalDirData::KxQLocalDirData(QObject *parent, const char *objectName)
    : KxQDirData(parent, objectName), myIsListingValid(false)
{
  buildDrives();
  myDir.setPath(QDir::homePath());
  setInitialized(true);
}

KxQLocalDirData::~KxQLocalDirData() = default;

int KxQLocalDirData::robotId() const
{
  return KxQ::NULL_ROBOT_ID;
}

QString KxQLocalDirData::path()
{
  return QDir::toNativeSeparators(myDir.absolutePath());
}

QList<KxQFileData *> KxQLocalDirData::fileList()
{
  std::lock_guard<QMutex> locker(*mutex());
  if (!myIsListingValid)
  {
    dropListing();
    for (const QFileInfo &info : myDir.entryInfoList())
    {
      if (info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String(".."))
        continue;
      KxQLocalFileData *entry = new KxQLocalFileData(this);
      entry->setFile(info.filePath());
      myEntries.append(entry);
    }
    myIsListingValid = true;
  }
  return myEntries;
}

bool KxQLocalDirData::exists(const QString &name, Qt::CaseSensitivity cs)
{
  std::lock_guard<QMutex> locker(*mutex());
  for (const QString &entry : myDir.entryList())
  {
    if (entry.compare(name, cs) == 0)
      return true;
  }
  return false;
}

bool KxQLocalDirData::isRoot(const QString &dirName)
{
  return dirName.isEmpty() ? myDir.isRoot() : QDir(dirName).isRoot();
}

QList<KxQFileData *> KxQLocalDirData::drives()
{
  return myDrives;
}

void KxQLocalDirData::setPath(const QString &path)
{
  bool isSuccess = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    if (!path.isEmpty() && QDir().exists(path))
    {
      myDir.setPath(path);
      dropListing();
      isSuccess = true;
    }
  }
  emit cdComplete(isSuccess);
}

void KxQLocalDirData::cd(const QString &dirName)
{
  bool isSuccess = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    isSuccess = myDir.cd(dirName);
    dropListing();
  }
  emit cdComplete(isSuccess);
}

void KxQLocalDirData::cdUp()
{
  bool isSuccess = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    isSuccess = myDir.cdUp();
    dropListing();
  }
  emit cdComplete(isSuccess);
}

void KxQLocalDirData::refresh()
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    myDir.refresh();
    buildDrives();
    dropListing();
  }
  emit refreshComplete();
}

void KxQLocalDirData::dropListing()
{
  // Later, not now: a view may still be reading the old entries in this
  // turn. One queued call for the whole listing: a posted deletion per entry
  // has Qt search its event queue once for each of them.
  if (!myEntries.isEmpty())
  {
    const QList<KxQFileData *> old = myEntries;
    QMetaObject::invokeMethod(
        this, [old] { qDeleteAll(old); }, Qt::QueuedConnection);
  }
  myEntries.clear();
  myIsListingValid = false;
}

void KxQLocalDirData::buildDrives()
{
  qDeleteAll(myDrives);
  myDrives.clear();
  for (const QFileInfo &root : QDir::drives())
  {
    KxQLocalFileData *drive = new KxQLocalFileData(this);
    drive->setFile(root.fileName().isEmpty() ? root.path()
                                             : KxQ::joinPath(root.path(), root.fileName()));
    myDrives.append(drive);
  }
}
