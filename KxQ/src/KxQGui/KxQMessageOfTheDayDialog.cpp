#include "KxQGui/KxQMessageOfTheDayDialog.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQMessageMgr.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQPushButtonBar.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace
{
const char *UNIT = "KxQGui/KxQMessageOfTheDayDialog";
/// How long a robot change waits for a running save before it tries again.
const int DEFER_MSECS = 50;
} // namespace

KxQMessageOfTheDayDialog::KxQMessageOfTheDayDialog(int robotId, const QString &caption,
                                                   QWidget *parent, const char *name,
                                                   Qt::WindowFlags flags, bool isFollowCurrentRobot)
    : QDialog(parent, flags), myRobotId(KxQ::NULL_ROBOT_ID),
      myIsFollowCurrentRobot(isFollowCurrentRobot), myIsEditable(true), myIsModified(false),
      myIsCloseAfterSave(false), myIsConnected(false), myIsSaveInProgress(false),
      myIsClosing(false), myIsDeferring(false), myIsLoading(false)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("KxQMessageOfTheDayDialog"));
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(caption);
  setSizeGripEnabled(true);
  setMinimumWidth(200);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(10);
  // Robot names and texts come from the robot: never read as markup.
  myTitleLabel = new KxQLabel(this);
  KxQ::showAsPlainText(myTitleLabel);
  QFont font = myTitleLabel->font();
  font.setWeight(75);
  myTitleLabel->setFont(font);
  layout->addWidget(myTitleLabel);
  myEditor = new QTextEdit(this);
  myEditor->setAcceptRichText(false);
  myEditor->setTabChangesFocus(true);
  connect(myEditor, SIGNAL(textChanged()), this, SLOT(handleTextChanged()));
  layout->addWidget(myEditor, 3);
  myLastUpdatedLabel = new KxQLabel(QStringLiteral("\n\n"), this);
  KxQ::showAsPlainText(myLastUpdatedLabel);
  myLastUpdatedLabel->adjustSize();
  myLastUpdatedLabel->setMinimumHeight(myLastUpdatedLabel->height());
  layout->addWidget(myLastUpdatedLabel);
  myStatusLabel = new KxQLabel(this);
  KxQ::showAsPlainText(myStatusLabel);
  layout->addWidget(myStatusLabel);
  KxQPushButtonBar *bar = new KxQPushButtonBar(this, nullptr, true);
  layout->addWidget(bar);
  myOkButton = new KxQPushButton(tr("&OK"), bar);
  connect(myOkButton, SIGNAL(clicked()), this, SLOT(handleOk()));
  myCancelButton = new KxQPushButton(tr("&Cancel"), bar);
  connect(myCancelButton, SIGNAL(clicked()), this, SLOT(reject()));
  myApplyButton = new KxQPushButton(tr("&Apply"), bar);
  connect(myApplyButton, SIGNAL(clicked()), this, SLOT(handleApply()));

  adjustSize();
  KxQEnv *env = KxQEnv::getIt();
  if (myIsFollowCurrentRobot)
    env->addRobotIdListener(this);
  setRobotId(robotId);
  connect(env, SIGNAL(robotConnectionChanged(int, bool)), this,
          SLOT(handleRobotConnectionChanged(int, bool)));
  connect(env, SIGNAL(robotToolkitShutdown(int, QString)), this,
          SLOT(handleRobotToolkitShutdown(int, QString)));
}

KxQMessageOfTheDayDialog::~KxQMessageOfTheDayDialog() = default;

int KxQMessageOfTheDayDialog::robotId() const
{
  return myRobotId;
}

QString KxQMessageOfTheDayDialog::robotDisplayName()
{
  return KxQEnv::getIt()->robotDisplayName(myRobotId);
}

void KxQMessageOfTheDayDialog::disconnectRobot()
{
  if (myRobotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit == nullptr)
    return;
  if (KxQMessageMgr *mgr = toolkit->getMessageMgr())
  {
    disconnect(mgr, nullptr, this, nullptr);
    disconnect(mgr, nullptr, myLastUpdatedLabel, nullptr);
  }
  if (KxQRobotCommander *commander = toolkit->getRobotCommander())
    disconnect(commander, nullptr, this, nullptr);
}

void KxQMessageOfTheDayDialog::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myRobotId != KxQ::NULL_ROBOT_ID)
  {
    bool isDefer = myIsSaveInProgress;
    if (!isDefer && myIsModified)
    {
      KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
      if (toolkit != nullptr && toolkit->isConnected())
      {
        const int answer = askQuestion(tr("The Message of the Day has been modified.\n\nDo you "
                                          "want to save the changes on %1?")
                                           .arg(robotDisplayName()),
                                       false);
        if (answer == ANSWER_YES)
        {
          handleApply();
          isDefer = myIsSaveInProgress;
        }
        else
          myIsModified = false;
      }
    }
    if (isDefer)
    {
      // Let the running save complete first; the change is tried again
      // later from the event loop, never from inside a nested one.
      myIsDeferring = true;
      QTimer::singleShot(DEFER_MSECS, this,
                         [this, robotId]()
                         {
                           myIsDeferring = false;
                           if (myIsClosing)
                           {
                             done(result());
                             return;
                           }
                           QCoreApplication::postEvent(
                               this,
                               new KxQEmitSignalEvent(SIGNAL_SET_ROBOT_ID, new QVariant(robotId)));
                         });
      return;
    }
  }
  disconnectRobot();

  myRobotId = robotId;
  myIsModified = false;
  myIsConnected = false;
  QString title;
  QString message;
  QString lastUpdated;
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit != nullptr)
  {
    myIsConnected = toolkit->isConnected();
    if (toolkit->isCentralServer())
      title = tr("%1 %2 Message of the Day")
                  .arg(KxQEnv::getIt()->centralServerName(), toolkit->robotName());
    else
      title = tr("Robot %1's Message of the Day").arg(toolkit->robotName());
    KxQMessageMgr *mgr = toolkit->getMessageMgr();
    KxQRobotCommander *commander = toolkit->getRobotCommander();
    if (mgr == nullptr || commander == nullptr)
      myIsEditable = false;
    else
    {
      myIsEditable = commander->isCommandAvailable(KxQRobotCommands::SET_MESSAGE_OF_THE_DAY) &&
                     commander->isCommandEnabled(KxQRobotCommands::SET_MESSAGE_OF_THE_DAY);
      message = mgr->messageOfTheDay();
      connect(commander, SIGNAL(commandComplete(int, bool)), this,
              SLOT(handleCommandComplete(int, bool)));
      connect(mgr, SIGNAL(messageOfTheDayChanged(QString)), this,
              SLOT(handleMessageOfTheDayChanged(QString)));
      connect(mgr, SIGNAL(messageOfTheDayLastUpdatedChanged(QString)), myLastUpdatedLabel,
              SLOT(setText(QString)));
      lastUpdated = mgr->messageOfTheDayLastUpdated();
    }
  }
  else
    myIsEditable = false;

  myTitleLabel->setText(title);
  myIsLoading = true;
  myEditor->setPlainText(message);
  myIsLoading = false;
  myLastUpdatedLabel->setText(lastUpdated);
  myEditor->setReadOnly(!myIsEditable);
  myIsModified = false;
  myStatusLabel->setText(QString());
  updateButtons();
}

void KxQMessageOfTheDayDialog::updateButtons()
{
  myOkButton->setEnabled(myIsEditable && myIsConnected);
  myApplyButton->setEnabled(myIsEditable && myIsModified && myIsConnected);
}

bool KxQMessageOfTheDayDialog::saveMessage(bool isCloseAfter)
{
  bool isNothingToSave = true;
  if (myRobotId != KxQ::NULL_ROBOT_ID && myIsModified && myIsEditable)
  {
    isNothingToSave = false;
    KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
    if (commander != nullptr)
    {
      if (commander->sendCommand(KxQRobotCommands::SET_MESSAGE_OF_THE_DAY, myEditor->toPlainText()))
      {
        myStatusLabel->setText(tr("Saving message..."));
        myIsSaveInProgress = true;
        if (isCloseAfter)
          myIsCloseAfterSave = true;
        return true;
      }
      showError(tr("The Message of the Day cannot be set on %1.").arg(robotDisplayName()));
    }
    else
      showError(tr("The connection to %1 has been lost.  The Message of the Day cannot be saved.")
                    .arg(robotDisplayName()));
  }
  // A save that did not start keeps the dialog and the text.
  if (isCloseAfter && isNothingToSave)
    accept();
  return false;
}

void KxQMessageOfTheDayDialog::handleOk()
{
  saveMessage(true);
}

void KxQMessageOfTheDayDialog::handleApply()
{
  saveMessage(false);
}

void KxQMessageOfTheDayDialog::showError(const QString &text)
{
  // The text names the robot: shown as it is, never as markup.
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  KxQApplication::getMainWidget());
  KxQ::showAsPlainText(&box);
  box.addButton(tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}

int KxQMessageOfTheDayDialog::askQuestion(const QString &text, bool isWithCancel)
{
  QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  this);
  KxQ::showAsPlainText(&box);
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  QPushButton *cancel =
      isWithCancel ? box.addButton(tr("Cancel"), QMessageBox::RejectRole) : nullptr;
  box.setDefaultButton(yes);
  box.setEscapeButton(isWithCancel ? static_cast<QAbstractButton *>(cancel) : no);
  // The edited message is at stake (its No drops it): a quit waits for the
  // answer.
  KxQModalGuard::keepThroughQuit(&box);
  box.exec();
  if (box.clickedButton() == yes)
    return ANSWER_YES;
  if (box.clickedButton() == no || !isWithCancel)
    return ANSWER_NO;
  return ANSWER_CANCEL;
}

void KxQMessageOfTheDayDialog::handleCommandComplete(int commandId, bool isSuccess)
{
  if (commandId != KxQRobotCommands::SET_MESSAGE_OF_THE_DAY)
    return;
  int robotId = myRobotId;
  if (KxQRobotCommander *commander = qobject_cast<KxQRobotCommander *>(sender()))
    robotId = commander->robotId();
  QString name = KxQEnv::getIt()->robotDisplayName(robotId);
  if (name.isEmpty())
    name = tr("the robot");
  myIsSaveInProgress = false;
  if (isSuccess)
  {
    myStatusLabel->setText(tr("Message successfully saved"));
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    if (KxQMessageMgr *mgr = toolkit != nullptr ? toolkit->getMessageMgr() : nullptr)
      mgr->setMessageOfTheDay(myEditor->toPlainText());
    myIsModified = false;
    updateButtons();
    if (myIsCloseAfterSave)
    {
      myIsCloseAfterSave = false;
      accept();
    }
  }
  else
  {
    myIsCloseAfterSave = false;
    myStatusLabel->setText(QString());
    showError(
        tr("An error occurred while attempting to save the Message of the Day on %1.").arg(name));
  }
}

void KxQMessageOfTheDayDialog::handleTextChanged()
{
  if (myIsLoading)
    return;
  myIsModified = true;
  updateButtons();
  myStatusLabel->setText(QString());
}

void KxQMessageOfTheDayDialog::handleMessageOfTheDayChanged(const QString &)
{
  // The editor keeps the user's text.
}

void KxQMessageOfTheDayDialog::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  if (robotId != myRobotId)
    return;
  myIsConnected = isConnected;
  updateButtons();
  if (isConnected)
    return;
  if (myIsSaveInProgress)
  {
    // No reply comes on a lost connection.
    myIsSaveInProgress = false;
    myIsCloseAfterSave = false;
  }
  if (!myIsModified)
  {
    reject();
    return;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  myStatusLabel->setText(
      tr("The connection to %1 has been lost.")
          .arg(toolkit != nullptr ? toolkit->robotDisplayName(false) : QString()));
}

void KxQMessageOfTheDayDialog::handleRobotToolkitShutdown(int robotId, const QString &robotName)
{
  if (robotId != myRobotId)
    return;
  qDebug("KxQMessageOfTheDayDialog::handleRobotToolkitShutdown(%s) hiding dialog",
         qPrintable(robotName));
  hide();
}

void KxQMessageOfTheDayDialog::reject()
{
  if (!myIsSaveInProgress && myIsModified)
  {
    const int answer =
        askQuestion(tr("The message has been modified.\n\nDo you want to save the changes on %1?")
                        .arg(robotDisplayName()),
                    true);
    if (answer == ANSWER_YES)
    {
      handleOk();
      return;
    }
    if (answer != ANSWER_NO)
      return;
    myIsModified = false;
    setRobotId(KxQ::NULL_ROBOT_ID);
    QDialog::reject();
    return;
  }
  QDialog::reject();
}

void KxQMessageOfTheDayDialog::done(int r)
{
  setResult(r);
  myIsClosing = true;
  if (myIsDeferring)
    return;
  myStatusLabel->setText(QString());
  QDialog::done(r);
}

void KxQMessageOfTheDayDialog::closeEvent(QCloseEvent *event)
{
  // Closing the window asks about unsaved changes like Cancel does.
  if (myIsModified && !myIsSaveInProgress && !myIsDeferring)
  {
    event->ignore();
    reject();
    return;
  }
  myIsClosing = true;
  if (myIsDeferring)
    return;
  myIsModified = false;
  QDialog::closeEvent(event);
}

void KxQMessageOfTheDayDialog::showEvent(QShowEvent *event)
{
  if (myIsFollowCurrentRobot)
  {
    KxQEnv *env = KxQEnv::getIt();
    env->addRobotIdListener(this);
    if (env->currentRobotId() != myRobotId)
      setRobotId(env->currentRobotId());
  }
  QDialog::showEvent(event);
}

void KxQMessageOfTheDayDialog::hideEvent(QHideEvent *event)
{
  if (myIsFollowCurrentRobot)
  {
    KxQEnv::getIt()->removeRobotIdListener(this);
  }
  myIsClosing = true;
  if (myIsDeferring)
    return;
  myIsModified = false;
  QDialog::hideEvent(event);
}

void KxQMessageOfTheDayDialog::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT(event != NULL, UNIT))
    return;
  if (event->type() == static_cast<QEvent::Type>(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
    if (signalEvent->mySignalCode == SIGNAL_SET_ROBOT_ID)
    {
      if (signalEvent->myArg1 != nullptr)
        setRobotId(signalEvent->myArg1->toInt());
      return;
    }
  }
  QObject::customEvent(event);
}
