#ifndef KXQCLIENTQUEUEPRODUCERBASE_H
#define KXQCLIENTQUEUEPRODUCERBASE_H

#include "KxQRobot/KxQQueueProducer.h"

#include "base/KxFunctor.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

class KxClientBase;
class KxNetPacket;
class KxQPacketText;
struct KxQQueueJobSegmentRecord;

/// Keeps a queue model in step with a queue manager: the job list once,
/// then the segment updates, modify answers, cleanses and default
/// priorities the server pushes. Packets are decoded on the connection's
/// thread and handed to the model's post operations. A variant gives its
/// request names and whether it serves the robot's own queue.
class KxQClientQueueProducerBase : public KxQQueueProducer
{
  Q_OBJECT

public:
  KxQClientQueueProducerBase(KxClientBase *client, bool isLocal);
  ~KxQClientQueueProducerBase() override;

  /// The modify answer's name; both kinds of queue manager list it.
  static const char *modifyRequestName();
  static const char *cleanseRequestName();

  void startProduction(KxQQueueData *queueData) override;
  void restartProduction() override;
  void pauseProduction() override;
  void resumeProduction() override;
  void stopProduction() override;

  virtual const char *createRequestName() const = 0;
  virtual const char *updateRequestName() const = 0;
  virtual const char *activeRequestName() const = 0;
  virtual const char *defaultPrioritiesRequestName() const = 0;

  virtual void handleQueueCreatePacket(KxNetPacket *packet);
  virtual void handleQueueUpdateLocalPacket(KxNetPacket *packet);
  virtual void handleQueueModifyPacket(KxNetPacket *packet);
  virtual void handleQueueCleansePacket(KxNetPacket *packet);
  virtual void handleQueueActivePacket(KxNetPacket *packet);
  virtual void handleQueueDefaultPrioritiesPacket(KxNetPacket *packet);

  bool isLocal() const { return myIsLocal; }
  /// Whether the server's queue manager is known to be active.
  bool isActive();

protected:
  virtual void requestInitialDataFromServer(bool addHandlers);
  virtual void stopInitialDataFromServer(bool removeHandlers);
  virtual void requestDataFromServer(bool addHandlers);
  virtual void stopDataFromServer(bool removeHandlers);
  virtual void requestCreateQueueDataFromServer(bool addHandlers);
  virtual void stopCreateQueueDataFromServer(bool removeHandlers);

private:
  typedef KxFunctor1C<KxQClientQueueProducerBase, KxNetPacket *> Handler;

  /// One job-segment record; false (record dropped) when the packet ends
  /// inside it.
  /// Times already converted are taken from times. The texts are read
  /// through text, one buffer for all the records of a packet.
  bool readRecord(KxNetPacket *packet, bool isJobList, KxQQueueJobSegmentRecord *record,
                  QHash<quint32, QDateTime> *times, KxQPacketText *text);
  /// Empties the model; the job lists asked for before it are dropped.
  void clearModelLocked();
  QByteArray prefix() const;

  KxQQueueData *myQueueData;
  bool myIsLocal;
  KxClientBase *myClient;
  QString myLogPrefix;
  Handler myCreateHandler;
  Handler myUpdateHandler;
  Handler myModifyHandler;
  Handler myCleanseHandler;
  Handler myActiveHandler;
  Handler myDefaultPrioritiesHandler;
  QSet<QString> myEarlyUpdateIds;
  bool myIsJobsReceived;
  bool myIsActive;
  bool myIsCreateLogPending;
  /// Job-list requests sent and not yet answered.
  int myJobListsPending;
  /// Answers still to come to requests sent before the model was last
  /// cleared: they hold rows from before the clear and are dropped.
  int myStaleJobLists;
  /// Local times of the seconds met in packets (producer lock held): both
  /// job lists and the updates carry the same times, and each conversion
  /// asks the system for its time zone.
  QHash<quint32, QDateTime> myTimes;
};

#endif // KXQCLIENTQUEUEPRODUCERBASE_H
