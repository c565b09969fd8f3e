#ifndef KXQCLIENTROBOTTASKLISTPRODUCER_H
#define KXQCLIENTROBOTTASKLISTPRODUCER_H

#include "KxQRobot/KxQRobotTaskListProducer.h"

#include "base/KxFunctor.h"

#include <QByteArray>

#include <deque>
#include <memory>
#include <mutex>

class KxClientBase;
class KxNetPacket;

/// Downloads once the task classes a robot offers ("getRobotTaskListV7",
/// "getRobotTaskList" or "getTaskList": one task per packet, then an empty
/// name) into its task model or a task list. The connection's thread only
/// queues copies of the packets; they are decoded on the GUI thread.
class KxQClientRobotTaskListProducer : public KxQRobotTaskListProducer
{
  Q_OBJECT

public:
  enum
  {
    PLAIN_EVENT = 1373,
    V7_EVENT = 1374
  };

  /// An empty request name lets the producer choose from what the server
  /// offers.
  KxQClientRobotTaskListProducer(int robotId, KxClientBase *client,
                                 const QByteArray &requestName = QByteArray());
  ~KxQClientRobotTaskListProducer() override;

  void startProduction(KxQRobotTaskData *taskListModel) override;
  void startProduction(KxQTaskListData *taskListData) override;
  int robotId() override;
  void stopProduction() override;

  QByteArray requestName() const { return myRequestName; }
  bool hasCategories() const { return myHasCategories; }

  virtual void handleTaskListV7Packet(KxNetPacket *packet);
  virtual void handleTaskListPacket(KxNetPacket *packet);
  virtual void queuePacket(KxNetPacket *packet, int eventType);
  virtual void handlePacket(KxNetPacket *packet, int eventType);

protected:
  void customEvent(QEvent *event) override;

private:
  typedef KxFunctor1C<KxQClientRobotTaskListProducer, KxNetPacket *> Handler;

  /// Registers the handler and asks once (GUI thread).
  void request();

  int myRobotId;
  KxClientBase *myClient;
  QByteArray myRequestName;
  bool myHasCategories;
  Handler myPlainHandler;
  Handler myV7Handler;
  Handler *myHandler;
  bool myIsModelMode;
  KxQRobotTaskData *myRobotTaskListModel;
  KxQTaskListData *myTaskListData;
  std::deque<std::unique_ptr<KxNetPacket>> myPacketQueue;
  std::recursive_mutex myQueueMutex;
};

#endif // KXQCLIENTROBOTTASKLISTPRODUCER_H
