#include "FWEWidgets/FWERobotStatusComm.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQCommMonitorData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QHBoxLayout>
#include <QLabel>

namespace
{
const char *const UNIT = "FWEGui/FWERobotStatusComm";
}

FWERobotStatusComm::FWERobotStatusComm(int robotId, QWidget *parent, bool followsCurrentRobot)
    : QWidget(parent), myIsFollowingCurrentRobot(followsCurrentRobot)
{
  KxQEnv *env = KxQEnv::getIt();
  const QString folder = QStringLiteral("comm/");
  const char *files[5] = {"unknown.png", "unknown.png", "good.png", "degraded.png", "failed.png"};
  for (int i = 0; i < 5; ++i)
    myIcons[i] = env->pixmap(QLatin1String(files[i]), folder);
  auto *layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(1, 1, 1, 1);
  myIconLabel = new QLabel(this);
  myIconLabel->setPixmap(myIcons[0]);
  layout->addWidget(myIconLabel);
  if (followsCurrentRobot)
    env->addRobotIdListener(this);
  else
    setRobotId(robotId);
}

FWERobotStatusComm::~FWERobotStatusComm()
{
  if (myIsFollowingCurrentRobot)
    KxQEnv::getIt()->removeRobotIdListener(this);
}

void FWERobotStatusComm::setRobotId(int id)
{
  if (myRobotId != 0 && myCommMonitorData != nullptr)
    disconnect(myCommMonitorData, nullptr, this, nullptr);
  myRobotId = id;
  myCommMonitorData = nullptr;
  if (id == 0)
  {
    hide();
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  myCommMonitorData = toolkit->getCommMonitorData();
  if (myCommMonitorData == nullptr)
    setEnabled(false);
  else
  {
    // A robot with monitor data enables what one without it disabled.
    setEnabled(true);
    if (myCommMonitorData->connectInitialized(this, SLOT(handleInitialized()),
                                              SLOT(handleDestroyed())))
      handleInitialized();
  }
  show();
}

void FWERobotStatusComm::handleInitialized()
{
  if (!KXQ_ASSERT_TEXT(myCommMonitorData != nullptr, "myCommMonitorData != NULL", UNIT))
    return;
  connect(myCommMonitorData, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()),
          Qt::UniqueConnection);
  handleSubjectChanged();
}

void FWERobotStatusComm::handleSubjectChanged()
{
  if (KXQ_ASSERT_TEXT(myCommMonitorData != nullptr, "myCommMonitorData != NULL", UNIT))
    refresh();
}

void FWERobotStatusComm::handleDestroyed()
{
  myCommMonitorData = nullptr;
  myRobotId = 0;
}

void FWERobotStatusComm::refresh()
{
  if (myCommMonitorData == nullptr)
    return;
  const int protocols[2] = {KxQCommMonitorData::TCP, KxQCommMonitorData::UDP};
  const int kinds[2] = {KxQCommMonitorData::HEARTBEAT, KxQCommMonitorData::COMMAND_RESPONSE};
  int worst = 0;
  bool isChanged = false;
  bool isAvailable[2] = {false, false};
  for (int p : protocols)
  {
    isAvailable[p] = myCommMonitorData->channelStatus(p, KxQCommMonitorData::HEARTBEAT) !=
                     KxQCommMonitorData::STATUS_UNAVAILABLE;
    if (!isAvailable[p])
      continue;
    for (int c : kinds)
    {
      const int r = myCommMonitorData->channelStatus(p, c);
      if (r != myLastRatings[p][c])
      {
        myLastRatings[p][c] = r;
        isChanged = true;
      }
      worst = qMax(worst, r);
    }
  }
  if (worst != myShownRating && worst >= 0 && worst < 5)
  {
    myIconLabel->setPixmap(myIcons[worst]);
    myShownRating = worst;
  }
  if (isChanged)
  {
    QString tip;
    for (int p : protocols)
    {
      if (!isAvailable[p])
        continue;
      tip += QStringLiteral("%1: %2 - %3\n")
                 .arg(KxQCommMonitorData::protocolText(p),
                      KxQCommMonitorData::channelKindText(KxQCommMonitorData::HEARTBEAT),
                      KxQCommMonitorData::channelStatusText(myLastRatings[p][0]));
      tip += QStringLiteral("         %2 - %3\n")
                 .arg(KxQCommMonitorData::channelKindText(KxQCommMonitorData::COMMAND_RESPONSE),
                      KxQCommMonitorData::channelStatusText(myLastRatings[p][1]));
    }
    setToolTip(tip);
  }
  if (myIsFollowingCurrentRobot)
    update();
}
