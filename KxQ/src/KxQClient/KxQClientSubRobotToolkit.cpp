#include "KxQClient/KxQClientSubRobotToolkit.h"

#include "KxQClient/KxQClientSubRobotCommander.h"
#include "KxQCore/KxQEnv.h"

#include <QtDebug>

KxQClientSubRobotToolkit *KxQClientSubRobotToolkit::create(int robotId, const KxQUserInfo &userInfo,
                                                           const KxQRobotServerInfo &serverInfo,
                                                           KxQRobotToolkit *parent,
                                                           const QStringList &excludedDataNames)
{
  KxQRobotToolkit *existing = KxQEnv::getIt()->getRobotToolkit(robotId);
  if (existing != nullptr)
    return qobject_cast<KxQClientSubRobotToolkit *>(existing);
  return new KxQClientSubRobotToolkit(robotId, userInfo, serverInfo, parent, excludedDataNames);
}

KxQClientSubRobotToolkit::KxQClientSubRobotToolkit(int robotId, const KxQUserInfo &userInfo,
                                                   const KxQRobotServerInfo &serverInfo,
                                                   KxQRobotToolkit *parent,
                                                   const QStringList &excludedDataNames)
    : KxQClientRobotToolkit(robotId, userInfo, serverInfo, excludedDataNames), myParent(parent)
{
  if (!myParent.isNull())
    connect(myParent.data(), SIGNAL(aboutToShutdown(int)), this,
            SLOT(handleParentAboutToShutdown()));
}

KxQClientSubRobotToolkit::~KxQClientSubRobotToolkit()
{
  stopThreadCalls();
  if (!myParent.isNull())
    disconnect(myParent.data(), nullptr, this, nullptr);
}

int KxQClientSubRobotToolkit::parentRobotId()
{
  std::lock_guard<std::recursive_mutex> locker(myMutex);
  return myParent.isNull() ? 0 : myParent->robotId();
}

int KxQClientSubRobotToolkit::connectionId()
{
  // The parent is asked outside this toolkit's lock: each toolkit takes only
  // its own.
  QPointer<KxQRobotToolkit> parent;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    parent = myParent;
  }
  return parent.isNull() ? 0 : parent->connectionId();
}

bool KxQClientSubRobotToolkit::isSubRobot()
{
  return true;
}

KxQRobotCommander *KxQClientSubRobotToolkit::getRobotCommander()
{
  KxQRobotCommander *commander = myRobotCommander.load();
  if (commander != nullptr)
    return commander;
  QPointer<KxQRobotToolkit> parent;
  {
    std::lock_guard<std::recursive_mutex> locker(myMutex);
    parent = myParent;
  }
  KxQRobotCommander *parentCommander = parent.isNull() ? nullptr : parent->getRobotCommander();
  return adoptCommander(new KxQClientSubRobotCommander(myRobotId, fullServerHostName(),
                                                       clientBase(), parentCommander));
}

void KxQClientSubRobotToolkit::handleParentAboutToShutdown()
{
  KxQClientRobotToolkit *parent = qobject_cast<KxQClientRobotToolkit *>(myParent.data());
  if (parent == nullptr)
    return;
  const QByteArray name = robotDisplayName(true).toUtf8();
  const QByteArray host = fullServerHostName().toUtf8();
  if (parent->isRestartPending() || parent->isSuspended())
  {
    qDebug("%s %s:handleParentAboutToShutdown suspending...", name.constData(), host.constData());
    doSuspendConnection();
    return;
  }
  qDebug("%s %s KxQClientSubRobotToolkit::handleParentAboutToShutdown shutting down...",
         name.constData(), host.constData());
  shutdown();
}
