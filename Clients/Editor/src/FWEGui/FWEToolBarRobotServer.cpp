#include "FWEGui/FWEToolBarRobotServer.h"

#include "FWEClient/FWERobotRestartManager.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEEscCancelConnectFilter.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETransfer/FWEOpenRemoteFileUserPrefs.h"
#include "FWEWidgets/FWERegExpValidator.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQPlainText.h"

#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQGui/KxQShowDialog.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQUserInfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExp>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <algorithm>

namespace
{
const char *const UNIT = "FWEGui/FWEToolBarRobotServer";
const char *const TARGET_PROPERTY = "remoteTargetProperty";
const char *const ROBOT_ID_PROPERTY = "robotIdProperty";
const char *const ROBOT_NAME_PROPERTY = "robotNameProperty";
const char *const SUB_ROBOT_PROPERTY = "isSubRobotProperty";
const char *const RESTART_ID_PROPERTY = "restartIdProperty";
const char *const CONNECT_ICONS = "connect/";

/// The icon base of each window target; empty for targets without button.
const char *const ourTargetIconBases[FWEFileFormats::TARGET_COUNT] = {"fleet", "config", "map",
                                                                      "",      "zpq",    ""};

QByteArray utf8(const QString &text)
{
  return text.toUtf8();
}
} // namespace

FWEToolBarRobotServer::FWEToolBarRobotServer(FWEActionsRobotServer *serverActions,
                                             FWEActionsFile *fileActions,
                                             KxQUserNameUserPrefs *userNamePrefs,
                                             KxQRobotServerUserPrefs *serverUserPrefs,
                                             const QString &settingsGroup,
                                             FWEMainWindow *mainWindow)
    : KxQToolBar(settingsGroup, mainWindow, static_cast<QWidget *>(mainWindow)),
      myServerActions(serverActions), myFileActions(fileActions), myUserNamePrefs(userNamePrefs),
      myServerUserPrefs(serverUserPrefs), myMainWindow(mainWindow)
{
  for (KxQCheckToolButton *&button : myTargetButtons)
    button = nullptr;
  setWindowTitle(tr("Connect Tools"));
  myPlaceholder = tr("<Server>");
  if (!KXQ_ASSERT_TEXT((serverActions != nullptr) && (fileActions != nullptr),
                       "(myServerActions != NULL) && (myFileActions != NULL)", UNIT))
    return;

  myRemoteTargetPrefs =
      new FWEOpenRemoteFileUserPrefs(QStringLiteral("/ConnectRemote"), true, this);
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

  KxQEnv *env = KxQEnv::getIt();
  myConnectIcon = env->icon(QStringLiteral("connect.png"), CONNECT_ICONS);
  myDisconnectIcon = env->icon(QStringLiteral("disconnect.png"), CONNECT_ICONS);

  myConnectButton = new KxQToolButton(this, "connectButton");
  myConnectButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  myConnectButton->setIconSize(QSize(80, 22));
  myConnectButton->setIcon(myConnectIcon);
  myConnectButton->setText(tr("Dis&connect"));
  myConnectButton->adjustSize();
  int width = myConnectButton->width();
  myConnectButton->setText(tr("&Connect"));
  myConnectButton->adjustSize();
  width = std::max(width, myConnectButton->width());
  myConnectButton->setMinimumWidth(width + 8);
  connect(myConnectButton, &QAbstractButton::clicked, this,
          &FWEToolBarRobotServer::handleConnectClicked);
  addToolButton(myConnectButton);
  // The button always shows its text: it says what a click does.
  myConnectButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

  myServerComboBox = new KxQComboBox(true, this, "serverComboBox");
  myServerComboBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  myServerComboBox->setMinimumWidth(100);
  // The box widens with the servers it holds: a robot's name and port are
  // read whole, not cut at the left.
  myServerComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  myServerComboBox->installEventFilter(this);
  if (myServerComboBox->lineEdit() != nullptr)
  {
    myServerComboBox->lineEdit()->installEventFilter(this);
    myServerComboBox->lineEdit()->setMaxLength(255);
  }
  myServerComboBox->setValidator(new FWERegExpValidator(
      QRegExp(QStringLiteral("^(\\s)*[\\w\\.\\-\\:]*(\\s)*$"), Qt::CaseSensitive), this));
  myServerComboBox->setInsertPolicy(QComboBox::InsertAlphabetically);
  connect(myServerComboBox, &QComboBox::textActivated, this,
          &FWEToolBarRobotServer::handleServerActivated);
  connect(myServerComboBox, &QComboBox::editTextChanged, this,
          &FWEToolBarRobotServer::handleServerTextChanged);

  QStringList items;
  QString current;
  if (myServerUserPrefs != nullptr)
  {
    items = myServerUserPrefs->getHistory();
    current = myServerUserPrefs->getCurrent();
    if (!current.isEmpty() && !items.contains(current, Qt::CaseSensitive))
      items.append(current);
  }
  KxQ::sortLocaleAware(&items);
  {
    // Filling the box is no choice of the user's.
    const QSignalBlocker blocker(myServerComboBox);
    myServerComboBox->addItems(items);
  }
  addWidget(myServerComboBox);
  QWidget *spacer = new QWidget(this);
  spacer->setFixedSize(10, 10);
  spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
  addWidget(spacer);

  createTargetButton(FWEFileFormats::UNKNOWN_TARGET, tr("Fleet"), tr("Display the Fleet"),
                     tr("Open the Fleet View on Connect"), SLOT(handleFleetClicked()),
                     SLOT(handleFleetToggled(bool)));
  addSeparator();
  createTargetButton(FWEFileFormats::CONFIG_TARGET, tr("Config"),
                     tr("Display the Configuration Editor"),
                     tr("Open the Configuration Editor on Connect"), SLOT(handleConfigClicked()),
                     SLOT(handleConfigToggled(bool)));
  createTargetButton(FWEFileFormats::MAP_TARGET, tr("Map"), tr("Display the Map"),
                     tr("Open the Current Map on Connect"), SLOT(handleMapClicked()),
                     SLOT(handleMapToggled(bool)));
  createTargetButton(FWEFileFormats::PORTALIS_TARGET, tr("Portalis"), tr("Display Portalis"),
                     tr("Open Portalis on Connect"), SLOT(handlePortalisClicked()),
                     SLOT(handlePortalisToggled(bool)));
  equalizeTargetButtonWidths();

  addSeparator();
  if (myFileActions->saveAction() != nullptr)
    myFileActions->saveAction()->addTo(this);

  connect(env, SIGNAL(robotConnectionChanged(int, bool)), this,
          SLOT(handleRobotConnectionChanged(int, bool)));
  connect(env, SIGNAL(robotToolkitShutdown(int, QString)), this,
          SLOT(handleRobotToolkitShutdown(int, QString)));
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEToolBarRobotServer::handleEditWindowActivated);
    connect(mainWindow, &FWEMainWindow::editWindowAdded, this,
            &FWEToolBarRobotServer::handleEditWindowAdded);
    connect(mainWindow, &FWEMainWindow::editWindowClosed, this,
            &FWEToolBarRobotServer::handleEditWindowClosed);
    connect(mainWindow, &FWEMainWindow::replacingRobotId, this,
            &FWEToolBarRobotServer::replaceRobotId);
  }

  if (myServerComboBox->count() == 0)
    myServerComboBox->addItem(myPlaceholder);
  else if (!current.isEmpty())
  {
    int index = myServerComboBox->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
    {
      qDebug() << "FWEToolBarRobotServer::FWEToolBarRobotServer() comboBox insert item=" << current;
      myServerComboBox->addItem(current);
      index = myServerComboBox->count() - 1;
    }
    myServerComboBox->setCurrentIndex(index);
    updateCurrentRobot(current);
    activateWindow(myCurrentRobotId, -1);
  }
  setCurrentRobot(myCurrentRobotId, myServerComboBox->currentText() == myPlaceholder
                                        ? QString()
                                        : myServerComboBox->currentText());
  updateTargetButtons(myCurrentRobotId);
  if (myServerUserPrefs != nullptr)
    connect(myServerUserPrefs.data(), &KxQUserPrefs::prefsChanged, this,
            &FWEToolBarRobotServer::handlePrefsChanged);
}

FWEToolBarRobotServer::~FWEToolBarRobotServer()
{
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->saveState();
  if (KxQEnv::getIt()->isShuttingDown())
    FWEToolkitInitializer::getIt()->cancelPendingConnections();
}

// Widgets

KxQCheckToolButton *FWEToolBarRobotServer::targetButton(int target) const
{
  if (target < 0 || target >= FWEFileFormats::TARGET_COUNT)
    return nullptr;
  return myTargetButtons[target];
}

KxQCheckToolButton *FWEToolBarRobotServer::createTargetButton(int target, const QString &text,
                                                              const QString &toolTip,
                                                              const QString &checkToolTip,
                                                              const char *clickSlot,
                                                              const char *toggleSlot)
{
  KxQCheckToolButton *button = new KxQCheckToolButton(text, this);
  button->setObjectName(text + QStringLiteral("TargetButton"));
  button->setAutoCheckOnClick(false);
  button->setToolButtonToolTip(toolTip);
  button->setCheckBoxToolTip(checkToolTip);
  button->setOn(myRemoteTargetPrefs == nullptr || myRemoteTargetPrefs->isTargetSelected(target));
  button->setToolButtonEnabled(false);
  button->setProperty(TARGET_PROPERTY, target);
  KxQEnv *env = KxQEnv::getIt();
  const QString base = QString::fromLatin1(ourTargetIconBases[target]);
  const QIcon outline = env->icon(base + QStringLiteral("_outline.png"), CONNECT_ICONS);
  const QIcon plain = env->icon(base + QStringLiteral(".png"), CONNECT_ICONS);
  const QIcon open = env->icon(base + QStringLiteral("_open.png"), CONNECT_ICONS);
  // Icon index: check box on (2) plus window open (1).
  button->setIcon(outline, 0);
  button->setIcon(open, 1);
  button->setIcon(plain, 2);
  button->setIcon(open, 3);
  connect(button, SIGNAL(customContextMenuRequested(QPoint)), this,
          SLOT(handleTargetCustomContextMenuRequested(QPoint)));
  connect(button, SIGNAL(clicked()), this, clickSlot);
  connect(button, SIGNAL(toggled(bool)), this, toggleSlot);
  myTargetButtons[target] = button;
  addTool(button);
  return button;
}

void FWEToolBarRobotServer::equalizeTargetButtonWidths()
{
  int widest = 0;
  for (KxQCheckToolButton *button : myTargetButtons)
  {
    if (button == nullptr)
      continue;
    button->setFixedWidth(QWIDGETSIZE_MAX);
    button->setMinimumWidth(0);
    button->adjustSize();
    widest = std::max(widest, button->sizeHint().width());
  }
  for (KxQCheckToolButton *button : myTargetButtons)
    if (button != nullptr)
      button->setFixedWidth(widest);
}

bool FWEToolBarRobotServer::isLoginDialogDisplayed()
{
  return myIsLoginDialogDisplayed;
}

void FWEToolBarRobotServer::showStatus(const QString &message)
{
  if (!myMainWindow.isNull() && myMainWindow->statusBar() != nullptr)
    myMainWindow->statusBar()->showMessage(message);
}

void FWEToolBarRobotServer::clearStatus()
{
  if (!myMainWindow.isNull() && myMainWindow->statusBar() != nullptr)
    myMainWindow->statusBar()->clearMessage();
}

bool FWEToolBarRobotServer::eventFilter(QObject *watched, QEvent *event)
{
  const bool isBox = myServerComboBox != nullptr &&
                     (watched == myServerComboBox || watched == myServerComboBox->lineEdit());
  if (isBox && event->type() == QEvent::KeyPress)
  {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && myCurrentRobotId == KxQ::NULL_ROBOT_ID &&
        myConnectButton != nullptr)
    {
      myConnectButton->animateClick(100);
      return true;
    }
  }
  else if (isBox && event->type() == QEvent::FocusIn &&
           myServerComboBox->currentText() == myPlaceholder &&
           myServerComboBox->lineEdit() != nullptr)
  {
    QTimer::singleShot(0, myServerComboBox->lineEdit(), &QLineEdit::selectAll);
  }
  return KxQToolBar::eventFilter(watched, event);
}

void FWEToolBarRobotServer::showEvent(QShowEvent *event)
{
  KxQToolBar::showEvent(event);
  if (myIsFirstShow && myServerComboBox != nullptr)
  {
    myIsFirstShow = false;
    myServerComboBox->setFocus(Qt::OtherFocusReason);
  }
}

// Server text and the current robot

void FWEToolBarRobotServer::handleServerActivated(const QString &text)
{
  updateCurrentRobot(text);
  activateWindow(myCurrentRobotId, -1);
}

void FWEToolBarRobotServer::handleServerTextChanged(const QString &text)
{
  if (text != myPlaceholder)
    updateCurrentRobot(text);
}

void FWEToolBarRobotServer::handlePrefsChanged()
{
  if (myServerComboBox == nullptr || myServerUserPrefs == nullptr)
    return;
  for (const QString &entry : myServerUserPrefs->getHistory())
  {
    if (myServerComboBox->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
      continue;
    qDebug() << "FWEToolBarRobotServer::handlePrefsChanged() from history comboBox insert item="
             << entry;
    myServerComboBox->addItem(entry);
  }
  const QString current = myServerUserPrefs->getCurrent();
  if (current.isEmpty())
    return;
  if (myServerComboBox->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
  {
    qDebug() << "FWEToolBarRobotServer::handlePrefsChanged() comboBox insert item=" << current;
    myServerComboBox->addItem(current);
  }
  if (myServerComboBox->currentText() != current)
    myServerComboBox->setEditText(current);
}

void FWEToolBarRobotServer::removeServerPlaceholder()
{
  if (myServerComboBox == nullptr)
    return;
  const int index =
      myServerComboBox->findText(myPlaceholder, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0)
  {
    // The edit text stays: it is what the user is connecting to.
    const QString text = myServerComboBox->currentText();
    const QSignalBlocker blocker(myServerComboBox);
    myServerComboBox->removeItem(index);
    myServerComboBox->setEditText(text);
  }
}

void FWEToolBarRobotServer::updateCurrentRobot(const QString &serverText)
{
  KxQEnv *env = KxQEnv::getIt();
  int robotId = KxQ::NULL_ROBOT_ID;
  if (!serverText.isEmpty())
  {
    QList<int> ids;
    for (int id : env->robotIds(false))
    {
      KxQRobotToolkit *toolkit = env->getRobotToolkit(id);
      if (toolkit != nullptr && toolkit->robotName() == serverText)
        ids.append(id);
    }
    if (ids.size() > 1)
      qDebug() << "FWEToolBarRobotServer::updateCurrentRobot()" << serverText
               << "multiple IDs found, total count =" << ids.size();
    int oldest = KxQ::NULL_ROBOT_ID;
    for (int i = ids.size() - 1; i >= 0; --i)
    {
      const int id = ids.at(i);
      KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
      if (toolkit == nullptr)
      {
        qDebug() << "FWEToolBarRobotServer::updateCurrentRobot() null toolkit found for id =" << id;
        continue;
      }
      oldest = id;
      if (toolkit->isConnected())
      {
        if (i != ids.size() - 1)
          qDebug()
              << "FWEToolBarRobotServer::updateCurrentRobot() earlier connected robot found, id ="
              << id;
        robotId = id;
        break;
      }
    }
    if (robotId == KxQ::NULL_ROBOT_ID)
      robotId = oldest;
    KxQRobotToolkit *toolkit =
        robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
    if (toolkit == nullptr ||
        (!toolkit->isConnected() && !FWERobotRestartManager::getIt()->isRobotRestarting(robotId)))
      robotId = KxQ::NULL_ROBOT_ID;
  }
  setCurrentRobot(robotId, serverText);
  if (myCurrentRobotId != KxQ::NULL_ROBOT_ID && myServerUserPrefs != nullptr)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myCurrentRobotId);
    if (toolkit != nullptr && !toolkit->isSubRobot() &&
        myServerUserPrefs->getCurrent() != serverText)
    {
      myServerUserPrefs->setCurrent(serverText);
      myServerUserPrefs->saveState();
    }
  }
  updateTargetButtons(myCurrentRobotId);
}

void FWEToolBarRobotServer::refreshCurrentRobot()
{
  if (myServerComboBox == nullptr)
  {
    qDebug() << "FWEToolBarRobotServer::refreshCurrentRobot"
             << "null server combo";
    return;
  }
  const QString text = myServerComboBox->currentText();
  updateCurrentRobot(text == myPlaceholder ? QString() : text);
}

bool FWEToolBarRobotServer::isCurrentRobotCandidate(int robotId)
{
  if (robotId == myCurrentRobotId || myServerComboBox == nullptr)
    return true;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  // A robot already gone is looked at again.
  if (toolkit == nullptr)
    return true;
  const QString text = myServerComboBox->currentText();
  return text != myPlaceholder && !text.isEmpty() && toolkit->robotName() == text;
}

void FWEToolBarRobotServer::setCurrentRobot(int robotId, const QString &serverText)
{
  myCurrentRobotId = robotId;
  if (myConnectButton == nullptr)
    return;
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    myConnectButton->setText(tr("Dis&connect"));
    myConnectButton->setIcon(myDisconnectIcon);
    myConnectButton->setToolTip(
        KxQ::plainToolTip(tr("Close %1's windows and disconnect").arg(serverText)));
  }
  else
  {
    myConnectButton->setText(tr("&Connect"));
    myConnectButton->setIcon(myConnectIcon);
    myConnectButton->setToolTip(serverText.isEmpty()
                                    ? tr("Connect to the server")
                                    : KxQ::plainToolTip(tr("Connect to %1").arg(serverText)));
  }
}

// Connect and disconnect

void FWEToolBarRobotServer::handleConnectClicked()
{
  if (!KXQ_ASSERT_TEXT((myConnectButton != NULL) && (myServerComboBox != NULL),
                       "(myConnectButton != NULL) && (myServerComboBox != NULL)", UNIT))
    return;
  KxQEnv *env = KxQEnv::getIt();
  qDebug() << "FWEToolBarRobotServer::handleConnectClicked()"
           << "button label = " << myConnectButton->text() << "robot id = " << myCurrentRobotId
           << "robot name = " << env->robotName(myCurrentRobotId);
  QWidget *parent = myMainWindow.data();
  const QString appName = env->appName();

  if (myCurrentRobotId != KxQ::NULL_ROBOT_ID)
  {
    // Disconnect: the robot's windows close, then the connection.
    const int robotId = myCurrentRobotId;
    const QString name = env->robotName(robotId);
    myIsDisconnecting = true;
    const int openCount = name.isEmpty() ? 0 : countOpenWindows(name, robotId);
    qDebug() << "FWEToolBarRobotServer::handleConnectClicked() robot " << name << "[" << robotId
             << "] has openWindowCount =" << openCount;
    FWERobotRestartManager *restarts = FWERobotRestartManager::getIt();
    if ((!name.isEmpty() && restarts->isServerRestarting(name)) ||
        restarts->isRobotReconnecting(robotId, -1))
      qDebug() << "FWEToolBarRobotServer::handleConnectClicked() robot " << name << "[" << robotId
               << "] is restarting";
    if (!name.isEmpty())
      restarts->removeRestartingRobot(name);
    restarts->removeReconnectingRobot(robotId);
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr)
      toolkit->setUserDisconnectPending(true);
    else
    {
      qDebug() << "FWEToolBarRobotServer::handleConnectClicked() robot " << name << "[" << robotId
               << "] has null toolkit";
      clearShutdownRobot(robotId);
    }
    if (openCount > 0)
    {
      for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
      {
        FWEEditWindow *window = targetWindow(robotId, target);
        if (window != nullptr && window->isSaveInProgress())
          qDebug() << "FWEToolbarRobotServer::handleConnectClicked()" << window->editWindowName()
                   << "save-in-progress";
      }
      // The windows' owners are looked up once: a fleet's thousand robots
      // each asked under every kind walked every robot each time.
      const WindowOwners owners = windowOwners();
      if (toolkit != nullptr && toolkit->isCentralServer())
      {
        KxQSubRobotListData *list = toolkit->getSubRobotListData();
        const int count = list != nullptr ? list->robotServerInfoCount() : 0;
        for (int i = 0; i < count; ++i)
        {
          const int subId = env->subRobotId(list->robotServerInfo(i).displayName(), robotId);
          if (subId == KxQ::NULL_ROBOT_ID)
            continue;
          for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
            requestTargetClose(subId, target, owners);
        }
      }
      for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
        requestTargetClose(robotId, target, owners);
      closeOtherWindows(robotId);
    }
    else if (!name.isEmpty())
      shutdownRobot(name);
    else
      shutdownRobot(robotId);
    myIsDisconnecting = false;
    clearStatus();
    setEnabled(true);
    return;
  }

  const QString text = myServerComboBox->currentText().simplified();
  if (text.isEmpty() || text.compare(myPlaceholder, Qt::CaseInsensitive) == 0)
  {
    QMessageBox::information(
        parent, appName,
        tr("Please enter the name or IP address of your robot or %1 in the Server box.")
            .arg(env->centralServerName()),
        QMessageBox::Ok);
    return;
  }
  QString host = text;
  const int colon = text.indexOf(QLatin1Char(':'));
  if (colon >= 0)
  {
    host = text.left(colon);
    const QString portText = text.mid(colon + 1);
    // An unsigned decimal number that is a port: 1 to 65535; a larger one
    // would wrap to another port.
    static const QRegExp digits(QStringLiteral("^[0-9]+$"));
    bool ok = digits.exactMatch(portText);
    const uint port = ok ? portText.toUInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535)
    {
      QMessageBox::information(
          parent, appName, tr("'%1' is not a valid server port.").arg(portText), QMessageBox::Ok);
      return;
    }
  }
  QString hostDigits = host;
  hostDigits.remove(QLatin1Char('.'));
  static const QRegExp onlyDigits(QStringLiteral("^[0-9]*$"));
  if (onlyDigits.exactMatch(hostDigits))
  {
    QHostAddress address;
    if (!address.setAddress(host))
    {
      QMessageBox::information(parent, appName, tr("'%1' is not a valid IP address.").arg(host),
                               QMessageBox::Ok);
      return;
    }
  }
  else
  {
    QUrl url;
    url.setHost(host, QUrl::DecodedMode);
    if (!url.isValid() || url.host().isEmpty())
    {
      QMessageBox::information(parent, appName, tr("'%1' is not a valid host name.").arg(host),
                               QMessageBox::Ok);
      return;
    }
  }

  myLastConnectText = text;
  removeServerPlaceholder();
  if (myServerComboBox->currentText() != text)
  {
    const QSignalBlocker blocker(myServerComboBox);
    myServerComboBox->setEditText(text);
  }
  FWEToolkitInitializer *initializer = FWEToolkitInitializer::getIt();
  initializer->setInitStatusTarget(this);
  const KxQUserInfo userInfo{QString(), QString()};
  const KxQRobotServerInfo serverInfo(text);

  QPointer<FWEToolBarRobotServer> self(this);
  setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setEscCancelEnabled(true);
  myIsOpeningWindows = true;
  const int robotId = initializer->connectToServer(userInfo, serverInfo);
  if (self.isNull())
  {
    QApplication::restoreOverrideCursor();
    return;
  }
  setEscCancelEnabled(false);
  QApplication::restoreOverrideCursor();
  initializer->setInitStatusTarget(nullptr);

  if (env->isShuttingDown())
    initializer->cancelPendingConnections();
  else if (robotId != KxQ::NULL_ROBOT_ID)
  {
    if (myServerComboBox->findText(myLastConnectText, Qt::MatchExactly | Qt::MatchCaseSensitive) <
        0)
    {
      qDebug() << "FWEToolBarRobotServer::handleConnectClicked()comboBox insert item="
               << myLastConnectText;
      const QSignalBlocker blocker(myServerComboBox);
      const QString shown = myServerComboBox->currentText();
      myServerComboBox->addItem(myLastConnectText);
      QStringList entries;
      for (int i = 0; i < myServerComboBox->count(); ++i)
        entries.append(myServerComboBox->itemText(i));
      KxQ::sortLocaleAware(&entries);
      myServerComboBox->clear();
      myServerComboBox->addItems(entries);
      myServerComboBox->setCurrentIndex(
          myServerComboBox->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
      myServerComboBox->setEditText(shown);
    }
    refreshCurrentRobot();
    onNewConnectionInitialized(robotId);
    if (!isAnyTargetChecked())
      showConnectWindowMessage(robotId);
  }
  else
    myIsOpeningWindows = false;
  setEnabled(true);
}

void FWEToolBarRobotServer::onNewConnectionInitialized(int robotId)
{
  Q_UNUSED(robotId);
  if (myCurrentRobotId == KxQ::NULL_ROBOT_ID)
  {
    myIsOpeningWindows = false;
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myCurrentRobotId);
  if (toolkit == nullptr)
  {
    myIsOpeningWindows = false;
    return;
  }
  handleRobotConnectionChanged(myCurrentRobotId, toolkit->isConnected());
  if (toolkit->isInit())
    checkRobotToolkitInitialized(toolkit->robotId());
  else
    connect(toolkit, SIGNAL(initialized()), this, SLOT(handleRobotToolkitInitialized()),
            Qt::UniqueConnection);
}

void FWEToolBarRobotServer::handleConnectIconTimeout() {}

void FWEToolBarRobotServer::setEscCancelEnabled(bool isEnabled)
{
  if (isEnabled == myIsEscCancelEnabled)
    return;
  myIsEscCancelEnabled = isEnabled;
  if (isEnabled)
  {
    if (myEscCancelFilter == nullptr)
      myEscCancelFilter = new FWEEscCancelConnectFilter(this);
    if (!myMainWindow.isNull())
      myMainWindow->installEventFilter(myEscCancelFilter);
  }
  else if (myEscCancelFilter != nullptr && !myMainWindow.isNull())
    myMainWindow->removeEventFilter(myEscCancelFilter);
}

void FWEToolBarRobotServer::shutdownRobot(int robotId)
{
  qDebug() << "FWEToolBarRobotServer::shutdownRobot robotId=" << robotId;
  qDebug() << "FWEToolBarRobotServer::shutdownRobot() robotId = " << robotId;
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr)
  {
    // A connection ended on purpose is not reconnected behind the user.
    FWERobotRestartManager *restarts = FWERobotRestartManager::getIt();
    if (!toolkit->robotName().isEmpty())
      restarts->removeRestartingRobot(toolkit->robotName());
    restarts->removeReconnectingRobot(robotId);
    toolkit->setUserDisconnectPending(true);
    FWEToolkitInitializer::getIt()->shutdownToolkit(toolkit);
  }
  else
    qDebug() << "FWEToolBarRobotServer::shutdownRobot() null toolkit for robotId = " << robotId;
  clearShutdownRobot(robotId);
}

void FWEToolBarRobotServer::shutdownRobot(const QString &robotName)
{
  qDebug() << "FWEToolBarRobotServer::shutdownRobot robotName==" << robotName;
  KxQEnv *env = KxQEnv::getIt();
  for (int id : env->robotIds(false))
  {
    KxQRobotToolkit *toolkit = env->getRobotToolkit(id);
    if (toolkit != nullptr && toolkit->robotName() == robotName)
      shutdownRobot(id);
  }
}

void FWEToolBarRobotServer::clearShutdownRobot(int robotId)
{
  qDebug() << "FWEToolBarRobotServer::clearShutdownRobot robotId=" << robotId;
  if (robotId != myCurrentRobotId)
    return;
  myCurrentRobotId = KxQ::NULL_ROBOT_ID;
  refreshCurrentRobot();
  clearStatus();
}

// Status display of the toolkit initializer

void FWEToolBarRobotServer::handleStatusMessageChanged(QString message)
{
  qDebug() << "FWEMainWindow status: " << message;
  showStatus(message);
}

int FWEToolBarRobotServer::rejectionCode(KxQRobotToolkit *toolkit)
{
  if (toolkit == nullptr)
    return 0;
  // The exit code of a refused login: 1 user or password, 4 version.
  const int code = toolkit->exitErrorCode();
  return code == 1 || code == 4 ? code : 0;
}

void FWEToolBarRobotServer::handleErrorMessageChanged(QString message)
{
  showStatus(message);
  KxQRobotToolkit *toolkit = qobject_cast<KxQRobotToolkit *>(sender());
  if (toolkit == nullptr || toolkit->robotId() == KxQ::NULL_ROBOT_ID)
    return;
  const int robotId = toolkit->robotId();
  const QString name = toolkit->robotName();
  const int code = rejectionCode(toolkit);
  FWERobotRestartManager *restarts = FWERobotRestartManager::getIt();
  if (code == 4)
  {
    qDebug("FWEToolBarRobotServer::handleErrorMessageChanged() Aborting robot %s[%i], invalid "
           "protocol",
           utf8(name).constData(), robotId);
    FWEToolkitInitializer::getIt()->abortWait();
    restarts->removeReconnectingRobot(robotId);
  }
  bool isRaise = true;
  if (restarts->isRobotReconnecting(robotId, -1))
  {
    if (!name.isEmpty() && restarts->findRestartingRobotId(name) != 0 &&
        countOpenWindows(name, 0) == 0)
    {
      qDebug("FWEToolBarRobotServer::handleErrorMessageChanged() Not notifying of robot in "
             "restart %s[%i]",
             utf8(name).constData(), robotId);
      return;
    }
    isRaise = false;
  }
  if (code == 1)
  {
    qDebug("FWEToolBarRobotServer::handleErrorMessageChanged() Robot %s[%i] requires a password",
           utf8(name).constData(), robotId);
    return;
  }
  const Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
  if (toolkit->isSubRobot() || code != 4)
  {
    QMessageBox *box = name.isEmpty() ? nullptr : findMessageBox(name);
    if (box != nullptr)
      box->setText(message);
    else
    {
      if (message.isEmpty() || name.isEmpty())
        return;
      box = new QMessageBox(QMessageBox::Warning, KxQEnv::getIt()->appName(), message,
                            QMessageBox::Cancel, myMainWindow.data(), flags);
      box->setObjectName(QStringLiteral("connectMessageBox"));
      // Robot texts are shown as they are.
      KxQ::showAsPlainText(box);
      box->setModal(false);
      box->setEscapeButton(QMessageBox::Cancel);
      connect(box, &QMessageBox::buttonClicked, this,
              &FWEToolBarRobotServer::handleConnectMessageBoxButtonClicked);
      addMessageBox(name, box);
    }
    setBoxRobotProperties(robotId, box);
    QApplication::restoreOverrideCursor();
    if (isRaise && (!toolkit->isSubRobot() || robotId == KxQEnv::getIt()->currentRobotId()))
      KxQ::showDialog(box);
    return;
  }
  qDebug("FWEToolBarRobotServer::handleErrorMessageChanged() Robot %s[%i] is using an "
         "incompatible version of ZORM",
         utf8(name).constData(), robotId);
  QMessageBox *box = new QMessageBox(QMessageBox::Warning, KxQEnv::getIt()->appName(), message,
                                     QMessageBox::Ok, myMainWindow.data(), flags);
  box->setObjectName(QStringLiteral("versionMessageBox"));
  KxQ::showAsPlainText(box);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setEscapeButton(QMessageBox::Ok);
  box->show();
}

void FWEToolBarRobotServer::reset()
{
  clearStatus();
}

void FWEToolBarRobotServer::clear()
{
  clearStatus();
}

FWERobotLoginDialog *FWEToolBarRobotServer::loginDialog() const
{
  return myLoginDialog.data();
}

QMessageBox *FWEToolBarRobotServer::messageBox(const QString &robotName) const
{
  return myMessageBoxes.value(robotName).data();
}

QMessageBox *FWEToolBarRobotServer::findMessageBox(const QString &robotName)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(robotName), "!KxQ::isStringEmpty(robotName)", UNIT))
    return nullptr;
  return myMessageBoxes.value(robotName).data();
}

void FWEToolBarRobotServer::addMessageBox(const QString &robotName, QMessageBox *box)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(robotName) && (box != NULL),
                       "!KxQ::isStringEmpty(robotName) && (box != NULL)", UNIT))
    return;
  removeMessageBox(robotName);
  myMessageBoxes.insert(robotName, box);
}

void FWEToolBarRobotServer::removeMessageBox(const QString &robotName)
{
  auto it = myMessageBoxes.find(robotName);
  if (it == myMessageBoxes.end())
    return;
  QPointer<QMessageBox> box = it.value();
  myMessageBoxes.erase(it);
  if (!box.isNull())
  {
    box->close();
    box->deleteLater();
  }
}

void FWEToolBarRobotServer::setBoxRobotProperties(int robotId, QMessageBox *box)
{
  if (box == nullptr)
    return;
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  const QString name = toolkit != nullptr ? toolkit->robotName() : QString();
  box->setProperty(ROBOT_ID_PROPERTY, robotId);
  box->setProperty(ROBOT_NAME_PROPERTY, name);
  box->setProperty(SUB_ROBOT_PROPERTY, toolkit != nullptr && toolkit->isSubRobot());
  box->setProperty(RESTART_ID_PROPERTY,
                   name.isEmpty() ? 0
                                  : FWERobotRestartManager::getIt()->findRestartingRobotId(name));
}

void FWEToolBarRobotServer::handleConnectMessageBoxButtonClicked(QAbstractButton *button)
{
  Q_UNUSED(button);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  myIsOpeningWindows = false;
  QMessageBox *box = qobject_cast<QMessageBox *>(sender());
  const int robotId = box != nullptr ? box->property(ROBOT_ID_PROPERTY).toInt() : 0;
  if (robotId == KxQ::NULL_ROBOT_ID)
  {
    QApplication::restoreOverrideCursor();
    return;
  }
  const QString name = box->property(ROBOT_NAME_PROPERTY).toString();
  const int restartId = box->property(RESTART_ID_PROPERTY).toInt();
  setEscCancelEnabled(false);
  if (!name.isEmpty())
    removeMessageBox(name);
  if (!name.isEmpty() && countOpenWindows(name, 0) > 0 && !myServerActions.isNull())
  {
    qDebug("FWEToolBarRobotServer::handleConnectMessageBoxButtonClicked() Found open windows for "
           "robot %s[%i], treating as disconnect",
           utf8(name).constData(), restartId);
    FWERobotRestartManager::getIt()->removeRestartingRobot(name);
    myServerActions->handleRobotDisconnected(restartId, true);
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr)
  {
    // A cancelled attempt is not reconnected behind the user either.
    FWERobotRestartManager *restarts = FWERobotRestartManager::getIt();
    if (!name.isEmpty())
      restarts->removeRestartingRobot(name);
    restarts->removeReconnectingRobot(robotId);
    showStatus(tr("Cancelling %1").arg(toolkit->robotName()));
    if (toolkit->isShuttingDown())
      QApplication::restoreOverrideCursor();
    else
      FWEToolkitInitializer::getIt()->shutdownToolkit(toolkit);
  }
  QApplication::restoreOverrideCursor();
}

void FWEToolBarRobotServer::handleRobotToolkitShutdown(int robotId, QString robotName)
{
  QMessageBox *box = robotName.isEmpty() ? nullptr : myMessageBoxes.value(robotName).data();
  if (box != nullptr && box->property(ROBOT_ID_PROPERTY).toInt() == robotId)
    removeMessageBox(robotName);
  clearShutdownRobot(robotId);
}

bool FWEToolBarRobotServer::handleInvalidUserInfo(int robotId)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  const QString name = KxQEnv::getIt()->robotName(robotId);
  if (!name.isEmpty())
    removeMessageBox(name);
  QApplication::restoreOverrideCursor();
  refreshCurrentRobot();

  auto *client = qobject_cast<KxQClientRobotToolkit *>(toolkit);
  QString server = client != nullptr ? client->fullServerHostName() : name;
  QPointer<FWERobotLoginDialog> dialog =
      client != nullptr ? FWERobotLoginDialog::findConnectingDialog(client->serverHostName())
                        : nullptr;
  if (dialog.isNull())
  {
    if (myLoginDialog.isNull())
      myLoginDialog = new FWERobotLoginDialog(KxQEnv::getIt()->appName(),
                                              FWERobotLoginDialog::NO_REQUIRED_FEATURE, nullptr,
                                              myUserNamePrefs.data(), myServerUserPrefs.data(),
                                              myMainWindow.data(), "connectLoginDialog");
    dialog = myLoginDialog;
  }
  if (!KXQ_ASSERT_TEXT(!dialog.isNull(), "loginDialog != nullptr", UNIT))
    return false;

  dialog->clear();
  if (myServerComboBox != nullptr)
    dialog->setSelectedRobotServer(server);
  dialog->setRobotServerEnabled(false);
  clear();
  myIsLoginDialogDisplayed = true;
  if (myServerComboBox != nullptr)
    emit loginDialogDisplayedChanged(name);
  // The refused connection goes; the dialog makes its own.
  if (toolkit != nullptr)
    toolkit->shutdown();
  dialog->setFocusOnShow(true);
  dialog->show();

  // The wait ends when the dialog is done or gone.
  int result = QDialog::Rejected;
  bool isGone = false;
  {
    QEventLoop loop;
    connect(dialog.data(), &QDialog::finished, &loop, &QEventLoop::quit);
    connect(dialog.data(), &QObject::destroyed, &loop,
            [&loop, &isGone]
            {
              isGone = true;
              loop.quit();
            });
    if (!dialog.isNull() && dialog->isVisible())
      loop.exec();
  }
  if (!dialog.isNull() && !isGone)
    result = dialog->result();
  refreshCurrentRobot();
  QCoreApplication::processEvents();

  if (myIsLoginDialogDisplayed)
  {
    myIsLoginDialogDisplayed = false;
    if (myServerComboBox != nullptr)
      emit loginDialogDisplayedChanged(name);
    if (result == QDialog::Accepted && !dialog.isNull() && dialog->followUpAction() == nullptr)
    {
      myIsOpeningWindows = true;
      onNewConnectionInitialized(myCurrentRobotId);
    }
  }
  return true;
}

// Window buttons

void FWEToolBarRobotServer::handleConfigToggled(bool isOn)
{
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->setTargetSelected(FWEFileFormats::CONFIG_TARGET, isOn);
}

void FWEToolBarRobotServer::handleMapToggled(bool isOn)
{
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->setTargetSelected(FWEFileFormats::MAP_TARGET, isOn);
}

void FWEToolBarRobotServer::handlePortalisToggled(bool isOn)
{
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->setTargetSelected(FWEFileFormats::PORTALIS_TARGET, isOn);
}

void FWEToolBarRobotServer::handleFleetToggled(bool isOn)
{
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->setTargetSelected(FWEFileFormats::UNKNOWN_TARGET, isOn);
}

void FWEToolBarRobotServer::handleConfigClicked()
{
  setTargetOn(FWEFileFormats::CONFIG_TARGET, true);
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->setCurrentTarget(FWEFileFormats::CONFIG_TARGET);
  checkShowConfig(myCurrentRobotId, false);
}

void FWEToolBarRobotServer::handleMapClicked()
{
  setTargetOn(FWEFileFormats::MAP_TARGET, true);
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->setCurrentTarget(FWEFileFormats::MAP_TARGET);
  checkShowMap(myCurrentRobotId, false);
}

void FWEToolBarRobotServer::handlePortalisClicked()
{
  setTargetOn(FWEFileFormats::PORTALIS_TARGET, true);
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->setCurrentTarget(FWEFileFormats::PORTALIS_TARGET);
  checkShowPortalis(myCurrentRobotId, false);
}

void FWEToolBarRobotServer::handleFleetClicked()
{
  setTargetOn(FWEFileFormats::UNKNOWN_TARGET, true);
  if (myRemoteTargetPrefs != nullptr)
    myRemoteTargetPrefs->setCurrentTarget(FWEFileFormats::UNKNOWN_TARGET);
  checkShowFleet(myCurrentRobotId, false);
}

void FWEToolBarRobotServer::setTargetOn(int target, bool isOn)
{
  if (!KXQ_ASSERT_TEXT((target >= 0) && (target < FWEFileFormats::TARGET_COUNT),
                       "(target >= 0) && (target < FWEFileFormats::TARGET_COUNT)", UNIT))
    return;
  KxQCheckToolButton *button = myTargetButtons[target];
  if (!KXQ_ASSERT_TEXT(button != NULL, "myTargetButtons[target] != NULL", UNIT))
    return;
  if (button->isAutoCheckOnClick() && button->isOn() != isOn)
  {
    button->setOn(isOn);
    button->update();
  }
}

bool FWEToolBarRobotServer::isWindowTarget(int target)
{
  return target == FWEFileFormats::UNKNOWN_TARGET || target == FWEFileFormats::CONFIG_TARGET ||
         target == FWEFileFormats::MAP_TARGET || target == FWEFileFormats::PORTALIS_TARGET;
}

namespace
{
/// Whether the robot is in its start-up phase.
bool isInStartup(KxQRobotToolkit *toolkit)
{
  // A robot that reports its start-up state and has not reached running.
  KxQRobotStatusData *status = toolkit->getRobotStatusData();
  return status != nullptr && status->isStatusAvailable(KxQRobotStatusData::STARTUP_STATE) &&
         status->startupState() != KxQRobotStatusData::RUNNING;
}
} // namespace

void FWEToolBarRobotServer::checkShowSpecialWindow(int robotId, bool isOnConnect, int target,
                                                   const QString &format)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return;
  KxQCheckToolButton *button = myTargetButtons[target];
  if (button == nullptr || !button->isToolButtonEnabled() || (isOnConnect && !button->isOn()) ||
      myMainWindow.isNull())
    return;
  const QString name = toolkit->robotName();
  QString server = name;
  const int index =
      myServerComboBox != nullptr
          ? myServerComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive)
          : -1;
  if (index >= 0 && !myServerComboBox->itemData(index).toString().isEmpty())
    server = myServerComboBox->itemData(index).toString();
  myMainWindow->addRemoteEditSpecialWindow(server, format);
}

void FWEToolBarRobotServer::checkShowConfig(int robotId, bool isOnConnect)
{
  checkShowSpecialWindow(robotId, isOnConnect, FWEFileFormats::CONFIG_TARGET,
                         FWEFileFormats::CONFIG_FORMAT);
}

void FWEToolBarRobotServer::checkShowPortalis(int robotId, bool isOnConnect)
{
  checkShowSpecialWindow(robotId, isOnConnect, FWEFileFormats::PORTALIS_TARGET,
                         FWEFileFormats::PORTALIS_FORMAT);
}

void FWEToolBarRobotServer::checkShowFleet(int robotId, bool isOnConnect)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return;
  KxQCheckToolButton *button = myTargetButtons[FWEFileFormats::UNKNOWN_TARGET];
  if (button == nullptr || isInStartup(toolkit) || !button->isToolButtonEnabled() ||
      (isOnConnect && !button->isOn()) || myMainWindow.isNull())
    return;
  const QString name = toolkit->robotName();
  KxQEnv *env = KxQEnv::getIt();
  if (!toolkit->isCentralQueueAvailable())
  {
    // Names are the robot's own text: escaped for the rich text.
    KxQOptionalMessageBox::information(
        QStringLiteral("/fleetWindowNoQM"), myMainWindow.data(), env->appName(),
        tr("<p><nobr>The Fleet window has limited functionality for %1.</nobr></p><p>To access "
           "all of the Fleet window features, you must connect to a %2 or to a single robot "
           "running the Queuing Manager.  ZORM version 4.7 or later is required.</p>")
            .arg(name.toHtmlEscaped(), env->centralServerName().toHtmlEscaped()),
        tr("OK"));
  }
  myMainWindow->addRemoteEditSpecialWindow(name, FWEFileFormats::FLEET_FORMAT);
}

bool FWEToolBarRobotServer::isRobotCurrentMap(FWEEditWindow *window, int robotId)
{
  if (window == nullptr || !window->isRemoteFile() || myServerActions.isNull())
    return false;
  const QString name = KxQEnv::getIt()->robotName(robotId);
  FWEConfigChecker *checker = name.isEmpty() ? nullptr : myServerActions->getConfigChecker(name);
  if (checker == nullptr)
    return false;
  if (checker->configMapName().isEmpty())
    return window->isNew();
  return checker->isConfigMap(window->remoteFilePathName());
}

void FWEToolBarRobotServer::connectConfigChecker(const QString &robotName)
{
  if (myServerActions.isNull() || robotName.isEmpty())
    return;
  FWEConfigChecker *checker = myServerActions->getConfigChecker(robotName);
  if (checker == nullptr)
    return;
  disconnect(checker, nullptr, this, nullptr);
  connect(checker, SIGNAL(configMapNameChanged(QString)), this,
          SLOT(handleConfigMapNameChanged(QString)));
}

void FWEToolBarRobotServer::checkShowMap(int robotId, bool isOnConnect)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return;
  KxQCheckToolButton *button = myTargetButtons[FWEFileFormats::MAP_TARGET];
  if (button == nullptr || isInStartup(toolkit) || !button->isToolButtonEnabled() ||
      (isOnConnect && !button->isOn()) || myMainWindow.isNull())
    return;
  const QString name = toolkit->robotName();
  bool isEditable = true;
  QString mapName;
  FWEConfigChecker *checker = !myServerActions.isNull() && !name.isEmpty()
                                  ? myServerActions->getConfigChecker(name)
                                  : nullptr;
  if (checker != nullptr)
  {
    if (!checker->connectInitialized(this, SLOT(handleConfigCheckerInit(int))))
      return;
    isEditable = checker->isFilesSectionEditable();
    mapName = checker->configMapName();
    connectConfigChecker(name);
  }
  FWEEditWindow *existing = targetWindow(robotId, FWEFileFormats::MAP_TARGET);
  if (existing != nullptr)
  {
    if (isOnConnect)
      ++myPendingActivations;
    existing->setEnabled(true);
    myMainWindow->activateEditWindow(existing);
    return;
  }
  FWEEditWindow *window = nullptr;
  bool isOpened = false;
  if (mapName.isEmpty())
  {
    window = myMainWindow->addNewRemoteEditWindow(name, FWEFileFormats::MAP_FORMAT);
    QPointer<FWEEditWindow> guard(window);
    if (FWEEditMapWindow *mapWindow = qobject_cast<FWEEditMapWindow *>(window))
    {
      mapWindow->setEditable(false);
      mapWindow->setStartupMessage(1);
      QCoreApplication::processEvents();
      if (!guard.isNull() && !(toolkit->isCentralServer()))
        mapWindow->showRobot(robotId);
    }
    window = guard.data();
    isOpened = window != nullptr;
    isEditable = false;
  }
  else
    isOpened = myServerActions->openRemoteFile(robotId, name, mapName, &window, true, nullptr);
  if (!isOpened)
  {
    qDebug("FWEToolBarRobotServer::checkShowMap() error creating map window for %s",
           utf8(name).constData());
    return;
  }
  if (window != nullptr)
    window->setEditable(isEditable);
}

void FWEToolBarRobotServer::handleConfigCheckerInit(int robotId)
{
  const int preferred = myRemoteTargetPrefs != nullptr ? myRemoteTargetPrefs->currentTarget() : -1;
  const bool wasOpening = myIsOpeningWindows;
  myIsOpeningWindows = true;
  if (KxQRobotToolkit::getIt(robotId) != nullptr)
  {
    checkShowMap(robotId, true);
    checkShowFleet(robotId, true);
    if (preferred >= 0)
      activateWindow(robotId, preferred);
  }
  myIsOpeningWindows = wasOpening;
}

bool FWEToolBarRobotServer::closeConfigWindow(int robotId)
{
  return checkCloseWindow(robotId, FWEFileFormats::CONFIG_TARGET);
}

bool FWEToolBarRobotServer::closeMapWindow(int robotId)
{
  return checkCloseWindow(robotId, FWEFileFormats::MAP_TARGET);
}

bool FWEToolBarRobotServer::closePortalisWindow(int robotId)
{
  return checkCloseWindow(robotId, FWEFileFormats::PORTALIS_TARGET);
}

bool FWEToolBarRobotServer::closeFleetWindow(int robotId)
{
  return checkCloseWindow(robotId, FWEFileFormats::UNKNOWN_TARGET);
}

namespace
{
/// Asks the window's tab to close; the window may refuse.
void requestClose(FWEMainWindow *mainWindow, FWEEditWindow *window)
{
  QWidget *sub = nullptr;
  if (mainWindow != nullptr)
    sub = mainWindow->subWindowOf(window);
  QTimer::singleShot(0, sub != nullptr ? sub : static_cast<QWidget *>(window), &QWidget::close);
}
} // namespace

FWEToolBarRobotServer::WindowOwners FWEToolBarRobotServer::windowOwners()
{
  WindowOwners owners(FWEFileFormats::TARGET_COUNT);
  KxQEnv *env = KxQEnv::getIt();
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
    for (auto it = myTargetWindows[target].cbegin(); it != myTargetWindows[target].cend(); ++it)
    {
      if (it.value().isNull())
        continue;
      const QString name = env->robotName(it.key());
      if (!name.isEmpty())
        owners[target][name].append(it.key());
    }
  return owners;
}

bool FWEToolBarRobotServer::checkCloseWindow(int robotId, int target)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return false;
  if (!KXQ_ASSERT_TEXT((target >= 0) && (target < FWEFileFormats::TARGET_COUNT),
                       "(target >= 0) && (target < FWEFileFormats::TARGET_COUNT)", UNIT))
    return false;
  return requestTargetClose(robotId, target, windowOwners());
}

bool FWEToolBarRobotServer::requestTargetClose(int robotId, int target, const WindowOwners &owners)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return false;
  FWEEditWindow *window = targetWindow(robotId, target);
  if (window != nullptr)
  {
    qDebug() << "FWEToolBarRobotServer::checkCloseWindow()"
             << "requesting close window for robotId = " << robotId
             << "window = " << FWEFileFormats::toString(target);
    requestClose(myMainWindow.data(), window);
    return true;
  }
  qDebug() << "FWEToolBarRobotServer::checkCloseWindow()"
           << "did not find robot id entry for robotId = " << robotId;
  const QString name = KxQEnv::getIt()->robotName(robotId);
  if (name.isEmpty())
  {
    qDebug() << "FWEToolBarRobotServer::checkCloseWindow()"
             << "could not find robotName for robotId = " << robotId;
    return false;
  }
  // Only the robots of that name that have a window of the kind can
  // answer; the first of them, in id order, gets the request.
  for (int otherId : owners.value(target).value(name))
  {
    if (otherId == robotId)
      continue;
    qDebug() << "FWEToolBarRobotServer::checkCloseWindow()"
             << "found otherRobotId = " << otherId << "for robotName =" << name;
    FWEEditWindow *other = targetWindow(otherId, target);
    if (other != nullptr)
    {
      qDebug() << "FWEToolBarRobotServer::checkCloseWindow()"
               << "requesting close window for otherRobotId = " << otherId;
      requestClose(myMainWindow.data(), other);
      return true;
    }
  }
  return false;
}

bool FWEToolBarRobotServer::closeOtherWindows(int robotId)
{
  const QList<QPointer<FWEEditWindow>> windows = myOtherWindows.value(robotId);
  bool isAny = false;
  for (const QPointer<FWEEditWindow> &window : windows)
  {
    if (window.isNull())
      continue;
    requestClose(myMainWindow.data(), window.data());
    isAny = true;
  }
  return isAny;
}

bool FWEToolBarRobotServer::areCheckedWindowsOpen(int robotId)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return false;
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
  {
    KxQCheckToolButton *button = myTargetButtons[target];
    if (isWindowTarget(target) && button != nullptr && button->isOn() &&
        !hasTargetWindow(robotId, target))
      return false;
  }
  return true;
}

bool FWEToolBarRobotServer::isAnyTargetChecked()
{
  for (KxQCheckToolButton *button : myTargetButtons)
    if (button != nullptr && button->isOn())
      return true;
  return false;
}

void FWEToolBarRobotServer::showConnectWindowMessage(int robotId)
{
  if (!KxQOptionalMessageBox::isShowMessage(QStringLiteral("/connectWindowMsg")))
    return;
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  const QString robotText = toolkit != nullptr ? toolkit->robotDisplayName(true) : tr("the robot");
  if (myConnectWindowBox.isNull())
  {
    myConnectWindowBox = new KxQOptionalMessageBox(QStringLiteral("/connectWindowMsg"),
                                                   myMainWindow.data(), "connectWindowMessageBox");
    myConnectWindowBox->setWindowTitle(KxQEnv::getIt()->appName());
    myConnectWindowBox->setIcon(QMessageBox::Information);
    myConnectWindowBox->setButtonText(0, tr("OK"));
    myConnectWindowBox->setDefaultButton(0);
    myConnectWindowBox->setEscapeButton(0);
  }
  myConnectWindowBox->setTextFormat(Qt::RichText);
  // The robot's name is its own text: escaped for the rich text.
  myConnectWindowBox->setText(
      tr("<p>To edit the settings for %1, click a window button (Fleet, Config, Map, Portalis) in "
         "the main toolbar.</p>To automatically open the window when the Connect button is "
         "clicked, turn on the check box next to the window button.</p>")
          .arg(robotText.toHtmlEscaped()));
  myConnectWindowBox->show();
  myConnectWindowBox->raise();
}

void FWEToolBarRobotServer::updateTargetButtons(int robotId)
{
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  QString name = toolkit != nullptr ? toolkit->robotName() : QString();
  if (name.isEmpty())
  {
    const QString text = myServerComboBox != nullptr ? myServerComboBox->currentText() : QString();
    name = text.isEmpty() || text == myPlaceholder ? tr("the robot") : text;
  }
  if (KxQCheckToolButton *config = myTargetButtons[FWEFileFormats::CONFIG_TARGET])
  {
    const bool isEnabled = toolkit != nullptr &&
                           (toolkit->isCentralServer() ? toolkit->getServerConfigData() != nullptr
                                                       : toolkit->getConfigData() != nullptr);
    config->setToolButtonEnabled(isEnabled);
    config->setToolButtonToolTip(isEnabled ? tr("Display the Configuration Editor for %1").arg(name)
                                           : QString());
  }
  const bool isRobot = toolkit != nullptr && toolkit->isConnected() && !toolkit->isSubRobot();
  if (KxQCheckToolButton *map = myTargetButtons[FWEFileFormats::MAP_TARGET])
  {
    map->setToolButtonEnabled(isRobot);
    map->setToolButtonToolTip(isRobot ? tr("Display the Current Map for %1").arg(name) : QString());
  }
  if (KxQCheckToolButton *fleet = myTargetButtons[FWEFileFormats::UNKNOWN_TARGET])
  {
    // Only once the main window can open the fleet view.
    const bool isFleet =
        isRobot && FWEMainWindow::hasRemoteEditSpecialKind(FWEFileFormats::FLEET_FORMAT);
    fleet->setToolButtonEnabled(isFleet);
    fleet->setToolButtonToolTip(isFleet ? tr("Display the Current Fleet for %1").arg(name)
                                        : QString());
  }
  if (KxQCheckToolButton *web = myTargetButtons[FWEFileFormats::PORTALIS_TARGET])
  {
    web->setToolButtonEnabled(toolkit != nullptr);
    web->setToolButtonToolTip(tr("Display Portalis for %1").arg(name));
  }
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
    if (myTargetButtons[target] != nullptr)
      myTargetButtons[target]->setExtra(hasTargetWindow(robotId, target));
}

// Robot signals

void FWEToolBarRobotServer::handleRobotConnectionChanged(int id, bool isConnected)
{
  if (!KXQ_ASSERT_TEXT((myConnectButton != NULL) && (myServerComboBox != NULL),
                       "(myConnectButton != NULL) && (myServerComboBox != NULL)", UNIT))
    return;
  qDebug("FWEToolBarRobotServer::handleRobotConnectionChanged() robot %i isConnected %i", id,
         int(isConnected));
  if (!isConnected)
  {
    // Only a robot the server box can name changes the current robot: a
    // fleet's thousand robots going each walked every robot.
    if (isCurrentRobotCandidate(id))
      refreshCurrentRobot();
  }
  else if (sender() != nullptr)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
    if (toolkit != nullptr)
    {
      myIsOpeningWindows = true;
      if (toolkit->isInit())
        doRobotToolkitInitialized(id, false);
      else
        connect(toolkit, SIGNAL(initialized()), this, SLOT(handleExternalRobotToolkitInitialized()),
                Qt::UniqueConnection);
    }
    // As when one goes: a fleet's thousand robots arriving each walked
    // every robot.
    if (isCurrentRobotCandidate(id))
      refreshCurrentRobot();
  }
  else
  {
    qDebug("FWEToolBarRobotServer::handleRobotConnectionChanged() robot %i isConnected %i null "
           "sender",
           id, int(isConnected));
    refreshCurrentRobot();
  }
  if (isConnected)
  {
    const QString name = KxQEnv::getIt()->robotName(id);
    if (!name.isEmpty())
    {
      removeMessageBox(name);
      // Only robots this tool bar deals with get a configuration checker.
      if (id == myCurrentRobotId || countRobotWindows(id) > 0)
        connectConfigChecker(name);
    }
  }
}

void FWEToolBarRobotServer::handleRobotToolkitInitialized()
{
  KxQRobotToolkit *toolkit = qobject_cast<KxQRobotToolkit *>(sender());
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "toolkit != NULL", UNIT))
    return;
  disconnect(toolkit, SIGNAL(initialized()), this, SLOT(handleRobotToolkitInitialized()));
  checkRobotToolkitInitialized(toolkit->robotId());
}

void FWEToolBarRobotServer::handleExternalRobotToolkitInitialized()
{
  KxQRobotToolkit *toolkit = qobject_cast<KxQRobotToolkit *>(sender());
  const int robotId = toolkit != nullptr ? toolkit->robotId() : KxQ::NULL_ROBOT_ID;
  if (!KXQ_ASSERT_TEXT((robotId != KxQ::NULL_ROBOT_ID) && (toolkit != NULL),
                       "(robotId != KxQ::NULL_ROBOT_ID) && (toolkit != NULL)", UNIT))
    return;
  disconnect(toolkit, SIGNAL(initialized()), this, SLOT(handleExternalRobotToolkitInitialized()));
  if (toolkit->isSubRobot() && toolkit->centralServerId() == myCurrentRobotId)
    return;
  doRobotToolkitInitialized(robotId, false);
}

void FWEToolBarRobotServer::checkRobotToolkitInitialized(int robotId)
{
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (!KXQ_ASSERT_TEXT((robotId != KxQ::NULL_ROBOT_ID) && (toolkit != NULL),
                       "(robotId != KxQ::NULL_ROBOT_ID) && (toolkit != NULL)", UNIT))
    return;
  bool isOpen = true;
  FWERobotRestartManager *restarts = FWERobotRestartManager::getIt();
  if (restarts->isRobotReconnecting(robotId, -1))
  {
    const int restartId = restarts->findRestartingRobotId(toolkit->robotName());
    isOpen =
        (restartId == 0 || !areCheckedWindowsOpen(restartId)) && !areCheckedWindowsOpen(robotId);
  }
  doRobotToolkitInitialized(robotId, isOpen);
}

void FWEToolBarRobotServer::doRobotToolkitInitialized(int robotId, bool isOpenWindows)
{
  qDebug("FWEToolBarRobotServer::doRobotToolkitInitialized() robotId = %i, isOpenWindows = %i, "
         "currentRobotId = %i",
         robotId, int(isOpenWindows), myCurrentRobotId);
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  if (robotId == myCurrentRobotId)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr && toolkit->isSubRobot() && toolkit->centralServerId() == robotId)
      return;
    updateTargetButtons(robotId);
    myIsOpeningWindows = true;
    if (isOpenWindows)
    {
      QPointer<FWEToolBarRobotServer> self(this);
      checkShowFleet(robotId, true);
      if (!self.isNull())
        checkShowConfig(robotId, true);
      if (!self.isNull())
        checkShowMap(robotId, true);
      if (!self.isNull())
        checkShowPortalis(robotId, true);
      if (self.isNull())
        return;
    }
    myIsOpeningWindows = false;
    updateTargetButtons(robotId);
  }
  else
    // Another robot's windows are not opened here; activations are
    // followed again.
    myIsOpeningWindows = false;
}

void FWEToolBarRobotServer::handleConfigMapNameChanged(QString mapName)
{
  Q_UNUSED(mapName);
  FWEConfigChecker *checker = qobject_cast<FWEConfigChecker *>(sender());
  if (!KXQ_ASSERT_TEXT(checker != NULL, "configChecker != NULL", UNIT))
    return;
  const int robotId = checker->robotId();
  KxQCheckToolButton *mapButton = myTargetButtons[FWEFileFormats::MAP_TARGET];
  FWEEditWindow *current = targetWindow(robotId, FWEFileFormats::MAP_TARGET);
  if (qobject_cast<FWEEditMapWindow *>(current) != nullptr && !isRobotCurrentMap(current, robotId))
  {
    myTargetWindows[FWEFileFormats::MAP_TARGET].remove(robotId);
    myOtherWindows[robotId].append(current);
    if (mapButton != nullptr && robotId == myCurrentRobotId)
      mapButton->setExtra(false);
  }
  if (targetWindow(robotId, FWEFileFormats::MAP_TARGET) == nullptr)
  {
    QList<QPointer<FWEEditWindow>> &others = myOtherWindows[robotId];
    for (int i = 0; i < others.size(); ++i)
    {
      FWEEditWindow *window = others.at(i).data();
      if (window == nullptr || window->remoteTargetType() != FWEFileFormats::MAP_TARGET)
        continue;
      if (!KXQ_ASSERT_TEXT(qobject_cast<FWEEditMapWindow *>(window) != nullptr, "mapWindow != NULL",
                           UNIT))
        continue;
      if (!isRobotCurrentMap(window, robotId))
        continue;
      myTargetWindows[FWEFileFormats::MAP_TARGET].insert(robotId, window);
      others.removeAt(i);
      if (mapButton != nullptr && robotId == myCurrentRobotId)
        mapButton->setExtra(true);
      break;
    }
  }
  if (myIsOpeningWindows)
  {
    if (!myMainWindow.isNull())
      myMainWindow->notifyActiveWindowObservers();
    const int preferred =
        myRemoteTargetPrefs != nullptr ? myRemoteTargetPrefs->currentTarget() : -1;
    if (preferred >= 0)
      activateWindow(robotId, preferred);
    myIsOpeningWindows = false;
  }
}

void FWEToolBarRobotServer::handleTargetCustomContextMenuRequested(const QPoint &pos)
{
  KxQCheckToolButton *button = qobject_cast<KxQCheckToolButton *>(sender());
  if (!KXQ_ASSERT_TEXT(button != NULL, "toolButton != NULL", UNIT))
    return;
  const int target = button->property(TARGET_PROPERTY).toInt();
  if (!KXQ_ASSERT_TEXT((target >= 0) && (target < FWEFileFormats::TARGET_COUNT),
                       "(target >= 0) && (target < FWEFileFormats::TARGET_COUNT)", UNIT))
    return;
  if (!hasTargetWindow(myCurrentRobotId, target))
    return;
  if (myTargetPopupMenu == nullptr)
  {
    myTargetPopupMenu = new KxQPopupMenu(this, "targetPopupMenu");
    connect(myTargetPopupMenu, &QMenu::triggered, this,
            [this](QAction *action) { handleTargetPopupActivated(action->data().toInt()); });
  }
  else
    myTargetPopupMenu->clear();
  myTargetPopupMenu->setProperty(TARGET_PROPERTY, target);
  QAction *close = myTargetPopupMenu->addAction(tr("Close %1 Window").arg(button->text()));
  close->setData(1);
  myTargetPopupMenu->popup(button->mapToGlobal(pos));
}

void FWEToolBarRobotServer::handleTargetPopupActivated(int id)
{
  Q_UNUSED(id);
  if (!KXQ_ASSERT_TEXT(myTargetPopupMenu != NULL, "myTargetPopupMenu != NULL", UNIT))
    return;
  switch (myTargetPopupMenu->property(TARGET_PROPERTY).toInt())
  {
  case FWEFileFormats::UNKNOWN_TARGET:
    closeFleetWindow(myCurrentRobotId);
    break;
  case FWEFileFormats::CONFIG_TARGET:
    closeConfigWindow(myCurrentRobotId);
    break;
  case FWEFileFormats::MAP_TARGET:
    closeMapWindow(myCurrentRobotId);
    break;
  case FWEFileFormats::PORTALIS_TARGET:
    closePortalisWindow(myCurrentRobotId);
    break;
  case FWEFileFormats::SCAN_TARGET:
  case FWEFileFormats::OTHER_TARGET:
    break;
  default:
    KXQ_ASSERT_TEXT(false, "(target >= 0) && (target < FWEFileFormats::TARGET_COUNT)", UNIT);
  }
}

// Window bookkeeping

FWEEditWindow *FWEToolBarRobotServer::targetWindow(int robotId, int target)
{
  if (target < 0 || target >= FWEFileFormats::TARGET_COUNT)
    return nullptr;
  return myTargetWindows[target].value(robotId).data();
}

bool FWEToolBarRobotServer::hasTargetWindow(int robotId, int target)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return false;
  if (!KXQ_ASSERT_TEXT((target >= 0) && (target < FWEFileFormats::TARGET_COUNT),
                       "(target >= 0) && (target < FWEFileFormats::TARGET_COUNT)", UNIT))
    return false;
  return targetWindow(robotId, target) != nullptr;
}

int FWEToolBarRobotServer::countRobotWindows(int robotId)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return 0;
  int count = 0;
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
    if (targetWindow(robotId, target) != nullptr)
      ++count;
  for (const QPointer<FWEEditWindow> &window : myOtherWindows.value(robotId))
    if (!window.isNull())
      ++count;
  return count;
}

int FWEToolBarRobotServer::countOpenWindows(const QString &robotName, int robotId)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(robotName), "!KxQ::isStringEmpty(robotName)", UNIT))
    return 0;
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  const bool isSubRobot = toolkit != nullptr && toolkit->isSubRobot();
  int count = 0;
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
  {
    for (const QPointer<FWEEditWindow> &window : myTargetWindows[target])
    {
      if (window.isNull())
        continue;
      qDebug() << "FWEToolBarRobotServer::countOpenWindows by robotName=" << robotName
               << "robotId=" << robotId << " remoteRobotName=" << window->remoteRobotName()
               << " remoterobotId=" << window->remoteRobotId()
               << " type=" << FWEFileFormats::toString(target);
      if (window->remoteRobotName() == robotName)
        ++count;
      if (robotId != KxQ::NULL_ROBOT_ID && (isSubRobot || window->remoteRobotId() == robotId))
        ++count;
    }
  }
  for (const QList<QPointer<FWEEditWindow>> &list : myOtherWindows)
    for (const QPointer<FWEEditWindow> &window : list)
      if (!window.isNull() && window->remoteRobotName() == robotName)
        ++count;
  return count;
}

int FWEToolBarRobotServer::findOtherEditWindowRemoteRobotId(FWEEditWindow *window, bool isRemove)
{
  if (!KXQ_ASSERT_TEXT(window != NULL, "window != NULL", UNIT))
    return KxQ::NULL_ROBOT_ID;
  int found = KxQ::NULL_ROBOT_ID;
  for (auto it = myOtherWindows.begin(); it != myOtherWindows.end(); ++it)
  {
    const int index = it.value().indexOf(QPointer<FWEEditWindow>(window));
    if (index < 0)
      continue;
    if (found != KxQ::NULL_ROBOT_ID)
      qDebug("FWEToolBarRobotServer::findOtherEditWindowRemoteRobotId() multiple robot IDs (%i, "
             "%i) for %s",
             found, it.key(), utf8(window->editWindowName()).constData());
    found = it.key();
    if (isRemove)
      it.value().removeAt(index);
  }
  return found;
}

void FWEToolBarRobotServer::registerEditWindow(FWEEditWindow *window)
{
  if (!KXQ_ASSERT_TEXT(window != NULL, "editWindow != NULL", UNIT))
    return;
  const int robotId = window->findRemoteRobotId(true);
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  const int target = window->remoteTargetType();
  if (isWindowTarget(target))
  {
    FWEEditWindow *existing = targetWindow(robotId, target);
    if (existing != nullptr && existing != window)
      qDebug("FWEToolBarRobotServer::handleEditWindowAdded() %s window already exists for %s, "
             "overwriting",
             utf8(FWEFileFormats::toString(target)).constData(),
             utf8(KxQEnv::getIt()->robotName(robotId)).constData());
    myTargetWindows[target].insert(robotId, window);
  }
  else if (findOtherEditWindowRemoteRobotId(window, false) != KxQ::NULL_ROBOT_ID)
    qDebug("FWEToolBarRobotServer::handleEditWindowAdded() window %s already exists for %s",
           utf8(window->editWindowName()).constData(),
           utf8(KxQEnv::getIt()->robotName(robotId)).constData());
  else
    myOtherWindows[robotId].append(window);
  updateTargetButtons(myCurrentRobotId);
}

void FWEToolBarRobotServer::handleEditWindowAdded(QWidget *w)
{
  if (!KXQ_ASSERT_TEXT(w != NULL, "w != NULL", UNIT))
    return;
  FWEEditWindow *window = qobject_cast<FWEEditWindow *>(w);
  if (window == nullptr)
    return;
  qDebug("FWEToolBarRobotServer::handleEditWindowAdded() %s",
         utf8(window->editWindowName()).constData());
  disconnect(window, &FWEEditWindow::filePathNameChanged, this,
             &FWEToolBarRobotServer::handleEditWindowRenamed);
  connect(window, &FWEEditWindow::filePathNameChanged, this,
          &FWEToolBarRobotServer::handleEditWindowRenamed);
  connect(window, &FWEEditWindow::remoteRobotIdChanged, this,
          &FWEToolBarRobotServer::handleEditWindowRemoteRobotIdChanged, Qt::UniqueConnection);
  // The main window reports a closed window once it is gone: the record
  // follows the window's own close, while it can still be asked.
  connect(window, &FWEEditWindow::aboutToClose, this,
          &FWEToolBarRobotServer::handleEditWindowAboutToClose, Qt::UniqueConnection);
  registerEditWindow(window);
}

void FWEToolBarRobotServer::handleEditWindowRemoteRobotIdChanged(int origRobotId, int newRobotId)
{
  FWEEditWindow *window = qobject_cast<FWEEditWindow *>(sender());
  if (origRobotId == KxQ::NULL_ROBOT_ID && newRobotId != KxQ::NULL_ROBOT_ID && window != nullptr)
    registerEditWindow(window);
}

void FWEToolBarRobotServer::handleEditWindowAboutToClose()
{
  FWEEditWindow *window = qobject_cast<FWEEditWindow *>(sender());
  if (window == nullptr || myClosedWindows.contains(window))
    return;
  handleEditWindowClosed(window);
  myClosedWindows.insert(window);
  connect(window, &QObject::destroyed, this,
          [this](QObject *gone) { myClosedWindows.remove(gone); });
}

void FWEToolBarRobotServer::handleEditWindowClosed(QWidget *w)
{
  if (w == nullptr)
  {
    // A window already gone has been dealt with at its close.
    refreshCurrentRobot();
    return;
  }
  FWEEditWindow *window = qobject_cast<FWEEditWindow *>(w);
  if (window == nullptr || myClosedWindows.contains(window))
    return;
  const int robotId = window->findRemoteRobotId(false);
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQEnv *env = KxQEnv::getIt();
  const QString name = env->robotName(robotId);
  const int target = window->remoteTargetType();
  if (isWindowTarget(target))
  {
    // Only this window's entry: a newer window of the target stays.
    if (myTargetWindows[target].value(robotId).data() == window)
      myTargetWindows[target].remove(robotId);
  }
  else
    findOtherEditWindowRemoteRobotId(window, true);
  if (name.isEmpty())
  {
    if (countRobotWindows(robotId) > 0)
      activateWindow(robotId, -1);
    else
      shutdownRobot(robotId);
  }
  else if (countOpenWindows(name, 0) > 0)
    activateWindow(robotId, -1);
  else
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr && toolkit->isSubRobot())
    {
      const int index =
          myServerComboBox != nullptr
              ? myServerComboBox->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive)
              : -1;
      if (index >= 0)
        myServerComboBox->removeItem(index);
    }
    else
    {
      removeMessageBox(name);
      shutdownRobot(name);
    }
  }
  updateTargetButtons(myCurrentRobotId);
}

void FWEToolBarRobotServer::handleEditWindowRenamed()
{
  FWEEditWindow *window = qobject_cast<FWEEditWindow *>(sender());
  if (window == nullptr)
    return;
  int before = KxQ::NULL_ROBOT_ID;
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT && before == KxQ::NULL_ROBOT_ID;
       ++target)
  {
    for (auto it = myTargetWindows[target].begin(); it != myTargetWindows[target].end(); ++it)
    {
      if (it.value().data() == window)
      {
        before = it.key();
        myTargetWindows[target].erase(it);
        break;
      }
    }
  }
  if (before == KxQ::NULL_ROBOT_ID)
    before = findOtherEditWindowRemoteRobotId(window, true);
  const int robotId = window->findRemoteRobotId(true);
  if (robotId != KxQ::NULL_ROBOT_ID)
  {
    const int target = window->remoteTargetType();
    if (isWindowTarget(target))
    {
      FWEEditWindow *existing = targetWindow(robotId, target);
      if (existing != nullptr && existing != window)
        qDebug("FWEToolBarRobotServer::handleEditWindowRenamed() confused regarding edit window "
               "for robot %s target %s",
               utf8(KxQEnv::getIt()->robotName(robotId)).constData(),
               utf8(FWEFileFormats::toString(target)).constData());
      myTargetWindows[target].insert(robotId, window);
    }
    else
      myOtherWindows[robotId].append(window);
  }
  if (before != KxQ::NULL_ROBOT_ID && before != robotId && countRobotWindows(before) < 1)
    shutdownRobot(before);
  if (!myMainWindow.isNull())
    handleEditWindowActivated(myMainWindow->activeEditWindow());
}

void FWEToolBarRobotServer::handleEditWindowActivated(QWidget *w)
{
  if (!KXQ_ASSERT_TEXT(myServerComboBox != NULL, "myServerComboBox != NULL", UNIT))
    return;
  if (myMainWindow.isNull() || myMainWindow->isClosing() || myIsActivating)
    return;
  FWEEditWindow *window = qobject_cast<FWEEditWindow *>(w);
  if (window == nullptr || !window->isRemoteFile() || myIsOpeningWindows)
    return;
  if (!myIsDisconnecting && myRemoteTargetPrefs != nullptr)
  {
    if (myPendingActivations > 0)
    {
      --myPendingActivations;
      return;
    }
    if (!FWERobotRestartManager::getIt()->isServerRestarting(window->remoteRobotName()))
      myRemoteTargetPrefs->setCurrentTarget(window->remoteTargetType());
  }
  const int robotId = window->findRemoteRobotId(true);
  if (robotId == KxQ::NULL_ROBOT_ID)
  {
    qDebug("FWEToolBarRobotServer::handleEditWindowActivated() edit window remoteRobotId is "
           "KxQ::NULL_ROBOT_ID");
    updateTargetButtons(myCurrentRobotId);
    return;
  }
  QString serverText = window->remoteRobotName();
  QVariant itemData;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr && toolkit->isSubRobot())
  {
    serverText = window->robotName();
    itemData = toolkit->fullServerHostName();
  }
  QString itemText;
  {
    // Choosing the item is the tool bar's own doing, not the user's.
    const QSignalBlocker blocker(myServerComboBox);
    int index = myServerComboBox->findText(serverText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (robotId != myCurrentRobotId)
    {
      if (index < 0)
      {
        qDebug() << "FWEToolBarRobotServer::handleEditWindowActivated() comboBox insert item="
                 << serverText << " itemData=" << itemData;
        myServerComboBox->addItem(serverText, itemData);
        index = myServerComboBox->count() - 1;
      }
      else if (!itemData.isNull())
        myServerComboBox->setItemData(index, itemData);
      myServerComboBox->setCurrentIndex(index);
    }
    // The robot that is current already stays so without an item.
    itemText = index >= 0 ? myServerComboBox->itemText(index) : serverText;
  }
  if (isWindowTarget(window->remoteTargetType()))
  {
    // Of two windows of one kind for a robot, the one activated becomes the
    // robot's: raising the other would take the user's choice back.
    if (targetWindow(robotId, window->remoteTargetType()) != window)
      registerEditWindow(window);
    updateCurrentRobot(itemText);
    myIsActivating = true;
    activateWindow(myCurrentRobotId, window->remoteTargetType());
    myIsActivating = false;
  }
  else
    updateCurrentRobot(serverText);
  updateTargetButtons(myCurrentRobotId);
}

bool FWEToolBarRobotServer::activateWindow(int robotId, int target)
{
  if (robotId == KxQ::NULL_ROBOT_ID || myMainWindow.isNull())
    return false;
  const int passes = target < 0 ? 2 : 1;
  if (target < 0)
    target = myRemoteTargetPrefs != nullptr ? myRemoteTargetPrefs->currentTarget() : -1;
  const QString name = KxQEnv::getIt()->robotName(robotId);
  for (int pass = 1; pass <= passes; ++pass)
  {
    for (int t = 0; t < FWEFileFormats::TARGET_COUNT; ++t)
    {
      if (pass == 1 && t != target)
        continue;
      FWEEditWindow *window = targetWindow(robotId, t);
      if (window == nullptr)
      {
        qDebug() << "FWEToolBarRobotServer::activateWindow() null edit window for" << name << ","
                 << FWEFileFormats::toString(t);
        FWEEditWindow *found = myMainWindow->findRemoteEditWindow(robotId, t);
        if (found != nullptr && !found->isClosing())
        {
          qDebug() << "FWEToolBarRobotServer::activateWindow() found window for " << name
                   << FWEFileFormats::toString(t) << "in main window";
          handleEditWindowAdded(found);
          window = found;
        }
      }
      if (window != nullptr)
      {
        myMainWindow->activateEditWindow(window);
        return true;
      }
    }
  }
  bool isAny = false;
  for (const QPointer<FWEEditWindow> &window : myOtherWindows.value(robotId))
  {
    if (window.isNull())
      continue;
    myMainWindow->activateEditWindow(window.data());
    isAny = true;
  }
  return isAny;
}

void FWEToolBarRobotServer::replaceRobotId(int oldRobotId, int newRobotId)
{
  if (oldRobotId != newRobotId)
  {
    for (QMap<int, QPointer<FWEEditWindow>> &map : myTargetWindows)
    {
      auto it = map.find(oldRobotId);
      if (it == map.end())
        continue;
      const QPointer<FWEEditWindow> window = it.value();
      map.erase(it);
      map.insert(newRobotId, window);
    }
    if (myOtherWindows.contains(oldRobotId))
    {
      myOtherWindows[newRobotId].append(myOtherWindows.value(oldRobotId));
      myOtherWindows.remove(oldRobotId);
    }
  }
  const QString name = KxQEnv::getIt()->robotName(newRobotId);
  if (!name.isEmpty())
    removeMessageBox(name);
  if (oldRobotId == myCurrentRobotId || newRobotId == myCurrentRobotId ||
      myCurrentRobotId == KxQ::NULL_ROBOT_ID)
  {
    myCurrentRobotId = newRobotId;
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(newRobotId);
    if (toolkit != nullptr)
    {
      handleRobotConnectionChanged(newRobotId, toolkit->isConnected());
      if (toolkit->isInit())
        checkRobotToolkitInitialized(newRobotId);
      else
        connect(toolkit, SIGNAL(initialized()), this, SLOT(handleRobotToolkitInitialized()),
                Qt::UniqueConnection);
    }
  }
}
