#ifndef KXQDESCRIPTIVELISTREQUEST_H
#define KXQDESCRIPTIVELISTREQUEST_H

// The request side shared by the producers of descriptive item lists
// (faults, causes that block driving): the server sends the whole list
// whenever it changes, and once when asked.

#include "KxQCore/KxQDataProducer.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQDescriptiveData.h"
#include "KxQRobot/KxQDescriptiveItem.h"

#include "base/KxFunctor.h"
#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QList>
#include <QString>

#include <mutex>
#include <string>

template <class Data>
class KxQDescriptiveListRequest
{
public:
  /// Reads a packet into new items; false (items deleted by the caller)
  /// when the packet does not hold what it announces.
  typedef bool (*Decoder)(KxNetPacket *packet, const QString &prefix,
                          QList<KxQDescriptiveItem *> *items);

  /// texts: the data's argument and member names in assertion texts
  /// ("faultData", "myFaultData").
  KxQDescriptiveListRequest(KxQDataProducer *producer, KxClientBase *client,
                            const char *requestName, const char *className,
                            KxFunctor1<KxNetPacket *> *handler, const char *argName,
                            const char *memberName)
      : myData(nullptr), myProducer(producer), myClient(client), myRequestName(requestName),
        myClassName(className), myHandler(handler), myArgName(argName), myMemberName(memberName)
  {
  }

  void start(Data *data, const char *unit)
  {
    if (!KXQ_ASSERT_TEXT(data != nullptr, (myArgName + " != NULL").c_str(), unit))
      return;
    {
      std::lock_guard<QMutex> locker(myProducer->producerMutex());
      if (!KXQ_ASSERT_TEXT((myClient != nullptr) && (myData == nullptr),
                           ("(myClient != NULL) && (" + myMemberName + " == NULL)").c_str(), unit))
        return;
      myData = data;
      myPrefix = KxQDataProducer::makeLogPrefix(myClient, data->robotId(), myClassName);
      myProducer->markInitialized();
    }
    ask();
  }

  /// Asks again from the start, the list emptied (restart) or not.
  void restart(const char *unit) { again(true, unit); }
  void resume(const char *unit) { again(false, unit); }

  /// Packets keep coming but find no handler.
  void pause(const char *unit)
  {
    if (isReady(unit))
      myClient->remHandler(myRequestName, myHandler);
  }

  void stop(const char *unit)
  {
    if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", unit))
      return;
    myClient->requestStop(myRequestName);
    myClient->remHandler(myRequestName, myHandler);
    std::lock_guard<QMutex> locker(myProducer->producerMutex());
    if (myData != nullptr)
    {
      myData->clearProducer();
      myData = nullptr;
    }
    myProducer->clearInitialized();
  }

  void handle(KxNetPacket *packet, Decoder decode)
  {
    std::lock_guard<QMutex> locker(myProducer->producerMutex());
    if (!myProducer->isInitialized() || myData == nullptr || packet == nullptr)
      return;
    QList<KxQDescriptiveItem *> items;
    if (decode(packet, myPrefix, &items))
    {
      myData->postItems(items);
      myData->postSetInitialized(true);
    }
    else
      KxLog::log(KxLog::Normal, "%s%s packet shorter than its records; the list is kept",
                 myPrefix.toUtf8().constData(), myRequestName);
    qDeleteAll(items);
  }

  Data *myData;

private:
  bool isReady(const char *unit)
  {
    Data *data = nullptr;
    {
      std::lock_guard<QMutex> locker(myProducer->producerMutex());
      data = myData;
    }
    return KXQ_ASSERT_TEXT((myClient != nullptr) && (data != nullptr),
                           ("(myClient != NULL) && (" + myMemberName + " != NULL)").c_str(), unit);
  }

  void ask()
  {
    // Never registered twice: a resume without a pause would else handle
    // every list twice.
    myClient->remHandler(myRequestName, myHandler);
    myClient->addHandler(myRequestName, myHandler);
    myClient->request(myRequestName, -1);
    myClient->requestOnce(myRequestName);
  }

  void again(bool isStopFirst, const char *unit)
  {
    if (!isReady(unit))
      return;
    if (isStopFirst)
      myClient->requestStop(myRequestName);
    myData->clearItems();
    ask();
  }

  KxQDataProducer *myProducer;
  KxClientBase *myClient;
  const char *myRequestName;
  const char *myClassName;
  KxFunctor1<KxNetPacket *> *myHandler;
  std::string myArgName;
  std::string myMemberName;
  QString myPrefix;
};

#endif // KXQDESCRIPTIVELISTREQUEST_H
