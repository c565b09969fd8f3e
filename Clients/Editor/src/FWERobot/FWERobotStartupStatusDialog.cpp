#include "FWERobot/FWERobotStartupStatusDialog.h"

#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionSet.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQShowDialog.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QMutexLocker>

namespace
{
const char *const UNIT = "FWEGui/FWERobotStartupStatusDialog";
}

FWERobotStartupStatusDialog::FWERobotStartupStatusDialog(const QString &title, int robotId,
                                                         QWidget *parent, const char *name,
                                                         bool isModal, Qt::WindowFlags flags)
    : KxQRobotStartupStatusDialog(title, robotId, parent, name, isModal, flags)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    mainWindow->connectTo(SIGNAL(replacingRobotId(int, int)), this,
                          SLOT(onReplacingRobotId(int, int)));
}

FWERobotStartupStatusDialog::~FWERobotStartupStatusDialog()
{
  if (myWaitLoop != nullptr)
    myWaitLoop->quit();
}

QObject *FWERobotStartupStatusDialog::fileActions()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr ? mainWindow->actionSet(0) : nullptr;
}

QList<QPointer<FWEEditWindow>> FWERobotStartupStatusDialog::robotEditWindows(int robotId)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr ? mainWindow->findRemoteEditWindows(robotId)
                               : QList<QPointer<FWEEditWindow>>();
}

bool FWERobotStartupStatusDialog::saveEditWindow(QObject *actions, FWEEditWindow *window)
{
  bool isSaved = false;
  QMetaObject::invokeMethod(actions, "saveEditWindow", Qt::DirectConnection,
                            Q_RETURN_ARG(bool, isSaved), Q_ARG(FWEEditWindow *, window));
  return isSaved;
}

bool FWERobotStartupStatusDialog::confirmRestartNow(int robotId)
{
  QObject *actions = fileActions();
  if (!KXQ_ASSERT_TEXT(actions != nullptr, "fileActions != NULL", UNIT))
    return true;
  QList<QPointer<FWEEditWindow>> modified;
  for (const QPointer<FWEEditWindow> &w : robotEditWindows(robotId))
    if (w != nullptr && w->isModified())
      modified.append(w);
  if (modified.isEmpty())
    return true;

  for (const QPointer<FWEEditWindow> &w : modified)
  {
    if (!KXQ_ASSERT_TEXT(w != nullptr, "w != NULL", UNIT))
      continue;
    // Both names go into rich text.
    const QString text = tr("Changes have been made to %1.  These changes will be lost when %2 "
                            "restarts.<br><br>Would "
                            "you like to save the changes first?")
                             .arg(w->editWindowName().toHtmlEscaped(),
                                  KxQEnv::getIt()->robotName(robotId).toHtmlEscaped());
    if (myUnsavedChangesBox != nullptr)
    {
      myUnsavedChangesBox->setText(text);
      myUnsavedChangesBox->adjustSize();
    }
    else
    {
      myUnsavedChangesBox =
          new QMessageBox(QMessageBox::Warning, KxQEnv::getIt()->appName(), text,
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                          FWEMainWindowServices::existingWindow());
      myUnsavedChangesBox->setTextFormat(Qt::RichText);
      myUnsavedChangesBox->setModal(true);
      myUnsavedChangesBox->setEscapeButton(QMessageBox::Cancel);
      myUnsavedChangesBox->setDefaultButton(QMessageBox::Cancel);
      KxQModalGuard::keepThroughQuit(myUnsavedChangesBox);
    }
    QPointer<QMessageBox> box = myUnsavedChangesBox;
    KxQ::showDialog(box);

    // Wait for the answer, or for the restart to withdraw the question,
    // without spinning the GUI thread.
    QEventLoop loop;
    myWaitLoop = &loop;
    connect(box.data(), &QDialog::finished, &loop, &QEventLoop::quit);
    bool isWithdrawn = false;
    {
      QMutexLocker locker(&myMutex);
      isWithdrawn = myIsRestartUnderway;
      myIsRestartUnderway = false;
    }
    if (!isWithdrawn && box != nullptr && box->isVisible())
      loop.exec();
    myWaitLoop = nullptr;
    {
      QMutexLocker locker(&myMutex);
      isWithdrawn = isWithdrawn || myIsRestartUnderway;
      myIsRestartUnderway = false;
    }
    if (isWithdrawn || box == nullptr)
    {
      if (box != nullptr)
      {
        disconnect(box.data(), &QDialog::finished, nullptr, nullptr);
        box->hide();
        box->deleteLater();
      }
      myUnsavedChangesBox = nullptr;
      return false;
    }
    const int answer = box->result();
    if (answer == QMessageBox::Yes)
    {
      if (!saveEditWindow(actions, w))
        qDebug("FWERobotStartupStatusDialog::checkUnsavedChanges %s error saving",
               qUtf8Printable(w != nullptr ? w->editWindowName() : QString()));
    }
    else if (answer != QMessageBox::No)
      return false;
  }
  return true;
}

void FWERobotStartupStatusDialog::updateStartupState(int state, const QString &subStateInfo,
                                                     int secsToRestart, int robotId)
{
  KxQRobotStartupStatusDialog::updateStartupState(state, subStateInfo, secsToRestart, robotId);
  if (myUnsavedChangesBox != nullptr && restartButton() != nullptr && !restartButton()->isEnabled())
  {
    {
      QMutexLocker locker(&myMutex);
      myIsRestartUnderway = true;
    }
    if (myWaitLoop != nullptr)
      myWaitLoop->quit();
  }
}

void FWERobotStartupStatusDialog::show()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEEditWindow *active = mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr;
  if (active == nullptr || active->isForRobot(robotId()))
    KxQ::showDialog(this);
}

void FWERobotStartupStatusDialog::onReplacingRobotId(int oldRobotId, int newRobotId)
{
  if (oldRobotId == robotId())
    KxQRobotStartupStatusDialog::setRobotId(newRobotId);
}
