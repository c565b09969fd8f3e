#ifndef KXQCLIENTDATASTOREPRODUCER_H
#define KXQCLIENTDATASTOREPRODUCER_H

#include "KxQRobot/KxQDataStoreProducer.h"

#include "base/KxFunctor.h"

#include <QMap>
#include <QModelIndex>
#include <QString>

class KxClientBase;
class KxNetPacket;

/// Fills a robot's data store: the groups and the items once (the items
/// also as a broadcast), and an item's value ("DataStore_<item>") only while
/// some view listens to it.
class KxQClientDataStoreProducer : public KxQDataStoreProducer
{
  Q_OBJECT

public:
  enum
  {
    VALUE_INTERVAL_MSEC = 500,
    STRING_VALUE_INTERVAL_MSEC = 1000
  };

  explicit KxQClientDataStoreProducer(KxClientBase *client);
  ~KxQClientDataStoreProducer() override;

  /// "DataStore_" and the item's name; null for an empty name.
  static QString packetNameOf(const QString &dataName);

  void startProduction(KxQDataStoreData *data) override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;

  virtual void handleGroupsPacket(KxNetPacket *packet);
  virtual void handleItemsPacketV1(KxNetPacket *packet);
  virtual void handleItemsPacketV7(KxNetPacket *packet);
  virtual void handleItemValuePacket(KxNetPacket *packet);
  virtual void requestDataFromServer(bool isAddHandlers);
  virtual void stopDataFromServer(bool isRemoveHandlers);
  virtual void handleItemsPacket(KxNetPacket *packet, int version);

  /// The items request in use ("getDataLogItemsV7" or "getDataLogItems"),
  /// empty until chosen.
  QString itemsRequestName();

public slots:
  virtual void onListenersChanged(const QModelIndex &index);

private:
  /// The data being produced, null (with the assertion) without it or a
  /// connection.
  KxQDataStoreData *productionData();

  KxQDataStoreData *myDataStoreData;
  KxClientBase *myClient;
  QString myLogPrefix;
  KxFunctor1C<KxQClientDataStoreProducer, KxNetPacket *> myGroupsFunctor;
  KxFunctor1C<KxQClientDataStoreProducer, KxNetPacket *> myItemsFunctorV1;
  KxFunctor1C<KxQClientDataStoreProducer, KxNetPacket *> myItemsFunctorV7;
  KxFunctor1C<KxQClientDataStoreProducer, KxNetPacket *> myValueFunctor;
  QByteArray myItemsRequestName;
  KxFunctor1<KxNetPacket *> *myItemsFunctor;
  QMap<QString, QString> myDataNameToPacketNameMap;
  QMap<QString, QString> myPacketNameToDataNameMap;
};

#endif // KXQCLIENTDATASTOREPRODUCER_H
