#include "KxQGui/KxQActionsRobotTools.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQInputTextDialog.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQMessageMgr.h"
#include "KxQGui/KxQMessageOfTheDayDialog.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQRobotCommandDialog.h"
#include "KxQGui/KxQTaskListDialog.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace
{
const char *const UNIT = "KxQGui/KxQActionsRobotTools";
const char *const ROBOT_ICON_DIR = "robot/";
/// Result of a confirmation that sent nothing for want of a commander.
const int NOT_SENT = 1;

/// Clears a flag when the guard ends.
class UpdatingGuard
{
public:
  explicit UpdatingGuard(bool *flag) : myFlag(flag) { *flag = true; }
  ~UpdatingGuard() { *myFlag = false; }
  UpdatingGuard(const UpdatingGuard &) = delete;
  UpdatingGuard &operator=(const UpdatingGuard &) = delete;

private:
  bool *myFlag;
};
} // namespace

class KxQActionsRobotToolsPrivate
{
public:
  int robotId = KxQ::NULL_ROBOT_ID;
  QPointer<QWidget> dialogParent;
  QPointer<KxQMessageOfTheDayDialog> robotMotdDialog;
  QPointer<KxQMessageOfTheDayDialog> serverMotdDialog;
  QPointer<KxQTaskListDialog> taskListDialog;
  QPointer<KxQRobotCommandDialog> customCommandsDialog;
  QPointer<KxQMappingStatusData> mappingStatus;
  /// What the set is connected to, for the next robot change.
  QPointer<KxQRobotStatusData> connectedStatus;
  QPointer<KxQRobotCommander> connectedCommander;

  QPointer<KxQAction> resetToHome;
  QPointer<KxQAction> reloadConfig;
  QPointer<KxQAction> safeDrive;
  QPointer<KxQAction> autoDock;
  QPointer<KxQAction> shutdownRobot;
  QPointer<KxQAction> shutdownAllRobots;
  QPointer<KxQAction> editMotd;
  QPointer<KxQAction> editServerMotd;
  QPointer<KxQAction> showTasksList;
  QPointer<KxQAction> customCommands;
  QPointer<KxQAction> localizeToPoint;
  QPointer<KxQAction> startMapping;
  QPointer<KxQAction> stopMapping;

  bool isUpdatingFromStatus = false;

  static KxQRobotToolkit *toolkitOf(int robotId)
  {
    return robotId == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotToolkit::getIt(robotId);
  }
  static KxQRobotCommander *commanderOf(int robotId)
  {
    return robotId == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotCommander::getIt(robotId);
  }
  KxQRobotToolkit *toolkit() const { return toolkitOf(robotId); }
  KxQRobotCommander *commander() const { return commanderOf(robotId); }
};

KxQActionsRobotTools::KxQActionsRobotTools(int robotId, QWidget *dialogParent, QObject *parent,
                                           bool isRobotIdListener)
    : KxQActionSet(parent), d(new KxQActionsRobotToolsPrivate)
{
  d->robotId = robotId;
  d->dialogParent = dialogParent;
  if (isRobotIdListener)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQActionsRobotTools::~KxQActionsRobotTools()
{
  delete d;
}

int KxQActionsRobotTools::robotId() const
{
  return d->robotId;
}

QWidget *KxQActionsRobotTools::dialogParent()
{
  return d->dialogParent;
}

KxQMappingStatusData *KxQActionsRobotTools::mappingStatusData()
{
  return d->mappingStatus.data();
}

QString KxQActionsRobotTools::robotName()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  return toolkit != nullptr ? toolkit->robotName() : QString();
}

bool KxQActionsRobotTools::isCommandAvailable(int commandId)
{
  KxQRobotCommander *commander = d->commander();
  return commander != nullptr && commander->isCommandAvailable(commandId);
}

// ---------------------------------------------------------------- actions

KxQAction *KxQActionsRobotTools::resetToHomeAction()
{
  if (d->resetToHome.isNull())
  {
    d->resetToHome =
        createAction(QStringLiteral("robot_reset_to_home.png"), ROBOT_ICON_DIR,
                     tr("Reset to &Home"), tr("Reset the robot to its home location"),
                     SLOT(handleResetToHome()), QStringLiteral("/ResetToHome"), QString());
    d->resetToHome->setWhatsThis(
        tr("<p>Click this button to reset the robot to its home location.  </p>"));
  }
  return d->resetToHome;
}

KxQAction *KxQActionsRobotTools::reloadConfigAction()
{
  if (d->reloadConfig.isNull())
  {
    d->reloadConfig =
        createAction(QStringLiteral("robot_reload_config.png"), ROBOT_ICON_DIR,
                     tr("&Reload Configuration"), tr("Reload the robot's configuration"),
                     SLOT(handleReloadConfig()), QStringLiteral("/ReloadConfig"), QString());
    d->reloadConfig->setWhatsThis(
        tr("<p>Click this button to reload the robot's configuration.</p>"));
  }
  return d->reloadConfig;
}

KxQAction *KxQActionsRobotTools::safeDriveAction()
{
  if (d->safeDrive.isNull())
  {
    d->safeDrive = createToggleAction(QStringLiteral("robot_safe_drive.png"), ROBOT_ICON_DIR,
                                      tr("Sa&fe Drive"), tr("Enable safe drive mode"),
                                      SLOT(handleSafeDrivePlusStatus(bool)),
                                      QStringLiteral("/SafeDrivePlusStatus"));
    d->safeDrive->setWhatsThis(
        tr("<p>Turn on this button to enable safe driving.  Turn off the button to disable safe "
           "driving mode.  </p><p>When safe driving is disabled, please use caution while driving "
           "the robot.</p>"));
    updateRobotStatusData();
  }
  return d->safeDrive;
}

KxQAction *KxQActionsRobotTools::autoDockAction()
{
  if (d->autoDock.isNull())
  {
    d->autoDock =
        createToggleAction(QStringLiteral("robot_auto_dock.png"), ROBOT_ICON_DIR, tr("Auto &Dock"),
                           tr("Enable auto docking"), SLOT(handleAutoDockPlusStatus(bool)),
                           QStringLiteral("/AutoDockPlusStatus"));
    d->autoDock->setWhatsThis(
        tr("<p>Turn on this button to enable auto-docking.  Turn off the button to disable "
           "auto-docking mode.  </p><p>When auto-docking is disabled, the robot will not return to "
           "the dock when its battery is low.</p>"));
    updateRobotStatusData();
  }
  return d->autoDock;
}

KxQAction *KxQActionsRobotTools::shutdownRobotAction()
{
  if (d->shutdownRobot.isNull())
  {
    d->shutdownRobot =
        createAction(QStringLiteral("robot_shutdown.png"), ROBOT_ICON_DIR, tr("&Shutdown Robot"),
                     tr("Shutdown the robot"), SLOT(handleShutdownRobot()),
                     QStringLiteral("/Shutdown"), QString());
    d->shutdownRobot->setWhatsThis(tr("<p>Click this button to shutdown the robot.</p>"));
  }
  return d->shutdownRobot;
}

KxQAction *KxQActionsRobotTools::shutdownAllRobotsAction()
{
  if (d->shutdownAllRobots.isNull())
  {
    // The same settings key as Shutdown Robot.
    d->shutdownAllRobots = createAction(QString(), ROBOT_ICON_DIR, tr("Shutdown &All Robots"),
                                        tr("Shutdown all robots"), SLOT(handleShutdownAllRobots()),
                                        QStringLiteral("/Shutdown"), QString());
    d->shutdownAllRobots->setWhatsThis(
        tr("<p>Click this button to shutdown all connected robots.</p>"));
  }
  return d->shutdownAllRobots;
}

KxQAction *KxQActionsRobotTools::editMessageOfTheDayAction()
{
  if (d->editMotd.isNull())
  {
    d->editMotd =
        createAction(QString(), ROBOT_ICON_DIR, tr("Robot Message of the Day"),
                     tr("Edit the robot's Message of the Day"), SLOT(handleEditMessageOfTheDay()),
                     QStringLiteral("/EditMessageOfTheDay"), QString());
    d->editMotd->setWhatsThis(
        tr("<p>Click this button to edit the robot's Message of the Day.</p>"));
  }
  return d->editMotd;
}

KxQAction *KxQActionsRobotTools::editServerMessageOfTheDayAction()
{
  if (d->editServerMotd.isNull())
  {
    KxQEnv *env = KxQEnv::getIt();
    const QString shortName = env->centralServerShortName();
    d->editServerMotd =
        createAction(QString(), ROBOT_ICON_DIR, tr("%1 Message Of The Day").arg(shortName),
                     tr("Edit the %1's Message of the Day").arg(shortName),
                     SLOT(handleEditServerMessageOfTheDay()),
                     QStringLiteral("/EditServerMessageOfTheDay"), QString());
    d->editServerMotd->setWhatsThis(
        tr("<p>Click this button to edit the Message of the Day on the %1.</p>")
            .arg(env->centralServerName().toHtmlEscaped()));
  }
  return d->editServerMotd;
}

KxQAction *KxQActionsRobotTools::showTasksListAction()
{
  if (d->showTasksList.isNull())
  {
    d->showTasksList = createAction(QString(), ROBOT_ICON_DIR, tr("Robot &Tasks"),
                                    tr("View the robot's task list"), SLOT(handleShowTasksList()),
                                    QStringLiteral("/ShowTasksList"), QString());
    d->showTasksList->setWhatsThis(
        tr("<p>Click this button to view the tasks supported by the robot.</p>"));
  }
  return d->showTasksList;
}

KxQAction *KxQActionsRobotTools::customCommandsAction()
{
  if (d->customCommands.isNull())
  {
    d->customCommands =
        createAction(QStringLiteral("robot_command.png"), ROBOT_ICON_DIR, tr("C&ustom Commands"),
                     tr("Send custom commands to the robot"), SLOT(handleCustomCommands()),
                     QStringLiteral("/CustomCommands"), QString());
    d->customCommands->setWhatsThis(
        tr("<p>Click this button to display the <b>Custom Commands</b> window which presents "
           "additional commands that may be sent to the robot.  </p>"));
  }
  return d->customCommands;
}

KxQAction *KxQActionsRobotTools::localizeToPointAction()
{
  if (d->localizeToPoint.isNull())
  {
    d->localizeToPoint = createAction(
        QStringLiteral("localize.png"), ROBOT_ICON_DIR, tr("Localize"), tr("Localize to point"),
        SLOT(handleLocalizeToPoint()), QStringLiteral("/LocalizeToPoint"), QString());
    d->localizeToPoint->setShortcut(QKeySequence(QStringLiteral("Alt+L")));
  }
  return d->localizeToPoint;
}

KxQAction *KxQActionsRobotTools::startMappingAction()
{
  if (d->startMapping.isNull())
  {
    d->startMapping =
        createAction(QStringLiteral("robot_start_mapping.png"), ROBOT_ICON_DIR, tr("Start &Scan"),
                     tr("Begin creating a new map scan"), SLOT(handleStartMapping()),
                     QStringLiteral("/StartMapping"), QString());
    handleMappingChanged();
  }
  return d->startMapping;
}

KxQAction *KxQActionsRobotTools::stopMappingAction()
{
  if (d->stopMapping.isNull())
    d->stopMapping =
        createAction(QStringLiteral("robot_stop_mapping.png"), ROBOT_ICON_DIR, tr("Sto&p Scan"),
                     tr("End map scan creation"), SLOT(handleStopMapping()),
                     QStringLiteral("/StopMapping"), QString());
  return d->stopMapping;
}

// ---------------------------------------------------------------- robot

void KxQActionsRobotTools::setRobotId(int robotId)
{
  for (QObject *old : {static_cast<QObject *>(d->mappingStatus.data()),
                       static_cast<QObject *>(d->connectedStatus.data()),
                       static_cast<QObject *>(d->connectedCommander.data())})
    if (old != nullptr)
      disconnect(old, nullptr, this, nullptr);
  d->mappingStatus = nullptr;
  d->connectedStatus = nullptr;
  d->connectedCommander = nullptr;

  d->robotId = robotId;
  if (!d->customCommandsDialog.isNull())
    d->customCommandsDialog->setRobotId(robotId);
  KxQRobotToolkit *toolkit = d->toolkit();
  if (toolkit != nullptr)
  {
    d->mappingStatus = toolkit->getMappingStatusData();
    if (!d->mappingStatus.isNull())
    {
      connect(d->mappingStatus.data(), SIGNAL(subjectChanged()), this,
              SLOT(handleMappingChanged()));
      handleMappingChanged();
    }
    if (KxQRobotStatusData *status = toolkit->getRobotStatusData())
    {
      d->connectedStatus = status;
      connect(status, SIGNAL(subjectChanged()), this, SLOT(updateRobotStatusData()));
      updateRobotStatusData();
    }
  }
  else
    handleMappingChanged();

  if (!d->editMotd.isNull())
    d->editMotd->setEnabled(toolkit != nullptr && !toolkit->isCentralServer());
  if (!d->editServerMotd.isNull())
  {
    const int serverId = toolkit != nullptr ? toolkit->centralServerId() : KxQ::NULL_ROBOT_ID;
    d->editServerMotd->setEnabled(serverId != KxQ::NULL_ROBOT_ID &&
                                  KxQRobotToolkit::getIt(serverId) != nullptr);
  }

  const struct
  {
    KxQAction *action;
    int commandId;
  } bindings[] = {{d->localizeToPoint, KxQRobotCommands::LOCALIZE_TO_POINT},
                  {d->reloadConfig, KxQRobotCommands::RELOAD_CONFIG},
                  {d->safeDrive, KxQRobotCommands::SET_SAFE_DRIVE},
                  {d->autoDock, KxQRobotCommands::SET_AUTO_DOCK},
                  {d->shutdownRobot, KxQRobotCommands::SHUTDOWN},
                  {d->shutdownAllRobots, KxQRobotCommands::SHUTDOWN}};
  for (const auto &binding : bindings)
    if (binding.action != nullptr)
      binding.action->bindRobotCommand(robotId, binding.commandId);

  if (KxQRobotCommander *commander = d->commander())
  {
    d->connectedCommander = commander;
    connect(commander, SIGNAL(commandEnabledChanged(int, int, bool)), this,
            SLOT(handleCommandEnabledChanged(int, int, bool)));
  }
}

void KxQActionsRobotTools::handleCommandEnabledChanged(int robotId, int commandId, bool)
{
  if (robotId == d->robotId &&
      (commandId == KxQRobotCommands::START_MAPPING || commandId == KxQRobotCommands::STOP_MAPPING))
    handleMappingChanged();
}

void KxQActionsRobotTools::handleMappingChanged()
{
  KxQMappingStatusData *status = d->mappingStatus.data();
  if (!d->startMapping.isNull())
    d->startMapping->setEnabled(isCommandAvailable(KxQRobotCommands::START_MAPPING) &&
                                status != nullptr && !status->isMapping());
  if (!d->stopMapping.isNull())
    d->stopMapping->setEnabled(isCommandAvailable(KxQRobotCommands::STOP_MAPPING) &&
                               status != nullptr && status->isMapping());
}

void KxQActionsRobotTools::updateRobotStatusData()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status == nullptr)
    return;
  if (!d->safeDrive.isNull() && status->isStatusAvailable(KxQRobotStatusData::SAFE_DRIVE))
  {
    UpdatingGuard updating(&d->isUpdatingFromStatus);
    d->safeDrive->setChecked(status->isSafeDriveEnabled());
    d->safeDrive->setToggleToolTips(tr("Disable safe drive mode"), tr("Enable safe drive mode"));
  }
  if (!d->autoDock.isNull() && status->isStatusAvailable(KxQRobotStatusData::AUTO_DOCK))
  {
    UpdatingGuard updating(&d->isUpdatingFromStatus);
    d->autoDock->setChecked(status->isAutoDockEnabled());
    d->autoDock->setToggleToolTips(tr("Disable auto-docking"), tr("Enable auto-docking"));
  }
}

// ---------------------------------------------------------------- confirm and send

int KxQActionsRobotTools::confirm(const QString &messageKey, bool *showFlag, const QString &title,
                                  const QString &message)
{
  const QString caption = tr("%1 - %2").arg(KxQEnv::getIt()->appName(), title);
  if (showFlag != nullptr)
    return KxQOptionalMessageBox::warningWithFlag(showFlag, dialogParent(), caption, message,
                                                  KxQMessageBox::yesText(), KxQMessageBox::noText(),
                                                  QString(), 1, 1, Qt::RichText);
  return KxQOptionalMessageBox::warning(messageKey, dialogParent(), caption, message,
                                        KxQMessageBox::yesText(), KxQMessageBox::noText(),
                                        QString(), 1, 1, Qt::RichText);
}

int KxQActionsRobotTools::sendAfterConfirm(int commandId, int value, bool hasValue)
{
  if (!hasValue)
  {
    sendCommand(commandId, KxQ::NULL_ROBOT_ID);
    return 0;
  }
  // The robot may have gone while the question was open.
  KxQRobotCommander *commander = d->commander();
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return NOT_SENT;
  commander->sendCommand(commandId, value);
  return 0;
}

int KxQActionsRobotTools::confirmAndSendCommand(int commandId, const QString &title,
                                                const QString &message, int value, bool hasValue)
{
  KxQRobotCommander *commander = d->commander();
  if (commander == nullptr)
    return NOT_SENT;
  KxQRobotCommanderUserPrefs *prefs = commander->userPrefs(true);
  bool isConfirm = prefs == nullptr || prefs->isConfirmCommand(commandId);
  if (isConfirm)
  {
    const int answer = confirm(QString(), &isConfirm, title, message);
    if (!isConfirm && prefs != nullptr)
      prefs->setConfirmCommand(commandId, false);
    if (answer != 0)
      return answer;
  }
  return sendAfterConfirm(commandId, value, hasValue);
}

int KxQActionsRobotTools::confirmAndSendCommand(const QString &messageKey, int commandId,
                                                const QString &title, const QString &message,
                                                int value, bool hasValue)
{
  if (d->commander() == nullptr)
    return NOT_SENT;
  if (KxQOptionalMessageBox::isShowMessage(messageKey))
  {
    const int answer = confirm(messageKey, nullptr, title, message);
    if (answer != 0)
      return answer;
  }
  return sendAfterConfirm(commandId, value, hasValue);
}

void KxQActionsRobotTools::sendCommand(int commandId, int robotId)
{
  KxQRobotCommander *commander = KxQActionsRobotToolsPrivate::commanderOf(
      robotId != KxQ::NULL_ROBOT_ID ? robotId : d->robotId);
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  commander->sendCommand(commandId);
}

bool KxQActionsRobotTools::askYesNo(const QString &title, const QString &message)
{
  QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton,
                  KxQApplication::getMainWidget());
  box.setTextFormat(Qt::RichText);
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

// ---------------------------------------------------------------- tools

void KxQActionsRobotTools::handleResetToHome()
{
  const QString name = robotName();
  const QString message =
      tr("If robot %1 is not at its home position, then this\ncommand may cause the robot to "
         "become lost.")
          .arg(name) +
      tr("\n\nSend command to robot %1?").arg(name);
  confirmAndSendCommand(KxQRobotCommands::RESET_TO_HOME, tr("Reset to Home"),
                        KxQMessageMgr::toRichText(message), 0, false);
}

void KxQActionsRobotTools::handleReloadConfig()
{
  const QString name = robotName();
  const QString appName = KxQEnv::getIt()->appName();
  const QString question = tr("\n\nSend command to robot %1?").arg(name);
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  if (status != nullptr && status->isStatusAvailable(KxQRobotStatusData::IDLE_PROCESSING_PENDING))
  {
    const QString message = tr("Robot %1 will reload its configuration when it is idle.  This "
                               "may change the robot's state and it may be necessary to restart "
                               "%2 afterwards.")
                                .arg(name, appName) +
                            question;
    confirmAndSendCommand(QStringLiteral("/reloadConfigOnIdle"), KxQRobotCommands::RELOAD_CONFIG,
                          tr("Reload Configuration"), KxQMessageMgr::toRichText(message), 0, false);
    return;
  }
  const QString message = tr("This command may change robot %1's state.  Afterwards,\nit may be "
                             "necessary to restart %2.")
                              .arg(name, appName) +
                          question;
  confirmAndSendCommand(KxQRobotCommands::RELOAD_CONFIG, tr("Reload Configuration"),
                        KxQMessageMgr::toRichText(message), 0, false);
}

void KxQActionsRobotTools::switchPlusStatus(KxQAction *action, int commandId, bool isOn,
                                            const QString &title, const QString &message)
{
  if (d->isUpdatingFromStatus)
    return;
  if (isOn)
  {
    KxQRobotCommander *commander = d->commander();
    if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
      return;
    commander->sendCommand(commandId, 1);
    return;
  }
  if (confirmAndSendCommand(commandId, title, KxQMessageMgr::toRichText(message), 0, true) != 0 &&
      action != nullptr)
  {
    // Declined: the action goes on showing the robot's state.
    UpdatingGuard updating(&d->isUpdatingFromStatus);
    action->setChecked(true);
  }
}

void KxQActionsRobotTools::handleSafeDrivePlusStatus(bool isOn)
{
  const QString name = robotName();
  switchPlusStatus(d->safeDrive, KxQRobotCommands::SET_SAFE_DRIVE, isOn, tr("Disable Safe Driving"),
                   tr("This command disables the robot's safe-driving mode.\nUse caution when "
                      "driving robot %1.\n\nSend command to robot %2?")
                       .arg(name, name));
}

void KxQActionsRobotTools::handleAutoDockPlusStatus(bool isOn)
{
  const QString name = robotName();
  switchPlusStatus(d->autoDock, KxQRobotCommands::SET_AUTO_DOCK, isOn, tr("Disable Auto-Docking"),
                   tr("This command disables automatic docking of the robot.\nRobot %1 will not "
                      "return to the dock when its battery\nvoltage is low.")
                           .arg(name) +
                       tr("\n\nSend command to robot %1?").arg(name));
}

void KxQActionsRobotTools::handleShutdownRobot()
{
  const QString message =
      tr("This command will shutdown robot %1.").arg(robotName()) + tr("\n\nContinue shutdown?");
  if (askYesNo(tr("%1 - Shutdown Robot").arg(KxQEnv::getIt()->appName()),
               KxQMessageMgr::toRichText(message)))
    sendCommand(KxQRobotCommands::SHUTDOWN, KxQ::NULL_ROBOT_ID);
}

void KxQActionsRobotTools::handleShutdownAllRobots()
{
  if (!askYesNo(tr("%1 - Shutdown All Robots").arg(KxQEnv::getIt()->appName()),
                tr("<nobr>This command will shutdown <b>all</b> robots.</nobr><br>") +
                    tr("<br>Continue?")))
    return;
  QList<int> ids = KxQEnv::getIt()->robotIds(true);
  std::sort(ids.begin(), ids.end());
  for (int id : ids)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
      continue;
    if (toolkit->isCentralServer())
      continue;
    // A robot without a commander is passed over; the others still go down.
    KxQRobotCommander *commander = toolkit->getRobotCommander();
    if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
      continue;
    commander->sendCommand(KxQRobotCommands::SHUTDOWN);
  }
}

void KxQActionsRobotTools::handleEditMessageOfTheDay()
{
  if (d->robotMotdDialog.isNull())
    d->robotMotdDialog =
        new KxQMessageOfTheDayDialog(d->robotId, KxQEnv::getIt()->appName(), dialogParent());
  d->robotMotdDialog->show();
  d->robotMotdDialog->raise();
}

void KxQActionsRobotTools::handleEditServerMessageOfTheDay()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  const int serverId = toolkit->centralServerId();
  if (!d->serverMotdDialog.isNull())
    d->serverMotdDialog->setRobotId(serverId);
  else
    d->serverMotdDialog =
        new KxQMessageOfTheDayDialog(serverId, KxQEnv::getIt()->appName(), dialogParent());
  d->serverMotdDialog->show();
  d->serverMotdDialog->raise();
}

void KxQActionsRobotTools::handleShowTasksList()
{
  if (d->taskListDialog.isNull())
  {
    KxQRobotToolkit *toolkit = d->toolkit();
    d->taskListDialog = new KxQTaskListDialog(
        tr("%1 - Robot Task List").arg(KxQEnv::getIt()->appName()),
        toolkit != nullptr ? toolkit->getRobotTaskData() : nullptr, dialogParent());
  }
  d->taskListDialog->show();
  d->taskListDialog->raise();
}

KxQRobotCommandDialog *KxQActionsRobotTools::customCommandsDialog()
{
  return d->customCommandsDialog.data();
}

void KxQActionsRobotTools::handleCustomCommands()
{
  if (d->customCommandsDialog.isNull())
  {
    KxQEnv *env = KxQEnv::getIt();
    const QPixmap pixmaps[2] = {
        env->pixmap(QStringLiteral("robot_command_plain.png"), ROBOT_ICON_DIR),
        env->pixmap(QStringLiteral("robot_command_param.png"), ROBOT_ICON_DIR)};
    d->customCommandsDialog = new KxQRobotCommandDialog(
        d->robotId, env->icon(QStringLiteral("robot_command.png"), ROBOT_ICON_DIR), pixmaps,
        tr("%1 - %2").arg(env->appName(), robotName()), dialogParent());
  }
  d->customCommandsDialog->show();
  d->customCommandsDialog->raise();
}

void KxQActionsRobotTools::handleLocalizeToPoint()
{
  qWarning("KxQActionsRobotTools::handleLocalizeToPoint() not implemented");
}

void KxQActionsRobotTools::handleStartMapping()
{
  bool isAccepted = false;
  const QString name = KxQInputTextDialog::getText(
      tr("%1 - Start Scan").arg(KxQEnv::getIt()->appName()), tr("New scan name:"), &isAccepted,
      dialogParent(), "startMapDlg", QLineEdit::Normal, QString(), true, true, 512);
  if (!isAccepted || KxQ::isStringEmpty(name))
    return;
  KxQRobotCommander *commander = d->commander();
  if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    return;
  if (KxQMappingStatusData *status = d->mappingStatus.data())
  {
    status->setStartResult(3);
    status->setEndResult(3);
  }
  commander->sendCommand(KxQRobotCommands::START_MAPPING, name);
}

void KxQActionsRobotTools::handleStopMapping()
{
  KxQMappingStatusData *status = d->mappingStatus.data();
  if (status != nullptr && status->isMapping())
  {
    const QString scanName = status->mapFileName();
    const QString label = KxQ::isStringEmpty(scanName)
                              ? QString()
                              : QStringLiteral("(%1)").arg(scanName.toHtmlEscaped());
    const QString message = tr("<p><nobr>If the scan %1 is not complete, then </nobr>it will be "
                               "necessary to restart the entire scanning operation.</p><p>Stop "
                               "scanning?</p>")
                                .arg(label);
    if (confirmAndSendCommand(KxQRobotCommands::STOP_MAPPING, tr("Stop Scan"), message, 0, false) !=
        0)
      return;
  }
  else
  {
    KxQRobotCommander *commander = d->commander();
    if (!KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
      return;
    commander->sendCommand(KxQRobotCommands::STOP_MAPPING);
  }
  if (KxQMappingStatusData *after = d->mappingStatus.data())
  {
    after->setStartResult(3);
    after->setEndResult(3);
  }
}

// ---------------------------------------------------------------- applicability

bool KxQActionsRobotTools::canResetToHome()
{
  return isCommandAvailable(KxQRobotCommands::RESET_TO_HOME);
}

bool KxQActionsRobotTools::canReloadConfig()
{
  return isCommandAvailable(KxQRobotCommands::RELOAD_CONFIG);
}

bool KxQActionsRobotTools::canSetSafeDrive()
{
  return isCommandAvailable(KxQRobotCommands::SET_SAFE_DRIVE);
}

bool KxQActionsRobotTools::canSetAutoDock()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  return (status != nullptr && status->isStatusAvailable(KxQRobotStatusData::AUTO_DOCK)) ||
         isCommandAvailable(KxQRobotCommands::SET_AUTO_DOCK);
}

bool KxQActionsRobotTools::canShutdownRobot()
{
  return isCommandAvailable(KxQRobotCommands::SHUTDOWN);
}

bool KxQActionsRobotTools::canShutdownAllRobots()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  return KxQEnv::getIt()->isMultiRobot() && toolkit != nullptr &&
         (toolkit->isCentralServer() || toolkit->isSubRobot()) &&
         isCommandAvailable(KxQRobotCommands::SHUTDOWN);
}

bool KxQActionsRobotTools::canEditMessageOfTheDay()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  if (toolkit == nullptr || toolkit->isCentralServer())
    return false;
  KxQMessageMgr *messages = toolkit->getMessageMgr();
  return isCommandAvailable(KxQRobotCommands::SET_MESSAGE_OF_THE_DAY) ||
         (messages != nullptr && messages->hasMessageOfTheDay());
}

bool KxQActionsRobotTools::canEditServerMessageOfTheDay()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return false;
  KxQRobotCommander *commander =
      KxQActionsRobotToolsPrivate::commanderOf(toolkit->centralServerId());
  return commander != nullptr &&
         commander->isCommandAvailable(KxQRobotCommands::SET_MESSAGE_OF_THE_DAY);
}

bool KxQActionsRobotTools::canShowTasksList()
{
  KxQRobotToolkit *toolkit = d->toolkit();
  KxQRobotTaskData *tasks = toolkit != nullptr ? toolkit->getRobotTaskData() : nullptr;
  return tasks != nullptr && tasks->rowCount() > 0;
}

bool KxQActionsRobotTools::canSendCustomCommands()
{
  KxQRobotCommander *commander = d->commander();
  return commander != nullptr && commander->customCommandCount() > 0;
}

bool KxQActionsRobotTools::canStartMapping()
{
  return isCommandAvailable(KxQRobotCommands::START_MAPPING);
}

bool KxQActionsRobotTools::canStopMapping()
{
  return isCommandAvailable(KxQRobotCommands::STOP_MAPPING);
}
