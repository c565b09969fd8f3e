#include "KxQClient/KxQClientQueueProducerBase.h"

#include "KxQClient/KxQPacketText.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueJobModifyRecord.h"
#include "KxQRobot/KxQQueueJobSegmentRecord.h"

#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"

#include <QtDebug>

#include <QVector>

#include <algorithm>
#include <mutex>
#include <utility>

namespace
{
const char *UNIT = "KxQ/src/KxQClient/KxQClientQueueProducerBase";
const char *MODIFY = "queueModify";
const char *CLEANSE = "queueCleanse";

/// Reads a text whole; one pair of enclosing double quotes removed when asked.
QString readText(KxNetPacket *packet, KxQPacketText *buffer, bool isStripQuotes = false)
{
  QString text = QString::fromUtf8(buffer->read(packet));
  if (isStripQuotes && text.size() >= 2 && text.startsWith(QChar('"')) && text.endsWith(QChar('"')))
    text = text.mid(1, text.size() - 2);
  return text;
}

/// Local times of the seconds met: the segments of a job share theirs, the
/// job lists and updates repeat them, and each conversion asks the system
/// for its time zone.
typedef QHash<quint32, QDateTime> TimeCache;
/// Beyond this many the times met are forgotten.
const int MAX_CACHED_TIMES = 100000;

QDateTime timeOf(quint64 seconds, TimeCache *cache)
{
  // The model keeps the low 32 bits: seconds since 1970 as unsigned.
  const quint32 low = quint32(seconds & 0xffffffffu);
  if (low == 0)
    return QDateTime();
  auto found = cache->constFind(low);
  if (found != cache->constEnd())
    return *found;
  const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(low));
  if (cache->size() >= MAX_CACHED_TIMES)
    cache->clear();
  cache->insert(low, time);
  return time;
}

bool hasMore(KxNetPacket *packet)
{
  return packet->getDataReadLength() < packet->getDataLength();
}

/// Fields 1 to 9 of a segment, shared by records and cleanse packets.
void readSegmentHead(KxNetPacket *packet, KxQPacketText *text, KxQQueueJobSegmentRecord *record,
                     TimeCache *times)
{
  record->segmentId = readText(packet, text);
  record->jobId = readText(packet, text);
  record->priority = packet->bufToByte4();
  record->segmentState = packet->bufToUByte();
  record->subStateText = readText(packet, text);
  record->goalName = readText(packet, text, true);
  record->robotName = readText(packet, text, true);
  record->timeQueued = timeOf(packet->bufToUByte8(), times);
  record->timeCompleted = timeOf(packet->bufToUByte8(), times);
}
} // namespace

KxQClientQueueProducerBase::KxQClientQueueProducerBase(KxClientBase *client, bool isLocal)
    : myQueueData(nullptr), myIsLocal(isLocal), myClient(client),
      myCreateHandler(this, &KxQClientQueueProducerBase::handleQueueCreatePacket),
      myUpdateHandler(this, &KxQClientQueueProducerBase::handleQueueUpdateLocalPacket),
      myModifyHandler(this, &KxQClientQueueProducerBase::handleQueueModifyPacket),
      myCleanseHandler(this, &KxQClientQueueProducerBase::handleQueueCleansePacket),
      myActiveHandler(this, &KxQClientQueueProducerBase::handleQueueActivePacket),
      myDefaultPrioritiesHandler(this,
                                 &KxQClientQueueProducerBase::handleQueueDefaultPrioritiesPacket),
      myIsJobsReceived(false), myIsActive(false), myIsCreateLogPending(true), myJobListsPending(0),
      myStaleJobLists(0)
{
}

KxQClientQueueProducerBase::~KxQClientQueueProducerBase() = default;

const char *KxQClientQueueProducerBase::modifyRequestName()
{
  return MODIFY;
}

const char *KxQClientQueueProducerBase::cleanseRequestName()
{
  return CLEANSE;
}

QByteArray KxQClientQueueProducerBase::prefix() const
{
  return myLogPrefix.toUtf8();
}

bool KxQClientQueueProducerBase::isActive()
{
  std::lock_guard<QMutex> locker(producerMutex());
  return myIsActive;
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

void KxQClientQueueProducerBase::startProduction(KxQQueueData *queueData)
{
  if (!KXQ_ASSERT_TEXT(queueData != nullptr, "queueData != NULL", UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr && myQueueData == nullptr,
                         "(myClient != NULL) && (myQueueData == NULL)", UNIT))
      return;
    myQueueData = queueData;
    const char *name = myClient->getRobotName();
    myLogPrefix = QStringLiteral("%1[%2]: KxQClientQueueProducerBase::")
                      .arg(QString::fromUtf8(name != nullptr ? name : ""))
                      .arg(queueData->robotId());
    markInitialized();
  }
  requestInitialDataFromServer(true);
}

void KxQClientQueueProducerBase::pauseProduction()
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr && myQueueData != nullptr,
                         "(myClient != NULL) && (myQueueData != NULL)", UNIT))
      return;
  }
  stopInitialDataFromServer(false);
}

void KxQClientQueueProducerBase::resumeProduction()
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr && myQueueData != nullptr,
                         "(myClient != NULL) && (myQueueData != NULL)", UNIT))
      return;
    clearModelLocked();
  }
  requestInitialDataFromServer(false);
}

void KxQClientQueueProducerBase::restartProduction()
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr && myQueueData != nullptr,
                         "(myClient != NULL) && (myQueueData != NULL)", UNIT))
      return;
  }
  stopInitialDataFromServer(false);
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (myQueueData != nullptr)
      clearModelLocked();
  }
  requestInitialDataFromServer(false);
}

void KxQClientQueueProducerBase::stopProduction()
{
  KxQQueueData *queueData = nullptr;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
      return;
  }
  stopInitialDataFromServer(true);
  {
    std::lock_guard<QMutex> locker(producerMutex());
    queueData = myQueueData;
    myQueueData = nullptr;
    clearInitialized();
    // Without handlers no answer is seen: none is counted any longer.
    myJobListsPending = 0;
    myStaleJobLists = 0;
  }
  if (queueData != nullptr)
    queueData->clearProducer();
}

void KxQClientQueueProducerBase::clearModelLocked()
{
  // Under the producer lock, so that no answer is counted or applied
  // between the snapshot and the clear.
  myStaleJobLists = myJobListsPending;
  myQueueData->postClear();
}

// ---------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------

void KxQClientQueueProducerBase::requestInitialDataFromServer(bool addHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  const char *active = activeRequestName();
  if (myClient->dataExists(active))
  {
    if (addHandlers)
      myClient->addHandler(active, &myActiveHandler);
    myClient->request(active, -1);
  }
  else
  {
    qDebug() << prefix().constData() << "requestInitialDataFromServer"
             << "server does not support " << active << "assuming active";
    std::lock_guard<QMutex> locker(producerMutex());
    myIsActive = true;
  }
  requestDataFromServer(addHandlers);
}

void KxQClientQueueProducerBase::requestDataFromServer(bool addHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  const char *names[] = {updateRequestName(), MODIFY, CLEANSE, defaultPrioritiesRequestName()};
  Handler *handlers[] = {&myUpdateHandler, &myModifyHandler, &myCleanseHandler,
                         &myDefaultPrioritiesHandler};
  for (const char *name : names)
    if (!myClient->dataExists(name))
      qDebug() << prefix().constData() << "requestDataFromServer"
               << "expected data not available" << name;
  if (addHandlers)
  {
    for (int i = 0; i < 4; ++i)
      myClient->addHandler(names[i], handlers[i]);
    qDebug() << prefix().constData() << "requestDataFromServer added handler for " << names[0];
  }
  for (const char *name : names)
    myClient->request(name, -1);
  qDebug() << prefix().constData() << "requestDataFromServer request for " << names[0];
  requestCreateQueueDataFromServer(addHandlers);
}

void KxQClientQueueProducerBase::requestCreateQueueDataFromServer(bool addHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  const char *name = createRequestName();
  if (!myClient->dataExists(name))
    qDebug() << prefix().constData() << "requestCreateQueueDataFromServer"
             << "expected data not available" << name;
  if (addHandlers)
  {
    myClient->addHandler(name, &myCreateHandler);
    qDebug() << prefix().constData() << "requestCreateQueueDataFromServer added handler for "
             << name;
  }
  // The mode byte (a robot's own queue) and two empty texts.
  KxNetPacket packet(KxNetPacket::sizeFor(1 + 1 + 1));
  if (myIsLocal)
    packet.uByteToBuf(3);
  packet.strToBuf("");
  packet.strToBuf("");
  {
    std::lock_guard<QMutex> locker(producerMutex());
    myIsCreateLogPending = true;
    // Counted before it is sent: the answer may come at once.
    ++myJobListsPending;
  }
  if (!myClient->requestOnce(name, &packet))
  {
    // Not sent, so never answered.
    std::lock_guard<QMutex> locker(producerMutex());
    if (myJobListsPending > 0)
      --myJobListsPending;
    myStaleJobLists = std::min(myStaleJobLists, myJobListsPending);
  }
  qDebug() << prefix().constData() << "requestCreateQueueDataFromServer requestOnce for " << name;
}

void KxQClientQueueProducerBase::stopInitialDataFromServer(bool removeHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  const char *active = activeRequestName();
  if (myClient->dataExists(active))
  {
    myClient->requestStop(active);
    if (removeHandlers)
      myClient->remHandler(active, &myActiveHandler);
    std::lock_guard<QMutex> locker(producerMutex());
    myIsActive = false;
  }
  stopDataFromServer(removeHandlers);
}

void KxQClientQueueProducerBase::stopDataFromServer(bool removeHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  stopCreateQueueDataFromServer(removeHandlers);
  const char *names[] = {updateRequestName(), MODIFY, CLEANSE, defaultPrioritiesRequestName()};
  Handler *handlers[] = {&myUpdateHandler, &myModifyHandler, &myCleanseHandler,
                         &myDefaultPrioritiesHandler};
  for (const char *name : names)
    myClient->requestStop(name);
  qDebug() << prefix().constData() << "stopDataFromServer requestStop for " << names[0];
  if (removeHandlers)
  {
    for (int i = 0; i < 4; ++i)
      myClient->remHandler(names[i], handlers[i]);
    qDebug() << prefix().constData() << "stopDataFromServer removed handler for " << names[0];
  }
}

void KxQClientQueueProducerBase::stopCreateQueueDataFromServer(bool removeHandlers)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT))
    return;
  const char *name = createRequestName();
  myClient->requestStop(name);
  qDebug() << prefix().constData() << "stopDataFromServer requestStop for " << name;
  if (removeHandlers)
  {
    myClient->remHandler(name, &myCreateHandler);
    qDebug() << prefix().constData() << "stopDataFromServer removed handler for " << name;
  }
}

// ---------------------------------------------------------------------------
// Packets (the connection's thread)
// ---------------------------------------------------------------------------

bool KxQClientQueueProducerBase::readRecord(KxNetPacket *packet, bool isJobList,
                                            KxQQueueJobSegmentRecord *record, TimeCache *times,
                                            KxQPacketText *text)
{
  readSegmentHead(packet, text, record, times);
  if (isJobList && myIsLocal)
    text->read(packet);
  record->failCount = int(packet->bufToUByte4());
  record->subState = -1;
  record->linkedSegmentId.clear();
  record->jobType = -1;
  record->swappedJobId.clear();
  record->jobState = -1;
  record->segmentType = -1;
  if (myClient->dataExists(activeRequestName()))
  {
    record->subState = packet->bufToUByte();
    record->linkedSegmentId = readText(packet, text);
    if (hasMore(packet))
      record->jobType = packet->bufToUByte();
    if (hasMore(packet))
      record->swappedJobId = readText(packet, text);
    if (hasMore(packet))
      record->jobState = packet->bufToUByte();
    if (hasMore(packet))
      record->segmentType = packet->bufToUByte();
  }
  return packet->isValid();
}

void KxQClientQueueProducerBase::handleQueueCreatePacket(KxNetPacket *packet)
{
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (myIsCreateLogPending)
    {
      myIsCreateLogPending = false;
      qDebug() << prefix().constData() << "handleQueueCreatePacket";
    }
  }
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT) || packet == nullptr)
    return;
  std::lock_guard<QMutex> locker(producerMutex());
  if (myJobListsPending > 0)
    --myJobListsPending;
  if (myStaleJobLists > 0)
  {
    // The server answers in order: this one was asked for before the clear.
    --myStaleJobLists;
    qDebug() << prefix().constData() << "handleQueueCreatePacket"
             << "dropped a job list asked for before the queue was cleared";
    return;
  }
  if (!isInitialized() || myQueueData == nullptr)
    return;
  const int status = packet->bufToByte();
  // One buffer for every text of the answer: sized to the rest of the
  // packet on its first read, it would cost a long list a fresh allocation
  // of that size, filled, for each record.
  KxQPacketText text;
  if (!myIsLocal)
    text.read(packet);
  // The whole answer goes to the model as one event, applied in order.
  QVector<KxQQueueJobSegmentRecord> records;
  if (status < 0)
    qDebug() << prefix().constData() << "handleQueueCreatePacket"
             << "error reported, status =" << status;
  else
  {
    const int count = int(packet->bufToUByte4());
    if (count == 0)
      qDebug() << "KxQClientQueueProducer::handleQueueCreatePacket()"
               << "status = " << status << ", numItems = " << 0;
    // Each record takes at least a byte: the count cannot promise more.
    records.reserve(qMax(0, qMin(count, int(packet->getDataLength()))));
    KxQQueueJobSegmentRecord record;
    for (int i = 0; i < count; ++i)
    {
      if (!readRecord(packet, true, &record, &myTimes, &text))
      {
        // The count promised more than the packet holds.
        qWarning() << prefix().constData() << "handleQueueCreatePacket"
                   << "record" << i << "of" << count << "ends early, rest dropped";
        break;
      }
      if (myEarlyUpdateIds.contains(record.segmentId))
      {
        qDebug() << prefix().constData() << "handleQueueQueryLocalPacket() "
                 << "received previous update packet for " << record.segmentId << record.goalName;
        continue;
      }
      records.append(record);
    }
  }
  myEarlyUpdateIds.clear();
  myIsJobsReceived = true;
  // The queue is complete, and initialized, only after its jobs are in.
  myQueueData->postJobUpdates(std::move(records), myIsJobsReceived);
}

void KxQClientQueueProducerBase::handleQueueUpdateLocalPacket(KxNetPacket *packet)
{
  if (!KXQ_ASSERT_TEXT(myClient != nullptr, "myClient != NULL", UNIT) || packet == nullptr)
    return;
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || myQueueData == nullptr)
    return;
  KxQQueueJobSegmentRecord record;
  KxQPacketText text;
  if (!readRecord(packet, false, &record, &myTimes, &text))
  {
    qWarning() << prefix().constData() << "handleQueueUpdateLocalPacket()"
               << "short record dropped";
    return;
  }
  if (!myIsJobsReceived)
  {
    myEarlyUpdateIds.insert(record.segmentId);
    qDebug() << prefix().constData() << "handleQueueUpdateLocalPacket() "
             << "received modify packet for " << record.segmentId
             << "goalName =" << record.goalName;
  }
  myQueueData->postJobUpdate(record);
}

void KxQClientQueueProducerBase::handleQueueModifyPacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || myQueueData == nullptr)
    return;
  KxQPacketText text;
  KxQQueueJobModifyRecord record;
  const int status = packet->bufToByte();
  if (status < 0)
  {
    record.failureReason = packet->bufToUByte();
    record.errorText = readText(packet, &text);
    record.segmentId = readText(packet, &text);
    record.modifyType = -1;
    record.priority = -1;
  }
  else
  {
    record.segmentId = readText(packet, &text);
    record.modifyType = packet->bufToUByte();
    record.failureReason = -1;
    if (record.modifyType == 5)
    {
      record.goalName = readText(packet, &text, true);
      record.priority = 0;
    }
    else if (record.modifyType == 6)
      record.priority = packet->bufToByte4();
    else
      record.priority = -1;
  }
  if (!packet->isValid())
  {
    qWarning() << prefix().constData() << "handleQueueModifyPacket()"
               << "short packet dropped";
    return;
  }
  if (!myIsJobsReceived)
  {
    myEarlyUpdateIds.insert(record.segmentId);
    qDebug() << prefix().constData() << "handleQueueModifyPacket() "
             << "received modify packet for "
             << "segmentId =" << record.segmentId << "goalName =" << record.goalName
             << "status =" << status;
  }
  myQueueData->postJobModify(record);
}

void KxQClientQueueProducerBase::handleQueueCleansePacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || myQueueData == nullptr)
    return;
  KxQPacketText text;
  KxQQueueJobSegmentRecord record;
  readSegmentHead(packet, &text, &record, &myTimes);
  record.failCount = int(packet->bufToUByte4());
  record.subState = packet->bufToUByte();
  if (!packet->isValid())
  {
    qWarning() << prefix().constData() << "handleQueueCleansePacket()"
               << "short packet dropped";
    return;
  }
  myQueueData->postJobCleanse(record);
}

void KxQClientQueueProducerBase::handleQueueActivePacket(KxNetPacket *)
{
  qDebug() << prefix().constData() << "handleQueueActivePacket";
  bool isRequest = false;
  {
    std::lock_guard<QMutex> locker(producerMutex());
    if (!KXQ_ASSERT_TEXT(myQueueData != nullptr, "myQueueData != NULL", UNIT))
      return;
    if (!myIsActive)
    {
      qDebug() << prefix().constData()
               << "handleQueueActivePacket activating Queuing Manager packets";
      myIsJobsReceived = false;
      myIsActive = true;
      isRequest = true;
    }
  }
  // The job list is asked for again; its handler is registered already.
  if (isRequest)
    requestCreateQueueDataFromServer(false);
}

void KxQClientQueueProducerBase::handleQueueDefaultPrioritiesPacket(KxNetPacket *packet)
{
  if (packet == nullptr)
    return;
  std::lock_guard<QMutex> locker(producerMutex());
  if (!isInitialized() || myQueueData == nullptr)
    return;
  const int pickup = int(packet->bufToUByte4());
  const int dropoff = int(packet->bufToUByte4());
  if (!packet->isValid())
  {
    qWarning() << prefix().constData() << "handleQueueDefaultPrioritiesPacket()"
               << "short packet dropped";
    return;
  }
  myQueueData->postDefaultPriorities(pickup, dropoff);
}
