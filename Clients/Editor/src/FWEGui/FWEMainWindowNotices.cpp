// The main window's robot notices and its status-bar widgets.
#include "FWEGui/FWEMainWindow.h"

#include "FWEGui/FWEStatusCursorPosition.h"
#include "FWEGui/FWEStatusDominorReplay.h"
#include "FWEGui/FWEStatusIdleProcessing.h"
#include "FWEGui/FWEStatusMapLine.h"
#include "FWEGui/FWEStatusMapPose.h"
#include "FWEGui/FWEStatusMapRect.h"
#include "FWEGui/FWEStatusMapScan.h"
#include "FWEGui/FWEStatusMapScanId.h"
#include "FWEGui/FWEStatusMapping.h"
#include "FWEGui/FWEStatusRobotConnection.h"
#include "FWEGui/FWEStatusRobotTemperature.h"
#include "FWEGui/FWEStatusRobotVoltage.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QStatusBar>

namespace
{
const char* NOTICE_UNIT = "FWEGui/FWEMainWindowNotices";
}

void FWEMainWindow::createStatusWidgets()
{
  QStatusBar* bar = statusBar();
  StatusWidgets& w = myStatusWidgets;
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
  StatusWidgets& w = myStatusWidgets;
  KxQRobotToolkit* toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQRobotData* data = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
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
  KxQRobotToolkit* toolkit = KxQRobotToolkit::getIt(robotId);
  return toolkit != nullptr ? toolkit->robotName() : QString();
}

QString FWEMainWindow::noticeRobotName(int robotId)
{
  return robotName(robotId).toHtmlEscaped();
}

const FWEMainWindow::MessageInfo* FWEMainWindow::messageInfo(int robotId, int type) const
{
  auto robot = myMessages.constFind(robotId);
  if (robot == myMessages.constEnd())
    return nullptr;
  auto info = robot->constFind(type);
  return info != robot->constEnd() ? &info.value() : nullptr;
}

void FWEMainWindow::showMessageBox(int robotId, int type, const QString& text,
                                   QMessageBox::Icon icon, const QString& settingsKey,
                                   bool isShowOnce, bool isEmitPending, const char* buttonSlot,
                                   const QString& buttonText, bool isRaise)
{
  if (!settingsKey.isEmpty() && !KxQOptionalMessageBox::isShowMessage(settingsKey))
    return;
  MessageInfo& info = myMessages[robotId][type];
  info.text = text;
  if (info.box.isNull())
  {
    KxQMessageBox* box = nullptr;
    if (!settingsKey.isEmpty())
      box = new KxQOptionalMessageBox(settingsKey, this, "KxQOptionalInfoBox");
    else
      box = new KxQMessageBox(this, "KxQInfoBox");
    box->setModal(false);
    box->setWindowTitle(KxQEnv::getIt()->appName());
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

void FWEMainWindow::hideMessageBox(int robotId, int type, const QString& text)
{
  auto robot = myMessages.find(robotId);
  if (robot == myMessages.end())
    return;
  auto found = robot->find(type);
  if (found == robot->end())
    return;
  MessageInfo& info = found.value();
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
  const MessageInfo* shown = messageInfo(robotId, LOW_VOLTAGE_MESSAGE);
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
  const MessageInfo* shown = messageInfo(robotId, type);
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
  QList<KxQMessageBox*> raised;
  auto robot = myMessages.find(robotId);
  if (robot != myMessages.end())
  {
    for (MessageInfo& info : robot.value())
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
  for (KxQMessageBox* box : raised)
    box->raise();
}

void FWEMainWindow::hideAllMessageBoxes(int robotId)
{
  auto robot = myMessages.find(robotId);
  if (robot != myMessages.end())
  {
    for (MessageInfo& info : robot.value())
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
  for (const MessageInfo& info : robot.value())
    if (info.isPending)
      return true;
  return false;
}

bool FWEMainWindow::isMessageVisible(int robotId)
{
  auto robot = myMessages.constFind(robotId);
  if (robot == myMessages.constEnd())
    return false;
  for (const MessageInfo& info : robot.value())
    if (!info.box.isNull() && info.box->isVisible())
      return true;
  return false;
}
