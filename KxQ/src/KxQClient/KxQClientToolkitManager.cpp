#include "KxQClient/KxQClientToolkitManager.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientSubRobotToolkit.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQUserInfo.h"

#include "base/KxLog.h"

#include <QStringList>
#include <QtDebug>

KxQClientToolkitManager *KxQClientToolkitManager::getIt()
{
  static std::mutex creation;
  static KxQClientToolkitManager *manager = nullptr;
  std::lock_guard<std::mutex> locker(creation);
  if (manager == nullptr)
  {
    KxQEnv::getIt()->setToolkitManagerMode(1);
    manager = new KxQClientToolkitManager();
  }
  return manager;
}

KxQClientToolkitManager::KxQClientToolkitManager() : QObject(nullptr) {}

KxQClientToolkitManager::~KxQClientToolkitManager() = default;

KxQRobotToolkit *KxQClientToolkitManager::getToolkit(int robotId)
{
  return KxQEnv::getIt()->getRobotToolkit(robotId);
}

KxQRobotToolkit *KxQClientToolkitManager::connectToRobot(const KxQUserInfo &userInfo,
                                                         const KxQRobotServerInfo &serverInfo,
                                                         KxQRobotToolkit *parent)
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  KxQEnv *env = KxQEnv::getIt();
  const QString displayName = serverInfo.displayName();
  const int existingId = env->findRobotId(displayName);
  if (existingId != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit *toolkit = env->getRobotToolkit(existingId);
    if (toolkit == nullptr)
      return nullptr;
    const KxQRobotToolkit::ConnectionState state = toolkit->connectionState();
    const QString oldHost = toolkit->fullServerHostName();
    KxQClientRobotToolkit *client = qobject_cast<KxQClientRobotToolkit *>(toolkit);
    if (state == KxQRobotToolkit::STATE_DISCONNECTED)
    {
      const QString newHost = serverInfo.fullServerHostName();
      if (oldHost != newHost && client != nullptr)
      {
        const bool isUpdated = client->updateServerInfo(serverInfo);
        qDebug().noquote() << "KxQClientToolkitManager::connectToRobot updated serverInfo for " +
                                  displayName + "from " + oldHost + " to " + newHost + " " +
                                  (isUpdated ? "OK" : "FAIL");
      }
      toolkit->requestRestart();
    }
    else
    {
      qDebug().noquote() << "KxQClientToolkitManager::connectToRobot " + displayName + " at " +
                                oldHost + " in state " + QString::number(int(state));
      KxLog::log(KxLog::Normal, "[QX-1144]:%s KxQClientToolkitManager::connectToRobot() state=%d",
                 KxQ::robotName(existingId), int(state));
    }
    return toolkit;
  }

  const int robotId = env->nextRobotId();
  QStringList unused;
  KxQClientRobotToolkit *toolkit =
      parent != nullptr
          ? KxQClientSubRobotToolkit::create(robotId, userInfo, serverInfo, parent, unused)
          : KxQClientRobotToolkit::create(robotId, userInfo, serverInfo, unused);
  if (toolkit == nullptr)
    return nullptr;
  KxQRobotToolkit::setIt(toolkit);
  connect(toolkit, SIGNAL(shutdownComplete(int)), this, SLOT(handleToolkitShutdown(int)));
  connect(toolkit, SIGNAL(exitErrorCodeChanged(int, int)), this,
          SLOT(handleToolkitErrorCodeChanged(int, int)));
  toolkit->setManagesSubRobots(parent == nullptr);
  toolkit->requestRestart();
  emit toolkitAddedSignal(robotId);
  return toolkit;
}

bool KxQClientToolkitManager::shutdownToolkit(int robotId)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return false;
  KxQRobotToolkit *toolkit = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (toolkit == nullptr)
    return false;
  KxQClientRobotToolkit *client = qobject_cast<KxQClientRobotToolkit *>(toolkit);
  if (client != nullptr)
    client->requestShutdown();
  return true;
}

void KxQClientToolkitManager::handleToolkitShutdown(int robotId)
{
  emit toolkitRemovedSignal(robotId);
}

void KxQClientToolkitManager::handleToolkitErrorCodeChanged(int robotId, int errorCode)
{
  KxQClientRobotToolkit *client =
      qobject_cast<KxQClientRobotToolkit *>(KxQEnv::getIt()->getRobotToolkit(robotId));
  if (client != nullptr)
    client->cancelConnection();
  emit toolkitErrorCodeSignal(robotId, errorCode);
}
