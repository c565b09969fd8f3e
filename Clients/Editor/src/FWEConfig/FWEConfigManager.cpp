#include "FWEConfig/FWEConfigManager.h"

#include "FWEConfig/FWEConfigPopulator.h"
#include "KxQLocal/KxQLocalConfigData.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
FWEConfigManager* ourConfigManager = nullptr;

void clearConfigManager()
{
  FWEConfigManager* manager = ourConfigManager;
  ourConfigManager = nullptr;
  delete manager;
}
} // namespace

FWEConfigManager* FWEConfigManager::getIt()
{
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
  for (const QPointer<KxQLocalConfigData>& data : myLocalConfigs)
    delete data.data();
  if (ourConfigManager == this)
    ourConfigManager = nullptr;
}

bool FWEConfigManager::addPopulator(FWEConfigPopulator* populator)
{
  if (populator == nullptr)
    return false;
  if (myPopulators.contains(populator))
  {
    qDebug("FWEConfigManager::addPopulator() already in list");
    return false;
  }
  myPopulators.append(populator);
  return true;
}

bool FWEConfigManager::remPopulator(FWEConfigPopulator* populator)
{
  return myPopulators.removeAll(populator) > 0;
}

KxQConfigData* FWEConfigManager::loadLocalFromFile(const QString& filePathName,
                                                   QObject* receiver,
                                                   const char* aboutToLoadSlot,
                                                   const char* loadCompleteSlot)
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
  KxQLocalConfigData* data = myLocalConfigs.value(key).data();
  const bool isNew = data == nullptr;
  if (isNew)
  {
    data = new KxQLocalConfigData(key);
    myLocalConfigs.insert(key, data);
    for (FWEConfigPopulator* populator : myPopulators)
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

void FWEConfigManager::addListener(KxQConfigData* configData, QObject* listener)
{
  if (configData == nullptr || listener == nullptr)
    return;
  QList<QPointer<QObject>>& listeners = myListeners[configData];
  for (const QPointer<QObject>& l : listeners)
    if (l.data() == listener)
      return;
  listeners.append(listener);
}

void FWEConfigManager::remListener(KxQConfigData* configData, QObject* listener)
{
  if (configData == nullptr)
    return;
  auto it = myListeners.find(configData);
  if (it == myListeners.end())
    return;
  QList<QPointer<QObject>>& listeners = it.value();
  for (int i = listeners.size() - 1; i >= 0; --i)
    if (listeners[i].isNull() || listeners[i].data() == listener)
      listeners.removeAt(i);
  if (!listeners.isEmpty())
    return;
  myListeners.erase(it);
  for (auto local = myLocalConfigs.begin(); local != myLocalConfigs.end(); ++local)
    if (local.value().data() == configData)
    {
      KxQLocalConfigData* data = local.value().data();
      myLocalConfigs.erase(local);
      for (FWEConfigPopulator* populator : myPopulators)
        populator->releaseConfig(data);
      data->destroyLater();
      return;
    }
}

int FWEConfigManager::listenerCount(KxQConfigData* configData) const
{
  int count = 0;
  for (const QPointer<QObject>& l : myListeners.value(configData))
    if (!l.isNull())
      ++count;
  return count;
}
