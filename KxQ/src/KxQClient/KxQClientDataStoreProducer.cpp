#include "KxQClient/KxQClientDataStoreProducer.h"

#include "KxQClient/KxQClientDataStoreListenerVisitor.h"
#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDataStoreData.h"

#include "base/KxLog.h"
#include "config/KxConfigArg.h"
#include "net/KxClientArg.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQClient/KxQClientDataStoreProducer";
const char *GROUPS = "getDataStoreGroups";
const char *ITEMS_V7 = "getDataLogItemsV7";
const char *ITEMS_V1 = "getDataLogItems";
} // namespace

KxQClientDataStoreProducer::KxQClientDataStoreProducer(KxClientBase *client)
    : myDataStoreData(nullptr), myClient(client),
      myGroupsFunctor(this, &KxQClientDataStoreProducer::handleGroupsPacket),
      myItemsFunctorV1(this, &KxQClientDataStoreProducer::handleItemsPacketV1),
      myItemsFunctorV7(this, &KxQClientDataStoreProducer::handleItemsPacketV7),
      myValueFunctor(this, &KxQClientDataStoreProducer::handleItemValuePacket),
      myItemsFunctor(nullptr)
{
}

KxQClientDataStoreProducer::~KxQClientDataStoreProducer() = default;

QString KxQClientDataStoreProducer::packetNameOf(const QString &dataName)
{
  if (!KXQ_ASSERT_TEXT(!dataName.isEmpty(), "!KxQ::isStringEmpty(dataName)", UNIT))
    return QString();
  return QStringLiteral("DataStore_") + dataName;
}

QString KxQClientDataStoreProducer::itemsRequestName()
{
  std::lock_guard<QMutex> locker(producerMutex());
  return QString::fromLatin1(myItemsRequestName);
}

void KxQClientDataStoreProducer::startProduction(KxQDataStoreData *data)
{
  if (!KXQ_ASSERT_TEXT(data != nullptr, "dataStoreData != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT((myClient != nullptr) && (myDataStoreData == nullptr),
                         "(myClient != NULL) && (myDataStoreData == NULL)", UNIT))
      return;
    myDataStoreData = data;
    myLogPrefix = makeLogPrefix(myClient, data->robotId(), "KxQClientDataStoreProducer");
    connect(data, &KxQAbstractConfigArgData::listenersChanged, this,
            &KxQClientDataStoreProducer::onListenersChanged);
    markInitialized();
  }
  requestDataFromServer(true);
}

void KxQClientDataStoreProducer::requestDataFromServer(bool isAddHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  QByteArray items;
  KxFunctor1<KxNetPacket *> *itemsFunctor = nullptr;
  bool isNoItems = false;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (myItemsRequestName.isEmpty())
    {
      if (myClient->dataExists(ITEMS_V7))
      {
        myItemsRequestName = ITEMS_V7;
        myItemsFunctor = &myItemsFunctorV7;
      }
      else if (myClient->dataExists(ITEMS_V1))
      {
        myItemsRequestName = ITEMS_V1;
        myItemsFunctor = &myItemsFunctorV1;
      }
      else
        isNoItems = true;
    }
    items = myItemsRequestName;
    itemsFunctor = myItemsFunctor;
  }
  if (isNoItems && myDataStoreData != nullptr)
    myDataStoreData->setInitialized(true);
  if (isAddHandlers)
  {
    myClient->addHandler(GROUPS, &myGroupsFunctor);
    if (!items.isEmpty())
      myClient->addHandler(items.constData(), itemsFunctor);
  }
  myClient->requestOnce(GROUPS);
  if (!items.isEmpty())
  {
    myClient->requestOnce(items.constData());
    myClient->request(items.constData(), -1);
  }
}

void KxQClientDataStoreProducer::stopDataFromServer(bool isRemoveHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  QByteArray items;
  KxFunctor1<KxNetPacket *> *itemsFunctor = nullptr;
  QStringList valueRequests;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    items = myItemsRequestName;
    itemsFunctor = myItemsFunctor;
    valueRequests = myDataNameToPacketNameMap.values();
  }
  myClient->requestStop(GROUPS);
  if (!items.isEmpty())
    myClient->requestStop(items.constData());
  if (isRemoveHandlers)
  {
    myClient->remHandler(GROUPS, &myGroupsFunctor);
    if (!items.isEmpty())
      myClient->remHandler(items.constData(), itemsFunctor);
  }
  for (const QString &request : valueRequests)
  {
    const QByteArray name = request.toUtf8();
    if (myClient->dataExists(name.constData()))
      myClient->requestStop(name.constData());
  }
}

void KxQClientDataStoreProducer::handleGroupsPacket(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized())
    return;
  if (!KXQ_ASSERT_TEXT(myDataStoreData != nullptr, "myDataStoreData != NULL", UNIT))
    return;
  if (packet->getDataLength() == 0)
    return;
  KxQPacketText group;
  KxQPacketText description;
  KxQPacketText category;
  group.read(packet);
  description.read(packet);
  category.read(packet);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Terse, "%shandleGroupsPacket() group record ends early, dropped",
               myLogPrefix.toUtf8().constData());
    return;
  }
  myDataStoreData->postAddSection(QString::fromUtf8(group.text()),
                                  QString::fromUtf8(description.text()),
                                  QString::fromUtf8(category.text()), QString());
}

void KxQClientDataStoreProducer::handleItemsPacketV1(KxNetPacket *packet)
{
  handleItemsPacket(packet, 1);
}

void KxQClientDataStoreProducer::handleItemsPacketV7(KxNetPacket *packet)
{
  handleItemsPacket(packet, 7);
}

void KxQClientDataStoreProducer::handleItemsPacket(KxNetPacket *packet, int version)
{
  if (!KXQ_ASSERT_TEXT(packet != nullptr, "packet != NULL", UNIT))
    return;
  std::unique_lock<QMutex> locker(producerMutex());
  if (!isInitialized())
    return;
  if (!KXQ_ASSERT_TEXT(myDataStoreData != nullptr, "myDataStoreData != NULL", UNIT))
    return;
  if (packet->getDataLength() == 0)
  {
    KxQDataStoreData *data = myDataStoreData;
    locker.unlock();
    data->postSetInitialized(true);
    return;
  }
  KxConfigArg item;
  item.setIgnoreBounds(true);
  KxClientArg clientArg(version > 1, 5, version, false);
  if (packet->bufToByte() != 'P')
    return;
  if (!clientArg.createArg(packet, &item))
  {
    KxLog::log(KxLog::Terse, "%shandleItemsPacket() item record not read, dropped",
               myLogPrefix.toUtf8().constData());
    return;
  }
  item.setIgnoreBounds(true);
  KxQPacketText group;
  KxQPacketText unused;
  group.read(packet);
  unused.read(packet);
  if (!packet->isValid())
  {
    KxLog::log(KxLog::Terse, "%shandleItemsPacket() item %s ends early, dropped",
               myLogPrefix.toUtf8().constData(), item.getName());
    return;
  }
  myDataStoreData->postAdd(item, QString::fromUtf8(group.text()));
  const QString itemName = QString::fromUtf8(item.getName());
  if (myDataNameToPacketNameMap.contains(itemName))
    return;
  const QString packetName = packetNameOf(itemName);
  if (!KXQ_ASSERT_TEXT(!packetName.isEmpty(), "!KxQ::isStringEmpty(packetName)", UNIT))
    return;
  const QByteArray request = packetName.toUtf8();
  if (myClient->dataExists(request.constData()) &&
      myClient->addHandler(request.constData(), &myValueFunctor))
  {
    myDataNameToPacketNameMap.insert(itemName, packetName);
    myPacketNameToDataNameMap.insert(packetName, itemName);
  }
}

void KxQClientDataStoreProducer::handleItemValuePacket(KxNetPacket *packet)
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized())
    return;
  if (!KXQ_ASSERT_TEXT(myDataStoreData != nullptr, "myDataStoreData != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT) || packet == nullptr)
    return;
  const char *name = myClient->getName(packet);
  if (!KXQ_ASSERT_TEXT(name != nullptr && name[0] != '\0', "!KxUtil::isStrEmpty(packetName)", UNIT))
    return;
  auto it = myPacketNameToDataNameMap.constFind(QString::fromUtf8(name));
  if (!KXQ_ASSERT_TEXT(it != myPacketNameToDataNameMap.constEnd(),
                       "iter != myPacketNameToDataNameMap.end()", UNIT))
    return;
  KxConfigArg item;
  item.setIgnoreBounds(true);
  KxClientArg clientArg(false, 5, 1, false);
  const QByteArray itemName = it.value().toUtf8();
  if (clientArg.bufToEssentialArg(packet, itemName.constData(), &item))
    myDataStoreData->postUpdate(item, QString());
}

void KxQClientDataStoreProducer::onListenersChanged(const QModelIndex &index)
{
  KxQDataStoreData *data = nullptr;
  QString prefix;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    data = myDataStoreData;
    prefix = myLogPrefix;
  }
  if (!KXQ_ASSERT_TEXT((data != nullptr) && (myClient != nullptr),
                       "(myDataStoreData != NULL) && (myClient != NULL)", UNIT))
    return;
  KxQClientDataStoreListenerVisitor visitor(prefix, data, this, myClient);
  if (index.isValid())
    visitor.visitArgData(index);
  else
    data->visit(&visitor);
}

KxQDataStoreData *KxQClientDataStoreProducer::productionData()
{
  std::lock_guard<QMutex> locker(producerMutex());
  if (!KXQ_ASSERT_TEXT((myClient != nullptr) && (myDataStoreData != nullptr),
                       "(myClient != NULL) && (myDataStoreData != NULL)", UNIT))
    return nullptr;
  return myDataStoreData;
}

void KxQClientDataStoreProducer::restartProduction()
{
  KxQDataStoreData *data = productionData();
  if (data == nullptr)
    return;
  stopDataFromServer(false);
  data->postClear();
  requestDataFromServer(false);
}

void KxQClientDataStoreProducer::pauseProduction()
{
  if (productionData() != nullptr)
    stopDataFromServer(false);
}

void KxQClientDataStoreProducer::resumeProduction()
{
  if (productionData() != nullptr)
    requestDataFromServer(false);
}

void KxQClientDataStoreProducer::stopProduction()
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
      return;
  }
  stopDataFromServer(true);
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (myDataStoreData != nullptr)
    {
      disconnect(myDataStoreData, nullptr, this, nullptr);
      myDataStoreData->clearProducer();
      myDataStoreData = nullptr;
    }
    clearInitialized();
  }
}

// ---------------------------------------------------------------------------

KxQClientDataStoreListenerVisitor::KxQClientDataStoreListenerVisitor(
    const QString &logPrefix, KxQDataStoreData *data, KxQClientDataStoreProducer *producer,
    KxClientBase *client)
    : myLogPrefix(logPrefix), myDataStoreDataPtr(data), myDataStoreProducer(producer),
      myClientBase(client)
{
}

KxQClientDataStoreListenerVisitor::~KxQClientDataStoreListenerVisitor() = default;

bool KxQClientDataStoreListenerVisitor::isModelChanged()
{
  return false;
}

bool KxQClientDataStoreListenerVisitor::visitArgData(const QModelIndex &index)
{
  if (!KXQ_ASSERT_TEXT(!myDataStoreDataPtr.isNull() && (myDataStoreProducer != nullptr) &&
                           (myClientBase != nullptr),
                       "(myDataStoreDataPtr) && (myDataStoreProducer != NULL) && (myClientBase "
                       "!= NULL)",
                       UNIT))
    return false;
  KxConfigArg *arg = static_cast<KxConfigArg *>(index.internalPointer());
  if (!KXQ_ASSERT_TEXT(arg != nullptr, "arg != NULL", UNIT))
    return false;
  const QString name = QString::fromUtf8(arg->getName());
  const QString packetName = KxQClientDataStoreProducer::packetNameOf(name);
  if (!KXQ_ASSERT_TEXT(!packetName.isEmpty(), "!KxQ::isStringEmpty(packetName)", UNIT))
    return true;
  const QByteArray request = packetName.toUtf8();
  if (!myClientBase->dataExists(request.constData()))
    return true;
  const bool isListened = myDataStoreDataPtr->hasListeners(
      name, QString::fromUtf8(arg->getParentPathName('|').c_str()));
  if (isListened)
  {
    qDebug("%sonListenersChanged() request %s", myLogPrefix.toUtf8().constData(),
           request.constData());
    myClientBase->requestOnce(request.constData());
    myClientBase->request(request.constData(),
                          arg->getType() == KxConfigArg::STRING
                              ? KxQClientDataStoreProducer::STRING_VALUE_INTERVAL_MSEC
                              : KxQClientDataStoreProducer::VALUE_INTERVAL_MSEC);
  }
  else
  {
    qDebug("%sonListenersChanged() stop %s", myLogPrefix.toUtf8().constData(), request.constData());
    myClientBase->requestStop(request.constData());
  }
  return true;
}
