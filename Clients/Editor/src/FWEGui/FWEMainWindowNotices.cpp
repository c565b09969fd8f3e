// The main window's robot notices and its status-bar widgets.
#include "FWEGui/FWEMainWindow.h"

#include "FWEGui/FWEStatusCursorPosition.h"
#include "FWEGui/FWEStatusDominorReplay.h"
#include "FWEGui/FWEStatusIdleProcessing.h"
#include "FWEGui/FWEStatusMapLine.h"
#include "FWEGui/FWEStatusMapPose.h"
#include "FWEGui/FWEStatusMapRect.h"
#include "FWEScan/FWEStatusMapScan.h"
#include "FWEScan/FWEStatusMapScanId.h"
#include "FWEScan/FWEStatusMapping.h"
#include "FWEGui/FWEStatusRobotConnection.h"
#include "FWEWidgets/FWEStatusRobotTemperature.h"
#include "FWEWidgets/FWEStatusRobotVoltage.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QStatusBar>

namespace
{
const char *NOTICE_UNIT = "FWEGui/FWEMainWindowNotices";
}

void FWEMainWindow::createStatusWidgets()
{
  QStatusBar *bar = statusBar();
  StatusWidgets &w = myStatusWidgets;
  w.mapping = new FWEStatusMapping(0, bar);
  w.mapping->hide();
  w.mapping->setWhatsThis(
      tr("<p align=center><b>Mapping Status</b></p><p>This indicates that the robot is currently "
         "making a map. </p>"));
  w.idleProcessing = new FWEStatusIdleProcessing(0, bar, true, true);
  w.mapScanId = new FWEStatusMapScanId(bar);
  w.mapScanId->hide();
  w.mapScan = new FWEStatusMapScan(bar);
  w.mapScan->hide();
  w.temperature = new FWEStatusRobotTemperature(0, bar, false, true);
  w.temperature->hide();
  bar->addPermanentWidget(w.temperature, 0);
  w.voltage = new FWEStatusRobotVoltage(0, bar, false, true);
  w.voltage->hide();
  bar->addPermanentWidget(w.voltage, 0);
  w.connection = new FWEStatusRobotConnection(bar);
  w.mapLine = new FWEStatusMapLine(bar);
  w.mapLine->hide();
  w.mapPose = new FWEStatusMapPose(bar);
  w.mapPose->hide();
  w.mapRect = new FWEStatusMapRect(bar);
  w.mapRect->hide();
  w.cursorPosition = new FWEStatusCursorPosition(bar);
  w.cursorPosition->show();
  w.replay = new FWEStatusDominorReplay(bar);
  w.replay->hide();
}

void FWEMainWindow::setStatusRobotId(int robotId)
{
  showAllMessageBoxes(robotId);
  StatusWidgets &w = myStatusWidgets;
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQRobotData *data = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  if (!w.temperature.isNull())
  {
    w.temperature->setRobotId(robotId);
    w.temperature->setVisible(data != nullptr && data->hasTemperature());
  }
  if (!w.idleProcessing.isNull())
    w.idleProcessing->setRobotId(robotId);
  if (!w.voltage.isNull())
  {
    w.voltage->setRobotId(robotId);
    w.voltage->setVisible(data != nullptr);
  }
}

QString FWEMainWindow::robotName(int robotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->robotName() : QString();
}

QString FWEMainWindow::noticeRobotName(int robotId)
{
  return robotName(robotId).toHtmlEscaped();
}

const FWEMainWindow::MessageInfo *FWEMainWindow::messageInfo(int robotId, int type) const
{
  auto robot = myMessages.constFind(robotId);
  if (robot == myMessages.constEnd())
    return nullptr;
  auto info = robot->constFind(type);
  return info != robot->constEnd() ? &info.value() : nullptr;
}

void FWEMainWindow::showMessageBox(int robotId, int type, const QString &text,
                                   QMessageBox::Icon icon, const QString &settingsKey,
                                   bool isShowOnce, bool isEmitPending, const char *buttonSlot,
                                   const QString &buttonText, bool isRaise)
{
  if (!settingsKey.isEmpty() && !KxQOptionalMessageBox::isShowMessage(settingsKey))
    return;
  MessageInfo &info = myMessages[robotId][type];
  info.text = text;
  if (info.box.isNull())
  {
    KxQMessageBox *box = nullptr;
    if (!settingsKey.isEmpty())
      box = new KxQOptionalMessageBox(settingsKey, this, "KxQOptionalInfoBox");
    else
      box = new KxQMessageBox(this, "KxQInfoBox");
    box->setModal(false);
    box->setWindowTitle(KxQEnv::getIt()->appName());
    // Every notice is rich text: the plain ones come through KxQ::richFromPlain,
    // and robot names, goals and file names are escaped.
    box->setTextFormat(Qt::RichText);
    box->setText(text);
    box->setIcon(int(icon));
    box->setButtonText(0, buttonText.isEmpty() ? tr("OK") : buttonText);
    box->setDefaultButton(0);
    box->setEscapeButton(0);
    if (buttonSlot != nullptr)
      connect(box, SIGNAL(buttonClicked(int)), this, buttonSlot);
    info.box = box;
  }
  else
  {
    info.box->setText(text);
    info.box->setIcon(int(icon));
  }
  info.box->adjustSize();
  info.isShowOnce = isShowOnce;
  info.isRaise = isRaise;
  if (isShowOnce && info.isShown)
    return;
  if (isVisible() && (robotId == currentRobotId() || robotId == 0))
  {
    info.isPending = false;
    info.shownTime = QDateTime::currentDateTime();
    info.isShown = true;
    info.box->show();
    if (isRaise)
      info.box->raise();
    return;
  }
  info.isPending = true;
  if (isEmitPending)
    emit messagePending(robotId);
}

void FWEMainWindow::hideMessageBox(int robotId, int type, const QString &text)
{
  auto robot = myMessages.find(robotId);
  if (robot == myMessages.end())
    return;
  auto found = robot->find(type);
  if (found == robot->end())
    return;
  MessageInfo &info = found.value();
  if (info.box.isNull() || (!info.isShown && !info.isPending))
    return;
  info.isPending = false;
  info.isShown = false;
  if (robotId != currentRobotId() && robotId != 0)
  {
    emit messageClosed(robotId);
    return;
  }
  if (text.isEmpty())
  {
    info.box->hide();
    return;
  }
  // The resolution text does not shrink the box; it closes by itself.
  info.box->setMinimumSize(info.box->width(), info.box->height());
  info.box->setText(text);
  info.box->startClose();
}

void FWEMainWindow::showLowVoltageMessage(int robotId, KxQRobotData::VoltageType voltageType,
                                          double shutdown)
{
  const MessageInfo *shown = messageInfo(robotId, LOW_VOLTAGE_MESSAGE);
  if (shown != nullptr && shown->shownTime.isValid() &&
      shown->shownTime.secsTo(QDateTime::currentDateTime()) < NOTICE_REPEAT_SECS)
    return;
  const QString unit =
      voltageType == KxQRobotData::VOLTAGE_TYPE_STATE_OF_CHARGE ? tr("%") : tr("V");
  const QString text = tr("<p>Robot %1's battery is low.</p><p><nobr>When the battery level "
                          "falls to %2%3,</nobr> the robot will automatically shutdown.</p>")
                           .arg(noticeRobotName(robotId))
                           .arg(shutdown, 4, 'f', 1)
                           .arg(unit);
  showMessageBox(robotId, LOW_VOLTAGE_MESSAGE, text, QMessageBox::Warning,
                 QStringLiteral("/lowVoltage"), false, true, nullptr, QString(), false);
}

void FWEMainWindow::hideLowVoltageMessage(int robotId)
{
  hideMessageBox(robotId, LOW_VOLTAGE_MESSAGE,
                 tr("<p>Robot %1's battery is now charged.</p>").arg(noticeRobotName(robotId)));
}

void FWEMainWindow::showHighTemperatureMessage(int robotId, int disabledMotorsTemp,
                                               bool areMotorsDisabled)
{
  const int type = areMotorsDisabled ? OVER_TEMPERATURE_MESSAGE : HIGH_TEMPERATURE_MESSAGE;
  const MessageInfo *shown = messageInfo(robotId, type);
  if (shown != nullptr && shown->shownTime.isValid() &&
      shown->shownTime.secsTo(QDateTime::currentDateTime()) < NOTICE_REPEAT_SECS)
    return;
  const QString name = noticeRobotName(robotId);
  const QChar degree(0x00B0);
  if (areMotorsDisabled)
  {
    hideMessageBox(robotId, HIGH_TEMPERATURE_MESSAGE, QString());
    const QString text =
        tr("<p><nobr>The temperature of robot %1 is too high.</nobr></p><p>The robot's motors have "
           "been disabled because the temperature has exceeded %2%3C.</p>")
            .arg(name)
            .arg(disabledMotorsTemp)
            .arg(degree);
    showMessageBox(robotId, type, text, QMessageBox::Critical, QString(), false, true, nullptr,
                   QString(), false);
    return;
  }
  hideMessageBox(robotId, OVER_TEMPERATURE_MESSAGE, QString());
  const QString text =
      tr("<p><nobr>The temperature of robot %1 is high.</nobr></p><p>If the temperature reaches "
         "%2%3, the robot's motors will be disabled.</p>")
          .arg(name)
          .arg(disabledMotorsTemp)
          .arg(degree);
  showMessageBox(robotId, type, text, QMessageBox::Warning, QStringLiteral("/highTemp"), false,
                 true, nullptr, QString(), false);
}

void FWEMainWindow::hideTemperatureMessage(int robotId)
{
  const QString text =
      tr("<p>Robot %1's temperature is now normal.</p>").arg(noticeRobotName(robotId));
  hideMessageBox(robotId, HIGH_TEMPERATURE_MESSAGE, text);
  hideMessageBox(robotId, OVER_TEMPERATURE_MESSAGE, text);
}

void FWEMainWindow::showAllMessageBoxes(int robotId)
{
  QList<KxQMessageBox *> raised;
  auto robot = myMessages.find(robotId);
  if (robot != myMessages.end())
  {
    for (MessageInfo &info : robot.value())
    {
      if (!info.isPending)
        continue;
      if (!KXQ_ASSERT_TEXT(!info.box.isNull(), "msgInfo != NULL", NOTICE_UNIT))
        continue;
      info.box->setMinimumSize(0, 0);
      info.box->setText(info.text);
      info.isPending = false;
      info.shownTime = QDateTime::currentDateTime();
      info.isShown = true;
      info.box->show();
      if (info.isRaise)
        raised.append(info.box.data());
    }
  }
  if (robotId != 0)
    showAllMessageBoxes(0);
  for (KxQMessageBox *box : raised)
    box->raise();
}

void FWEMainWindow::hideAllMessageBoxes(int robotId)
{
  auto robot = myMessages.find(robotId);
  if (robot != myMessages.end())
  {
    for (MessageInfo &info : robot.value())
    {
      if (!info.box.isNull() && info.box->isVisible())
      {
        info.box->hide();
        info.isPending = true;
      }
    }
  }
  if (robotId != 0)
    hideAllMessageBoxes(0);
}

bool FWEMainWindow::isMessagePending(int robotId)
{
  auto robot = myMessages.constFind(robotId);
  if (robot == myMessages.constEnd())
    return false;
  for (const MessageInfo &info : robot.value())
    if (info.isPending)
      return true;
  return false;
}

bool FWEMainWindow::isMessageVisible(int robotId)
{
  auto robot = myMessages.constFind(robotId);
  if (robot == myMessages.constEnd())
    return false;
  for (const MessageInfo &info : robot.value())
    if (!info.box.isNull() && info.box->isVisible())
      return true;
  return false;
}

// ------------------------------------------------------------ more notices

void FWEMainWindow::showEmptyMapMessage(int robotId)
{
  showMessageBox(robotId, EMPTY_MAP_MESSAGE,
                 tr("<p><nobr>Robot %1 does not have a map.</nobr></p><p>To learn how to create "
                    "a map, please see the documentation.</p><br>")
                     .arg(noticeRobotName(robotId)),
                 QMessageBox::Information, QStringLiteral("/emptyMap"), true, false, nullptr,
                 QString(), false);
}

void FWEMainWindow::hideEmptyMapMessage(int robotId)
{
  hideMessageBox(
      robotId, EMPTY_MAP_MESSAGE,
      tr("<p><nobr>Robot %1 is now using a map.</nobr></p>").arg(noticeRobotName(robotId)));
}

void FWEMainWindow::showMappingMessage(int robotId, int status)
{
  const QString name = noticeRobotName(robotId);
  QString text;
  QString key;
  switch (status)
  {
  case 0:
    text = tr("<p><nobr>Robot %1 is creating a scan for</nobr> a new map.</p><p>During this "
              "process, the robot does not avoid forbidden lines and areas.</p><p>Please use "
              "caution while driving the robot.</p><br>")
               .arg(name);
    key = QStringLiteral("/mappingSafeDrive");
    break;
  case 1:
    text = tr("<p><nobr>Robot %1 failed to start scanning.</nobr>  The robot is already in the "
              "process of creating a scan.</p>")
               .arg(name);
    key = QStringLiteral("/mappingInvalidState");
    break;
  case 2:
    text = tr("<p><nobr>Robot %1 failed to start scanning.</nobr></p>").arg(name);
    key = QStringLiteral("/mappingError");
    break;
  default:
    return;
  }
  showMessageBox(robotId, MAPPING_MESSAGE, text, QMessageBox::Warning, key, false, false, nullptr,
                 QString(), false);
}

void FWEMainWindow::hideMappingMessage(int robotId)
{
  hideMessageBox(
      robotId, MAPPING_MESSAGE,
      tr("<p>Robot %1 has finished creating the scan.</p>").arg(noticeRobotName(robotId)));
}

void FWEMainWindow::showAudioErrorMessage(int robotId)
{
  showMessageBox(robotId, AUDIO_ERROR_MESSAGE,
                 KxQ::richFromPlain(
                     tr("Robot %1 has audio capabilities, but\nlocal audio on this computer is not "
                        "available.\n\nYou will not be able to use audio \"listen\" or \"talk\" "
                        "with the\nrobot during this session.")
                         .arg(robotName(robotId))),
                 QMessageBox::Warning, QStringLiteral("/audioInitError"), true, false, nullptr,
                 QString(), false);
}

void FWEMainWindow::showLocationErrorMessage(int, const QString &location)
{
  const QString app = KxQEnv::getIt()->appName();
  if (location.isEmpty())
  {
    showMessageBox(0, LOCATION_ERROR_MESSAGE,
                   KxQ::richFromPlain(
                       tr("In order to request pickups and deliveries, %1 must be configured with "
                          "the goal name of this installation.\n\nTo set the goal name, use the "
                          "\"Tools, Set Map Locations\" menu item.\n")
                           .arg(app)),
                   QMessageBox::Warning, QStringLiteral("/noLocationError"), true, false, nullptr,
                   QString(), false);
    return;
  }
  showMessageBox(0, LOCATION_ERROR_MESSAGE,
                 KxQ::richFromPlain(
                     tr("This installation of %1 has been configured at goal %2, but the current "
                        "map does not contain a goal named %3.  Pickups and deliveries have been "
                        "disabled.  \n\nTo change the goal name, select the \"Tools, Set Map "
                        "Locations\" menu item.\n")
                         .arg(app, location, location)),
                 QMessageBox::Warning, QStringLiteral("/badLocationError"), true, false, nullptr,
                 QString(), false);
}

void FWEMainWindow::showServerOnlyMessage(int robotId)
{
  showMessageBox(0, SERVER_ONLY_MESSAGE,
                 KxQ::richFromPlain(
                     tr("There are no robots currently connected to server %1.\n\nAfter a robot "
                        "connects, please restart %2 in order to\naccess all of the available "
                        "features.")
                         .arg(robotName(robotId), KxQEnv::getIt()->appName())),
                 QMessageBox::Warning, QStringLiteral("/serverOnly"), true, false, nullptr,
                 QString(), false);
}

void FWEMainWindow::showNewFeaturesMessage(int robotId)
{
  const QString app = KxQEnv::getIt()->appName();
  showMessageBox(robotId, NEW_FEATURES_MESSAGE,
                 KxQ::richFromPlain(
                     tr("Robot %1 supports features that are not\ncurrently displayed in %2.\n\nTo "
                        "access these features, please restart %3.")
                         .arg(robotName(robotId), app, app)),
                 QMessageBox::Warning, QStringLiteral("/newRobotFeatures"), true, true, nullptr,
                 QString(), false);
}

void FWEMainWindow::showInsufficientResourcesMessage()
{
  const QString app = KxQEnv::getIt()->appName();
  showMessageBox(
      0, INSUFFICIENT_RESOURCES_MESSAGE,
      KxQ::richFromPlain(tr("%1 cannot run correctly because there are not enough system resources "
                            "available.\n\nPlease close some applications and then restart %2.")
                             .arg(app, app)),
      QMessageBox::Critical, QString(), false, true, SLOT(close()), tr("&Quit"), false);
}

void FWEMainWindow::showLogFileErrorMessage()
{
  const QString key = QStringLiteral("/logFileErrorMsg");
  if (!KxQOptionalMessageBox::isShowMessage(key))
    return;
  KxQEnv *env = KxQEnv::getIt();
  const QString app = env->appName().toHtmlEscaped();
  auto *box = new KxQOptionalMessageBox(key, this, "KxQOptionalInfoBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setWindowTitle(env->appName());
  box->setText(tr("<qt><p><b>This session of %1 is not being logged.</b></p><p>%2 is configured "
                  "to write an output log file (%3), but the file could not be opened for "
                  "writing.</p></qt>")
                   .arg(app, app, env->logFileName().toHtmlEscaped()));
  box->setIcon(int(QMessageBox::Warning));
  box->setButtonText(0, tr("OK"));
  box->setDefaultButton(0);
  box->setEscapeButton(0);
  box->show();
  box->raise();
}

// ------------------------------------------------------------ robot life cycle

void FWEMainWindow::handleRobotToolkitInitialized(int robotId, const QString &)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", NOTICE_UNIT))
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", NOTICE_UNIT))
    return;
  KxQRobotStatusData *status = toolkit->getRobotStatusData();
  if (status == nullptr)
    return;
  connect(status, &KxQRobotStatusData::startupChanged, this,
          &FWEMainWindow::handleRobotStatusStartupChanged, Qt::UniqueConnection);
  connect(status, &KxQRobotStatusData::configAboutToRestart, this,
          &FWEMainWindow::handleRobotStatusConfigAboutToRestart, Qt::UniqueConnection);
  if (status->isStatusAvailable(KxQRobotStatusData::STARTUP_STATE))
    handleRobotStartupState(status->robotId(), status->startupState(),
                            status->startupSubstateInfo(), status->startupSecsToRestart());
}

void FWEMainWindow::handleRobotStatusStartupChanged(int state, const QString &subStateInfo,
                                                    int secsToRestart)
{
  auto *status = qobject_cast<KxQRobotStatusData *>(sender());
  if (!KXQ_ASSERT_TEXT(status != NULL, "statusData != NULL", NOTICE_UNIT))
    return;
  handleRobotStartupState(status->robotId(), state, subStateInfo, secsToRestart);
}

void FWEMainWindow::handleRobotStatusConfigAboutToRestart(int)
{
  auto *status = qobject_cast<KxQRobotStatusData *>(sender());
  if (!KXQ_ASSERT_TEXT(status != NULL, "statusData != NULL", NOTICE_UNIT))
    return;
  setRobotWindowsEnabled(status->robotId(), false);
}

void FWEMainWindow::handleRobotStartupState(int robotId, int state, const QString &, int)
{
  // A robot that runs, failed to start or is about to run is usable; one
  // starting, restarting or in an unknown state is not.
  const bool isEnabled = state == KxQRobotStatusData::FAILED_TO_START ||
                         state == KxQRobotStatusData::ABOUT_TO_RUN ||
                         state == KxQRobotStatusData::RUNNING;
  setRobotWindowsEnabled(robotId, isEnabled);
}

void FWEMainWindow::setRobotWindowsEnabled(int robotId, bool isEnabled)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", NOTICE_UNIT))
    return;
  qDebug("FWEMainWindow::setRobotWindowsEnabled() robotId = %i isEnabled = %i", robotId,
         int(isEnabled));
  for (auto it = myEditWindowMap.constBegin(); it != myEditWindowMap.constEnd(); ++it)
  {
    FWEEditWindow *editWindow = it.value().data();
    if (!KXQ_ASSERT_TEXT(editWindow != NULL, "editWindow != NULL", NOTICE_UNIT))
      continue;
    if (editWindow->findRemoteRobotId(true) == robotId)
      editWindow->setEnabled(isEnabled);
  }
}

void FWEMainWindow::handleRobotMapChanged(int robotId, const QString &, bool)
{
  FWEEditWindow *window = findRemoteEditWindow(robotId, 2);
  if (window == nullptr)
    return;
  const QString suffix =
      window->isModified()
          ? tr("<p>(You may save your changes to the map before closing the window.)</p>")
          : QString();
  const QString text =
      tr("<p>The map has been modified on %1 as a result of the configuration change.  In order "
         "to view the most recent data, close the %2 window and open it again.</p> %3")
          .arg(KxQEnv::getIt()->robotName(robotId).toHtmlEscaped(),
               window->editWindowName().toHtmlEscaped(), suffix);
  showMessageBox(robotId, ROBOT_MAP_CHANGED_MESSAGE, text, QMessageBox::Information, QString(),
                 false, true, nullptr, QString(), false);
}

void FWEMainWindow::setMessageShownTime(int robotId, int type, const QDateTime &time)
{
  auto robot = myMessages.find(robotId);
  if (robot == myMessages.end() || !robot->contains(type))
    return;
  (*robot)[type].shownTime = time;
}
