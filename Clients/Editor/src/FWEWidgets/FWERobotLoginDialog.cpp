#include "FWEWidgets/FWERobotLoginDialog.h"

#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLoginInfoBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQUserInfo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMap>
#include <QMessageBox>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWERobotLoginDialog";

/// Host name (without port) to the dialog connecting to it.
QMap<QString, QPointer<FWERobotLoginDialog>> &connectingDialogs()
{
  static QMap<QString, QPointer<FWERobotLoginDialog>> registry;
  return registry;
}
} // namespace

FWERobotLoginDialog::FWERobotLoginDialog(const QString &title, int requiredFeature,
                                         KxQActionPlusString *followUpAction,
                                         KxQUserNameUserPrefs *userNamePrefs,
                                         KxQRobotServerUserPrefs *serverNamePrefs, QWidget *parent,
                                         const char *name, bool isModal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myRequiredFeature(requiredFeature), myFollowUpAction(followUpAction),
      myUserNamePrefs(userNamePrefs), myServerNamePrefs(serverNamePrefs)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString("FWERobotLoginDialog"));
  setModal(isModal);
  setWindowTitle(title);
  QPalette palette = this->palette();
  palette.setBrush(QPalette::All, backgroundRole(), QBrush(Qt::white));
  setPalette(palette);
  setAutoFillBackground(true);
  setSizeGripEnabled(false);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addSpacing(15);

  auto *firstRow = new QWidget(this);
  auto *firstLayout = new QHBoxLayout(firstRow);
  firstLayout->setSpacing(0);
  firstLayout->addSpacing(15);
  auto *picture = new KxQLabel(firstRow, "robotPicture");
  picture->setPixmap(KxQEnv::getIt()->pixmap("robot.png", "splash/"));
  picture->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  firstLayout->addWidget(picture);
  firstLayout->addSpacing(20);
  myLoginBox = new KxQLoginInfoBox(
      userNamePrefs, serverNamePrefs, firstRow, "loginBox", Qt::WindowFlags(), Qt::AlignRight,
      KxQLoginInfoBox::USER_NAME_FIELD | KxQLoginInfoBox::PASSWORD_FIELD |
          KxQLoginInfoBox::SERVER_FIELD,
      true);
  firstLayout->addWidget(myLoginBox, 2, Qt::AlignVCenter);
  firstLayout->addSpacing(15);
  layout->addWidget(firstRow);

  // Pre-fill the login of a server that is connected already.
  const KxQRobotServerInfo info(myLoginBox->serverHostName(0), myLoginBox->serverPort(0),
                                QString());
  const int knownId = KxQEnv::getIt()->findRobotId(info.displayName(), false);
  if (knownId != 0)
  {
    auto *client = qobject_cast<KxQClientRobotToolkit *>(KxQRobotToolkit::getIt(knownId));
    if (client != nullptr)
    {
      const KxQUserInfo user = client->userInfo();
      myLoginBox->setUserInfo(&user);
    }
  }

  auto *secondRow = new QWidget(this);
  auto *secondLayout = new QHBoxLayout(secondRow);
  secondLayout->setSpacing(0);
  secondLayout->addSpacing(15);
  myStatusLabel = new KxQLabel("\n\n\n", secondRow, "statusLabel");
  // Connection messages name servers and quote their answers.
  KxQ::showAsPlainText(myStatusLabel);
  myStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  myStatusLabel->resize(myStatusLabel->sizeHint());
  myStatusLabel->setMinimumHeight(myStatusLabel->height());
  myStatusLabel->setWordWrap(true);
  secondLayout->addWidget(myStatusLabel);
  layout->addWidget(secondRow);
  layout->addSpacing(5);

  auto *buttonRow = new QWidget(this);
  auto *buttonLayout = new QHBoxLayout(buttonRow);
  buttonLayout->setSpacing(10);
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  myConnectButton = new KxQPushButton(tr("C&onnect"), buttonRow, "connectButton");
  myConnectButton->setDefault(true);
  myConnectButton->setEnabled(myLoginBox->isConnectable());
  connect(myLoginBox, &KxQLoginInfoBox::connectableChanged, myConnectButton,
          &KxQPushButton::setEnabled);
  connect(myConnectButton, &QPushButton::clicked, this, &FWERobotLoginDialog::accept);
  auto *cancelButton = new KxQPushButton(tr("&Cancel"), buttonRow, "cancelButton");
  connect(cancelButton, &QPushButton::clicked, this, &FWERobotLoginDialog::reject);
  buttonLayout->addWidget(myConnectButton);
  buttonLayout->addWidget(cancelButton);
  layout->addWidget(buttonRow);

  updateGeometry();
  reset(false);
}

FWERobotLoginDialog::~FWERobotLoginDialog() = default;

FWERobotLoginDialog *FWERobotLoginDialog::findConnectingDialog(const QString &serverHostName)
{
  return connectingDialogs().value(serverHostName).data();
}

KxQActionPlusString *FWERobotLoginDialog::followUpAction()
{
  return myFollowUpAction.data();
}

void FWERobotLoginDialog::setSelectedRobotServer(QString fullServerName)
{
  if (KXQ_ASSERT_TEXT(myLoginBox != nullptr, "myLoginBox != NULL", UNIT))
    myLoginBox->setServerText(fullServerName);
}

void FWERobotLoginDialog::setFocusOnShow(bool b)
{
  if (KXQ_ASSERT_TEXT(myLoginBox != nullptr, "myLoginBox != NULL", UNIT))
    myLoginBox->setFocusOnShow(b);
}

void FWERobotLoginDialog::setRobotServerEnabled(bool isEnabled)
{
  if (KXQ_ASSERT_TEXT(myLoginBox != nullptr, "myLoginBox != NULL", UNIT))
    myLoginBox->setRobotServerEnabled(isEnabled);
}

void FWERobotLoginDialog::handleStatusMessageChanged(QString message)
{
  myStatusLabel->setText(message);
}

void FWERobotLoginDialog::handleErrorMessageChanged(QString message)
{
  myStatusLabel->setText(message);
}

bool FWERobotLoginDialog::handleInvalidUserInfo(int)
{
  // The refusal's text is in the status line; the user may try again here.
  return true;
}

void FWERobotLoginDialog::clear()
{
  myStatusLabel->setText(QString());
  myStatusLabel->repaint();
}

void FWERobotLoginDialog::reset()
{
  reset(false);
}

void FWERobotLoginDialog::reset(bool isShutdown)
{
  if (myRobotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
    if (isShutdown && toolkit != nullptr)
    {
      qDebug("FWERobotLoginDialog::reset(true) about to shutdown robot %i", myRobotId);
      FWEToolkitInitializer::getIt()->shutdownToolkit(toolkit);
    }
    myRobotId = 0;
  }
  if (myLoginBox != nullptr)
  {
    myLoginBox->clearPassword();
    myLoginBox->setEnabled(true);
    myConnectButton->setEnabled(myLoginBox->isConnectable());
  }
  if (!isShutdown)
    myStatusLabel->setText(
        tr("Please enter your user and robot information, and then press Connect."));
  myIsConnecting = false;
}

void FWERobotLoginDialog::accept()
{
  if (!KXQ_ASSERT_TEXT(myLoginBox != nullptr, "myLoginBox != NULL", UNIT))
    return;
  myIsConnecting = true;
  const KxQRobotServerInfo serverInfo(myLoginBox->serverHostName(0), myLoginBox->serverPort(0),
                                      QString());
  const KxQUserInfo userInfo(myLoginBox->userName(), myLoginBox->password());
  myStatusLabel->setText(tr("Connecting to %1").arg(serverInfo.displayName()));
  myConnectButton->setEnabled(false);
  myLoginBox->setEnabled(false);

  myRobotId = KxQEnv::getIt()->findRobotId(serverInfo.displayName(), false);
  if (myRobotId != 0)
  {
    auto *client = qobject_cast<KxQClientRobotToolkit *>(KxQRobotToolkit::getIt(myRobotId));
    // A refused or ending connection of the server is no login to reuse.
    if (client == nullptr || client->isShuttingDown() || !client->isConnected())
      myRobotId = 0;
    else if (client->userInfo().userName() != userInfo.userName())
    {
      qDebug("FWERobotLoginDialog::accept() robot already connected for different user, closing "
             "connection");
      client->shutdown();
      myRobotId = 0;
    }
  }
  if (myRobotId != 0)
  {
    qDebug("FWERobotLoginDialog::accept() %s already connected",
           qUtf8Printable(serverInfo.displayName()));
    handleInitialized();
    return;
  }

  FWEToolkitInitializer *initializer = FWEToolkitInitializer::getIt();
  initializer->setInitStatusTarget(this);
  const QString host = serverInfo.serverHostName();
  connectingDialogs().insert(host, this);
  QPointer<FWERobotLoginDialog> self(this);
  const int robotId = initializer->connectToRobot(userInfo, serverInfo, nullptr);
  if (self.isNull())
    return;
  myRobotId = robotId;
  if (connectingDialogs().remove(host) == 0)
    return;
  if (myIsCancelled)
  {
    initializer->cancelPendingConnections();
    // Given up (Esc, Cancel) while the connect waited: the connection it
    // made goes too, a fleet's robots with it.
    myRobotId = 0;
    if (KxQRobotToolkit *made = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr)
      initializer->shutdownToolkit(made);
    return;
  }
  if (myRobotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
    if (toolkit != nullptr && toolkit->connectInitialized(this, SLOT(handleInitialized()), nullptr))
      handleInitialized();
  }
  else
    reset(true);
}

void FWERobotLoginDialog::handleInitialized()
{
  finishLogin(false);
}

bool FWERobotLoginDialog::isFeatureSatisfied(KxQRobotToolkit *toolkit)
{
  switch (myRequiredFeature)
  {
  case NO_REQUIRED_FEATURE:
    return true;
  case FILE_OPERATIONS_FEATURE:
    return toolkit->getDirData() != nullptr && toolkit->getFileTransferMgr() != nullptr;
  case TASK_DOWNLOAD_FEATURE:
    return toolkit->getRobotTaskData() != nullptr && toolkit->getRobotTaskData()->rowCount() > 0;
  case CONFIG_DATA_FEATURE:
    return toolkit->isCentralServer() ? toolkit->getServerConfigData() != nullptr
                                      : toolkit->getConfigData() != nullptr;
  default:
    return false;
  }
}

void FWERobotLoginDialog::finishLogin(bool)
{
  const QString userName = myLoginBox->userName();
  myLoginBox->setEnabled(true);
  myConnectButton->setEnabled(myLoginBox->isConnectable());
  auto *toolkit = myRobotId != 0
                      ? qobject_cast<FWEClientRobotToolkit *>(KxQRobotToolkit::getIt(myRobotId))
                      : nullptr;
  if (toolkit == nullptr || !toolkit->isConnected())
  {
    reset(true);
    return;
  }
  const KxQRobotServerInfo info(toolkit->serverHostName(), toolkit->serverPort(), QString());
  if (myServerNamePrefs != nullptr)
  {
    myServerNamePrefs->setCurrent(info.fullServerHostName());
    myServerNamePrefs->saveState();
  }
  if (myUserNamePrefs != nullptr)
  {
    myUserNamePrefs->setCurrent(userName);
    myUserNamePrefs->saveState();
  }
  if (isFeatureSatisfied(toolkit))
  {
    hide();
    reset(false);
    if (myFollowUpAction != nullptr)
      myFollowUpAction->activate(info.fullServerHostName());
    QDialog::accept();
    return;
  }
  QMessageBox box(QMessageBox::Information, KxQEnv::getIt()->appName(),
                  unsupportedFeatureText(toolkit, myRequiredFeature), QMessageBox::NoButton,
                  FWEMainWindowServices::existingWindow());
  box.setObjectName(QStringLiteral("unsupportedFeatureBox"));
  // The text names the robot.
  KxQ::showAsPlainText(&box);
  QPushButton *ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  if (!KxQModalGuard::exec(box, this))
    return;
  // The robot stays connected; the user may choose another server.
  myRobotId = 0;
  reset(false);
}

void FWERobotLoginDialog::reject()
{
  myIsCancelled = true;
  if (myIsConnecting)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  FWEToolkitInitializer::getIt()->cancelPendingConnections();
  if (myIsConnecting)
    QApplication::restoreOverrideCursor();
  reset(true);
  QDialog::reject();
}

void FWERobotLoginDialog::showEvent(QShowEvent *event)
{
  myIsConnecting = false;
  myIsCancelled = false;
  reset(false);
  QDialog::showEvent(event);
}

void FWERobotLoginDialog::hideEvent(QHideEvent *event)
{
  FWEToolkitInitializer::getIt()->setInitStatusTarget(nullptr);
  QDialog::hideEvent(event);
}

void FWERobotLoginDialog::closeEvent(QCloseEvent *event)
{
  FWEToolkitInitializer::getIt()->setInitStatusTarget(nullptr);
  QDialog::closeEvent(event);
}

QString FWERobotLoginDialog::unsupportedFeatureText(KxQRobotToolkit *toolkit, int feature)
{
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return tr("An unknown error occurred.\n\nPlease select another robot.");
  const QString name = toolkit->robotDisplayName(true);
  switch (feature)
  {
  case FILE_OPERATIONS_FEATURE:
    return tr("%1 does not support file operations for this user.\n\nPlease select another robot "
              "server.\n")
        .arg(name);
  case TASK_DOWNLOAD_FEATURE:
  {
    if (!toolkit->isCentralServer())
      return tr("%1 does not support task downloading\nfor this user.\n\nPlease select another "
                "robot server.\n")
          .arg(name);
    KxQSubRobotListData *list = toolkit->getSubRobotListData();
    if (list != nullptr && list->rowCount() > 0)
      return tr("None of the robots connected to %1 supports\ntask downloading for this "
                "user.\n\nPlease select another robot server.\n")
          .arg(name);
    return tr("In order to download tasks, a robot must be \nconnected to %1.\n\nPlease connect a "
              "robot and try again.\n")
        .arg(toolkit->robotDisplayName(false));
  }
  case CONFIG_DATA_FEATURE:
    return tr("%1 does not have accessible configuration data.\n\nPlease select another robot "
              "server.\n")
        .arg(name);
  default:
    return QString();
  }
}
