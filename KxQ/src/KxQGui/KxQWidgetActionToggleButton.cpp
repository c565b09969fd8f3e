#include "KxQGui/KxQWidgetActionToggleButton.h"

#include "KxQWidgetActionButton.h"
#include "KxQRobot/KxQRobotCommander.h"

namespace
{
const char *const UNIT = "KxQGui/KxQWidgetActionToggleButton";
} // namespace

KxQWidgetActionToggleButton::KxQWidgetActionToggleButton(const QString &iconFileName,
                                                         const QString &iconFolder,
                                                         const QString &text,
                                                         const QString &toolTip, QObject *parent)
    : QWidgetAction(parent), myIconFileName(iconFileName), myIconFolder(iconFolder), myText(text),
      myToolTip(toolTip), myIsOn(false), myRobotId(KxQ::NULL_ROBOT_ID), myCommandId(-1),
      myIsUserEnabled(true), myIsCommandEnabled(true)
{
  setCheckable(true);
  connect(this, SIGNAL(changed()), this, SLOT(handleChanged()));
  connect(this, SIGNAL(toggled(bool)), this, SLOT(handleToggled(bool)));
}

KxQWidgetActionToggleButton::~KxQWidgetActionToggleButton() = default;

QWidget *KxQWidgetActionToggleButton::createWidget(QWidget *parent)
{
  KxQToolButton *button =
      kxqwidgetaction::makeButton(this, myIconFileName, myIconFolder, myText, myToolTip, parent);
  button->setCheckable(true);
  button->setChecked(myIsOn);
  connect(button, SIGNAL(toggled(bool)), this, SLOT(handleToggled(bool)));
  return button;
}

void KxQWidgetActionToggleButton::deleteWidget(QWidget *widget)
{
  QWidgetAction::deleteWidget(widget);
}

void KxQWidgetActionToggleButton::handleChanged()
{
  kxqwidgetaction::followAction(this, createdWidgets(), UNIT);
}

void KxQWidgetActionToggleButton::handleToggled(bool isOn)
{
  if (isOn == myIsOn)
    return;
  myIsOn = isOn;
  QObject *source = sender();
  for (QWidget *widget : createdWidgets())
  {
    KxQToolButton *button = qobject_cast<KxQToolButton *>(widget);
    if (!KXQ_ASSERT_TEXT(button != nullptr, "button != NULL", UNIT))
      continue;
    if (button == source)
      continue;
    const bool wasBlocked = button->blockSignals(true);
    button->setChecked(isOn);
    button->blockSignals(wasBlocked);
  }
  setChecked(isOn);
}

void KxQWidgetActionToggleButton::bindRobotCommand(int robotId, int commandId)
{
  if (myRobotId != KxQ::NULL_ROBOT_ID && !myCommander.isNull())
    disconnect(myCommander.data(), nullptr, this, nullptr);
  myCommander = nullptr;
  myRobotId = robotId;
  myCommandId = commandId;
  bool isCommandEnabled = false;
  KxQRobotCommander *commander =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotCommander::getIt(robotId) : nullptr;
  if (commander != nullptr)
  {
    myCommander = commander;
    connect(commander, SIGNAL(commandEnabledChanged(int, int, bool)), this,
            SLOT(handleCommandEnabledChanged(int, int, bool)));
    isCommandEnabled = commander->isCommandEnabled(commandId);
  }
  handleCommandEnabledChanged(robotId, commandId, isCommandEnabled);
}

void KxQWidgetActionToggleButton::handleCommandEnabledChanged(int robotId, int commandId,
                                                              bool isCommandEnabled)
{
  if (robotId != myRobotId || commandId != myCommandId)
    return;
  myIsCommandEnabled = isCommandEnabled;
  setEnabled(myIsUserEnabled && myIsCommandEnabled);
  handleChanged();
}
