#include "FWEMap/FWEButtonShowRobot.h"

#include "FWEMap/FWEPopupSubRobots.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCoreApplication>
#include <QEvent>

namespace
{
const char *UNIT = "src/FWEGui/FWEButtonShowRobot";
} // namespace

FWEButtonShowRobot::FWEButtonShowRobot(int robotId, int subRobotId, QObject *mapWindow,
                                       QWidget *parent)
    : KxQButtonWithPopup(parent, "FWEButtonShowRobot"), myMapWindowPtr(mapWindow),
      myRobotId(robotId), mySubRobotId(subRobotId), myIsShowEnabled(true)
{
  setPushButtonLook(false);
  setText(tr("Show\nRobot"));
  setIcon(KxQEnv::getIt()->icon(QStringLiteral("show_robot.png"), QStringLiteral("map/"), true));
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setCheckable(true);
  connect(this, &QAbstractButton::toggled, this, &FWEButtonShowRobot::handleToggled);
  setPopupMode(QToolButton::DelayedPopup);
  // A map window of no robot (a local file) has the button, disabled.
  if (robotId == KxQ::NULL_ROBOT_ID)
  {
    setEnabled(false);
    return;
  }
  if (!KXQ_ASSERT_TEXT(KxQRobotToolkit::getIt(robotId) != NULL, "toolkit != NULL", UNIT))
    return;
  setUpPopup(robotId, subRobotId);
  KxQEnv *env = KxQEnv::getIt();
  connect(env, &KxQEnv::robotConnectionChanged, this,
          &FWEButtonShowRobot::handleRobotConnectionChanged);
  connect(env, &KxQEnv::robotToolkitInitialized, this,
          &FWEButtonShowRobot::handleRobotToolkitInitialized);
  connect(env, &KxQEnv::robotToolkitShutdown, this,
          &FWEButtonShowRobot::handleRobotToolkitShutdown);
  // The two-line "Show\nRobot" sets the width for good.
  adjustSize();
  setFixedWidth(sizeHint().width());
  updateToolTip();
  updateText();
  applyConnectionState();
  updateEnabled();
}

FWEButtonShowRobot::~FWEButtonShowRobot() = default;

FWEPopupSubRobots *FWEButtonShowRobot::subRobotsPopup() const
{
  return myPopup.data();
}

void FWEButtonShowRobot::setUpPopup(int robotId, int subRobotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return;
  if (toolkit->isCentralServer())
  {
    if (!myPopup.isNull())
      myPopup->setCentralServerId(robotId);
    else
    {
      myPopup = new FWEPopupSubRobots(robotId, subRobotId, this, true);
      connect(myPopup.data(), &FWEPopupSubRobots::subRobotIdChanged, this,
              &FWEButtonShowRobot::handleSubRobotIdChanged);
    }
    setMenu(myPopup.data());
    setPopupMode(QToolButton::MenuButtonPopup);
  }
  else
  {
    setMenu(nullptr);
    setPopupMode(QToolButton::DelayedPopup);
  }
}

int FWEButtonShowRobot::shownRobotId()
{
  return !myPopup.isNull() ? mySubRobotId : myRobotId;
}

bool FWEButtonShowRobot::isShowEnabled()
{
  return myIsShowEnabled;
}

void FWEButtonShowRobot::handleToggled(bool isOn)
{
  QPointer<FWEButtonShowRobot> self(this);
  if (isOn && !myPopup.isNull() && mySubRobotId == 0)
  {
    // Nothing chosen yet: the menu asks; a choice checks the button again.
    const bool wasBlocked = blockSignals(true);
    setChecked(false);
    blockSignals(wasBlocked);
    setPopupOpen(true);
    showMenu();
    if (self.isNull())
      return;
    setPopupOpen(false);
    isOn = isChecked();
    if (isOn)
      return; // the choice has run handleToggled already
  }
  updateToolTip();
  updateText();
  emit toggled(isOn, shownRobotId());
}

void FWEButtonShowRobot::handlePopupActivated(int)
{
  setChecked(true);
}

void FWEButtonShowRobot::handleSubRobotIdChanged(int robotId)
{
  if (robotId == mySubRobotId)
    return;
  if (robotId == 0 && !myPopup.isNull())
    emit toggled(false, mySubRobotId);
  mySubRobotId = robotId;
  if (!myPopup.isNull())
    myPopup->setSubRobotId(robotId);
  bool isOn = robotId != 0;
  if (isOn && !KXQ_ASSERT_TEXT(KxQRobotToolkit::getIt(robotId) != NULL, "toolkit != NULL", UNIT))
    isOn = false;
  if (isOn)
  {
    if (isChecked())
      handleToggled(true);
    else
      setChecked(true);
  }
  else
    setChecked(false);
  updateText();
  updateToolTip();
}

void FWEButtonShowRobot::applyConnectionState()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit != nullptr)
    handleRobotConnectionChanged(myRobotId, toolkit->isConnected());
}

void FWEButtonShowRobot::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  if (!isConnected && robotId != 0)
  {
    if (robotId == myRobotId)
      setChecked(false);
    else if (robotId == mySubRobotId)
    {
      mySubRobotId = 0;
      setChecked(false);
      updateText();
      updateToolTip();
    }
  }
  updateEnabled();
}

void FWEButtonShowRobot::handleRobotToolkitInitialized(int, const QString &)
{
  updateEnabled();
}

void FWEButtonShowRobot::handleRobotToolkitShutdown(int, const QString &) {}

void FWEButtonShowRobot::updateEnabled()
{
  auto *window = qobject_cast<FWEEditMapWindow *>(myMapWindowPtr.data());
  bool isEnabled = myRobotId != 0 && KxQRobotToolkit::getIt(myRobotId) != nullptr;
  if (isEnabled && !myMapWindowPtr.isNull())
    isEnabled = window != nullptr && (window->isNew() || window->isRobotsCurrentMap());
  if (isEnabled && !myPopup.isNull())
    isEnabled = !myPopup->hasNoSelectableSubRobot();
  myIsShowEnabled = isEnabled;
  setEnabled(isEnabled);
  if (!isEnabled)
    updateText();
}

void FWEButtonShowRobot::updateText()
{
  const int shown = shownRobotId();
  KxQRobotToolkit *toolkit = shown != 0 ? KxQRobotToolkit::getIt(shown) : nullptr;
  const QString name = shown != 0 ? KxQEnv::getIt()->robotDisplayName(shown) : QString();
  const bool isCentral = toolkit == nullptr || toolkit->isCentralServer();
  if (myPopup.isNull() || name.isEmpty() || isCentral || !myIsShowEnabled)
    setText(tr("Show\nRobot"));
  else if (name.length() > 12)
    setText(name.left(11) + QStringLiteral("..."));
  else
    setText(tr("%1\n").arg(name));
}

void FWEButtonShowRobot::updateToolTip()
{
  const int shown = shownRobotId();
  KxQRobotToolkit *toolkit = shown != 0 ? KxQRobotToolkit::getIt(shown) : nullptr;
  if (isChecked())
  {
    if (toolkit != nullptr)
      setToolTip(KxQ::plainToolTip(
          tr("Turn off to hide %1 and enable drawing in the map").arg(toolkit->robotName())));
    else
      setToolTip(tr("Turn off to hide the robot and enable drawing in the map"));
  }
  else if (toolkit != nullptr)
    setToolTip(
        KxQ::plainToolTip(tr("Show %1 in the map while building tasks").arg(toolkit->robotName())));
  else if (!myPopup.isNull())
    setToolTip(tr("Choose to show a robot that is using this map"));
}

void FWEButtonShowRobot::replaceRobotId(int oldRobotId, int newRobotId, bool isReshow)
{
  bool isMatched = false;
  if (oldRobotId == myRobotId)
  {
    myRobotId = newRobotId;
    setUpPopup(newRobotId, 0);
    isMatched = true;
  }
  if (oldRobotId == mySubRobotId)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(newRobotId);
    mySubRobotId = toolkit != nullptr && !toolkit->isCentralServer() ? newRobotId : 0;
    isMatched = true;
  }
  if (!isMatched)
    return;
  if (!myPopup.isNull())
    myPopup->handleAboutToShow();
  applyConnectionState();
  updateEnabled();
  if (myIsShowEnabled && isReshow)
  {
    setChecked(true);
    QCoreApplication::postEvent(this,
                                new KxQEmitSignalEvent(RESHOW_CODE, new QVariant(shownRobotId())));
  }
}

void FWEButtonShowRobot::customEvent(QEvent *event)
{
  if (event == nullptr || int(event->type()) != KxQEmitSignalEvent::EVENT_TYPE)
    return;
  auto *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
  if (signalEvent == nullptr || signalEvent->mySignalCode != RESHOW_CODE ||
      signalEvent->myArg1 == nullptr)
    return;
  const int robotId = signalEvent->myArg1->toInt();
  const bool isOn = isChecked();
  emit toggled(!isOn, robotId);
  emit toggled(isOn, robotId);
}
