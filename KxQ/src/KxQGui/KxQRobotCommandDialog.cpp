#include "KxQGui/KxQRobotCommandDialog.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQGui/KxQRobotCommandControls.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QGridLayout>
#include <QLabel>

namespace
{
const char *const UNIT = "KxQGui/KxQRobotCommandDialog";
} // namespace

KxQRobotCommandDialog::KxQRobotCommandDialog(int robotId, const QIcon &sendIcon,
                                             const QPixmap *pixmaps, const QString &title,
                                             QWidget *parent, const char *name, bool isModal,
                                             Qt::WindowFlags flags, bool isRobotIdListener)
    : QDialog(parent, flags), myControls(nullptr), myDescriptionLabel(nullptr),
      mySendButton(nullptr)
{
  setObjectName(QString::fromLatin1(name != nullptr ? name : "KxQRobotCommandDialog"));
  setModal(isModal);
  setWindowTitle(title);
  setSizeGripEnabled(true);

  myControls = new KxQRobotCommandControls(this, pixmaps, false, "commandControls");
  QGridLayout *grid = new QGridLayout(this);
  grid->setSpacing(6);
  QLabel *commandLabel = new QLabel(tr("&Command:"), this);
  grid->addWidget(commandLabel, 0, 0);
  grid->addWidget(myControls->commandCombo(), 0, 1);
  commandLabel->setBuddy(myControls->commandCombo());
  QLabel *paramLabel = new QLabel(tr("&Parameter:"), this);
  grid->addWidget(paramLabel, 1, 0);
  KxQComboBox *param = myControls->paramCombo();
  param->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  grid->addWidget(param, 1, 1);
  paramLabel->setBuddy(param);
  grid->setRowMinimumHeight(2, 15);
  grid->addWidget(new QLabel(tr("Description:"), this), 3, 0, Qt::AlignTop | Qt::AlignLeft);
  myDescriptionLabel = new QLabel(this);
  myDescriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
  // The description comes from the robot: shown as text, never as markup.
  KxQ::showAsPlainText(myDescriptionLabel);
  myDescriptionLabel->setText(QStringLiteral("\n\n"));
  myDescriptionLabel->setMinimumHeight(myDescriptionLabel->sizeHint().height());
  myDescriptionLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  myDescriptionLabel->setWordWrap(true);
  grid->addWidget(myDescriptionLabel, 3, 1);
  grid->setRowMinimumHeight(4, 8);
  grid->setRowStretch(4, 3);

  connect(myControls, SIGNAL(descriptionChanged(QString)), this, SLOT(setDescription(QString)));

  KxQPushButtonBar *bar = new KxQPushButtonBar(this, "buttonBar", true);
  grid->addWidget(bar, 5, 0, 1, 4);
  grid->setRowStretch(5, 3);
  mySendButton = new KxQPushButton(sendIcon, tr("Se&nd"), bar, "sendButton");
  mySendButton->setEnabled(myControls->isSendEnabled());
  connect(myControls, SIGNAL(isSendEnabledChanged(bool)), mySendButton, SLOT(setEnabled(bool)));
  connect(mySendButton, SIGNAL(clicked()), myControls, SLOT(handleSend()));
  const QString shortcut = tr("Alt+N");
  mySendButton->setShortcut(QKeySequence(shortcut));
  mySendButton->setToolTip(tr("Send command to robot (%1)").arg(shortcut));
  KxQPushButton *close = new KxQPushButton(tr("&Close"), bar, "closeButton");
  close->setDefault(false);
  close->setAutoDefault(false);
  connect(close, SIGNAL(clicked()), this, SLOT(reject()));
  grid->setRowMinimumHeight(5, bar->sizeHint().height());

  adjustSize();
  resize(300, height());
  setMinimumWidth(385);
  setMinimumHeight(height());
  setMaximumSize(640, 480);

  setRobotId(robotId);
  if (isRobotIdListener)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQRobotCommandDialog::~KxQRobotCommandDialog() = default;

int KxQRobotCommandDialog::robotId() const
{
  return myControls != nullptr ? myControls->robotId() : KxQ::NULL_ROBOT_ID;
}

void KxQRobotCommandDialog::setRobotId(int robotId)
{
  if (!KXQ_ASSERT_TEXT(myControls != nullptr, "myControls != NULL", UNIT))
    return;
  KxQRobotToolkit *toolkit =
      robotId == KxQ::NULL_ROBOT_ID ? nullptr : KxQRobotToolkit::getIt(robotId);
  setWindowTitle(tr("%1 - %2").arg(KxQEnv::getIt()->appName(),
                                   toolkit != nullptr ? toolkit->robotName() : QString()));
  myControls->setRobotId(robotId);
}

void KxQRobotCommandDialog::setDescription(const QString &desc)
{
  if (myDescriptionLabel == nullptr)
    return;
  myDescriptionLabel->setText(desc);
  myDescriptionLabel->adjustSize();
  const QSize before = minimumSize();
  adjustSize();
  setMinimumSize(qMax(before.width(), width()), qMax(before.height(), height()));
}
