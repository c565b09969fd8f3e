#include "KxQGui/KxQToolBarRobotCommand.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQRobotCommandControls.h"

#include <QMainWindow>
#include <QToolButton>

namespace
{
const char *const UNIT = "KxQGui/KxQToolBarRobotCommand";
} // namespace

KxQToolBarRobotCommand::KxQToolBarRobotCommand(int robotId, const QIcon &sendIcon,
                                               const QPixmap *pixmaps, const QString &settingsGroup,
                                               QMainWindow *mainWindow, const char *name,
                                               bool isRobotIdListener)
    : KxQToolBar(settingsGroup, mainWindow, name != nullptr ? name : "KxQToolBarRobotCommand"),
      myControls(nullptr), mySendButton(nullptr)
{
  setWindowTitle(tr("Custom Commands"));
  mySendButton = new QToolButton(this);
  mySendButton->setObjectName(QStringLiteral("sendButton"));
  mySendButton->setText(tr("Comma&nd"));
  mySendButton->setIcon(sendIcon);
  mySendButton->setFocusPolicy(Qt::StrongFocus);
  if (mainWindow != nullptr)
  {
    mySendButton->setToolButtonStyle(mainWindow->toolButtonStyle());
    connect(mainWindow, SIGNAL(toolButtonStyleChanged(Qt::ToolButtonStyle)), mySendButton,
            SLOT(setToolButtonStyle(Qt::ToolButtonStyle)));
  }
  addWidget(mySendButton);

  myControls = new KxQRobotCommandControls(this, pixmaps, true, "commandControls");
  addWidget(myControls->commandCombo());
  addWidget(myControls->paramCombo());
  // Without its lists the Send button is of no use: only the button is the
  // user's to hide.
  setButtonCustomizable(buttonCount() - 2, false);
  setButtonCustomizable(buttonCount() - 1, false);

  mySendButton->setEnabled(myControls->isSendEnabled());
  connect(myControls, SIGNAL(isSendEnabledChanged(bool)), mySendButton, SLOT(setEnabled(bool)));
  connect(mySendButton, SIGNAL(clicked()), myControls, SLOT(handleSend()));
  connect(myControls, SIGNAL(returnPressed()), myControls, SLOT(handleSend()));

  myShortcutText = tr("Alt+N");
  mySendButton->setShortcut(QKeySequence(myShortcutText));

  if (isRobotIdListener)
    KxQEnv::getIt()->addRobotIdListener(this);
  setRobotId(robotId);
}

KxQToolBarRobotCommand::~KxQToolBarRobotCommand() = default;

int KxQToolBarRobotCommand::robotId() const
{
  if (!KXQ_ASSERT_TEXT(myControls != nullptr, "myControls != NULL", UNIT))
    return KxQ::NULL_ROBOT_ID;
  return myControls->robotId();
}

void KxQToolBarRobotCommand::setRobotId(int robotId)
{
  if (KXQ_ASSERT_TEXT(myControls != nullptr, "myControls != NULL", UNIT))
    myControls->setRobotId(robotId);
  if (!KXQ_ASSERT_TEXT(mySendButton != nullptr, "mySendButton != NULL", UNIT))
    return;
  KxQEnv *env = KxQEnv::getIt();
  QString target;
  if (robotId != KxQ::NULL_ROBOT_ID)
    target = env->robotDisplayName(robotId);
  if (!target.isEmpty())
  {
    const int serverId = env->findCentralServerId(robotId, false);
    if (serverId != KxQ::NULL_ROBOT_ID && serverId != robotId)
    {
      const QString serverName = env->robotDisplayName(serverId);
      if (!serverName.isEmpty())
        target = tr("%1, or %2").arg(target, serverName);
    }
  }
  if (target.isEmpty())
    target = tr("the server");
  mySendButton->setToolTip(
      KxQ::plainToolTip(tr("Send command to %1 (%2)").arg(target, myShortcutText)));
}
