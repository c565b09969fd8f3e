#include "FWEConfig/FWEConfigManager.h"

#include "FWEConfig/FWEConfigPopulator.h"
#include "FWECore/FWEScanProcessing.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQLocal/KxQLocalConfigData.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>

#include <mutex>

namespace
{
const char *UNIT = "src/FWEConfig/FWEConfigManager";

FWEConfigManager *ourConfigManager = nullptr;
QMutex ourConfigManagerMutex;

void clearConfigManager()
{
  FWEConfigManager *manager = ourConfigManager;
  ourConfigManager = nullptr;
  delete manager;
}
} // namespace

FWEConfigManager *FWEConfigManager::getIt()
{
  if (ourConfigManager != nullptr)
    return ourConfigManager;
  QMutexLocker locker(&ourConfigManagerMutex);
  if (ourConfigManager == nullptr)
  {
    ourConfigManager = new FWEConfigManager();
    static bool isRoutineAdded = false;
    if (!isRoutineAdded)
    {
      qAddPostRoutine(clearConfigManager);
      isRoutineAdded = true;
    }
  }
  return ourConfigManager;
}

FWEConfigManager::FWEConfigManager()
{
  setObjectName(QStringLiteral("FWEConfigManager"));
}

FWEConfigManager::~FWEConfigManager()
{
  for (const QPointer<KxQLocalConfigData> &data : myLocalConfigs)
    delete data.data();
  if (ourConfigManager == this)
    ourConfigManager = nullptr;
}

void FWEConfigManager::lock()
{
  myMutex.lock();
}

void FWEConfigManager::unlock()
{
  myMutex.unlock();
}

bool FWEConfigManager::addPopulator(FWEConfigPopulator *populator)
{
  if (!KXQ_ASSERT_TEXT(populator != NULL, "populator != NULL", UNIT))
    return false;
  std::lock_guard<QRecursiveMutex> locker(myMutex);
  if (myPopulators.contains(populator))
  {
    qDebug("FWEConfigManager::addPopulator() already in list");
    return false;
  }
  myPopulators.append(populator);
  return true;
}

bool FWEConfigManager::remPopulator(FWEConfigPopulator *populator)
{
  if (!KXQ_ASSERT_TEXT(populator != NULL, "populator != NULL", UNIT))
    return false;
  std::lock_guard<QRecursiveMutex> locker(myMutex);
  return myPopulators.removeOne(populator);
}

KxQLocalConfigData *FWEConfigManager::getConfigData(const QString &fileName, QObject *listener,
                                                    const char *aboutToLoadSlot,
                                                    const char *loadCompleteSlot)
{
  if (KxQ::isStringEmpty(fileName))
    return nullptr;
  std::lock_guard<QRecursiveMutex> locker(myMutex);
  KxQLocalConfigData *data = myLocalConfigs.value(fileName).data();
  if (data == nullptr)
  {
    data = new KxQLocalConfigData(fileName);
    data->setQuiet(true);
    for (FWEConfigPopulator *populator : myPopulators)
    {
      if (KXQ_ASSERT_TEXT(populator != NULL, "populator != NULL", UNIT))
        populator->addToConfig(data, true);
    }
    connect(data, &KxQLocalConfigData::fileNameChanged, this,
            &FWEConfigManager::handleFileNameChanged);
    myLocalConfigs.insert(fileName, data);
  }
  if (listener != nullptr)
    addListener(data, listener);
  if (!data->isInitialized())
  {
    if (listener != nullptr)
    {
      // One connection each, however often the listener asks.
      if (aboutToLoadSlot != nullptr)
      {
        disconnect(data, SIGNAL(aboutToLoadFromFile(QString)), listener, nullptr);
        connect(data, SIGNAL(aboutToLoadFromFile(QString)), listener, aboutToLoadSlot);
      }
      if (loadCompleteSlot != nullptr)
      {
        disconnect(data, SIGNAL(loadFromFileComplete(bool, QString)), listener, nullptr);
        connect(data, SIGNAL(loadFromFileComplete(bool, QString)), listener, loadCompleteSlot);
      }
    }
    data->startInit();
  }
  return data;
}

void FWEConfigManager::handleFileNameChanged(const QString &newName, const QString &oldName)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(newName) && !KxQ::isStringEmpty(oldName),
                       "!KxQ::isStringEmpty(newName) && !KxQ::isStringEmpty(oldName)", UNIT))
    return;
  std::lock_guard<QRecursiveMutex> locker(myMutex);
  QPointer<KxQLocalConfigData> data = myLocalConfigs.take(oldName);
  if (data.isNull())
  {
    qDebug("FWEConfigManager::handleFileNameChanged() cannot find config for old name %s (new "
           "name: %s)",
           qPrintable(oldName), qPrintable(newName));
    return;
  }
  myLocalConfigs.insert(newName, data);
}

KxQConfigData *FWEConfigManager::loadLocalFromFile(const QString &filePathName, QObject *receiver,
                                                   const char *aboutToLoadSlot,
                                                   const char *loadCompleteSlot)
{
  if (filePathName.isEmpty())
    return nullptr;
  const QFileInfo info(filePathName);
  if (!info.isFile() || !info.isReadable())
  {
    qDebug("FWEConfigManager::loadLocalFromFile() cannot read %s", qPrintable(filePathName));
    return nullptr;
  }
  const QString key = info.absoluteFilePath();
  KxQLocalConfigData *data = myLocalConfigs.value(key).data();
  const bool isNew = data == nullptr;
  if (isNew)
  {
    data = new KxQLocalConfigData(key);
    myLocalConfigs.insert(key, data);
    for (FWEConfigPopulator *populator : myPopulators)
      populator->addToConfig(data, true);
  }
  if (receiver != nullptr)
  {
    if (aboutToLoadSlot != nullptr)
      connect(data, SIGNAL(aboutToLoadFromFile(QString)), receiver, aboutToLoadSlot,
              Qt::UniqueConnection);
    if (loadCompleteSlot != nullptr)
      connect(data, SIGNAL(loadFromFileComplete(bool, QString)), receiver, loadCompleteSlot,
              Qt::UniqueConnection);
  }
  if (isNew)
    data->startInit();
  return data;
}

bool FWEConfigManager::addListener(KxQConfigData *configData, QObject *listener)
{
  if (!KXQ_ASSERT_TEXT((configData != NULL) && (listener != NULL),
                       "(configData != NULL) && (listener != NULL)", UNIT))
    return false;
  std::lock_guard<QRecursiveMutex> locker(myMutex);
  QList<QPointer<QObject>> &listeners = myListeners[configData];
  for (const QPointer<QObject> &l : listeners)
    if (l.data() == listener)
      return false;
  listeners.append(listener);
  return true;
}

bool FWEConfigManager::remListener(KxQConfigData *configData, QObject *listener)
{
  if (!KXQ_ASSERT_TEXT((configData != NULL) && (listener != NULL),
                       "(configData != NULL) && (listener != NULL)", UNIT))
    return false;
  std::lock_guard<QRecursiveMutex> locker(myMutex);
  auto it = myListeners.find(configData);
  if (it == myListeners.end())
    return false;
  QList<QPointer<QObject>> &listeners = it.value();
  bool isFound = false;
  for (int i = listeners.size() - 1; i >= 0; --i)
  {
    if (listeners[i].data() == listener)
    {
      listeners.removeAt(i);
      isFound = true;
    }
    else if (listeners[i].isNull())
      listeners.removeAt(i);
  }
  if (!isFound)
    return false;
  if (!listeners.isEmpty())
    return true;
  // The scan processing keeps its configuration once a fast-forward has run
  // past its last scan.
  FWEScanProcessing *scanner = FWEScanProcessing::existingIt();
  if (scanner != nullptr && scanner->isFastForwardDone())
    return true;
  myListeners.erase(it);
  auto *local = qobject_cast<KxQLocalConfigData *>(configData);
  if (configData->robotId() != 0 || local == nullptr)
    return true;
  QString key = local->fileName();
  auto entry = myLocalConfigs.find(key);
  if (entry == myLocalConfigs.end() || entry.value().data() != local)
  {
    entry = myLocalConfigs.end();
    for (auto e = myLocalConfigs.begin(); e != myLocalConfigs.end(); ++e)
      if (e.value().data() == local)
      {
        entry = e;
        qDebug("FWEConfigManager::remListener() found config data from file %s (in map %s)",
               qPrintable(local->fileName()), qPrintable(e.key()));
        break;
      }
    if (entry == myLocalConfigs.end())
    {
      qWarning("FWEConfigManager::remListener() could not destroy config data from file %s",
               qPrintable(local->fileName()));
      return true;
    }
  }
  myLocalConfigs.erase(entry);
  qDebug("FWEConfigManager::remListener() destroying config data from file %s",
         qPrintable(local->fileName()));
  for (FWEConfigPopulator *populator : myPopulators)
    populator->releaseConfig(local);
  local->destroyLater();
  return true;
}

int FWEConfigManager::listenerCount(KxQConfigData *configData) const
{
  std::lock_guard<QRecursiveMutex> locker(myMutex);
  int count = 0;
  for (const QPointer<QObject> &l : myListeners.value(configData))
    if (!l.isNull())
      ++count;
  return count;
}
