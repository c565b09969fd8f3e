#include "FWEMap/FWEWidgetActionShowRobot.h"

#include "FWEClient/FWERobotRestartManager.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEButtonShowRobot.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace
{
const char *UNIT = "src/FWEGui/FWEWidgetActionShowRobot";

FWEEditMapWindow *showRobotWindow(const QPointer<QObject> &window)
{
  return qobject_cast<FWEEditMapWindow *>(window.data());
}
} // namespace

FWEWidgetActionShowRobot::FWEWidgetActionShowRobot(int robotId, QObject *mapWindow, QObject *parent)
    : QWidgetAction(parent), myRobotId(robotId), myShownRobotId(0), myMapWindowPtr(mapWindow),
      myIsOn(false), myIsEnabled(true), myWasChecked(false)
{
  setObjectName(QStringLiteral("ShowRobotAction"));
  setCheckable(true);
  connect(this, &QAction::changed, this, &FWEWidgetActionShowRobot::handleChanged,
          Qt::UniqueConnection);
  connect(this, SIGNAL(toggled(bool)), this, SLOT(handleToggled(bool)), Qt::UniqueConnection);
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    main->connectTo(SIGNAL(replacingRobotId(int, int)), this, SLOT(replaceRobotId(int, int)),
                    Qt::UniqueConnection);
  if (FWEEditMapWindow *window = showRobotWindow(myMapWindowPtr))
  {
    connect(window, &FWEEditWindow::remoteRobotIdChanged, this,
            &FWEWidgetActionShowRobot::handleRemoteRobotIdChanged, Qt::UniqueConnection);
    connect(window, &FWEEditMapWindow::updateShowRobotEnabled, this,
            &FWEWidgetActionShowRobot::updateEnabled, Qt::UniqueConnection);
  }
}

FWEWidgetActionShowRobot::~FWEWidgetActionShowRobot() = default;

QWidget *FWEWidgetActionShowRobot::createWidget(QWidget *parent)
{
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", UNIT))
    return nullptr;
  auto *button = new FWEButtonShowRobot(myRobotId, myShownRobotId, myMapWindowPtr.data(), parent);
  const bool wasBlocked = button->blockSignals(true);
  button->handleSubRobotIdChanged(myShownRobotId);
  button->setChecked(myIsOn && myShownRobotId != 0);
  button->setEnabled(myIsEnabled);
  if (!isVisible())
    button->hide();
  button->blockSignals(wasBlocked);
  connect(button, &FWEButtonShowRobot::toggled, this,
          QOverload<bool, int>::of(&FWEWidgetActionShowRobot::handleToggled));
  return button;
}

void FWEWidgetActionShowRobot::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (int(event->type()) != KxQEmitSignalEvent::EVENT_TYPE)
  {
    QObject::customEvent(event);
    return;
  }
  auto *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
  if (signalEvent == nullptr || signalEvent->mySignalCode != SET_CHECKED_CODE)
    return;
  if (!KXQ_ASSERT_TEXT(signalEvent->myArg1 != nullptr, "signalEvent->getSignalParam() != NULL",
                       UNIT))
    return;
  const bool isChecked = signalEvent->myArg1->toBool();
  const bool wasBlocked = blockSignals(true);
  setChecked(isChecked);
  blockSignals(wasBlocked);
  handleToggled(isChecked, myShownRobotId);
}

void FWEWidgetActionShowRobot::updateEnabled(bool isTriggerOn)
{
  refreshEnabled();
  if (isTriggerOn && isEnabled())
    postSetChecked(true);
}

void FWEWidgetActionShowRobot::refreshEnabled()
{
  bool isEnabledNow = true;
  for (QWidget *widget : createdWidgets())
  {
    auto *button = qobject_cast<FWEButtonShowRobot *>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
      continue;
    button->updateEnabled();
    isEnabledNow = button->isShowEnabled();
  }
  myIsEnabled = isEnabledNow;
  setEnabled(isEnabledNow);
}

void FWEWidgetActionShowRobot::setButtonMinimumWidth(int width)
{
  for (QWidget *widget : createdWidgets())
  {
    if (!KXQ_ASSERT_TEXT(qobject_cast<FWEButtonShowRobot *>(widget) != nullptr, "button != NULL",
                         UNIT))
      continue;
    widget->setMinimumWidth(width);
  }
}

void FWEWidgetActionShowRobot::postSetChecked(bool isChecked)
{
  QCoreApplication::postEvent(this,
                              new KxQEmitSignalEvent(SET_CHECKED_CODE, new QVariant(isChecked)));
}

void FWEWidgetActionShowRobot::handleToggled(bool isOn)
{
  if (isOn == myIsOn)
    return;
  myIsOn = isOn;
  for (QWidget *widget : createdWidgets())
  {
    auto *button = qobject_cast<FWEButtonShowRobot *>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
      continue;
    const bool wasBlocked = button->blockSignals(true);
    button->setChecked(myIsOn);
    button->blockSignals(wasBlocked);
  }
  emit toggled(myIsOn, myShownRobotId);
}

void FWEWidgetActionShowRobot::handleToggled(bool isOn, int robotId)
{
  const bool isEffective = isOn && robotId != 0;
  if (isEffective == myIsOn && robotId == myShownRobotId)
    return;
  myIsOn = isEffective;
  myShownRobotId = robotId;
  for (QWidget *widget : createdWidgets())
  {
    auto *button = qobject_cast<FWEButtonShowRobot *>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
      continue;
    const bool wasBlocked = button->blockSignals(true);
    button->handleSubRobotIdChanged(robotId);
    button->setChecked(isEffective);
    button->blockSignals(wasBlocked);
  }
  const bool wasBlocked = blockSignals(true);
  setChecked(isEffective);
  blockSignals(wasBlocked);
  emit toggled(isEffective, robotId);
}

void FWEWidgetActionShowRobot::handleChanged()
{
  for (QWidget *widget : createdWidgets())
  {
    auto *button = qobject_cast<KxQToolButton *>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
      continue;
    button->setEnabled(isEnabled());
    if (button->isVisibleTo(button->parentWidget()) != isVisible())
      button->setVisible(isVisible());
  }
}

void FWEWidgetActionShowRobot::handleRemoteRobotIdChanged(int oldRemoteId, int newRemoteId)
{
  replaceRobotId(oldRemoteId, newRemoteId);
  setVisible(newRemoteId != 0);
}

void FWEWidgetActionShowRobot::replaceRobotId(int oldRobotId, int newRobotId)
{
  bool isMatched = false;
  if (oldRobotId == myRobotId)
  {
    myRobotId = newRobotId;
    isMatched = true;
  }
  if (oldRobotId == myShownRobotId)
  {
    myShownRobotId = newRobotId;
    isMatched = true;
  }
  if (!isMatched)
    return;
  bool restore = false;
  if (newRobotId != 0)
    restore = oldRobotId == 0 ? myWasChecked : false;
  else
  {
    if (oldRobotId != 0)
      myWasChecked = isChecked();
    restore = false;
  }
  for (QWidget *widget : createdWidgets())
  {
    auto *button = qobject_cast<FWEButtonShowRobot *>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
      continue;
    button->replaceRobotId(oldRobotId, newRobotId, restore);
  }
  refreshEnabled();
  if (!isVisible() && myRobotId != 0)
    setVisible(true);
  FWERobotRestartManager *restarts = FWERobotRestartManager::getIt();
  if (!isEnabled() && isChecked() && restarts != nullptr &&
      !restarts->isRobotRestarting(oldRobotId) && !restarts->isRobotRestarting(newRobotId))
    postSetChecked(false);
}

bool FWEWidgetActionShowRobot::showRobotInMap(int robotId)
{
  FWEEditMapWindow *window = showRobotWindow(myMapWindowPtr);
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(window != nullptr && window->mapWindowPrefs() != nullptr &&
                           window->mapView() != nullptr && window->mapData() != nullptr &&
                           main != nullptr,
                       "myMapWindowPtr && (myMapWindowPtr->userPrefs() != NULL) && "
                       "(myMapWindowPtr->mapView() != NULL) && "
                       "(myMapWindowPtr->mapView()->mapData() != NULL) && "
                       "(FWEMainWindow::getIt() != NULL)",
                       UNIT))
    return false;
  if (window->isPaneVisible(FWEEditMapWindow::ROBOT_PANE) && robotId == window->shownRobotId())
    return true;

  KxQEnv *env = KxQEnv::getIt();
  const QString robotName = window->remoteRobotName();
  const int remoteId = robotName.isEmpty() ? 0 : env->findRobotId(robotName);
  FWEConfigChecker *checker = remoteId != 0 ? main->configChecker(robotName) : nullptr;
  KxQRobotToolkit *toolkit = remoteId != 0 ? KxQRobotToolkit::getIt(remoteId) : nullptr;
  QString display;
  if (toolkit != nullptr)
    display = toolkit->isCentralServer() ? tr("%1 %2").arg(env->centralServerName(), robotName)
                                         : tr("robot %1").arg(robotName);
  else
    display = tr("%1").arg(robotName);

  if (toolkit != nullptr && checker != nullptr)
  {
    FWEUndoStack *stack = window->undoStack();
    if (stack != nullptr && !stack->isMapDataClean())
    {
      // Names come from the robot and the file: shown as plain text.
      QMessageBox box(QMessageBox::Question, env->appName(),
                      tr("The local copy of %1 has been modified.\nIt needs to be saved on %2 "
                         "before\nthe robot can be displayed.\n\nSave map on %3?")
                          .arg(KxQ::pathFileName(window->remoteFilePathName()), display, display),
                      QMessageBox::NoButton, main->mainWindow());
      KxQ::showAsPlainText(&box);
      box.setObjectName(QStringLiteral("ShowRobotSaveQuestion"));
      QPushButton *save = box.addButton(tr("Save"), QMessageBox::AcceptRole);
      QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
      box.setDefaultButton(cancel);
      box.setEscapeButton(cancel);
      // The map window may go while the question is up.
      const KxQModalGuard guard(window);
      if (!guard.exec(box) || box.clickedButton() != save)
        return false;
      if (!main->saveEditWindow(window) || !guard.isAlive())
        return false;
    }
    window->showRobot(robotId);
    return true;
  }
  QMessageBox box(QMessageBox::Warning, env->appName(),
                  tr("The connection to %1 appears to have been lost.\n\nCannot show the robot "
                     "in the map.")
                      .arg(display),
                  QMessageBox::NoButton, main->mainWindow());
  KxQ::showAsPlainText(&box);
  box.setObjectName(QStringLiteral("ShowRobotLostBox"));
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
  return false;
}

bool FWEWidgetActionShowRobot::hideRobotInMap(int robotId)
{
  FWEEditMapWindow *window = showRobotWindow(myMapWindowPtr);
  if (!KXQ_ASSERT_TEXT(window != nullptr, "myMapWindowPtr", UNIT))
    return false;
  KxQEnv *env = KxQEnv::getIt();
  if (window->shownRobotId() != 0 && window->shownRobotId() == env->currentRobotId())
    env->setCurrentRobotId(window->findRemoteRobotId(true));
  if (robotId == window->shownRobotId())
    window->showRobot(0);
  return true;
}
