#include "FWERobot/FWESubRobotListDialog.h"

#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEClient/FWEClientSubRobotToolkit.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "KxQRobot/KxQUserInfo.h"

#include <QGridLayout>
#include <QLayout>

namespace
{
const char *const UNIT = "FWEGui/FWESubRobotListDialog";
}

FWESubRobotListDialog::FWESubRobotListDialog(const QString &preselectName, const QString &mapPath,
                                             int serverRobotId, const QString &title,
                                             QWidget *parent, const char *name)
    : QDialog(parent), myMapPath(mapPath), myServerRobotId(serverRobotId)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString());
  setModal(true);
  setWindowTitle(title);
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setColumnStretch(0, 3);
  grid->setRowMinimumHeight(0, 4);
  myMessageLabel = new KxQLabel(this, "messageLabel");
  myMessageLabel->setWordWrap(true);
  // Robot names are shown as they are, never as markup.
  KxQ::showAsPlainText(myMessageLabel);
  grid->addWidget(myMessageLabel, 1, 0);

  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myServerRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;

  int row = 2;
  KxQSubRobotListData *list = toolkit->getSubRobotListData();
  if (list != nullptr)
  {
    myListBox = new KxQListBox(this, "listBox");
    myListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    myListBox->setMinimumSize(240, 100);
    grid->addWidget(myListBox, 2, 0);
    grid->setRowStretch(2, 3);
    row = 3;
    connect(list, &KxQSubRobotListData::subRobotAdded, this,
            &FWESubRobotListDialog::handleSubRobotAdded);
    connect(list, &KxQSubRobotListData::aboutToRemoveSubRobot, this,
            &FWESubRobotListDialog::handleAboutToRemoveSubRobot);
    // The names under the list's lock, the robots looked up after it: the
    // environment's and the toolkits' locks rank above the subjects'.
    QStringList subNames;
    list->lock();
    const int count = list->robotServerInfoCount();
    for (int i = 0; i < count; ++i)
      subNames.append(list->robotServerInfo(i).displayName());
    list->unlock();
    for (const QString &subName : qAsConst(subNames))
    {
      if (!isListable(subName, "ctor"))
        continue;
      auto *item = new QListWidgetItem(subName, myListBox);
      if (subName == preselectName)
        item->setSelected(true);
    }
    myListBox->sortItems(Qt::AscendingOrder);
    // Activation is a double click or Return on a robot.
    connect(myListBox, &QListWidget::itemActivated, this, &FWESubRobotListDialog::accept);
  }
  else
    myMessageLabel->setText(tr("An error has occurred.  %1 does not appear to be a valid %2.")
                                .arg(toolkit->robotName(), KxQEnv::getIt()->centralServerName()));

  myStatusLabel = new KxQLabel("\n\n", this, "statusLabel");
  KxQ::showAsPlainText(myStatusLabel);
  myStatusLabel->setFixedHeight(myStatusLabel->sizeHint().height());
  grid->addWidget(myStatusLabel, row, 0);
  grid->setRowMinimumHeight(row + 1, 6);
  auto *bar = new KxQPushButtonBar(this, "buttonBar", true);
  if (bar->layout() != nullptr)
    bar->layout()->setContentsMargins(0, 0, 0, 0);
  myOkButton = new KxQPushButton(tr("&OK"), bar, "okButton");
  connect(myOkButton, &QPushButton::clicked, this, &FWESubRobotListDialog::accept);
  myOkButton->setEnabled(myListBox != nullptr && myListBox->count() > 0);
  auto *cancel = new KxQPushButton(tr("&Cancel"), bar, "cancelButton");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  grid->addWidget(bar, row + 2, 0);

  updateMessage(myListBox == nullptr || myListBox->count() != 0);
  setResult(QDialog::Rejected);
}

FWESubRobotListDialog::~FWESubRobotListDialog() = default;

bool FWESubRobotListDialog::isListable(const QString &subName, const char *where)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(subName), "!KxQ::isStringEmpty(subName)", UNIT))
    return false;
  const int subRobotId = KxQEnv::getIt()->subRobotId(subName, myServerRobotId);
  if (!KXQ_ASSERT_TEXT(subRobotId != KxQ::NULL_ROBOT_ID, "subRobotId != KxQ::NULL_ROBOT_ID", UNIT))
    return false;
  KxQRobotToolkit *subToolkit = KxQRobotToolkit::getIt(subRobotId);
  if (!KXQ_ASSERT_TEXT(subToolkit != nullptr, "subToolkit != NULL", UNIT))
    return false;
  if (subToolkit->isManagingOwnMapData())
  {
    qDebug("FWESubRobotListDialog::%s() robot %s is managing its own map", where,
           qUtf8Printable(subName));
    return false;
  }
  return true;
}

void FWESubRobotListDialog::updateMessage(bool wasEmpty)
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myServerRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr && toolkit->getSubRobotListData() != nullptr,
                       "(toolkit != NULL) && (toolkit->getSubRobotListData() != NULL)", UNIT))
    return;
  if (myListBox != nullptr && (myListBox->count() == 0) == wasEmpty)
    return;
  if (myMessageLabel != nullptr && myListBox != nullptr)
  {
    if (myListBox->count() == 0 && toolkit->getSubRobotListData()->rowCount() > 0)
      myMessageLabel->setText(
          tr("None of the connected robots are using %1's map (%2).\n\nPlease "
             "connect a robot and then try again.")
              .arg(toolkit->robotDisplayName(true), KxQ::pathFileName(myMapPath)));
    else if (myListBox->count() == 0)
      myMessageLabel->setText(tr("There are currently no robots connected to %1.\n\nPlease connect "
                                 "a robot and then try again.")
                                  .arg(toolkit->robotDisplayName(true)));
    else
      myMessageLabel->setText(tr("Please select a robot:\n"));
  }
  if (myOkButton != nullptr)
    myOkButton->setEnabled(myListBox != nullptr && myListBox->count() > 0);
}

int FWESubRobotListDialog::selectedRobotId()
{
  if (myListBox == nullptr || myListBox->currentItem() == nullptr)
    return 0;
  return KxQEnv::getIt()->subRobotId(myListBox->currentItem()->text(), myServerRobotId);
}

void FWESubRobotListDialog::accept()
{
  // A robot's toolkit is connecting already (until an error offers OK again).
  if (myIsWaitingForToolkit && myOkButton != nullptr && !myOkButton->isEnabled())
    return;
  if (myOkButton != nullptr)
    myOkButton->setEnabled(false);
  const QString name = myListBox != nullptr && myListBox->currentItem() != nullptr
                           ? myListBox->currentItem()->text()
                           : QString();
  mySelectedRobotId = KxQEnv::getIt()->subRobotId(name, myServerRobotId);
  if (mySelectedRobotId != 0 || name.isEmpty())
  {
    QDialog::accept();
    return;
  }
  myIsWaitingForToolkit = true;
  connectSubRobot(name);
}

void FWESubRobotListDialog::connectSubRobot(const QString &subRobotName)
{
  if (!KXQ_ASSERT_TEXT(!subRobotName.isNull() && !subRobotName.isEmpty(),
                       "!subRobotName.isNull() && !subRobotName.isEmpty()", UNIT))
    return;
  KxQRobotToolkit *serverToolkit = KxQRobotToolkit::getIt(myServerRobotId);
  if (!KXQ_ASSERT_TEXT(serverToolkit != nullptr && serverToolkit->getSubRobotListData() != nullptr,
                       "(serverToolkit != NULL) && (serverToolkit->getSubRobotListData() != NULL)",
                       UNIT))
    return;
  KxQSubRobotListData *list = serverToolkit->getSubRobotListData();
  list->lock();
  const int index = list->findIndex(subRobotName);
  if (!KXQ_ASSERT(index >= 0, UNIT))
  {
    list->unlock();
    return;
  }
  const KxQRobotServerInfo serverInfo = list->robotServerInfo(index);
  list->unlock();

  mySelectedRobotId = KxQEnv::getIt()->nextRobotId();
  if (serverInfo.serverHostName().isEmpty())
    return;
  KxQUserInfo userInfo;
  if (auto *client = qobject_cast<FWEClientRobotToolkit *>(serverToolkit))
    userInfo = client->userInfo();
  FWEClientSubRobotToolkit *toolkit =
      FWEClientSubRobotToolkit::create(mySelectedRobotId, userInfo, serverInfo, serverToolkit);
  if (toolkit == nullptr)
    return;
  KxQRobotToolkit::setIt(toolkit);
  connect(toolkit, qOverload<QString>(&KxQRobotToolkit::statusMessageChanged), this,
          &FWESubRobotListDialog::handleStatusMessageChanged);
  connect(toolkit, qOverload<QString>(&KxQRobotToolkit::errorMessageChanged), this,
          &FWESubRobotListDialog::handleErrorMessageChanged);
  if (toolkit->connectInitialized(this, SLOT(handleToolkitInitialized()), nullptr))
    handleToolkitInitialized();
  else
    toolkit->init();
}

void FWESubRobotListDialog::handleToolkitInitialized()
{
  if (myIsWaitingForToolkit)
    QDialog::accept();
}

void FWESubRobotListDialog::handleStatusMessageChanged(QString msg)
{
  myStatusLabel->setText(msg);
}

void FWESubRobotListDialog::handleErrorMessageChanged(QString msg)
{
  myStatusLabel->setText(msg);
  if (myOkButton != nullptr)
    myOkButton->setEnabled(true);
}

void FWESubRobotListDialog::handleSubRobotAdded(QString, QString robotName)
{
  if (!KXQ_ASSERT_TEXT(myListBox != nullptr, "myListBox != NULL", UNIT))
    return;
  if (!myListBox->findItems(robotName, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myServerRobotId);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr && toolkit->getSubRobotListData() != nullptr,
                       "(toolkit != NULL) && (toolkit->getSubRobotListData() != NULL)", UNIT))
    return;
  if (!isListable(robotName, "handleSubRobotAdded"))
    return;
  const bool wasEmpty = myListBox->count() == 0;
  myListBox->setUpdatesEnabled(false);
  myListBox->addItem(robotName);
  myListBox->sortItems(Qt::AscendingOrder);
  myListBox->setUpdatesEnabled(true);
  updateMessage(wasEmpty);
}

void FWESubRobotListDialog::handleAboutToRemoveSubRobot(QString, QString robotName)
{
  if (!KXQ_ASSERT_TEXT(myListBox != nullptr, "myListBox != NULL", UNIT))
    return;
  const QList<QListWidgetItem *> found =
      myListBox->findItems(robotName, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (found.isEmpty())
    return;
  const bool wasEmpty = myListBox->count() == 0;
  delete found.first();
  updateMessage(wasEmpty);
}
