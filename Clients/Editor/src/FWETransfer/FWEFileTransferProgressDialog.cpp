#include "FWETransfer/FWEFileTransferProgressDialog.h"

#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEWidgets/FWEProgressLabel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDebug>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "FWEGui/FWEFileTransferProgressDialog";
const QString ourTransferIconFolder = QStringLiteral("transfer/");
} // namespace

FWEFileTransferProgressDialog::FWEFileTransferProgressDialog(
    const QString &title, KxQFileTransferMgr *transferMgr, FWEFileTransferUserPrefs *userPrefs,
    QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags, int features)
    : QDialog(parent, flags), myTransferMgrPtr(transferMgr), myUserPrefsPtr(userPrefs)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("FWEFileTransferProgressDialog"));
  setModal(modal);
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  myRobotId = myTransferMgrPtr->robotId();
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    connect(toolkit, QOverload<int, bool>::of(&KxQRobotToolkit::connectionChanged), this,
            &FWEFileTransferProgressDialog::handleConnectionChanged);
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (KXQ_ASSERT_TEXT(commander != nullptr, "commander != NULL", UNIT))
    connect(commander, &KxQRobotCommander::robotCommandSent, this,
            &FWEFileTransferProgressDialog::handleRobotCommandSent);
  setWindowTitle(title);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(6);
  layout->addSpacing(5);
  myMessageLabel = new KxQLabel(QStringLiteral("\n"), this, "messageLabel");
  // The messages name robots and their files.
  KxQ::showAsPlainText(myMessageLabel);
  layout->addWidget(myMessageLabel, 3);
  if ((features & PENDING_LABEL) != 0)
  {
    myPendingLabel = new QLabel(this);
    myPendingLabel->setObjectName(QStringLiteral("pendingLabel"));
    layout->addWidget(myPendingLabel);
  }
  myProgressLabel = new FWEProgressLabel(this, "progressLabel");
  KxQEnv *env = KxQEnv::getIt();
  myProgressLabel->setPixmaps(
      env->pixmap(QStringLiteral("transfer_progress.png"), ourTransferIconFolder),
      env->pixmap(QStringLiteral("disabled_transfer_progress.png"),
                  ourTransferIconFolder + QStringLiteral("disabled/")),
      env->pixmap(QStringLiteral("file_bar.png"), ourTransferIconFolder));
  myProgressLabel->setStartX(31);
  myProgressLabel->setEndX(165);
  layout->addWidget(myProgressLabel, 0, Qt::AlignHCenter);
  myDetailsLabel = new QLabel(this);
  myDetailsLabel->setObjectName(QStringLiteral("detailsLabel"));
  KxQ::showAsPlainText(myDetailsLabel);
  layout->addWidget(myDetailsLabel);
  layout->addSpacing(5);
  if ((features & AUTO_CLOSE_CHECK_BOX) != 0)
  {
    myAutoCloseCheckBox =
        new KxQCheckBox(tr("Automatically close this window when complete"), this);
    layout->addWidget(myAutoCloseCheckBox);
    layout->addSpacing(5);
    if (myUserPrefsPtr)
    {
      myAutoCloseCheckBox->setChecked(myUserPrefsPtr->isAutoCloseProgressDialog());
      connect(myAutoCloseCheckBox, &QCheckBox::toggled, myUserPrefsPtr.data(),
              &FWEFileTransferUserPrefs::setAutoCloseProgressDialog);
    }
  }
  layout->addStretch(1);
  KxQPushButtonBar *bar = new KxQPushButtonBar(this);
  if ((features & OK_BUTTON) != 0)
  {
    myOkButton = new KxQPushButton(tr("OK"), bar);
    myOkButton->setDefault(true);
    connect(myOkButton, &QPushButton::clicked, this, &FWEFileTransferProgressDialog::accept);
  }
  if ((features & CANCEL_BUTTON) != 0)
  {
    myCancelButton = new KxQPushButton(tr("&Cancel"), bar);
    // Nothing to cancel until a request starts (setCurrentRequest).
    myCancelButton->setEnabled(false);
    connect(myCancelButton, &QPushButton::clicked, this,
            &FWEFileTransferProgressDialog::handleCancel);
  }
  if ((features & CANCEL_ALL_BUTTON) != 0)
  {
    myCancelAllButton = new KxQPushButton(tr("Cancel &All"), bar);
    connect(myCancelAllButton, &QPushButton::clicked, this,
            &FWEFileTransferProgressDialog::handleCancelAll);
  }
  layout->addWidget(bar);

  connect(myTransferMgrPtr.data(), &KxQFileTransferMgr::transferPending, this,
          &FWEFileTransferProgressDialog::handleTransferPending);
  connect(myTransferMgrPtr.data(), &KxQFileTransferMgr::transferStarted, this,
          &FWEFileTransferProgressDialog::handleTransferStarted);
  connect(myTransferMgrPtr.data(), &KxQFileTransferMgr::transferComplete, this,
          &FWEFileTransferProgressDialog::handleTransferComplete);
  myCloseTimer = new QTimer(this);
  myCloseTimer->setSingleShot(true);
  connect(myCloseTimer, &QTimer::timeout, this, &FWEFileTransferProgressDialog::handleCloseTimeout);
}

FWEFileTransferProgressDialog::~FWEFileTransferProgressDialog() = default;

void FWEFileTransferProgressDialog::setCloseTimeout(int msecs)
{
  if (!KXQ_ASSERT_TEXT(msecs >= 0, "msecs >= 0", UNIT))
    return;
  myCloseDelay = msecs;
}

void FWEFileTransferProgressDialog::setTransferMessage(int transferType, const QString &message)
{
  if (transferType < 0 || transferType > 2)
    return;
  myTransferMessages[transferType] = message;
  if (myMessageLabel != nullptr)
    myMessageLabel->setText(message);
}

void FWEFileTransferProgressDialog::setWaitingForTurn(bool isWaiting)
{
  myIsWaitingForTurn = isWaiting;
  if (myCancelButton != nullptr)
    myCancelButton->setEnabled(isWaiting || myCurrentRequest != nullptr);
}

QString FWEFileTransferProgressDialog::robotName()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  return toolkit != nullptr ? toolkit->robotName() : QString();
}

void FWEFileTransferProgressDialog::handleTransferPending(int /*transferId*/)
{
  updatePendingMessage();
  show();
}

void FWEFileTransferProgressDialog::handleTransferStarted(int transferId)
{
  qDebug("FWEFileTransferProgressDialog::handleTransferStarted(%i)", transferId);
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  KXQ_ASSERT_TEXT(myCurrentRequest == nullptr, "myCurrentRequest == NULL", UNIT);
  setCurrentRequest(myTransferMgrPtr->findRequest(transferId));
  if (!KXQ_ASSERT_TEXT(myCurrentRequest != nullptr, "myCurrentRequest != NULL", UNIT))
    return;
  if (!isVisible())
    clearMessages();
  const int type = myCurrentRequest->kind();
  const QString fileName =
      KxQ::pathFileName(type == KxQFileTransferJob::PUT_FILE ? myCurrentRequest->localPath()
                                                             : myCurrentRequest->robotPath());
  QString message;
  if (type >= 0 && type <= 2 && !myTransferMessages[type].isNull())
    message = myTransferMessages[type];
  else if (type == KxQFileTransferJob::GET_FILE)
    message = tr("Downloading %1 from %2...\n").arg(fileName, robotName());
  else if (type == KxQFileTransferJob::PUT_FILE)
    message = tr("Uploading %1 to %2...\n").arg(fileName, robotName());
  else if (type == KxQFileTransferJob::DELETE_FILE)
    message = tr("Deleting %1 from %2...\n").arg(fileName, robotName());
  QFont font = myMessageLabel->font();
  font.setWeight(QFont::Normal);
  myMessageLabel->setFont(font);
  myMessageLabel->setText(message);
  updatePendingMessage();
  if (myCancelButton != nullptr)
    myCancelButton->setEnabled(true);
  if (myCancelAllButton != nullptr)
    myCancelAllButton->setEnabled(true);
  show();
}

void FWEFileTransferProgressDialog::handleTransferComplete(int transferId, int status)
{
  qDebug("FWEFileTransferProgressDialog::handleTransferComplete(%i) status = %i", transferId,
         status);
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  // A request cancelled here is no longer the current one when its end
  // comes: it is looked up.
  if (myCurrentRequest == nullptr || myCurrentRequest->id() != transferId)
  {
    qDebug("FWEFileTransferProgressDialog::handleTransferComplete(%i) request mismatch error, "
           "searching for request",
           transferId);
    setCurrentRequest(myTransferMgrPtr->findRequest(transferId));
    if (!KXQ_ASSERT_TEXT(myCurrentRequest != nullptr, "myCurrentRequest != NULL", UNIT))
    {
      qDebug("FWEFileTransferProgressDialog::handleTransferComplete(%i) exiting early", transferId);
      return;
    }
  }
  const int type = myCurrentRequest->kind();
  QString message;
  QString details;
  if (status == 0)
  {
    if (type == KxQFileTransferJob::GET_FILE)
      message = tr("Download complete.");
    else if (type == KxQFileTransferJob::PUT_FILE)
      message = tr("Upload complete.");
    else if (type == KxQFileTransferJob::DELETE_FILE)
      message = tr("Delete complete.");
  }
  else
  {
    if (type == KxQFileTransferJob::GET_FILE)
      message = tr("Error downloading file.");
    else if (type == KxQFileTransferJob::PUT_FILE)
      message = tr("Error uploading file.");
    else if (type == KxQFileTransferJob::DELETE_FILE)
      message = tr("Error deleting file.");
    if (myDetailsLabel == nullptr || myDetailsLabel->text().isNull())
    {
      details = myTransferMgrPtr->errorText(transferId, status);
      if (details.isEmpty())
        details = QStringLiteral(" ");
    }
    else
    {
      details = tr("Multiple errors have occurred.  Please consult the log\nfor more details.");
    }
  }
  myMessageLabel->setText(message);
  if (myDetailsLabel != nullptr)
    myDetailsLabel->setText(details);
  // A cancel the robot's reply overruled (its end had reached it) is not
  // left in the status bar as if it were under way: the bar says how the
  // request ended. A cancel that took effect was said already.
  if (transferId == myStatusCancelId)
  {
    myStatusCancelId = 0;
    QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
    QStatusBar *bar = mainWindow != nullptr ? mainWindow->statusBar() : nullptr;
    if (bar != nullptr && status != KxQFileTransferMgr::CANCELLED &&
        bar->currentMessage() == myStatusCancelText)
      bar->showMessage(message);
  }
  updatePendingMessage();
  setCurrentRequest(nullptr);
  if (!myTransferMgrPtr->isTransferInProgress() && !myTransferMgrPtr->hasPendingTransfers())
  {
    QFont font = myMessageLabel->font();
    font.setWeight(QFont::Bold);
    myMessageLabel->setFont(font);
    if ((myAutoCloseCheckBox == nullptr || myAutoCloseCheckBox->isChecked()) && details.isNull())
      startClose();
  }
}

void FWEFileTransferProgressDialog::updatePendingMessage()
{
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  if (myPendingLabel == nullptr)
    return;
  const int count = myTransferMgrPtr->pendingTransferCount();
  qDebug("FWEFileTransferProgressDialog::updatePendingMessage():\nnumTransfersPending = "
         "%i\nmyTransferMsgLabel = %s",
         count, qPrintable(myMessageLabel != nullptr ? myMessageLabel->text() : QString()));
  if (count >= 2)
    myPendingLabel->setText(tr("\t%1 files are pending.").arg(count));
  else if (count == 1)
    myPendingLabel->setText(tr("\t%1 file is pending.").arg(count));
  else
    myPendingLabel->setText(QStringLiteral(""));
}

void FWEFileTransferProgressDialog::setCurrentRequest(KxQFileTransferJob *request)
{
  if (request == myCurrentRequest)
    return;
  myCurrentRequest = request;
  // Without a request of its own, Cancel would stop whatever the manager
  // runs next, before this box has heard of it.
  if (request == nullptr && myCancelButton != nullptr)
    myCancelButton->setEnabled(myIsWaitingForTurn);
  if (myProgressLabel == nullptr)
    return;
  if (request == nullptr)
  {
    myProgressLabel->setAnimating(false);
    return;
  }
  myProgressLabel->setAscending(request->kind() == KxQFileTransferJob::GET_FILE);
  myProgressLabel->setAnimating(true);
}

void FWEFileTransferProgressDialog::handleCancel()
{
  // What waits for its turn has sent nothing: it is given up, and another
  // request the box shows meanwhile goes on.
  if (myIsWaitingForTurn)
  {
    reject();
    return;
  }
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  if (myCancelButton != nullptr)
    myCancelButton->setEnabled(false);
  // A click that came after the request ended (or before this box heard of
  // its start) has nothing of its own to cancel.
  KxQFileTransferJob *request = myCurrentRequest;
  if (request == nullptr)
    return;
  const bool hadPending = myTransferMgrPtr->hasPendingTransfers();
  QString message;
  if (request->kind() == KxQFileTransferJob::GET_FILE)
    message = tr("Cancelling download of file %1...").arg(KxQ::pathFileName(request->robotPath()));
  else if (request->kind() == KxQFileTransferJob::PUT_FILE)
    message = tr("Cancelling upload of file %1...").arg(KxQ::pathFileName(request->localPath()));
  myMessageLabel->setText(message);
  myTransferMgrPtr->cancelCurrent();
  // An upload whose end had gone to the robot goes on to the robot's reply,
  // which this box then shows as for any upload.
  const bool isGoingOn = request->state() == KxQFileTransferJob::STARTED;
  if (!isGoingOn)
    setCurrentRequest(nullptr);
  updatePendingMessage();
  if (!hadPending && !isGoingOn)
    startClose();
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr && mainWindow->statusBar() != nullptr)
  {
    mainWindow->statusBar()->showMessage(message);
    myStatusCancelId = request->id();
    myStatusCancelText = message;
  }
}

void FWEFileTransferProgressDialog::handleCancelAll()
{
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  if (myCancelAllButton != nullptr)
    myCancelAllButton->setEnabled(false);
  myMessageLabel->setText(tr("Cancelling all pending requests..."));
  if (myPendingLabel != nullptr)
    myPendingLabel->clear();
  KxQFileTransferJob *request = myCurrentRequest;
  myTransferMgrPtr->cancelAll();
  // As for Cancel: an upload past stopping is followed to its end.
  if (request != nullptr && request->state() == KxQFileTransferJob::STARTED)
    return;
  setCurrentRequest(nullptr);
  startClose();
}

void FWEFileTransferProgressDialog::handleConnectionChanged(int robot, bool isConnected)
{
  if (isConnected || KxQEnv::getIt()->isShuttingDown())
    return;
  qDebug("FWEFileTransferProgressDialog::handleConnectionChanged(%i)", robot);
  if (myTransferMgrPtr)
    disconnect(myTransferMgrPtr.data(), nullptr, this, nullptr);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit != nullptr)
    disconnect(toolkit, nullptr, this, nullptr);
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  if (commander != nullptr)
    disconnect(commander, nullptr, this, nullptr);
  // The manager's requests may go with the connection.
  myCurrentRequest = nullptr;
  if (myCancelButton != nullptr)
    myCancelButton->setEnabled(false);
  if (myProgressLabel != nullptr)
    myProgressLabel->setAnimating(false);
  myMessageLabel->setText(tr("Lost connection to the robot."));
  startClose();
}

void FWEFileTransferProgressDialog::handleRobotCommandSent(int commandId)
{
  if (commandId != KxQRobotCommands::RELOAD_CONFIG || !isVisible())
    return;
  if (!KXQ_ASSERT_TEXT(myTransferMgrPtr, "myTransferMgrPtr", UNIT))
    return;
  myMessageLabel->setText(tr("Reloaded the configuration data on %1.").arg(robotName()));
}

void FWEFileTransferProgressDialog::startClose()
{
  if (myCloseTimer == nullptr || myCloseDelay <= 0)
  {
    myIsClosing = true;
    QDialog::accept();
    return;
  }
  if (!myIsCountdownStarted)
  {
    myIsCountdownStarted = true;
    myCloseTimer->start(myCloseDelay);
  }
}

void FWEFileTransferProgressDialog::handleCloseTimeout()
{
  if (myIsClosing)
    return;
  myIsClosing = true;
  reject();
}

void FWEFileTransferProgressDialog::accept()
{
  myIsClosing = true;
  QDialog::accept();
}

void FWEFileTransferProgressDialog::showEvent(QShowEvent *event)
{
  myIsCountdownStarted = false;
  myIsClosing = false;
  QDialog::showEvent(event);
}

void FWEFileTransferProgressDialog::clearMessages()
{
  myMessageLabel->setText(QString());
  if (myPendingLabel != nullptr)
    myPendingLabel->setText(QString());
  if (myDetailsLabel != nullptr)
    myDetailsLabel->setText(QString());
}
