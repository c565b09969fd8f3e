#include "KxQGui/KxQToolBarRobotDrive.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQEscStopRobotFilter.h"
#include "KxQGui/KxQRectButton.h"
#include "KxQGui/KxQRobotKeyDriveController.h"
#include "KxQGui/KxQTriangleButton.h"
#include "KxQGui/KxQTriangleButtonBox.h"
#include "KxQGui/KxQTriangleButtonInfo.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QTimer>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQToolBarRobotDrive";
const char *DRIVE_ICONS = "robot/";
const int LATERAL_WIDTH = 50;
const int LATERAL_HEIGHT = 45;
const int DRIVE_TIMER_INTERVAL = 50;

KxQTriangleButtonInfo driveButtonInfo(const char *icon, const QString &toolTip, QObject *receiver,
                                      const char *pressed)
{
  KxQTriangleButtonInfo info;
  info.iconName = QString::fromLatin1(icon);
  info.iconRelativePath = QString::fromLatin1(DRIVE_ICONS);
  info.toolTip = toolTip;
  info.receiver = receiver;
  info.pressedSlot = QString::fromLatin1(pressed);
  info.releasedSlot = QString::fromLatin1(SLOT(handleCeaseMovingRobot()));
  return info;
}
} // namespace

KxQToolBarRobotDrive::KxQToolBarRobotDrive(int robotId, KxQActionsRobot *robotActions,
                                           const QString &name, QMainWindow *mainWindow,
                                           QWidget *parent, const char *objectName,
                                           bool isFollowingCurrentRobot)
    : KxQPaletteToolBar(name, mainWindow, parent), myRobotId(robotId), myDriveMode(-1),
      myRobotActions(robotActions), myContent(nullptr), myContentLayout(nullptr),
      myButtonBox(nullptr), myBoxGrid(nullptr), myLateralRow(nullptr), myLateralLeftButton(nullptr),
      myLateralRightButton(nullptr), myRotation(0), myTranslation(0), myLateral(0),
      myRepeatTimer(nullptr), myIsDriving(false)
{
  KXQ_ASSERT_TEXT(robotActions != nullptr, "myRobotActions", UNIT);
  setWindowTitle(tr("  Drive"));
  setObjectName(objectName != nullptr ? QString::fromLatin1(objectName)
                                      : QStringLiteral("KxQToolBarRobotDrive"));

  myContent = new QWidget(this);
  myContent->setObjectName(QStringLiteral("driveContent"));
  myContentLayout = new QVBoxLayout(myContent);
  myContentLayout->setSpacing(0);
  myContentLayout->setContentsMargins(0, 0, 0, 0);
  myButtonBox = new KxQTriangleButtonBox(
      driveButtonInfo("robot_forward.png", tr("Drive robot forward (Up arrow key)"), this,
                      SLOT(handleMoveRobotForward())),
      driveButtonInfo("robot_reverse.png", tr("Drive robot in reverse (Down arrow key)"), this,
                      SLOT(handleMoveRobotReverse())),
      driveButtonInfo("robot_turn_left.png", tr("Turn robot left (Left arrow key)"), this,
                      SLOT(handleTurnRobotLeft())),
      driveButtonInfo("robot_turn_right.png", tr("Turn robot right (Right arrow key)"), this,
                      SLOT(handleTurnRobotRight())),
      myContent);
  myContentLayout->addWidget(myButtonBox);
  setFocusProxy(myButtonBox);
  connect(myButtonBox, SIGNAL(focusChanged(bool)), this, SIGNAL(focusChanged(bool)));

  myBoxGrid = qobject_cast<QGridLayout *>(myButtonBox->layout());
  if (myBoxGrid != nullptr)
  {
    myLateralRow = new QWidget(myButtonBox);
    QHBoxLayout *rowLayout = new QHBoxLayout(myLateralRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(5);
    myLateralLeftButton = createLateralButton(
        QStringLiteral("robot_lateral_left.png"), QString::fromLatin1(DRIVE_ICONS),
        tr("Lateral left ('A' key)"), myBoxGrid, 0, 1, this, SLOT(handleLateralRobotLeft()),
        SLOT(handleCeaseMovingRobot()));
    myLateralRightButton = createLateralButton(
        QStringLiteral("robot_lateral_right.png"), QString::fromLatin1(DRIVE_ICONS),
        tr("Lateral right ('D' key)"), myBoxGrid, 6, 5, this, SLOT(handleLateralRobotRight()),
        SLOT(handleCeaseMovingRobot()));
    myBoxGrid->setRowMinimumHeight(5, 4);
    myBoxGrid->addWidget(myLateralRow, 6, 2, 1, 3);
  }
  setWidget(myContent);

  updateDriveMode();

  myController = new KxQRobotKeyDriveController(robotId, true, false);
  connect(this, SIGNAL(keyPressed(QString, int, int)), myController.data(),
          SLOT(handleKeyPressed(QString, int, int)));
  connect(this, SIGNAL(keyReleased(QString, int, int)), myController.data(),
          SLOT(handleKeyReleased(QString, int, int)));
  connect(this, SIGNAL(focusChanged(bool)), myController.data(), SLOT(handleFocusChanged(bool)));
  connect(myController.data(), SIGNAL(directionKeyPressed(int)), this,
          SLOT(handleDirectionKeyPressed(int)));
  connect(myController.data(), SIGNAL(directionKeyReleased(int)), this,
          SLOT(handleDirectionKeyReleased(int)));

  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQToolBarRobotDrive::~KxQToolBarRobotDrive()
{
  if (!myController.isNull())
  {
    disconnect(myController.data(), nullptr, this, nullptr);
    myController->deleteLater();
  }
}

KxQRobotKeyDriveController *KxQToolBarRobotDrive::keyDriveController() const
{
  return myController.data();
}

int KxQToolBarRobotDrive::robotId() const
{
  return myRobotId;
}

QWidget *KxQToolBarRobotDrive::keyFocusWidget()
{
  return myButtonBox;
}

bool KxQToolBarRobotDrive::isDriveAvailable()
{
  return myDriveMode != -1;
}

KxQRectButton *KxQToolBarRobotDrive::createLateralButton(const QString &iconFileName,
                                                         const QString &iconDirectory,
                                                         const QString &toolTip, QGridLayout *grid,
                                                         int column, int spacingColumn,
                                                         QObject *receiver, const char *pressedSlot,
                                                         const char *releasedSlot)
{
  if (!KXQ_ASSERT_TEXT((myButtonBox != nullptr) && (grid != nullptr),
                       "(myButtonBox != NULL) && (gridLayout != NULL)", UNIT))
    return nullptr;
  KxQRectButton *button = new KxQRectButton(LATERAL_WIDTH, LATERAL_HEIGHT, myButtonBox);
  button->setIconSet(KxQEnv::getIt()->icon(iconFileName, iconDirectory, false));
  button->setFocusProxy(this);
  button->setToolTip(toolTip);
  grid->addWidget(button, 2, column, 3, 1, Qt::AlignCenter);
  grid->setColumnMinimumWidth(spacingColumn, 3);
  connect(button, SIGNAL(pressed()), receiver, pressedSlot);
  connect(button, SIGNAL(released()), receiver, releasedSlot);
  return button;
}

void KxQToolBarRobotDrive::updateDriveMode()
{
  KxQRobotToolkit *toolkit =
      myRobotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(myRobotId) : nullptr;
  KxQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  KxQRobotData *data = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  myDriveMode = -1;
  if (commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::RATIO_DRIVE))
    myDriveMode = KxQRobotCommands::RATIO_DRIVE;
  else if (commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::DRIVE))
    myDriveMode = KxQRobotCommands::DRIVE;
  const bool isLateral =
      myDriveMode == KxQRobotCommands::RATIO_DRIVE && data != nullptr && data->hasLateralTrans();

  setThrottleVisible(myDriveMode == KxQRobotCommands::RATIO_DRIVE);

  setUpdatesEnabled(false);
  myButtonBox->setUpdatesEnabled(false);
  if (myBoxGrid != nullptr)
  {
    if (isLateral)
      myBoxGrid->setRowMinimumHeight(5, 4);
    else
    {
      myBoxGrid->setRowMinimumHeight(5, 0);
      myBoxGrid->setRowMinimumHeight(6, 0);
    }
  }
  setLateralButtonsVisible(isLateral);
  if (myButtonBox->layout() != nullptr)
    myButtonBox->layout()->invalidate();
  adjustSize();
  myButtonBox->setUpdatesEnabled(true);
  setUpdatesEnabled(true);
  repaint();

  QSize size = myButtonBox->size();
  if (!mySpeedTool.isNull())
    size.rheight() += mySpeedTool->height();
  myContent->resize(size);
  myContent->setFixedSize(size);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  // The title bar comes on top of the content.
  adjustSize();
  setFixedSize(sizeHint().expandedTo(size));
  setAllowedAreas(Qt::NoDockWidgetArea);
}

void KxQToolBarRobotDrive::setLateralButtonsVisible(bool isVisible)
{
  for (KxQRectButton *button : {myLateralLeftButton, myLateralRightButton})
    if (button != nullptr)
      button->setVisible(isVisible);
  myButtonBox->adjustSize();
  if (!mySpeedTool.isNull())
    mySpeedTool->setFixedWidth(myButtonBox->width());
}

void KxQToolBarRobotDrive::setThrottleVisible(bool isVisible)
{
  if (isVisible && mySpeedTool.isNull())
  {
    if (myRobotActions.isNull())
      return;
    mySpeedTool = myRobotActions->speedWidget(mainWindow());
    if (!mySpeedTool.isNull())
    {
      myContentLayout->addWidget(mySpeedTool.data());
      mySpeedTool->show();
    }
  }
  else if (!isVisible && !mySpeedTool.isNull())
  {
    myContentLayout->removeWidget(mySpeedTool.data());
    mySpeedTool->hide();
    mySpeedTool = nullptr;
  }
}

void KxQToolBarRobotDrive::setRobotId(int robotId)
{
  myRobotId = robotId;
  updateDriveMode();
  if (!myController.isNull())
    myController->setRobotId(robotId);
  for (int i = 0; i < KxQTriangleButtonBox::BUTTON_COUNT; ++i)
    if (KxQTriangleButton *button = myButtonBox->button(i))
      button->bindRobotCommand(robotId, myDriveMode);
  for (KxQRectButton *button : {myLateralLeftButton, myLateralRightButton})
    if (button != nullptr)
      button->bindRobotCommand(robotId, myDriveMode);
  setEnabled(robotId != KxQ::NULL_ROBOT_ID);
}

void KxQToolBarRobotDrive::handleMoveRobotForward()
{
  startDrive(0, 1, 0);
}

void KxQToolBarRobotDrive::handleMoveRobotReverse()
{
  startDrive(0, -1, 0);
}

void KxQToolBarRobotDrive::handleTurnRobotRight()
{
  startDrive(-1, 0, 0);
}

void KxQToolBarRobotDrive::handleTurnRobotLeft()
{
  startDrive(1, 0, 0);
}

void KxQToolBarRobotDrive::handleLateralRobotRight()
{
  startDrive(0, 0, -1);
}

void KxQToolBarRobotDrive::handleLateralRobotLeft()
{
  startDrive(0, 0, 1);
}

void KxQToolBarRobotDrive::startDrive(int rotation, int translation, int lateral)
{
  sendDrive(rotation, translation, lateral);
  myRotation = rotation;
  myTranslation = translation;
  myLateral = lateral;
  if (rotation == 0 && translation == 0 && lateral == 0)
  {
    if (myRepeatTimer != nullptr)
      myRepeatTimer->stop();
    return;
  }
  if (myRepeatTimer == nullptr)
  {
    myRepeatTimer = new QTimer(this);
    myRepeatTimer->setObjectName(QStringLiteral("DriveRepeatTimer"));
    connect(myRepeatTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
  }
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  KxQRobotCommanderUserPrefs *prefs = commander != nullptr ? commander->userPrefs(true) : nullptr;
  if (prefs == nullptr)
    return;
  const int interval = prefs->keyDriveSendInterval();
  myRepeatTimer->setSingleShot(false);
  myRepeatTimer->start(interval >= 1 && interval < DRIVE_TIMER_INTERVAL ? interval
                                                                        : DRIVE_TIMER_INTERVAL);
}

void KxQToolBarRobotDrive::sendDrive(int rotation, int translation, int lateral)
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  KxQRobotCommanderUserPrefs *prefs = commander != nullptr ? commander->userPrefs(true) : nullptr;
  if (prefs == nullptr)
    return;
  if (myDriveMode == KxQRobotCommands::DRIVE)
  {
    const int velocity =
        translation > 0 ? prefs->forwardKeyVelocity() : prefs->reverseKeyVelocity();
    commander->sendCommand(KxQRobotCommands::DRIVE, rotation * prefs->turnKeyVelocity(),
                           translation * velocity);
  }
  else if (myDriveMode == KxQRobotCommands::RATIO_DRIVE)
    commander->sendCommand(KxQRobotCommands::RATIO_DRIVE, translation * 100.0, rotation * 100.0,
                           double(prefs->keyThrottleRatio()), lateral * 100.0);
  else
    return;
  myLastSendTime.setToNow();
  myIsDriving = true;
}

void KxQToolBarRobotDrive::handleTimeout()
{
  const bool isMouseDown = QApplication::mouseButtons() != Qt::NoButton;
  const bool isKeyDown = KxQEscStopRobotFilter::getIt()->isAnyDriveKeyDown();
  // A release that happens while another application is in front never
  // arrives: an inactive application counts as input off.
  const bool isActive = QApplication::activeWindow() != nullptr;
  if ((isMouseDown || isKeyDown) && isActive)
  {
    if (!isVisible())
    {
      qDebug("KxQToolBarRobotDrive::handleTimeout() detected toolbar hidden, stopping robot");
      stopFromTimeout();
      return;
    }
    KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
    KxQRobotCommanderUserPrefs *prefs = commander != nullptr ? commander->userPrefs(true) : nullptr;
    if (prefs == nullptr)
      return;
    const int interval = prefs->keyDriveSendInterval();
    if (interval >= 1 && myLastSendTime.elapsedMsec() >= interval)
      sendDrive(myRotation, myTranslation, myLateral);
    return;
  }
  qDebug("KxQToolBarRobotDrive::handleTimeout() detected input off, stopping robot");
  stopFromTimeout();
}

void KxQToolBarRobotDrive::stopFromTimeout()
{
  for (int i = 0; i < KxQTriangleButtonBox::BUTTON_COUNT; ++i)
  {
    KxQTriangleButton *button = myButtonBox->button(i);
    if (button != nullptr && button->isDown())
      button->setDown(false);
  }
  for (KxQRectButton *button : {myLateralLeftButton, myLateralRightButton})
    if (button != nullptr)
      button->setDown(false);
  stopDrive();
}

void KxQToolBarRobotDrive::handleCeaseMovingRobot()
{
  auto *source = qobject_cast<KxQToolButton *>(sender());
  if (!KXQ_ASSERT_TEXT(source != nullptr, "btnSource != NULL", UNIT))
    return;
  if (source->isDown())
  {
    qDebug("KxQToolBarRobotDrive::handleCeaseMovingRobot() button source is still down");
    return;
  }
  stopDrive();
}

void KxQToolBarRobotDrive::stopDrive()
{
  if (myRepeatTimer != nullptr)
    myRepeatTimer->stop();
  if (!myIsDriving)
  {
    qDebug("KxQToolBarRobotDrive::handleCeaseMovingRobot() drive is not in progress");
    return;
  }
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  if (myDriveMode == KxQRobotCommands::DRIVE)
    commander->sendCommand(KxQRobotCommands::DRIVE, 0, 0);
  else if (myDriveMode == KxQRobotCommands::RATIO_DRIVE)
    commander->sendCommand(KxQRobotCommands::RATIO_DRIVE, 0.0, 0.0, 0.0, 0.0);
  myIsDriving = false;
}

KxQToolButton *KxQToolBarRobotDrive::buttonOfDirection(int direction) const
{
  switch (direction)
  {
  case 0:
    return myButtonBox->button(0);
  case 1:
    return myButtonBox->button(1);
  case 2:
    return myButtonBox->button(3);
  case 3:
    return myButtonBox->button(2);
  case 4:
    return myLateralRightButton;
  case 5:
    return myLateralLeftButton;
  default:
    return nullptr;
  }
}

void KxQToolBarRobotDrive::handleDirectionKeyPressed(int direction)
{
  KxQToolButton *button = buttonOfDirection(direction);
  if (button == nullptr)
    return;
  // setDown emits no pressed(): key driving stays apart from button driving.
  button->setDown(true);
  QMetaObject::invokeMethod(button, "handlePressed");
}

void KxQToolBarRobotDrive::handleDirectionKeyReleased(int direction)
{
  KxQToolButton *button = buttonOfDirection(direction);
  if (button == nullptr)
    return;
  button->setDown(false);
  QMetaObject::invokeMethod(button, "handleReleased");
}
