#include "KxQGui/KxQActionsRobot.h"

#include "KxQClient/KxQAudioData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLocationUserPrefs.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQToolRobotThrottle.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQDockingStatusData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace
{
const char *const UNIT = "KxQGui/KxQActionsRobot";
const char *const ROBOT_ICONS = "robot/";
const int BLINK_TICKS = 17;
const int BLINK_INTERVAL_MS = 500;

QString robotWhatsThis(const QString &first, const QString &second = QString())
{
  QString text = QStringLiteral("<p>                 ") + first;
  if (!second.isEmpty())
    text += QStringLiteral("                 ") + second;
  return text + QStringLiteral("                 </p>");
}

/// A warning over the main widget with one OK button.
void warnWithOk(const QString &text, Qt::TextFormat format)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  KxQApplication::getMainWidget());
  box.setTextFormat(format);
  box.addButton(QObject::tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

void giveTwinKey(QPointer<KxQAction> (&twins)[2], const QKeySequence &key)
{
  // Two actions on one key make the key do nothing where both are shown
  // (the robot menu and a map tool bar): the key sits on the menu's action
  // once it is made, on the tool bar's until then.
  const int holder = twins[0].isNull() ? 1 : 0;
  if (!twins[holder].isNull())
    twins[holder]->setShortcut(key);
  if (!twins[1 - holder].isNull())
    twins[1 - holder]->setShortcut(QKeySequence());
}
} // namespace

class KxQActionsRobotPrivate
{
public:
  int robotId = KxQ::NULL_ROBOT_ID;
  QPointer<QMainWindow> mainWindow;
  QTimer *timer = nullptr;
  int waitBlinkCount = 0;
  QIcon waitIcon;
  QIcon pauseIcon;
  bool lastWaiting = false;
  bool lastPauseAvailable = false;
  int lastWaitState = 0;
  int lastPauseState = 0;
  QPointer<KxQOptionalMessageBox> pauseBox;
  bool isShowPauseBox = true;
  bool wasListening = false;

  QPointer<KxQAction> cancelWait;
  QPointer<KxQAction> comeHere;
  QPointer<KxQAction> plainDock;
  QPointer<KxQAction> undock;
  QPointer<KxQAction> dock;
  QPointer<KxQAction> follow;
  QPointer<KxQAction> go;
  QPointer<KxQAction> identify;
  QPointer<KxQAction> listen;
  QPointer<KxQAction> send;
  QPointer<KxQAction> home;
  QPointer<KxQAction> stay;
  QPointer<KxQAction> stop[2];
  QPointer<KxQAction> stopAll;
  QPointer<KxQAction> tourGoals;
  QPointer<KxQAction> wander;
  QPointer<KxQAction> drive[2];
  QPointer<KxQToolRobotThrottle> speed;

  int driveCommandId = -1;
  bool isDriveEnabled = false;
  bool isUpdatingDocking = false;

  /// What the set is connected to, for the next robot change.
  QPointer<QObject> audio;
  QPointer<QObject> docking;
  QPointer<QObject> status;
  QPointer<QObject> commander;

  KxQRobotToolkit *toolkit() const
  {
    return robotId == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotToolkit::getIt(robotId);
  }
  KxQRobotCommander *commanderOf(int id) const
  {
    return id == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotCommander::getIt(id);
  }
};

KxQActionsRobot::KxQActionsRobot(int robotId, QMainWindow *mainWindow, QObject *parent,
                                 bool isRobotIdListener)
    : KxQActionSet(parent), d(new KxQActionsRobotPrivate)
{
  d->robotId = robotId;
  d->mainWindow = mainWindow;
  d->waitIcon = KxQEnv::getIt()->icon(QStringLiteral("cancel_wait.png"), ROBOT_ICONS);
  d->pauseIcon = KxQEnv::getIt()->icon(QStringLiteral("cancel_pause.png"), ROBOT_ICONS);
  updateDriveCommand();
  KxQLocationUserPrefs *location = KxQEnv::getIt()->locationUserPrefs();
  if (location != nullptr)
    connect(location, SIGNAL(prefsChanged()), this, SLOT(handleLocationPrefsChanged()));
  if (isRobotIdListener)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQActionsRobot::~KxQActionsRobot()
{
  if (d->timer != nullptr)
  {
    qDebug("KxQActionsRobot::dtor timer %s id = %i", qPrintable(d->timer->objectName()),
           d->timer->timerId());
    d->timer->stop();
  }
  // The box writes its answer into d: it goes with the set.
  delete d->pauseBox.data();
  delete d;
}

int KxQActionsRobot::robotId() const
{
  return d->robotId;
}

QWidget *KxQActionsRobot::pauseBox() const
{
  return d->pauseBox.data();
}

// ------------------------------------------------------------------ actions

KxQAction *KxQActionsRobot::makeAction(const QString &key, const char *icon, const QString &text,
                                       const QString &toolTip, const char *slot,
                                       const QString &shortcut, const char *objectName,
                                       const QString &whatsThis)
{
  KxQAction *action =
      createAction(QString::fromLatin1(icon), ROBOT_ICONS, text, toolTip, slot, key, QString());
  if (!shortcut.isEmpty())
    action->setShortcut(QKeySequence(shortcut));
  if (objectName != nullptr)
    action->setObjectName(QString::fromLatin1(objectName));
  if (!whatsThis.isEmpty())
    action->setWhatsThis(whatsThis);
  return action;
}

KxQAction *KxQActionsRobot::makeToggle(const QString &key, const char *icon, const QString &text,
                                       const QString &onTip, const QString &offTip,
                                       const char *slot, const QString &whatsThis)
{
  KxQAction *action =
      createToggleAction(QString::fromLatin1(icon), ROBOT_ICONS, text, offTip, slot, key);
  action->setToggleToolTips(onTip, offTip);
  if (!whatsThis.isEmpty())
    action->setWhatsThis(whatsThis);
  return action;
}

KxQAction *KxQActionsRobot::cancelWaitAction()
{
  if (d->cancelWait.isNull())
  {
    d->cancelWait = makeAction(
        QStringLiteral("/cancelWait"), "continue.png", tr("&Continue"),
        tr("Stop waiting and continue to next goal"), SLOT(handleCancelWait()), QString(), nullptr,
        robotWhatsThis(tr(
            "Click this button to request the robot stop waiting and continue to the next goal.")));
    updateCancelWait();
  }
  return d->cancelWait;
}

KxQAction *KxQActionsRobot::comeHereAction()
{
  if (d->comeHere.isNull())
    d->comeHere = makeAction(
        QStringLiteral("/ComeHere"), "robot_come_here.png", tr("C&ome Here"),
        tr("Send robot here (i.e. to the nearest goal)"), SLOT(handleComeHere()), QString(),
        nullptr,
        robotWhatsThis(tr("Click this button to send the robot here (i.e. to the nearest goal).  "
                          "See Main Menu, Tools, Preferences..., Computer ID.")));
  return d->comeHere;
}

KxQAction *KxQActionsRobot::plainDockAction()
{
  if (d->plainDock.isNull())
    d->plainDock =
        makeAction(QStringLiteral("/dock"), "robot_dock.png", tr("Dock\n"),
                   tr("Send robot to dock"), SLOT(handleDock()), tr("Alt+D"), "DockAction",
                   robotWhatsThis(tr("Click this button to send the robot to its dock.")));
  return d->plainDock;
}

KxQAction *KxQActionsRobot::undockAction()
{
  if (d->undock.isNull())
    d->undock = makeAction(
        QStringLiteral("/undock"), "robot_undock.png", tr("&Undock\n"),
        tr("Request robot leave dock"), SLOT(handleUndock()), QString(), "UndockAction",
        robotWhatsThis(tr("Click this button to request that the robot leaves its dock.")));
  return d->undock;
}

KxQAction *KxQActionsRobot::dockAction()
{
  if (d->dock.isNull())
  {
    d->dock =
        makeToggle(QStringLiteral("/DockPlusStatus"), "robot_dock.png", tr("Doc&k\n"),
                   tr("Undock robot"), tr("Send robot to dock"), SLOT(handleDockPlusStatus(bool)),
                   robotWhatsThis(tr("Turn on this button to send the robot to its dock."),
                                  tr("Turn off the button to cancel the request.")));
    d->dock->setObjectName(QStringLiteral("DockPlusStatusAction"));
    updateDocking();
  }
  return d->dock;
}

KxQAction *KxQActionsRobot::followAction()
{
  if (d->follow.isNull())
    d->follow = makeAction(
        QStringLiteral("/Follow"), "robot_follow.png", tr("&Follow"),
        tr("Tell robot to follow someone who approaches"), SLOT(handleFollow()), QString(), nullptr,
        robotWhatsThis(tr("Click this button to have the robot wait for someone to approach"),
                       tr("and then follow them.")));
  return d->follow;
}

KxQAction *KxQActionsRobot::goAction()
{
  if (d->go.isNull())
    d->go =
        makeAction(QStringLiteral("/Go"), "robot_go.png", tr("Go"), tr("Command the robot to Go"),
                   SLOT(handleGo()), tr("Alt+G"), nullptr, QString());
  return d->go;
}

KxQAction *KxQActionsRobot::identifyAction()
{
  if (d->identify.isNull())
    d->identify = makeAction(QStringLiteral("/Identify"), "identify.png", tr("Identify"),
                             tr("Request the robot to identify itself, for example, by speaking"),
                             SLOT(handleIdentify()), tr("Alt+I"), nullptr, QString());
  return d->identify;
}

KxQAction *KxQActionsRobot::listenAction()
{
  if (d->listen.isNull())
  {
    d->listen =
        makeToggle(QStringLiteral("/Listen"), "robot_listen.png", tr("&Listen"),
                   tr("Stop listening"), tr("Listen"), SLOT(handleListen(bool)),
                   robotWhatsThis(tr("Turn on this button to receive audio from the robot.")));
    updateSound();
  }
  return d->listen;
}

KxQAction *KxQActionsRobot::sendAction()
{
  if (d->send.isNull())
    d->send =
        makeAction(QStringLiteral("/Send"), "send.png", tr("Send"), tr("Send the robot to a point"),
                   SLOT(handleSend()), tr("Alt+E"), nullptr, QString());
  return d->send;
}

KxQAction *KxQActionsRobot::homeAction()
{
  if (d->home.isNull())
    d->home =
        makeAction(QStringLiteral("/Home"), "robot_home.png", tr("&Home"), tr("Send robot to home"),
                   SLOT(handleSendRobotHome()), QString(), nullptr,
                   robotWhatsThis(tr("Click this button to send the robot to its home location.")));
  return d->home;
}

KxQAction *KxQActionsRobot::stayAction()
{
  if (d->stay.isNull())
    d->stay =
        makeAction(QStringLiteral("/Stay"), "stay.png", tr("Stay"), tr("Command the robot to stay"),
                   SLOT(handleStay()), tr("Alt+Y"), nullptr, QString());
  return d->stay;
}

KxQAction *KxQActionsRobot::stopAction(bool isFirst)
{
  QPointer<KxQAction> &stop = d->stop[isFirst ? 0 : 1];
  if (stop.isNull())
  {
    stop = makeAction(QStringLiteral("/Stop"), "robot_stop.png", tr("Stop\n"),
                      tr("Stop robot. ('Esc' key also stops the robot.)"), SLOT(handleStopRobot()),
                      QString(), "StopAction",
                      robotWhatsThis(tr("Click this button to stop the robot.")));
    giveTwinKey(d->stop, QKeySequence(tr("Alt+S")));
  }
  return stop;
}

KxQAction *KxQActionsRobot::stopAllAction()
{
  if (d->stopAll.isNull())
    d->stopAll = makeAction(QStringLiteral("/StopAll"), "robot_stop_all.png", tr("Stop &All"),
                            tr("Stop all robots"), SLOT(handleStopAllRobots()), QString(),
                            "StopAllRobotsAction",
                            robotWhatsThis(tr("Click this button to stop ALL robots.")));
  return d->stopAll;
}

KxQAction *KxQActionsRobot::tourGoalsAction()
{
  if (d->tourGoals.isNull())
    d->tourGoals = makeAction(
        QStringLiteral("/TourGoals"), "robot_tour_goals.png", tr("&Tour Goals"),
        tr("Send robot to tour goals"), SLOT(handleTourGoals()), QString(), nullptr,
        robotWhatsThis(tr("Click this button to send the robot on a tour of all goals.")));
  return d->tourGoals;
}

KxQAction *KxQActionsRobot::wanderAction()
{
  if (d->wander.isNull())
    d->wander =
        makeAction(QStringLiteral("/Wander"), "robot_wander.png", tr("&Wander"),
                   tr("Send robot wandering"), SLOT(handleWander()), QString(), nullptr,
                   robotWhatsThis(tr("Click this button to have the robot wander aimlessly,"),
                                  tr("avoiding any obstacles that it encounters.")));
  return d->wander;
}

KxQAction *KxQActionsRobot::driveAction(bool isFirst)
{
  QPointer<KxQAction> &drive = d->drive[isFirst ? 0 : 1];
  if (drive.isNull())
  {
    drive = makeToggle(QStringLiteral("/Drive"), "robot_drive.png", tr("Drive\n"),
                       tr("Hide drive robot tools"), tr("Show tools to drive robot"),
                       SLOT(handleDriveToggled(bool)),
                       robotWhatsThis(tr("Turn on this button to show tools to drive the robot.")));
    // Alt+R opens the Robot menu.
    giveTwinKey(d->drive, QKeySequence(tr("Alt+Shift+R")));
    drive->setObjectName(QStringLiteral("Drive%1Action").arg(isFirst ? 0 : 1));
    if (!drive->isChecked())
      drive->setEnabled(d->isDriveEnabled);
  }
  return drive;
}

QWidget *KxQActionsRobot::speedWidget(QMainWindow *mainWindow)
{
  if (d->speed.isNull())
  {
    d->speed = new KxQToolRobotThrottle(
        d->robotId, tr("Speed"),
        KxQEnv::getIt()->icon(QStringLiteral("robot_speed.png"), ROBOT_ICONS), mainWindow, nullptr,
        nullptr, false);
    d->speed->adjustSize();
    d->speed->setToolTip(tr("Adjust speed of robot when driven with arrows"));
    d->speed->setWhatsThis(
        tr("<p>The slider controls the speed of the robot when it is driven with the toolbar "
           "buttons or the keyboard arrows.</p><p>Move the slider to the right to increase the "
           "speed.  Move it to the left to decrease the speed.  (Note that when the slider is at "
           "its absolute minimum, the robot may not drive at all.)</p>"));
    d->speed->setRobotId(d->robotId);
  }
  return d->speed;
}

// ------------------------------------------------------------ availability

bool KxQActionsRobot::isCommandAvailable(int commandId)
{
  KxQRobotCommander *commander = d->commanderOf(d->robotId);
  return commander != nullptr && commander->isCommandAvailable(commandId);
}

bool KxQActionsRobot::isCancelWaitAvailable()
{
  return isCommandAvailable(KxQRobotCommands::CANCEL_WAIT) ||
         isCommandAvailable(KxQRobotCommands::CANCEL_PAUSE);
}

bool KxQActionsRobot::isComeHereAvailable()
{
  return isCommandAvailable(KxQRobotCommands::GO_TO_GOAL) &&
         isCommandAvailable(KxQRobotCommands::SET_NEAREST_GOAL);
}

bool KxQActionsRobot::isDockAvailable()
{
  return isCommandAvailable(KxQRobotCommands::DOCK);
}

bool KxQActionsRobot::isUndockAvailable()
{
  return isCommandAvailable(KxQRobotCommands::UNDOCK);
}

bool KxQActionsRobot::isDockPlusStatusAvailable()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  return (toolkit != nullptr && toolkit->getDockingStatusData() != nullptr) ||
         isCommandAvailable(KxQRobotCommands::DOCK) || isCommandAvailable(KxQRobotCommands::UNDOCK);
}

bool KxQActionsRobot::isGoAvailable()
{
  return isCommandAvailable(KxQRobotCommands::GO);
}

bool KxQActionsRobot::isFollowAvailable()
{
  return isCommandAvailable(KxQRobotCommands::FOLLOW);
}

bool KxQActionsRobot::isListenAvailable()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQAudioData *audio = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  return audio != nullptr && audio->canListen();
}

bool KxQActionsRobot::isHomeAvailable()
{
  return isCommandAvailable(KxQRobotCommands::HOME);
}

bool KxQActionsRobot::isStayAvailable()
{
  return isCommandAvailable(KxQRobotCommands::STAY);
}

bool KxQActionsRobot::isStopAvailable()
{
  return isCommandAvailable(KxQRobotCommands::STOP);
}

bool KxQActionsRobot::isStopAllAvailable()
{
  return isCommandAvailable(KxQRobotCommands::STOP_ALL_ROBOTS) ||
         isCommandAvailable(KxQRobotCommands::STOP);
}

bool KxQActionsRobot::isTourGoalsAvailable()
{
  return isCommandAvailable(KxQRobotCommands::TOUR_GOALS);
}

bool KxQActionsRobot::isWanderAvailable()
{
  return isCommandAvailable(KxQRobotCommands::WANDER);
}

bool KxQActionsRobot::isDriveAvailable()
{
  return d->driveCommandId != -1;
}

// ---------------------------------------------------------------- sending

void KxQActionsRobot::bindActionToCommand(KxQAction *action, int commandId)
{
  if (action != nullptr)
    action->bindRobotCommand(d->robotId, commandId);
}

void KxQActionsRobot::sendSimpleCommand(int commandId, int robotId)
{
  const int id = robotId == KxQ::NULL_ROBOT_ID ? d->robotId : robotId;
  KxQRobotCommander *commander = d->commanderOf(id);
  if (commander == nullptr)
  {
    qDebug("KxQActionsRobot::sendSimpleCommand(%i) no commander for robot ID = %i", commandId, id);
    return;
  }
  commander->sendCommand(commandId);
}

void KxQActionsRobot::sendSayCommand(int commandId, int robotId, const QString &text)
{
  const int id = robotId == KxQ::NULL_ROBOT_ID ? d->robotId : robotId;
  KxQRobotCommander *commander = d->commanderOf(id);
  if (commander == nullptr)
  {
    qDebug("KxQActionsRobot::sendSayCommand(%i) no commander for robot ID = %i", commandId, id);
    return;
  }
  commander->sendCommand(commandId, text);
}

void KxQActionsRobot::doDrive(double p1, double p2, double p3)
{
  KxQRobotCommander *commander = d->commanderOf(d->robotId);
  if (commander == nullptr)
  {
    qDebug("KxQActionsRobot::doDrive() no commander for robot ID = %i", d->robotId);
    return;
  }
  commander->sendCommand(KxQRobotCommands::RATIO_DRIVE, p1, p2, p3, 0.0);
}

void KxQActionsRobot::handleStopRobot()
{
  sendSimpleCommand(KxQRobotCommands::STOP);
  emit stopCalled();
}

void KxQActionsRobot::handleStopAllRobots()
{
  if (KxQOptionalMessageBox::isShowMessage(QStringLiteral("/stopAllRobots")))
  {
    const int answer = KxQOptionalMessageBox::question(
        QString(), KxQApplication::getMainWidget(), KxQEnv::getIt()->appName(),
        tr("Stop <b>all</b> robots?"), KxQMessageBox::yesText(), KxQMessageBox::noText(), QString(),
        1, 1);
    if (answer != 0)
      return;
  }
  if (isCommandAvailable(KxQRobotCommands::STOP_ALL_ROBOTS))
  {
    sendSimpleCommand(KxQRobotCommands::STOP_ALL_ROBOTS);
    return;
  }
  for (int id : KxQEnv::getIt()->robotIds(false))
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    if (toolkit == nullptr || !toolkit->isConnected())
      continue;
    KxQRobotCommander *commander = d->commanderOf(id);
    if (commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::STOP) &&
        commander->isCommandEnabled(KxQRobotCommands::STOP))
      commander->sendCommand(KxQRobotCommands::STOP);
  }
}

void KxQActionsRobot::handleGo()
{
  sendSimpleCommand(KxQRobotCommands::GO);
}

void KxQActionsRobot::handleStay()
{
  sendSimpleCommand(KxQRobotCommands::STAY);
}

void KxQActionsRobot::handleSendRobotHome()
{
  sendSimpleCommand(KxQRobotCommands::HOME);
}

void KxQActionsRobot::handleDock()
{
  sendSimpleCommand(KxQRobotCommands::DOCK);
}

void KxQActionsRobot::handleUndock()
{
  sendSimpleCommand(KxQRobotCommands::UNDOCK);
}

void KxQActionsRobot::handleDockPlusStatus(bool isOn)
{
  if (d->isUpdatingDocking)
    return;
  sendSimpleCommand(isOn ? KxQRobotCommands::DOCK : KxQRobotCommands::UNDOCK);
}

void KxQActionsRobot::handleFollow()
{
  sendSimpleCommand(KxQRobotCommands::FOLLOW);
}

void KxQActionsRobot::handleWander()
{
  sendSimpleCommand(KxQRobotCommands::WANDER);
}

void KxQActionsRobot::handleTourGoals()
{
  sendSimpleCommand(KxQRobotCommands::TOUR_GOALS);
}

void KxQActionsRobot::handleIdentify()
{
  sendSayCommand(KxQRobotCommands::AUDIO_SAY, KxQ::NULL_ROBOT_ID,
                 tr("I am %1").arg(KxQEnv::getIt()->robotName(d->robotId)));
}

void KxQActionsRobot::handleSend()
{
  qDebug("KxQActionsRobotTools::handleSend() not implemented");
}

void KxQActionsRobot::handleListen(bool isOn)
{
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQAudioData *audio = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  if (audio != nullptr)
    audio->setListening(isOn);
}

void KxQActionsRobot::handleDriveToggled(bool isOn)
{
  if (!isOn)
    setDriveActionsEnabled(d->isDriveEnabled);
  emit driveToggled(isOn);
}

void KxQActionsRobot::handleSendRobotToPoint(int x, int y)
{
  if (d->robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQRobotCommander *commander = d->commanderOf(d->robotId);
  if (commander == nullptr)
  {
    qDebug("KxQActionsRobot::sendSimpleCommand(%i) no commander for robot ID = %i",
           int(KxQRobotCommands::GO_TO_POINT), d->robotId);
    return;
  }
  commander->sendCommand(KxQRobotCommands::GO_TO_POINT, x, y);
}

void KxQActionsRobot::handleSendRobotToGoal(QString &goalName)
{
  KxQRobotCommander *commander = d->commanderOf(d->robotId);
  if (commander != nullptr)
    commander->sendCommand(KxQRobotCommands::GO_TO_GOAL, goalName);
}

void KxQActionsRobot::handleCancelWait()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  KxQRobotStatusData *status = toolkit->getRobotStatusData();
  if (status != nullptr)
  {
    bool isPauseCancelled = false;
    if (status->isStatusAvailable(KxQRobotStatusData::PAUSE_STATE) &&
        status->currentWaitState(KxQRobotStatusData::PAUSE) == KxQRobotStatusData::FOREVER)
    {
      sendSimpleCommand(KxQRobotCommands::CANCEL_PAUSE);
      isPauseCancelled = true;
    }
    if (status->isStatusAvailable(KxQRobotStatusData::WAIT_STATE))
    {
      const int wait = status->currentWaitState(KxQRobotStatusData::WAIT);
      if (wait > 0 || wait == KxQRobotStatusData::FOREVER)
      {
        sendSimpleCommand(KxQRobotCommands::CANCEL_WAIT);
        return;
      }
    }
    if (isPauseCancelled)
      return;
  }
  sendSimpleCommand(KxQRobotCommands::CANCEL_WAIT);
  sendSimpleCommand(KxQRobotCommands::CANCEL_PAUSE);
}

void KxQActionsRobot::handleComeHere()
{
  KxQLocationUserPrefs *location = KxQEnv::getIt()->locationUserPrefs();
  const QString goal = location != nullptr ? location->getNearestGoalName() : QString();
  const QString appName = KxQEnv::getIt()->appName();
  if (goal.isEmpty())
  {
    qDebug("KxQActionsRobot::handleComeHere() nearest goal name is undefined");
    if (!d->comeHere.isNull())
      d->comeHere->setEnabled(false);
    warnWithOk(tr("The \"Come Here\" feature requires a defined nearest goal name.\n\n"
                  "                            To configure this installation of %1, please "
                  "select Main Menu, Tools, Preferences... and click on"
                  "                             the Computer ID tab.")
                   .arg(appName),
               Qt::PlainText);
    return;
  }
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQMapData *map = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  if (map != nullptr && map->findGoal(goal) != nullptr)
  {
    KxQRobotCommander *commander = d->commanderOf(d->robotId);
    if (commander == nullptr)
    {
      qDebug("KxQActionsRobot::handleComeHere() no commander for robot ID = %i", d->robotId);
      return;
    }
    commander->sendCommand(KxQRobotCommands::GO_TO_GOAL, goal);
    return;
  }
  qDebug("KxQActionsRobot::handleComeHere() nearest goal name is undefined");
  // The goal name comes from the settings; it is shown as text, not markup.
  warnWithOk(tr("<p>The robot cannot come here because the nearest"
                "                             goal, %1, is not defined in the"
                "                             current map.</p><p>"
                "                            To change the nearest goal name, please select"
                "                             Main Menu, Tools, Preferences... and click on the"
                "                             Computer ID tab.</p>")
                 .arg(goal.toHtmlEscaped()),
             Qt::RichText);
}

void KxQActionsRobot::handleLocationPrefsChanged()
{
  if (d->comeHere.isNull())
    return;
  KxQLocationUserPrefs *location = KxQEnv::getIt()->locationUserPrefs();
  const QString goal = location != nullptr ? location->getNearestGoalName() : QString();
  if (goal.isEmpty())
  {
    d->comeHere->bindRobotCommand(KxQ::NULL_ROBOT_ID, KxQRobotCommands::GO_TO_GOAL);
    d->comeHere->setEnabled(false);
    return;
  }
  d->comeHere->setEnabled(true);
  bindActionToCommand(d->comeHere, KxQRobotCommands::GO_TO_GOAL);
}

// ------------------------------------------------------------------ state

void KxQActionsRobot::updateDriveCommand()
{
  KxQRobotCommander *commander = d->commanderOf(d->robotId);
  if (commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::RATIO_DRIVE))
    d->driveCommandId = KxQRobotCommands::RATIO_DRIVE;
  else if (commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::DRIVE))
    d->driveCommandId = KxQRobotCommands::DRIVE;
  else
    d->driveCommandId = -1;
}

void KxQActionsRobot::setDriveActionsEnabled(bool isEnabled)
{
  d->isDriveEnabled = isEnabled;
  for (const QPointer<KxQAction> &drive : d->drive)
    if (!drive.isNull() && !drive->isChecked())
      drive->setEnabled(isEnabled);
}

void KxQActionsRobot::handleCommandEnabledChanged(int, int commandId, bool isEnabled)
{
  if (commandId == d->driveCommandId)
    setDriveActionsEnabled(isEnabled);
}

void KxQActionsRobot::updateDocking()
{
  if (d->dock.isNull() && d->undock.isNull())
    return;
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQDockingStatusData *docking = toolkit != nullptr ? toolkit->getDockingStatusData() : nullptr;
  if (docking == nullptr)
  {
    if (!d->dock.isNull())
      d->dock->setEnabled(false);
    return;
  }
  const int state = docking->dockingState();
  const bool isDocked = state == 1 || state == 2;
  const bool isLocked = isDocked && docking->isLowBatteryDock();
  if (!d->dock.isNull())
  {
    d->dock->setEnabled(!isLocked);
    if (d->dock->isChecked() != isDocked)
    {
      d->isUpdatingDocking = true;
      d->dock->setChecked(isDocked);
      d->dock->setToggleToolTips(tr("Undock robot"), tr("Send robot to dock"));
      d->isUpdatingDocking = false;
    }
  }
  if (!d->undock.isNull())
    d->undock->setEnabled(!isLocked);
}

void KxQActionsRobot::updateSound()
{
  if (d->listen.isNull())
    return;
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQAudioData *audio = toolkit != nullptr ? toolkit->getAudioData() : nullptr;
  if (audio == nullptr)
  {
    d->listen->setEnabled(false);
    const bool wasBlocked = d->listen->blockSignals(true);
    d->listen->setChecked(false);
    d->listen->blockSignals(wasBlocked);
    d->listen->setToolTip(tr("No sound connected"));
    d->listen->setStatusTip(tr("No sound connected"));
    return;
  }
  d->listen->setEnabled(audio->canListen());
  if (d->listen->isChecked() != audio->isListening())
  {
    const bool wasBlocked = d->listen->blockSignals(true);
    d->listen->setChecked(audio->isListening());
    d->listen->blockSignals(wasBlocked);
    d->listen->setToggleToolTips(tr("Stop listening"), tr("Listen"));
  }
}

void KxQActionsRobot::updateCancelWait()
{
  if (d->cancelWait.isNull())
    return;
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status == nullptr)
  {
    d->cancelWait->setEnabled(false);
    return;
  }
  const bool isWaiting = status->isWaitingOrPaused();
  const bool isPauseAvailable = status->isStatusAvailable(KxQRobotStatusData::PAUSE_STATE);
  const int waitState = status->currentWaitState(KxQRobotStatusData::WAIT);
  const int pauseState = status->currentWaitState(KxQRobotStatusData::PAUSE);
  if (isWaiting == d->lastWaiting && isPauseAvailable == d->lastPauseAvailable &&
      waitState == d->lastWaitState && pauseState == d->lastPauseState)
    return;
  d->lastWaiting = isWaiting;
  d->lastPauseAvailable = isPauseAvailable;
  d->lastWaitState = waitState;
  d->lastPauseState = pauseState;
  d->cancelWait->setEnabled(isWaiting);
  if (isWaiting && isPauseAvailable && pauseState == KxQRobotStatusData::FOREVER)
  {
    if (d->timer == nullptr)
    {
      d->timer = new QTimer(this);
      d->timer->setObjectName(QStringLiteral("RobotActionsTimer"));
      connect(d->timer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
      qDebug("KxQActionsRobot::updateCancelWait() created QTimer: name = %s, id = %i",
             qPrintable(d->timer->objectName()), d->timer->timerId());
    }
    d->waitBlinkCount = BLINK_TICKS;
    d->timer->start(BLINK_INTERVAL_MS);
    KxQRobotCommander *commander = d->commanderOf(d->robotId);
    if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
      return;
    KxQRobotCommanderUserPrefs *prefs = commander->userPrefs(true);
    d->isShowPauseBox = prefs == nullptr || prefs->isConfirmCommand(KxQRobotCommands::CANCEL_PAUSE);
    if (d->isShowPauseBox)
      showPauseBox();
    return;
  }
  if (d->timer != nullptr)
    d->timer->stop();
  d->waitBlinkCount = 0;
  handleTimeout();
  hidePauseBox();
}

void KxQActionsRobot::handleTimeout()
{
  if (d->cancelWait.isNull())
    return;
  --d->waitBlinkCount;
  const bool isWaitIcon = d->waitBlinkCount < 0 || (d->waitBlinkCount % 2) != 0;
  d->cancelWait->setIcon(isWaitIcon ? d->waitIcon : d->pauseIcon);
  if (d->waitBlinkCount <= 0 && d->timer != nullptr)
    d->timer->stop();
}

void KxQActionsRobot::showPauseBox()
{
  if (d->pauseBox.isNull())
  {
    d->pauseBox =
        new KxQOptionalMessageBox(&d->isShowPauseBox, d->mainWindow.data(), "PauseMessageBox");
    d->pauseBox->setModal(false);
    d->pauseBox->setWindowTitle(tr("%1 - Robot Paused").arg(KxQEnv::getIt()->appName()));
    d->pauseBox->setText(tr("The robot is paused.  It will remain at its\n"
                            "           current position until the Continue button\n"
                            "           (below, or on the robot toolbar) is clicked."));
    const int size = d->pauseBox->style()->pixelMetric(QStyle::PM_SmallIconSize);
    d->pauseBox->setIconPixmap(d->pauseIcon.pixmap(size, size));
    d->pauseBox->setButtonText(0, tr("&Continue"));
    d->pauseBox->setDefaultButton(0);
    d->pauseBox->setEscapeButton(-1);
    d->pauseBox->adjustSize();
    connect(d->pauseBox.data(), SIGNAL(showAgainToggled(bool)), this,
            SLOT(handleShowPauseToggled(bool)));
    connect(d->pauseBox.data(), SIGNAL(buttonClicked(int)), this,
            SLOT(handlePauseBoxButttonClicked(int)));
  }
  d->pauseBox->show();
  d->pauseBox->raise();
}

void KxQActionsRobot::hidePauseBox()
{
  if (!d->pauseBox.isNull())
    d->pauseBox->hide();
}

void KxQActionsRobot::handlePauseBoxButttonClicked(int button)
{
  if (button == 0)
    handleCancelWait();
}

void KxQActionsRobot::handleShowPauseToggled(bool isShowAgain)
{
  KxQRobotCommander *commander = d->commanderOf(d->robotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  KxQRobotCommanderUserPrefs *prefs = commander->userPrefs(true);
  if (prefs != nullptr)
    prefs->setConfirmCommand(KxQRobotCommands::CANCEL_PAUSE, isShowAgain);
}

// ---------------------------------------------------------- robot switch

void KxQActionsRobot::setRobotId(int robotId)
{
  if (d->robotId != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit *old = d->toolkit();
    KxQAudioData *audio = old != nullptr ? old->getAudioData() : nullptr;
    if (audio != nullptr)
    {
      if (audio->canListen())
        d->wasListening = audio->isListening();
      if (audio->canListen() || audio->canTalk())
      {
        audio->setListening(false);
        audio->setTalking(false);
      }
    }
  }
  for (QObject *connected :
       {d->audio.data(), d->docking.data(), d->status.data(), d->commander.data()})
    if (connected != nullptr)
      disconnect(connected, nullptr, this, nullptr);
  d->audio = nullptr;
  d->docking = nullptr;
  d->status = nullptr;
  d->commander = nullptr;

  d->robotId = robotId;
  if (!d->speed.isNull())
    d->speed->setRobotId(robotId);
  updateDriveCommand();

  KxQRobotCommander *commander = d->commanderOf(robotId);
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    KxQRobotToolkit *toolkit = d->toolkit();
    if (toolkit != nullptr)
    {
      if (KxQAudioData *audio = toolkit->getAudioData())
      {
        if (audio->canListen())
          audio->setListening(d->wasListening);
        d->audio = audio;
        connect(audio, SIGNAL(subjectChanged()), this, SLOT(updateSound()));
      }
      updateSound();
      if (KxQDockingStatusData *docking = toolkit->getDockingStatusData())
      {
        d->docking = docking;
        connect(docking, SIGNAL(subjectChanged()), this, SLOT(updateDocking()),
                Qt::UniqueConnection);
      }
      updateDocking();
      if (KxQRobotStatusData *status = toolkit->getRobotStatusData())
      {
        if (status->isStatusAvailable(KxQRobotStatusData::WAIT_STATE) ||
            status->isStatusAvailable(KxQRobotStatusData::PAUSE_STATE))
        {
          d->status = status;
          connect(status, SIGNAL(subjectChanged()), this, SLOT(updateCancelWait()),
                  Qt::UniqueConnection);
        }
      }
      updateCancelWait();
    }
    if (commander != nullptr)
    {
      d->commander = commander;
      connect(commander, SIGNAL(commandEnabledChanged(int, int, bool)), this,
              SLOT(handleCommandEnabledChanged(int, int, bool)), Qt::UniqueConnection);
      setDriveActionsEnabled(d->driveCommandId != -1 &&
                             commander->isCommandEnabled(d->driveCommandId));
    }
  }
  else
  {
    setDriveActionsEnabled(false);
  }

  bindActionToCommand(d->stop[0], KxQRobotCommands::STOP);
  bindActionToCommand(d->stop[1], KxQRobotCommands::STOP);
  if (commander == nullptr || commander->isCommandAvailable(KxQRobotCommands::STOP_ALL_ROBOTS))
    bindActionToCommand(d->stopAll, KxQRobotCommands::STOP_ALL_ROBOTS);
  bindActionToCommand(d->send, KxQRobotCommands::GO_TO_POINT);
  bindActionToCommand(d->home, KxQRobotCommands::HOME);
  bindActionToCommand(d->dock, KxQRobotCommands::DOCK);
  bindActionToCommand(d->plainDock, KxQRobotCommands::DOCK);
  bindActionToCommand(d->undock, KxQRobotCommands::UNDOCK);
  bindActionToCommand(d->follow, KxQRobotCommands::FOLLOW);
  bindActionToCommand(d->tourGoals, KxQRobotCommands::TOUR_GOALS);
  bindActionToCommand(d->wander, KxQRobotCommands::WANDER);
  bindActionToCommand(d->cancelWait, KxQRobotCommands::CANCEL_WAIT);
  bindActionToCommand(d->go, KxQRobotCommands::GO);
  bindActionToCommand(d->identify, KxQRobotCommands::AUDIO_SAY);
  bindActionToCommand(d->stay, KxQRobotCommands::STAY);
  handleLocationPrefsChanged();
}
