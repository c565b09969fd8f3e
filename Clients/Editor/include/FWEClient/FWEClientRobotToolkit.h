#ifndef FWECLIENTROBOTTOOLKIT_H
#define FWECLIENTROBOTTOOLKIT_H

#include "KxQClient/KxQClientRobotToolkit.h"

#include <QPointer>

class KxQRobotTaskData;
class KxQTaskListData;

/// The application's toolkit of a robot server: commands go through the
/// application's commander, a central server offers the merged task lists
/// of the robots behind it, and a lost connection leaves it initialised.
class FWEClientRobotToolkit : public KxQClientRobotToolkit
{
  Q_OBJECT

public:
  /// The toolkit registered for the id (null when it is of another class),
  /// else a new one; the new one is not registered.
  static FWEClientRobotToolkit *create(int robotId, const KxQUserInfo &userInfo,
                                       const KxQRobotServerInfo &serverInfo,
                                       const QStringList &list = QStringList());

  FWEClientRobotToolkit(int robotId, const KxQUserInfo &userInfo,
                        const KxQRobotServerInfo &serverInfo,
                        const QStringList &list = QStringList());
  ~FWEClientRobotToolkit() override;

  KxQRobotCommander *getRobotCommander() override;
  /// A central server's: the tasks of its robots, each shared task once in
  /// the version with the most parameters; null while no robot has tasks.
  /// Any other robot's: the one its producer downloads, else an own one.
  KxQRobotTaskData *getRobotTaskData() override;
  KxQTaskListData *getTaskListData() override;
  bool isInitResetOnDisconnect() override;

  /// Adds the tasks of one robot's model to the merged model.
  static void copyTasks(KxQRobotTaskData *toModel, KxQRobotTaskData *fromModel);
  static void copyTasks(KxQTaskListData *toTaskList, KxQTaskListData *fromTaskList);

protected:
  /// The ids of the robots of the central server's list, in list order;
  /// empty when there is no list or it holds no robot.
  QList<int> subRobotIds();
  /// A central server's merged model of the kind, refilled from its
  /// robots' models; any other toolkit's own model.
  template <class Model>
  Model *mergedTasks(QPointer<Model> &member, Model *(FWEClientRobotToolkit::*getter)());

  QPointer<KxQRobotTaskData> myRobotTaskListModel;
  QPointer<KxQTaskListData> myTaskListData;
};

#endif // FWECLIENTROBOTTOOLKIT_H
