#include "FWEConfig/FWEEditConfigWindow.h"

#include "FWECommand/FWEUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEEditConfigSearchOptions.h"
#include "FWEConfig/FWEEditConfigSearchResults.h"
#include "FWEConfig/FWEStoreConfigDialog.h"
#include "FWECore/FWEEditSearchDialogUserPrefs.h"
#include "FWECore/FWEFileFormats.h"
#include "KxQArgModel/KxQArgConfigSearchResultProxyModel.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEQuitWatch.h"
#include "KxQArgModel/KxQArgResetModifiedVisitor.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

namespace
{
const char *UNIT = "src/FWEConfig/FWEEditConfigWindow";

QByteArray cfgwText(const QString &text)
{
  return text.toUtf8();
}

QWidget *cfgwMainWidget()
{
  return FWEMainWindowServices::existingWindow();
}

/// The type of a configuration's copy.
const QString CONFIG_FILE_EXTENSION = QStringLiteral(".p");

QString cfgwFileFilter()
{
  return FWEEditConfigWindow::tr("Robot Configuration (*.p)");
}

/// The robot of the configuration is gone: no configuration, no toolkit, or
/// a toolkit no longer connected.
bool cfgwIsRobotLost(const KxQConfigData *data)
{
  KxQRobotToolkit *toolkit = data != nullptr ? KxQRobotToolkit::getIt(data->robotId()) : nullptr;
  return toolkit == nullptr || !toolkit->isConnected();
}
} // namespace

QString FWEEditConfigWindow::configWindowTitle(const QString &fullServerName)
{
  return fullServerName + QStringLiteral(":Configuration");
}

FWEEditConfigWindow::FWEEditConfigWindow(const QString &robotName, QWidget *parent,
                                         Qt::WindowFlags flags)
    : FWEEditWindow(configWindowTitle(robotName), parent, nullptr, false), myRobotName(robotName),
      myDisplayRobotName(robotName)
{
  if (flags != Qt::WindowFlags())
    setWindowFlags(windowFlags() | flags);
  const int robotId = KxQEnv::getIt()->findRobotId(robotName);
  if (!KXQ_ASSERT_TEXT(robotId != 0, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQRobotStatusData *statusData = nullptr;
  KxQConfigData *configData = configDataOfToolkit(robotId, &statusData);
  if (!KXQ_ASSERT_TEXT(configData != NULL, "configData != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(statusData != NULL, "robotStatusData != NULL", UNIT))
    return;
  const QString shown =
      toolkit->robotName().isEmpty() ? toolkit->fullServerHostName() : toolkit->robotName();
  if (shown.compare(robotName, Qt::CaseInsensitive) != 0)
    myDisplayRobotName = shown;
  myWindowName = QString();
  updateWindowTitle();
  setConfigData(configData);
  setRobotStatusData(statusData);
  myConfigUserPrefs = new KxQConfigUserPrefs(QStringLiteral("/Config/") + robotName, true, this);
  if (QHBoxLayout *box = qobject_cast<QHBoxLayout *>(layout()))
    box->addSpacing(12);
  myUndoProxyModel = new FWEUndoProxyModel(undoStack(), this);
  myTabBox = new KxQConfigTabBox(3, configData, myConfigUserPrefs, myUndoProxyModel, this);
  layout()->addWidget(myTabBox);
  connect(KxQEnv::getIt(), &KxQEnv::robotConnectionChanged, this,
          &FWEEditConfigWindow::handleRobotConnectionChanged);
  connect(myTabBox, &KxQConfigTabBox::priorityChanged, this,
          &FWEEditConfigWindow::handlePriorityChanged);
  connect(undoStack(), &FWEUndoStack::cleanChanged, this,
          &FWEEditConfigWindow::handleStackCleanChanged);
  updateWindowTitle();
}

FWEEditConfigWindow::~FWEEditConfigWindow()
{
  qDebug("FWEEditConfigWindow::~FWEEditConfigWindow() for %s", cfgwText(myRobotName).constData());
  if (myConfigUserPrefs != nullptr)
    myConfigUserPrefs->saveState();
  dropEditedCopy();
  restoreAppCursor();
}

KxQConfigData *FWEEditConfigWindow::configDataOfToolkit(int robotId,
                                                        KxQRobotStatusData **statusData)
{
  *statusData = nullptr;
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit == nullptr)
    return nullptr;
  *statusData = toolkit->getRobotStatusData();
  if (toolkit->isCentralServer())
    return toolkit->getServerConfigData();
  return toolkit->getConfigData();
}

QString FWEEditConfigWindow::editWindowName()
{
  if (myWindowName.isEmpty())
    myWindowName = tr("%1:Configuration").arg(myDisplayRobotName);
  return myWindowName;
}

QString FWEEditConfigWindow::fileFormat()
{
  return FWEFileFormats::CONFIG_FORMAT;
}

int FWEEditConfigWindow::remoteTargetType()
{
  return FWEFileFormats::CONFIG_TARGET;
}

bool FWEEditConfigWindow::isRemoteFile()
{
  return true;
}

QString FWEEditConfigWindow::remoteRobotName()
{
  return myRobotName;
}

void FWEEditConfigWindow::rename(const QString &filePathName)
{
  qWarning("FWEEditConfigWindow::rename() %s not implemented, not applicable",
           cfgwText(filePathName).constData());
}

QString FWEEditConfigWindow::fileFilter()
{
  return cfgwFileFilter() + QStringLiteral(";;") + tr("All Files (*)");
}

QString FWEEditConfigWindow::defaultSaveAsFilePathName()
{
  QString path = myConfigUserPrefs != nullptr ? myConfigUserPrefs->getPathName() : QString();
  if (path.isEmpty() || path == QString(QDir::separator()))
    path = QDir::homePath();
  // Named after the robot, whose name may hold a server's port or path.
  QString name = myDisplayRobotName;
  name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
  if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
    name.prepend(QStringLiteral("robot"));
  return KxQ::joinPath(path, name + CONFIG_FILE_EXTENSION);
}

QString FWEEditConfigWindow::saveAsFilePathName(const QString &filePathName,
                                                const QString &selectedFilter, bool, bool *changed)
{
  if (changed != nullptr)
    *changed = false;
  // A name typed without a type gets the configuration's, as a map's gets
  // its own; another filter writes the name as typed.
  if (selectedFilter == cfgwFileFilter() && QFileInfo(filePathName).suffix().isEmpty())
    return filePathName + CONFIG_FILE_EXTENSION;
  return filePathName;
}

QString FWEEditConfigWindow::saveAsCaption()
{
  return tr("Save Copy of Configuration As");
}

bool FWEEditConfigWindow::canSave()
{
  const QByteArray name = cfgwText(editWindowName());
  if (myConfigDataPtr.isNull())
  {
    qDebug("FWEEditConfigWindow::canSave() %s \"false, config data null\"", name.constData());
    return false;
  }
  if (!myConfigDataPtr->isActionAvailable(0))
  {
    qDebug("FWEEditConfigWindow::canSave() %s \"false, config data save action unavailable\"",
           name.constData());
    return false;
  }
  const int robotId = findRemoteRobotId(true);
  if (robotId == 0)
  {
    qDebug("FWEEditConfigWindow::canSave() %s \"false, no remote robot\"", name.constData());
    return false;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
  {
    qDebug("FWEEditConfigWindow::canSave() %s \"false, no robot toolkit\"", name.constData());
    return false;
  }
  if (!toolkit->isConnected())
  {
    qDebug("FWEEditConfigWindow::canSave() %s \"false, toolkit disconnected\"", name.constData());
    return false;
  }
  return true;
}

void FWEEditConfigWindow::setSaveInProgress(bool isInProgress)
{
  if (isInProgress == myIsSaveInProgress)
    return;
  qDebug() << "FWEEditConfigWindow::setSaveInProgress()" << editWindowName() << "=" << isInProgress;
  myIsSaveInProgress = isInProgress;
  emit canSaveChanged(canSave());
}

bool FWEEditConfigWindow::isSaveInProgress()
{
  return myIsSaveInProgress;
}

bool FWEEditConfigWindow::blockingSave()
{
  qDebug() << "FWEEditConfigWindow::blockingSave() called" << editWindowName();
  if (!KXQ_ASSERT_TEXT((myTabBox != NULL) && (myConfigDataPtr),
                       "(myTabBox != NULL) && (myConfigDataPtr)", UNIT))
    return false;
  setSaveInProgress(true);
  if (myCloseTimer != nullptr)
  {
    qDebug("FWEEditConfigWindow::blockingSave() returning early because close timer is pending");
    return false;
  }
  if (isClosing())
  {
    qDebug("FWEEditConfigWindow::blockingSave() returning early because the window is being "
           "closed");
    return false;
  }
  if (myConfigDataPtr.isNull())
  {
    qDebug("FWEEditConfigWindow::blockingSave() returning early because the config data is null");
    return false;
  }
  const int robotId = myConfigDataPtr->robotId();
  QPointer<KxQRobotToolkit> toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit.isNull() || !toolkit->isConnected())
  {
    qDebug("FWEEditConfigWindow::blockingSave() returning early the robot disconnected");
    return false;
  }
  QPointer<FWEEditConfigWindow> self = this;
  // A quit ends the wait: the windows close from the top-level turn, which
  // comes once this handler has returned (a robot that never answers would
  // hold the quit for ever).
  FWEQuitWatch quit;
  myConfigDataPtr->save();
  if (self.isNull())
    return false;
  if (!isCloseRequested())
  {
    while (!self.isNull() && myIsSaveInProgress && !toolkit.isNull() && toolkit->isConnected() &&
           !myConfigDataPtr.isNull() && myConfigDataPtr->robotId() == robotId &&
           myCloseTimer == nullptr && !quit.isQuitting())
    {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (self.isNull() || isCloseRequested())
        break;
      QThread::msleep(1);
    }
  }
  if (self.isNull())
    return false;
  if (quit.isQuitting() && myIsSaveInProgress)
  {
    qDebug("FWEEditConfigWindow::blockingSave() returning early because of a quit, the save "
           "unanswered");
    return false;
  }
  // A robot that went away during the save ends it as failed, whichever
  // of its notices comes first.
  if (myIsSaveInProgress && (toolkit.isNull() || !toolkit->isConnected()))
    handleSaveFailure(QString(), QString());
  if (myConfigDataPtr.isNull())
  {
    qDebug("FWEEditConfigWindow::blockingSave() returning early because config data deleted");
    return false;
  }
  if (myConfigDataPtr->robotId() != robotId)
  {
    qDebug("FWEEditConfigWindow::blockingSave() returning early because config data changed");
    return false;
  }
  if (isClosing())
  {
    qDebug("FWEEditConfigWindow::blockingSave() returning early (#2) because the window is being "
           "closed");
    return false;
  }
  qDebug("FWEEditConfigWindow::blockingSave() returns %i", int(myIsLastSaveSuccess));
  qDebug() << "FWEEditConfigWindow::blockingSave()"
           << "robot = " << myConfigDataPtr->robotId() << "returns " << myIsLastSaveSuccess;
  return myIsLastSaveSuccess;
}

int FWEEditConfigWindow::saveAs(const QString &filePathName, const QString &, const QString &,
                                const QString &, bool)
{
  return saveAs(filePathName);
}

bool FWEEditConfigWindow::blockingSaveAs(const QString &filePathName, const QString &,
                                         const QString &, const QString &, bool)
{
  return blockingSaveAs(filePathName);
}

bool FWEEditConfigWindow::blockingSaveAs(const QString &filePathName)
{
  return saveAs(filePathName) == 0 && waitForSave();
}

bool FWEEditConfigWindow::waitForSave()
{
  QPointer<FWEEditConfigWindow> self = this;
  // Sleeps only in the loop's own wait: the writer's end comes as an event.
  while (!self.isNull() && myIsFileSaveInProgress && !myConfigDataPtr.isNull())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return !self.isNull() && !myIsFileSaveInProgress && myIsLastFileSaveSuccess;
}

int FWEEditConfigWindow::saveAs(const QString &filePathName)
{
  qDebug() << "FWEEditConfigWindow::saveAs() called" << editWindowName() << "to" << filePathName;
  if (!KXQ_ASSERT_TEXT((myTabBox != NULL) && (myConfigDataPtr) && (myConfigUserPrefs != NULL),
                       "(myTabBox != NULL) && (myConfigDataPtr) && (myConfigUserPrefs != NULL)",
                       UNIT))
    return 2;
  myConfigUserPrefs->setPathName(KxQ::pathDirName(filePathName));
  const QStringList sections =
      myConfigUserPrefs->getCurrentSections(KxQConfigUserPrefs::STORE_SAVE);
  const KxQConfigUserPrefs::ConfigFileType fileType =
      myConfigUserPrefs->getCurrentFileType(KxQConfigUserPrefs::STORE_SAVE);
  const int first = KxQConfigUserPrefs::minPriorityOfFileType(fileType);
  const int last = KxQConfigUserPrefs::maxPriorityOfFileType(fileType);
  if (!myConfigDataPtr->saveToFile(filePathName, &sections, first, last))
    return 2;
  // Its end comes from the writer, with the cause of a failure.
  myIsFileSaveInProgress = true;
  return 0;
}

bool FWEEditConfigWindow::doPreSave()
{
  if (!KXQ_ASSERT_TEXT(myConfigDataPtr, "myConfigDataPtr", UNIT))
    return false;
  QString robotText;
  if (myConfigDataPtr->robotId() != 0)
    robotText = KxQEnv::getIt()->robotName(myConfigDataPtr->robotId());
  QPointer<FWEStoreConfigDialog> dialog = new FWEStoreConfigDialog(
      tr("%1 - Save %2 Configuration").arg(KxQEnv::getIt()->appName(), robotText),
      FWEStoreConfigDialog::MODE_SAVE, QString(), myConfigDataPtr.data(), myConfigUserPrefs, this);
  dialog->setWindowFlags(dialog->windowFlags() | Qt::Dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<FWEEditConfigWindow> self = this;
  const int result = dialog->exec();
  if (self.isNull())
    return false;
  if (isCloseRequested() || isClosing())
  {
    qDebug() << "FWEEditConfigWindow::doPreSave()" << editWindowName()
             << "returning early due to close in progress";
    return false;
  }
  if (result == QDialog::Rejected)
    return false;
  if (myConfigUserPrefs != nullptr)
    myConfigUserPrefs->saveState();
  return true;
}

QString FWEEditConfigWindow::getSaveFilePathName()
{
  QString start = myConfigUserPrefs != nullptr ? myConfigUserPrefs->getPathName() : QString();
  QPointer<FWEEditConfigWindow> self = this;
  for (;;)
  {
    KxQDirDialog *dialog =
        new KxQDirDialog(tr("%1 - Save Configuration").arg(KxQEnv::getIt()->appName()), 0,
                         tr("Save"), QString(), nullptr, this, "SaveConfigDirDialog", true);
    dialog->setObjectName(QStringLiteral("SaveConfigDirDialog"));
    dialog->setMode(KxQDirDialog::MODE_ANY_NAME);
    if (dialog->dirData() != nullptr && !start.isEmpty())
      dialog->dirData()->setPath(start);
    dialog->exec();
    if (self.isNull())
      return QString();
    if (isCloseRequested() || isClosing())
    {
      qDebug("FWEEditConfigWindow::doPreSave() returning early due to close in progress");
      dialog->deleteLater();
      return QString();
    }
    const QString path =
        dialog->result() == QDialog::Accepted ? dialog->selectedFilePathName() : QString();
    dialog->deleteLater();
    if (!path.isEmpty())
    {
      start = KxQ::pathDirName(path);
      if (myConfigUserPrefs != nullptr)
        myConfigUserPrefs->setPathName(start);
      if (QFileInfo::exists(path))
      {
        QMessageBox box(QMessageBox::Warning,
                        tr("%1 - File Exists").arg(KxQEnv::getIt()->appName()),
                        tr("%1 already exists.\n\nOverwrite the file?\n").arg(path),
                        QMessageBox::Yes | QMessageBox::No, cfgwMainWidget());
        KxQ::showAsPlainText(&box);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        int answer = QMessageBox::No;
        if (!KxQModalGuard::exec(box, this, &answer))
          return QString();
        if (answer != QMessageBox::Yes)
          continue;
      }
    }
    return path;
  }
}

void FWEEditConfigWindow::clearModifiedMarks()
{
  if (KXQ_ASSERT_TEXT(myConfigDataPtr, "myConfigDataPtr != NULL", UNIT))
  {
    KxQArgResetModifiedVisitor visitor;
    myConfigDataPtr->visit(&visitor);
  }
  if (KXQ_ASSERT_TEXT(myTabBox != NULL, "myTabBox != NULL", UNIT))
    myTabBox->refreshSearchResults();
}

void FWEEditConfigWindow::handleAboutToSave()
{
  qDebug() << "FWEEditConfigWindow::handleAboutToSave()" << editWindowName();
  setSaveInProgress(true);
  overrideAppCursor(QCursor(Qt::WaitCursor));
  if (!mySaveFailureBox.isNull())
  {
    mySaveFailureBox->hide();
    mySaveFailureBox->close();
    mySaveFailureBox->deleteLater();
    mySaveFailureBox = nullptr;
  }
  if (myConfigDataPtr.isNull())
    return;
  disconnect(myConfigDataPtr.data(), &KxQConfigData::saveSuccess, this,
             &FWEEditConfigWindow::handleSaveSuccess);
  disconnect(myConfigDataPtr.data(), &KxQConfigData::saveFailure, this,
             &FWEEditConfigWindow::handleSaveFailure);
  connect(myConfigDataPtr.data(), &KxQConfigData::saveSuccess, this,
          &FWEEditConfigWindow::handleSaveSuccess);
  connect(myConfigDataPtr.data(), &KxQConfigData::saveFailure, this,
          &FWEEditConfigWindow::handleSaveFailure);
}

void FWEEditConfigWindow::handleSaveSuccess()
{
  myIsLoadedFromFile = false;
  qDebug() << "FWEEditConfigWindow::handleSaveSuccess()" << editWindowName();
  if (myIsSaveInProgress)
  {
    setSaveInProgress(false);
    myIsLastSaveSuccess = true;
  }
  clearModifiedMarks();
  // The edits are the robot's now: a later change on the server is no
  // threat to them.
  undoStack()->setClean();
  restoreAppCursor();
  updateWindowTitle();
  showStatusMessage(tr("Configuration saved"), 10);
  if (isCloseRequested() && !isClosing())
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(CLOSE_REQUEST_EVENT_TYPE)));
}

void FWEEditConfigWindow::handleSaveFailure(const QString &paramName, const QString &extraInfo)
{
  qDebug() << "FWEEditConfigWindow::handleSaveFailure"
           << "param =" << paramName << "extra =" << extraInfo;
  myIsLoadedFromFile = false;
  if (myIsSaveInProgress)
  {
    setSaveInProgress(false);
    myIsLastSaveSuccess = false;
  }
  // The close question's Yes did not reach the robot: it asks again, over
  // the box that says why.
  askAgainAfterFailedSave();
  restoreAppCursor();
  showStatusMessage(tr("Error saving configuration"), -1);
  const QString text = tr("An error occurred while attempting to save the configuration.");
  const QString info = tr("Please try again, or save to a local file.");
  QString detail;
  if (!paramName.isEmpty())
    detail = tr("Parameter: %1\nAdditional Information: \"%2\"\n").arg(paramName, extraInfo);
  else if (!extraInfo.isEmpty())
    detail = tr("Additional Information: \"%1\"\n").arg(extraInfo);
  // The robot's windows close once it is gone and no modal box is up: the
  // box of a robot lost during the save is modal (and does not block), so
  // that it is read before they go, not left over after them.
  const bool isRobotLost = cfgwIsRobotLost(myConfigDataPtr.data());
  if (!mySaveFailureBox.isNull())
  {
    const QString old = mySaveFailureBox->detailedText();
    // A detail the box already shows is not repeated.
    if (old != detail && !detail.isEmpty() && !old.contains(detail))
    {
      mySaveFailureBox->setDetailedText(old.isEmpty() ? detail
                                                      : QStringLiteral("%1\n%2").arg(old, detail));
      mySaveFailureBox->show();
    }
    if (isRobotLost && !mySaveFailureBox->isModal())
    {
      // A window's modality changes while it is hidden.
      mySaveFailureBox->hide();
      mySaveFailureBox->setModal(true);
      mySaveFailureBox->show();
    }
    return;
  }
  QMessageBox *box = new QMessageBox(QMessageBox::Warning, KxQEnv::getIt()->appName(), text,
                                     QMessageBox::Ok, nullptr);
  box->setObjectName(QStringLiteral("FWEEditConfigWindowSaveFailureMsgBox"));
  box->setInformativeText(info);
  if (!detail.isEmpty())
    box->setDetailedText(detail);
  box->setDefaultButton(QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(isRobotLost);
  mySaveFailureBox = box;
  box->show();
}

void FWEEditConfigWindow::handleAboutToSaveToFile(const QString &fileName)
{
  overrideAppCursor(QCursor(Qt::WaitCursor));
  showStatusMessage(tr("Saving configuration to %1...").arg(fileName), -1);
}

void FWEEditConfigWindow::handleSaveToFileComplete(bool isSuccess, const QString &extraInfo)
{
  myIsFileSaveInProgress = false;
  myIsLastFileSaveSuccess = isSuccess;
  restoreAppCursor();
  if (isSuccess)
  {
    clearModifiedMarks();
    showStatusMessage(tr("Successfully saved the configuration."), 10);
    return;
  }
  clearStatusMessage();
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                  tr("Error saving file.\n%1\n\nPlease try again.").arg(extraInfo), QMessageBox::Ok,
                  cfgwMainWidget());
  box.setObjectName(QStringLiteral("FWEEditConfigWindowSaveFileErrorMsgBox"));
  // The reason may name the file.
  KxQ::showAsPlainText(&box);
  box.exec();
}

void FWEEditConfigWindow::handleAboutToLoadFromFile(const QString &fileName)
{
  qDebug() << "FWEEditConfigWindow::handleAboutToLoadFromFile()" << fileName;
  overrideAppCursor(QCursor(Qt::WaitCursor));
  showStatusMessage(tr("Loading configuration from %1...").arg(fileName), -1);
  myIsLoadInProgress = true;
}

void FWEEditConfigWindow::handleLoadFromFileComplete(bool isSuccess, const QString &extraInfo)
{
  restoreAppCursor();
  if (isSuccess)
  {
    showStatusMessage(tr("Successfully loaded configuration..."), 10);
    undoStack()->setClean();
    undoStack()->clear();
    myIsLoadedFromFile = true;
    updateWindowTitle();
  }
  else
  {
    showStatusMessage(tr("Error importing configuration."), -1);
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                    tr("An error occurred while importing the configuration file."),
                    QMessageBox::Ok, cfgwMainWidget());
    box.setObjectName(QStringLiteral("FWEEditConfigWindowImportErrorMsgBox"));
    box.setDefaultButton(QMessageBox::Ok);
    if (!extraInfo.isEmpty())
    {
      box.setInformativeText(tr("Please verify that the file contents are valid."));
      box.setDetailedText(tr("Additional Information: \"%1\"\n").arg(extraInfo));
    }
    myIsLoadInProgress = false;
    if (!KxQModalGuard::exec(box, this))
      return;
  }
  myIsLoadInProgress = false;
}

void FWEEditConfigWindow::handleAboutToResetToDefault()
{
  overrideAppCursor(QCursor(Qt::WaitCursor));
}

void FWEEditConfigWindow::handleResetToDefaultComplete(bool isSuccess, const QString &extraInfo)
{
  setCursor(Qt::ArrowCursor);
  if (isSuccess)
    return;
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                  tr("Error resetting parameters.\n%1\n\nPlease try again.").arg(extraInfo),
                  QMessageBox::Ok, cfgwMainWidget());
  // The reason comes from the robot.
  KxQ::showAsPlainText(&box);
  box.exec();
}

void FWEEditConfigWindow::handleConfigChanged()
{
  if (!KXQ_ASSERT_TEXT((myConfigDataPtr) && (myTabBox != NULL),
                       "(myConfigDataPtr) && (myTabBox != NULL)", UNIT))
    return;
  // The user's values as they were before the download; without an
  // announcement, as they are now.
  QPointer<KxQConfigData> copy = myEditedCopy;
  myEditedCopy = nullptr;
  if (myIsSaveInProgress || myIsLoadInProgress)
  {
    if (!copy.isNull())
      copy->destroyLater();
    return;
  }
  myIsLoadedFromFile = false;
  QString robot = tr("The robot");
  if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myConfigDataPtr->robotId()))
    robot = toolkit->robotDisplayName(true);
  FWEUndoStack *stack = undoStack();
  if (stack != nullptr && !stack->isClean())
  {
    const QString info = tr("This will overwrite your changes.  Save a local copy?");
    QString text;
    QString detail;
    if (!mySaveFailureBox.isNull() && mySaveFailureBox->isVisible())
    {
      text = tr("%1's configuration was reloaded on the server due to errors in the "
                "configuration.  The original version is about to be downloaded.")
                 .arg(robot);
      detail = mySaveFailureBox->detailedText();
      mySaveFailureBox->hide();
    }
    else
    {
      text = tr("%1's configuration has been modified on the server and is about to be "
                "downloaded.")
                 .arg(robot);
    }
    if (copy.isNull())
      copy = myConfigDataPtr->clone();
    stack->setClean();
    stack->clear();
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text,
                    QMessageBox::Yes | QMessageBox::No, cfgwMainWidget());
    box.setObjectName(QStringLiteral("FWEEditConfigWindowConfigChangedMsgBox"));
    KxQ::showAsPlainText(&box);
    box.setInformativeText(info);
    if (!detail.isEmpty())
      box.setDetailedText(detail);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // The edits are in no file but the copy its Yes writes: a quit waits
    // for the answer, and for the file dialog that answer opens.
    KxQModalGuard::keepThroughQuit(&box);
    QPointer<FWEEditConfigWindow> self = this;
    const int answer = box.exec();
    if (self.isNull())
    {
      if (!copy.isNull())
        copy->destroyLater();
      return;
    }
    if (isClosing())
    {
      qDebug("FWEEditConfigWindow::handleConfigChanged() returning early due to close in "
             "progress");
      if (!copy.isNull())
        copy->destroyLater();
      return;
    }
    QString path;
    if (answer == QMessageBox::Yes)
    {
      const KxQModalGuard::KeptScope kept;
      path = getSaveFilePathName();
    }
    if (!path.isEmpty() && !copy.isNull())
    {
      overrideAppCursor(QCursor(Qt::WaitCursor));
      connect(copy.data(), &KxQConfigData::aboutToSaveToFile, this,
              &FWEEditConfigWindow::handleAboutToSaveToFile);
      connect(copy.data(), &KxQConfigData::saveToFileComplete, this,
              [this, copy](bool isSuccess, const QString &extraInfo)
              {
                if (!copy.isNull())
                  copy->destroyLater();
                handleSaveToFileComplete(isSuccess, extraInfo);
              });
      if (!copy->saveToFile(path))
        copy->destroyLater();
      restoreAppCursor();
    }
    else if (!copy.isNull())
      copy->destroyLater();
  }
  else if (!copy.isNull())
    copy->destroyLater();
  overrideAppCursor(QCursor(Qt::WaitCursor));
  restoreAppCursor();
}

void FWEEditConfigWindow::handleAboutToDownload()
{
  // The download replaces the values in place: a copy of the user's edits
  // taken now is what a local copy must hold.
  dropEditedCopy();
  FWEUndoStack *stack = undoStack();
  if (myConfigDataPtr.isNull() || myIsSaveInProgress || myIsLoadInProgress || stack == nullptr ||
      stack->isClean())
    return;
  myEditedCopy = myConfigDataPtr->clone();
}

void FWEEditConfigWindow::dropEditedCopy()
{
  if (!myEditedCopy.isNull())
    myEditedCopy->destroyLater();
  myEditedCopy = nullptr;
}

void FWEEditConfigWindow::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  if (isConnected || myConfigDataPtr.isNull())
    return;
  if (robotId == myConfigDataPtr->robotId())
  {
    qDebug() << "FWEEditConfigWindow::handleRobotConnectionChanged()"
             << "robot = " << robotId << "disconnected, save-in-progress =" << myIsSaveInProgress;
    if (myIsSaveInProgress)
      handleSaveFailure(QString(), QString());
    return;
  }
  qDebug() << "FWEEditConfigWindow::handleRobotConnectionChanged()"
           << "robot = " << robotId
           << "different than window robot = " << myConfigDataPtr->robotId() << "ignoring";
}

void FWEEditConfigWindow::handleCloseTimeout()
{
  qDebug() << "FWEEditConfigWindow::handleCloseTimeout()" << editWindowName() << "reposting event";
  if (myCloseTimer != nullptr)
  {
    myCloseTimer->stop();
    myCloseTimer->deleteLater();
    myCloseTimer = nullptr;
  }
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(CLOSE_REQUEST_EVENT_TYPE)));
}

void FWEEditConfigWindow::handlePriorityChanged(bool isOn)
{
  emit priorityChanged(isOn);
}

void FWEEditConfigWindow::handleStackCleanChanged(bool)
{
  updateWindowTitle();
}

void FWEEditConfigWindow::updateWindowTitle()
{
  QString text = editWindowName();
  if (myTabBox != nullptr)
  {
    if (isModified())
    {
      if (!text.endsWith(QLatin1Char('*')))
        text += QLatin1Char('*');
    }
    else if (text.endsWith(QLatin1Char('*')))
      text.chop(1);
  }
  setWindowTitle(text);
}

bool FWEEditConfigWindow::isModified()
{
  if (myIsLoadedFromFile && isEditable())
    return true;
  return FWEEditWindow::isModified();
}

bool FWEEditConfigWindow::canSnap()
{
  return false;
}

bool FWEEditConfigWindow::canSelect()
{
  return false;
}

bool FWEEditConfigWindow::isSearchable()
{
  return true;
}

QWidget *FWEEditConfigWindow::searchOptions()
{
  if (mySearchOptionsWidget.isNull())
    mySearchOptionsWidget = new FWEEditConfigSearchOptions(nullptr);
  return mySearchOptionsWidget.data();
}

QWidget *FWEEditConfigWindow::searchResults()
{
  if (mySearchResultsWidget.isNull())
  {
    FWEEditConfigSearchResults *results =
        new FWEEditConfigSearchResults(myConfigDataPtr.data(), nullptr);
    connect(results, &FWEEditConfigSearchResults::setDataFromDialog, this,
            &FWEEditConfigWindow::onSetDataFromDialog);
    mySearchResultsWidget = results;
  }
  return mySearchResultsWidget.data();
}

bool FWEEditConfigWindow::isPriorityOn()
{
  return myTabBox != nullptr && myTabBox->isExtraPrioritySelected();
}

void FWEEditConfigWindow::setConfigData(KxQConfigData *configData)
{
  qDebug() << "FWEEditConfigWindow::setConfigData()"
           << "from robot = " << (myConfigDataPtr.isNull() ? 0 : myConfigDataPtr->robotId())
           << "to robot = " << (configData != nullptr ? configData->robotId() : 0);
  if (!myConfigDataPtr.isNull())
    disconnect(myConfigDataPtr.data(), nullptr, this, nullptr);
  dropEditedCopy();
  myConfigDataPtr = configData;
  if (configData != nullptr)
  {
    connect(configData, &KxQConfigData::configChanged, this,
            &FWEEditConfigWindow::handleConfigChanged);
    connect(configData, &KxQConfigData::aboutToDownload, this,
            &FWEEditConfigWindow::handleAboutToDownload);
    connect(configData, &KxQConfigData::aboutToSave, this, &FWEEditConfigWindow::handleAboutToSave);
    connect(configData, &KxQConfigData::aboutToSaveToFile, this,
            &FWEEditConfigWindow::handleAboutToSaveToFile);
    connect(configData, &KxQConfigData::saveToFileComplete, this,
            &FWEEditConfigWindow::handleSaveToFileComplete);
    connect(configData, &KxQConfigData::aboutToLoadFromFile, this,
            &FWEEditConfigWindow::handleAboutToLoadFromFile);
    connect(configData, &KxQConfigData::loadFromFileComplete, this,
            &FWEEditConfigWindow::handleLoadFromFileComplete);
    connect(configData, &KxQConfigData::aboutToResetToDefault, this,
            &FWEEditConfigWindow::handleAboutToResetToDefault);
    connect(configData, &KxQConfigData::resetToDefaultComplete, this,
            &FWEEditConfigWindow::handleResetToDefaultComplete);
  }
  if (myTabBox != nullptr)
    myTabBox->setConfigData(configData);
  if (auto *results = qobject_cast<FWEEditConfigSearchResults *>(mySearchResultsWidget.data()))
    results->setConfigData(configData);
}

void FWEEditConfigWindow::setRobotStatusData(KxQRobotStatusData *statusData)
{
  qDebug() << "FWEEditConfigWindow::setRobotStatusData()"
           << "from robot = " << (myConfigDataPtr.isNull() ? 0 : myConfigDataPtr->robotId())
           << "to robot = " << findRemoteRobotId(false);
  if (!myRobotStatusDataPtr.isNull())
    disconnect(myRobotStatusDataPtr.data(), nullptr, this, nullptr);
  myRobotStatusDataPtr = statusData;
}

void FWEEditConfigWindow::changeRemoteRobotId(int robotId)
{
  KxQConfigData *configData = nullptr;
  KxQRobotStatusData *statusData = nullptr;
  if (robotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr)
    {
      const QString server = toolkit->fullServerHostName();
      if (!toolkit->isCentralServer() && !server.isEmpty() && server != myRobotName)
      {
        qDebug() << "changing myRobotName from '" << myRobotName << "' to '" << server << "'";
        myRobotName = server;
      }
      configData = configDataOfToolkit(robotId, &statusData);
    }
    else
      qDebug() << "null toolkit for robot =" << robotId;
  }
  const bool restore = myConfigUserPrefs != nullptr && myConfigUserPrefs->isRestoreDialogSettings();
  if (myConfigUserPrefs != nullptr)
    myConfigUserPrefs->setRestoreDialogSettings(false);
  if (myIsSaveInProgress)
  {
    qDebug("FWEEditConfigWindow::changeRemoteRobotId() clearing save in progress robot %i",
           robotId);
    setSaveInProgress(false);
  }
  qDebug("FWEEditConfigWindow::changeRemoteRobotId() about to set config data for robot %i",
         robotId);
  setConfigData(configData);
  setRobotStatusData(statusData);
  if (myConfigUserPrefs != nullptr)
    myConfigUserPrefs->setRestoreDialogSettings(restore);
  qDebug("FWEEditConfigWindow::changeRemoteRobotId() finished set config data for robot %i",
         robotId);
  FWEEditWindow::changeRemoteRobotId(robotId);
}

int FWEEditConfigWindow::categoryBoxOf(const QString &categoryName)
{
  if (myTabBox == nullptr)
    return -1;
  return myTabBox->maxShownPriorityOf(categoryName.isEmpty() ? QStringLiteral("Debug")
                                                             : categoryName);
}

void FWEEditConfigWindow::showStatusMessage(const QString &text, int msecs)
{
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr && mainWindow->statusBar() != nullptr)
    mainWindow->statusBar()->showMessage(text, msecs < 0 ? 0 : msecs);
}

void FWEEditConfigWindow::clearStatusMessage()
{
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr && mainWindow->statusBar() != nullptr)
    mainWindow->statusBar()->clearMessage();
}

void FWEEditConfigWindow::onSetDataFromDialog(QModelIndex index, QVariant value, int role)
{
  if (!KXQ_ASSERT_TEXT(myTabBox != NULL, "myTabBox != NULL", UNIT))
    return;
  myTabBox->setDataAtIndex(index, value, role);
}

void FWEEditConfigWindow::save()
{
  // The close question's Yes: the configuration goes to the robot and the
  // window closes once the robot took it; a refusal leaves it open.
  if (isCloseRequested())
  {
    if (canSave() && !myConfigDataPtr.isNull())
      myConfigDataPtr->save();
    return;
  }
  qDebug("FWEEditConfigWindow::save() not implemented");
}

void FWEEditConfigWindow::handleCut()
{
  qDebug("FWEEditConfigWindow::handleCut() not implemented");
}

void FWEEditConfigWindow::updateContents()
{
  if (myTabBox != nullptr)
    myTabBox->refreshSearchResults();
}

void FWEEditConfigWindow::handleFindText(const QString &subString, int flags)
{
  if (myTabBox != nullptr)
    myTabBox->findText(subString, flags);
}

void FWEEditConfigWindow::handleSelectParameter(const QString &name, const QString &userText,
                                                const QString &paramPathText)
{
  if (myTabBox != nullptr)
    myTabBox->selectParameter(name, userText, paramPathText);
}

KxQConfigData *FWEEditConfigWindow::configData()
{
  return myConfigDataPtr.data();
}

KxQRobotStatusData *FWEEditConfigWindow::robotStatusData()
{
  return myRobotStatusDataPtr.data();
}

KxQConfigUserPrefs *FWEEditConfigWindow::userPrefs()
{
  return myConfigUserPrefs;
}

bool FWEEditConfigWindow::isCloseable()
{
  if (!myIsSaveInProgress)
    return FWEEditWindow::isCloseable();
  qDebug() << "FWEEditConfigWindow::isCloseable()" << editWindowName() << "re-posting close because"
           << "save in progress";
  setSaveInProgress(false);
  if (myCloseTimer == nullptr)
  {
    qDebug() << "FWEEditConfigWindow::isCloseable()" << editWindowName() << "starting close timer";
    myCloseTimer = new QTimer(this);
    myCloseTimer->setSingleShot(true);
    connect(myCloseTimer, &QTimer::timeout, this, &FWEEditConfigWindow::handleCloseTimeout);
    myCloseTimer->start(500);
  }
  return false;
}

void FWEEditConfigWindow::discardChanges()
{
  if (!myConfigDataPtr.isNull())
    myConfigDataPtr->resetToCurrent();
}

void FWEEditConfigWindow::closeEvent(QCloseEvent *event)
{
  closeIfCloseable(event);
}
