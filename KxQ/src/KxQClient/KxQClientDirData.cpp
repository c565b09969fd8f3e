#include "KxQClient/KxQClientDirData.h"

#include "KxQClient/KxQClientFileData.h"
#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxClientFileLister.h"
#include "net/KxNetPacket.h"

#include <QDir>
#include <QMutex>
#include <QtDebug>

#include <mutex>
#include <string>

namespace
{
const char *UNIT = "KxQClient/KxQClientDirData";
const char *DEFAULT_DIR_REQUEST = "getDefaultUploadDownloadDir";

QString fromRobot(const char *text)
{
  return QString::fromUtf8(text != nullptr ? text : "");
}

QString fromRobot(const std::string &text)
{
  return QString::fromStdString(text);
}
} // namespace

KxQClientDirData::KxQClientDirData(int robotId, KxClientBase *client, QObject *parent,
                                   const char *objectName)
    : KxQDirData(parent, objectName), myRobotId(robotId), myClient(nullptr),
      myListerCB(this, &KxQClientDirData::handleUpdated),
      myDefaultDirHandler(this, &KxQClientDirData::handleDefaultDirPacket),
      myIsDefaultDirHandlerAdded(false), myIsEntriesBuilt(false), myDefaultDir("."),
      myIsRefreshPending(false), myIsListingReceived(false), myIsDefaultDirReceived(false)
{
  if (!KXQ_ASSERT_TEXT(client != nullptr, "myClientBase != NULL", UNIT))
    return;
  if (objectName == nullptr)
    setObjectName(QStringLiteral("Robot Directory Data"));
  KxQClientFileData *drive = new KxQClientFileData(robotId, this);
  drive->setFile(QStringLiteral("/"));
  myDrives.append(drive);
  setClientBase(client);
}

KxQClientDirData::~KxQClientDirData()
{
  // Detached first: the lister leaves the connection before it goes.
  setClientBase(nullptr);
  qDeleteAll(myEntries);
  myEntries.clear();
  qDeleteAll(myDrives);
  myDrives.clear();
}

int KxQClientDirData::robotId() const
{
  return myRobotId;
}

KxClientBase *KxQClientDirData::clientBase()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myClient;
}

KxClientFileLister *KxQClientDirData::lister()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myLister.get();
}

QString KxQClientDirData::defaultDir()
{
  std::lock_guard<QMutex> locker(*mutex());
  return fromRobot(myDefaultDir.constData());
}

void KxQClientDirData::setClientBase(KxClientBase *client)
{
  // Nothing here runs under the subject lock: the network thread takes it
  // inside the connection's handlers, which removing them waits for.
  KxClientBase *oldClient = nullptr;
  std::unique_ptr<KxClientFileLister> oldLister;
  bool wasHandlerAdded = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    oldClient = myClient;
    wasHandlerAdded = myIsDefaultDirHandlerAdded;
    myIsDefaultDirHandlerAdded = false;
  }
  if (oldClient != nullptr && wasHandlerAdded)
    oldClient->remHandler(DEFAULT_DIR_REQUEST, &myDefaultDirHandler);
  {
    std::lock_guard<QMutex> locker(*mutex());
    oldLister = std::move(myLister);
  }
  if (oldLister != nullptr)
  {
    oldLister->remUpdateCallback(&myListerCB);
    oldLister.reset();
  }
  {
    std::lock_guard<QMutex> locker(*mutex());
    myClient = client;
    myIsListingReceived = false;
    myIsDefaultDirReceived = false;
  }
  if (client == nullptr)
    return;
  KxClientFileLister *made = new KxClientFileLister(client);
  made->addUpdateCallback(&myListerCB, 2);
  const bool hasDefaultDir = client->dataExists(DEFAULT_DIR_REQUEST);
  {
    std::lock_guard<QMutex> locker(*mutex());
    myLister.reset(made);
    if (!hasDefaultDir)
      myIsDefaultDirReceived = true;
  }
  if (!hasDefaultDir)
  {
    made->changeToTopDir();
    return;
  }
  {
    std::lock_guard<QMutex> locker(*mutex());
    myIsDefaultDirHandlerAdded = true;
  }
  client->addHandler(DEFAULT_DIR_REQUEST, &myDefaultDirHandler);
  client->requestOnce(DEFAULT_DIR_REQUEST);
}

QString KxQClientDirData::path()
{
  std::lock_guard<QMutex> locker(*mutex());
  if (myLister == nullptr)
    return QString();
  return QDir::toNativeSeparators(fromRobot(myLister->getCurrentDir()));
}

QList<KxQFileData *> KxQClientDirData::fileList()
{
  std::lock_guard<QMutex> locker(*mutex());
  if (!myIsEntriesBuilt)
  {
    qDeleteAll(myEntries);
    myEntries.clear();
    if (myLister != nullptr)
    {
      addEntries(myLister->getDirectories(), true);
      addEntries(myLister->getFiles(), false);
    }
    myIsEntriesBuilt = true;
  }
  return myEntries;
}

void KxQClientDirData::addEntries(const std::list<KxClientFileListerItem> &items, bool isDir)
{
  std::lock_guard<QMutex> locker(*mutex());
  const QString dir = myLister != nullptr ? fromRobot(myLister->getCurrentDir()) : QString();
  for (const KxClientFileListerItem &item : items)
  {
    KxQClientFileData *entry = new KxQClientFileData(myRobotId);
    entry->setFileInfo(KxQClientFileData::joinRobotPath(dir, fromRobot(item.getName())), isDir,
                       QDateTime::fromSecsSinceEpoch(item.getLastModifiedTime()),
                       QDateTime::fromSecsSinceEpoch(item.getLastAccessedTime()), item.getSize());
    myEntries.append(entry);
  }
}

void KxQClientDirData::clearEntries()
{
  std::lock_guard<QMutex> locker(*mutex());
  qDeleteAll(myEntries);
  myEntries.clear();
  myIsEntriesBuilt = false;
}

bool KxQClientDirData::exists(const QString &name, Qt::CaseSensitivity cs)
{
  std::lock_guard<QMutex> locker(*mutex());
  for (KxQFileData *entry : fileList())
  {
    if (entry->fileName().compare(name, cs) == 0)
      return true;
  }
  return false;
}

bool KxQClientDirData::isRoot(const QString &dirName)
{
  std::lock_guard<QMutex> locker(*mutex());
  if (myLister == nullptr)
    return true;
  // The robot's top directory has the empty name.
  const QString current = fromRobot(myLister->getCurrentDir());
  const QString awaited = fromRobot(myLister->getWaitingForDir());
  QString chosen;
  if (dirName.isNull())
    chosen = current;
  else if (dirName == current || dirName == awaited)
    chosen = dirName;
  else
    chosen = current == awaited ? current : awaited;
  return chosen.isEmpty();
}

QList<KxQFileData *> KxQClientDirData::drives()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myDrives;
}

void KxQClientDirData::setPath(const QString &path)
{
  clearEntries();
  KxClientFileLister *current = lister();
  if (current == nullptr)
    return;
  // The separator alone, ours or the robot's, is the robot's top directory.
  if (path.isEmpty() || path == QString(QDir::separator()) || path == QLatin1String("\\"))
    current->changeToTopDir();
  else
    current->changeToAbsoluteDir(path.toUtf8().constData());
}

void KxQClientDirData::cd(const QString &dirName)
{
  clearEntries();
  KxClientFileLister *current = lister();
  if (current != nullptr)
    current->changeToRelativeDir(dirName.toUtf8().constData());
}

void KxQClientDirData::cdUp()
{
  clearEntries();
  KxClientFileLister *current = lister();
  if (current != nullptr)
    current->upOneDir();
}

void KxQClientDirData::refresh()
{
  QByteArray again;
  KxClientFileLister *current = nullptr;
  {
    std::lock_guard<QMutex> locker(*mutex());
    clearEntries();
    myIsRefreshPending = true;
    if (myLister == nullptr)
      return;
    const QByteArray awaited = QByteArray::fromStdString(myLister->getWaitingForDir());
    const QByteArray currentDir = QByteArray::fromStdString(myLister->getCurrentDir());
    // A change still on its way completes as the refresh.
    if (!awaited.isEmpty() && awaited != currentDir)
      return;
    again = currentDir;
    current = myLister.get();
  }
  current->changeToAbsoluteDir(again.constData());
}

void KxQClientDirData::handleUpdated(int result)
{
  KxLog::log(KxLog::Verbose, "%sKxQClientDirData::handleUpdated(%i)", KxQ::robotName(myRobotId),
             result);
  bool isNowInitialized = false;
  bool isRefresh = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    if (result == 0 && !myIsListingReceived)
    {
      myIsListingReceived = true;
      isNowInitialized = myIsDefaultDirReceived;
    }
    isRefresh = myIsRefreshPending;
    myIsRefreshPending = false;
  }
  if (isNowInitialized)
    setInitialized(true);
  if (isRefresh)
    postEvent(new KxQEmitSignalEvent(SIGNAL_REFRESH_COMPLETE));
  else
    postEvent(new KxQEmitSignalEvent(SIGNAL_CD_COMPLETE, new QVariant(result == 0),
                                     new QVariant(result)));
}

void KxQClientDirData::handleDefaultDirPacket(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  QByteArray dir;
  KxClientFileLister *current = nullptr;
  bool isNowInitialized = false;
  {
    std::lock_guard<QMutex> locker(*mutex());
    KxQPacketText text;
    text.read(packet);
    if (!packet->isValid())
    {
      KxLog::log(KxLog::Normal,
                 "%sKxQClientDirData::handleDefaultDirPacket() reply without "
                 "its directory, ignored",
                 KxQ::robotName(myRobotId));
      return;
    }
    myDefaultDir = QByteArray(text.text());
    dir = myDefaultDir;
    qDebug("KxQClientDirData::handleDefaultDirPacket() default dir = %s", dir.constData());
    current = myLister.get();
    if (!myIsDefaultDirReceived)
    {
      myIsDefaultDirReceived = true;
      isNowInitialized = myIsListingReceived;
    }
  }
  // The lister stays while this handler runs: it goes only after the
  // handler was removed, which waits for it.
  if (current != nullptr)
    current->changeToAbsoluteDir(dir.constData());
  if (isNowInitialized)
    setInitialized(true);
}

void KxQClientDirData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
    if (!KXQ_ASSERT_TEXT(signalEvent != nullptr, "sigEvt != NULL", UNIT))
      return;
    if (signalEvent->mySignalCode == SIGNAL_CD_COMPLETE)
    {
      clearEntries();
      emit cdComplete(signalEvent->myArg1 != nullptr && signalEvent->myArg1->toBool());
      return;
    }
    if (signalEvent->mySignalCode == SIGNAL_REFRESH_COMPLETE)
    {
      clearEntries();
      emit refreshComplete();
      return;
    }
  }
  KxQDirData::customEvent(event);
}

void KxQClientDirData::setProducer(QObject *producer)
{
  if (producer == nullptr)
    setClientBase(nullptr);
  KxQDirData::setProducer(producer);
}

void KxQClientDirData::destroyLater()
{
  setClientBase(nullptr);
  KxQDirData::destroyLater();
}
