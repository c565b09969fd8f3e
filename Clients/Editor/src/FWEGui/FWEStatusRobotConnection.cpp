#include "FWEGui/FWEStatusRobotConnection.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPlainText.h"

#include <QStatusBar>
#include <QTimer>

FWEStatusRobotConnection::FWEStatusRobotConnection(QWidget *parent) : QLabel(parent)
{
  // Names come from robots: never read as rich text.
  KxQ::showAsPlainText(this);
  KxQEnv *env = KxQEnv::getIt();
  myConnectedPixmap = env->pixmap(QStringLiteral("robot_connected.png"), QStringLiteral("status/"));
  setPixmap(myConnectedPixmap);
  connect(env, &KxQEnv::robotToolkitInitialized, this,
          &FWEStatusRobotConnection::handleRobotToolkitInitialized);
  connect(env, &KxQEnv::robotToolkitShutdown, this,
          &FWEStatusRobotConnection::handleRobotToolkitShutdown);
  connect(env, &KxQEnv::robotConnectionChanged, this,
          &FWEStatusRobotConnection::handleRobotConnectionChanged);
  updateConnections();
  auto *statusBar = qobject_cast<QStatusBar *>(parent);
  if (statusBar != nullptr)
    statusBar->addPermanentWidget(this, 0);
}

void FWEStatusRobotConnection::handleRobotToolkitInitialized(int, QString)
{
  scheduleUpdate();
}

void FWEStatusRobotConnection::handleRobotToolkitShutdown(int, QString)
{
  scheduleUpdate();
}

void FWEStatusRobotConnection::handleRobotConnectionChanged(int, bool)
{
  scheduleUpdate();
}

void FWEStatusRobotConnection::scheduleUpdate()
{
  // A fleet's robots come and go by the hundred: the list of every robot is
  // made once per turn of the event loop, not once per robot.
  if (myIsUpdatePending)
    return;
  myIsUpdatePending = true;
  QTimer::singleShot(0, this,
                     [this]
                     {
                       myIsUpdatePending = false;
                       updateConnections();
                     });
}

void FWEStatusRobotConnection::updateConnections()
{
  myRobotNames.clear();
  setToolTip(QString());
  QList<int> ids = KxQEnv::getIt()->robotIds(true);
  std::sort(ids.begin(), ids.end());
  for (int robotId : ids)
  {
    auto *toolkit = dynamic_cast<KxQClientRobotToolkit *>(KxQRobotToolkit::getIt(robotId));
    if (toolkit != nullptr && toolkit->isConnected())
      myRobotNames.append(toolkit->robotName());
  }
  if (myRobotNames.isEmpty())
  {
    hide();
    return;
  }
  QString text = tr("Connected to\n");
  for (const QString &name : myRobotNames)
    text += tr("  %1\n").arg(name);
  setToolTip(KxQ::plainToolTip(text));
  show();
}
