// Saving a map window: staged saves through the saver of its format, the
// blocking forms, and the answers that decide whether it may save.

#include "FWEMap/FWEEditMapWindow.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEEditMapWindowUserPrefs.h"
#include "FWEMap/FWEMapDataFlavor.h"
#include "FWEMap/FWEMapDataSaver.h"
#include "FWEMap/FWEMapDataZmpSaver.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "platform/KxAtomicFile.h"
#include "KxQGui/KxQModalGuard.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include <cstdio>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEEditMapWindow";

QByteArray saveText(const QString &text)
{
  return text.toUtf8();
}

/// Copies a file through a temporary file beside the target.
bool copyWhole(const QString &from, const QString &to)
{
  KxAtomicFile target(saveText(to).toStdString());
  return target.copyFrom(saveText(from).toStdString());
}
} // namespace

QString FWEEditMapWindow::fileFilter()
{
  if (!KXQ_ASSERT_TEXT(myCurrentMapFlavor != NULL, "myCurrentMapFlavor != NULL", UNIT))
    return QString();
  return myCurrentMapFlavor->fileFilter();
}

QString FWEEditMapWindow::defaultSaveAsFilePathName()
{
  return FWEFileFormats::getIt()->removeExtension(FWEEditWindow::defaultSaveAsFilePathName(),
                                                  fileFormat());
}

QString FWEEditMapWindow::saveAsCaption()
{
  return tr("Save Map As");
}

FWEMapDataSaver *FWEEditMapWindow::createMapSaver(const QString &format)
{
  if (format == FWEFileFormats::MAP_FORMAT)
    return new FWEMapDataSaver(this);
  if (format == FWEFileFormats::ZIPPED_MAP_FORMAT)
    return new FWEMapDataZmpSaver(this);
  return nullptr;
}

void FWEEditMapWindow::setSaveInProgress(bool isInProgress)
{
  if (isInProgress == myIsSaveInProgress)
    return;
  myIsSaveInProgress = isInProgress;
  qDebug() << "FWEEditMapWindow::setSaveInProgress()" << editWindowName() << isInProgress;
  emit canSaveChanged(canSave());
}

bool FWEEditMapWindow::isSaveInProgress()
{
  return myIsSaveInProgress;
}

void FWEEditMapWindow::save()
{
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->map() != NULL) &&
                           (myCurrentMapFlavor != NULL) && (myCurrentMapSaver == NULL),
                       "myMapViewPtr && myMapViewPtr->map() && (myCurrentMapFlavor != NULL) && "
                       "(myCurrentMapSaver == NULL)",
                       UNIT))
  {
    myLastSaveResult = false;
    return;
  }
  qDebug("FWEEditMapWindow::save() %s", saveText(fileName()).constData());
  myCurrentMapSaver = myCurrentMapFlavor->createSaver();
  if (!KXQ_ASSERT_TEXT(myCurrentMapSaver != NULL, "myCurrentMapSaver != NULL", UNIT))
    return;
  if (isRemoteFile() && isRobotsCurrentMap())
    myIsSkipNextRemoteMapCheck = true;
  if (!myCurrentMapSaver->startSave())
  {
    // Nothing was started, so no report will come.
    delete myCurrentMapSaver;
    myCurrentMapSaver = nullptr;
    myLastSaveResult = false;
  }
}

bool FWEEditMapWindow::saveAs(const QString &filePathName, const QString &filter)
{
  return saveAs(filePathName, QString(), QString(), filter, false) == SAVE_DONE;
}

int FWEEditMapWindow::saveAs(const QString &filePathName, const QString &robotName,
                             const QString &remoteFilePathName, const QString &selectedFilter,
                             bool isCopy)
{
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->map() != NULL) &&
                           (myMapViewPtr->userPrefs(false) != NULL),
                       "myMapViewPtr && myMapViewPtr->map() && (myMapViewPtr->userPrefs())", UNIT))
    return SAVE_FAILED;
  FWEFileFormats *ff = FWEFileFormats::getIt();
  const QString format = ff->formatForFilter(selectedFilter);
  int result = SAVE_FAILED;
  const bool isMap = format == FWEFileFormats::MAP_FORMAT;
  const bool isPackage = format == FWEFileFormats::ZIPPED_MAP_FORMAT;
  if (isMap || isPackage)
  {
    if (isPackage && !KXQ_ASSERT_TEXT(myCurrentMapSaver == NULL, "myCurrentMapSaver == NULL", UNIT))
      return SAVE_FAILED;
    if (isMap)
      qDebug() << "FWEEditMapWindow::saveAs() old =" << fileName() << "new =" << filePathName
               << "isCopy =" << isCopy;
    FWEEditMapWindowUserPrefs *prefs = mapWindowPrefs();
    KxQUserPrefs *copy = prefs != nullptr ? prefs->clone() : nullptr;
    if (isInTransferTempPath(this->filePathName()))
    {
      if (!isCopy || isPackage)
        setRemoteRobotId(0);
      delete copy;
    }
    else if (copy != nullptr)
    {
      copy->setParent(FWEFileHistoryUserPrefs::getIt());
      FWEFileHistoryUserPrefs::getIt()->setFilePrefs(isMap ? this->filePathName() : filePathName,
                                                     copy);
    }
    FWEMapDataSaver *saver = createMapSaver(format);
    if (saver == nullptr)
    {
      qDebug("FWEEditMapWindow::saveAs() error creating saver %s", saveText(format).constData());
      result = SAVE_FAILED;
    }
    else
    {
      myIsSaveCopy = isCopy;
      myCurrentMapSaver = saver;
      if (!saver->startSaveAs(filePathName, robotName, remoteFilePathName, isCopy))
      {
        myIsSaveCopy = false;
        qDebug("FWEEditMapWindow::saveAs() error starting saver %s, %s",
               saveText(format).constData(), saveText(filePathName).constData());
        myCurrentMapSaver = nullptr;
        delete saver;
        myLastSaveResult = false;
        result = SAVE_FAILED;
      }
      else
      {
        result = SAVE_DONE;
      }
    }
  }
  else if ((format == FWEFileFormats::JPEG_FORMAT || format == FWEFileFormats::PNG_FORMAT ||
            format == FWEFileFormats::BMP_FORMAT) &&
           !ff->imageFormat(format).isEmpty())
  {
    result = saveImage(filePathName, ff->imageFormat(format).constData());
  }
  else if (format == FWEFileFormats::SVG_FORMAT)
  {
    result = saveSvg(filePathName, nullptr);
  }
  else
  {
    showWarning(tr("An error occurred while attempting to save %1.%2")
                    .arg(KxQ::pathFileName(filePathName), tr("\n\nThe file format was not "
                                                             "recognized.")),
                tr("&OK"));
    result = SAVE_FAILED;
  }
  if (FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt())
    mainWindow->notifyActiveWindowObservers();
  return result;
}

void FWEEditMapWindow::handleMapDataSaveComplete(bool isSuccess, const QString &errorMsg)
{
  handleMapDataSaveComplete(isSuccess, errorMsg, !myIsSaveCopy);
}

void FWEEditMapWindow::handleMapDataSaveComplete(bool isSuccess, const QString &errorMsg,
                                                 bool adoptSavedPath)
{
  if (isSuccess)
  {
    myLocalOnlyGoalNames.clear();
    if (myCurrentMapSaver != nullptr && !myCurrentMapSaver->isLastStage())
    {
      if (myCurrentMapSaver->saveNextStage())
        return;
      // A stage that could not start ends the save as a failure.
      isSuccess = false;
    }
  }
  // A last step that would hold the GUI thread runs on a worker; the save
  // stays in progress until its result comes back.
  if (isSuccess && myCurrentMapSaver != nullptr &&
      myCurrentMapSaver->startFinishWork(adoptSavedPath))
    return;
  completeSave(isSuccess, errorMsg, adoptSavedPath);
}

void FWEEditMapWindow::handleSaveFinishWorkDone(bool isWritten, bool adoptSavedPath)
{
  if (myCurrentMapSaver == nullptr)
    return;
  myCurrentMapSaver->setFinishWorkResult(isWritten);
  completeSave(true, QString(), adoptSavedPath);
}

void FWEEditMapWindow::completeSave(bool isSuccess, const QString &errorMsg, bool adoptSavedPath)
{
  bool result = isSuccess;
  // A failure names the file written to, which a Save As makes another.
  QString targetName = editWindowName();
  if (myCurrentMapSaver != nullptr)
  {
    if (!myCurrentMapSaver->displayName().isEmpty())
      targetName = myCurrentMapSaver->displayName();
    result = myCurrentMapSaver->finishSave(isSuccess);
    const QString savedPath = myCurrentMapSaver->filePathName();
    if (result && !savedPath.isEmpty())
    {
      if (adoptSavedPath)
        setFilePathName(savedPath);
      if (!isInTransferTempPath(savedPath) && !isInTransferTempPath(filePathName()))
      {
        if (FWEEditMapWindowUserPrefs *prefs = mapWindowPrefs())
        {
          KxQUserPrefs *copy = prefs->clone();
          copy->setParent(FWEFileHistoryUserPrefs::getIt());
          FWEFileHistoryUserPrefs::getIt()->setFilePrefs(savedPath, copy);
        }
      }
    }
    delete myCurrentMapSaver;
    myCurrentMapSaver = nullptr;
  }
  qDebug("FWEEditMapWindow::handleMapDataSaveComplete(%s, %i)", saveText(fileName()).constData(),
         int(result));
  if (result)
  {
    FWEUndoStack *stack = FWEEditWindow::undoStack();
    stack->setClean();
    if (!isRemoteFile())
      stack->changeClean(true, true);
    // An edit made while the save wrote is not in the file: the window
    // stays modified, and the map keeps it marked for the next save.
    if (KxQMapData *data = mapData(); data != nullptr && data->isEditedSinceSaveCopy())
      stack->changeClean(false, stack->isTaskDataClean());
    if (isNew())
      clearNew();
    if (!isRemoteFile() && isCloseRequested())
    {
      qDebug("FWEEditMapWindow::handleMapDataSaveComplete() about to close");
      QCoreApplication::postEvent(this, new KxQCustomEvent(CLOSE_REQUEST_EVENT_TYPE));
    }
  }
  // A save a close question's answer started: its failure is part of that
  // answer, kept through a quit for the user to read.
  const bool isForClose = !result && isCloseRequested();
  if (!result)
  {
    if (!errorMsg.isEmpty())
      qWarning("FWEEditMapWindow::handleMapDataSaveComplete() %s", saveText(errorMsg).constData());
    const bool isShown =
        errorMsg.isEmpty()
            ? showWarning(tr("An error occurred while attempting to save %1").arg(targetName),
                          tr("&OK"), isForClose)
            : showWarning(tr("An error occurred while attempting to save %1.%2")
                              .arg(targetName, QStringLiteral("\n\n") + errorMsg),
                          tr("&OK"), isForClose);
    if (!isShown)
      return;
  }
  myIsSaveCopy = false;
  myLastSaveResult = result;
  setSaveInProgress(false);
  if (isForClose)
    askAgainAfterFailedSave();
}

bool FWEEditMapWindow::blockingSave()
{
  qDebug() << "FWEEditMapWindow::blockingSave()" << editWindowName() << "called";
  save();
  // Sleeps only in the loop's own wait: the save's end comes as an event.
  while (isSaveInProgress())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  qDebug() << "FWEEditMapWindow::blockingSave()" << editWindowName() << "save not in progress";
  if (isClosing())
  {
    qDebug() << "FWEEditMapWindow::blockingSave()" << editWindowName() << "close in progress";
    return false;
  }
  restoreAppCursor();
  qDebug() << "FWEEditMapWindow::blockingSave()" << editWindowName() << "returns"
           << myLastSaveResult;
  return myLastSaveResult;
}

bool FWEEditMapWindow::blockingSaveAs(const QString &filePathName, const QString &filter)
{
  return blockingSaveAs(filePathName, QString(), QString(), filter, false);
}

bool FWEEditMapWindow::blockingSaveAs(const QString &filePathName, const QString &robotName,
                                      const QString &remoteFilePathName,
                                      const QString &selectedFilter, bool isCopy)
{
  if (saveAs(filePathName, robotName, remoteFilePathName, selectedFilter, isCopy) == SAVE_DONE)
    return waitForSave();
  restoreAppCursor();
  return false;
}

bool FWEEditMapWindow::waitForSave()
{
  QPointer<FWEEditMapWindow> self(this);
  // Sleeps only in the loop's own wait: each stage's end comes as an event.
  while (!self.isNull() && isSaveInProgress())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  if (self.isNull())
    return false;
  restoreAppCursor();
  return myLastSaveResult;
}

bool FWEEditMapWindow::canSave()
{
  if (!isEditable() || isSaveInProgress() || isInsertInProgress())
    return false;
  if (!isRemoteFile())
    return true;
  const int robotId = findRemoteRobotId(false);
  if (robotId == 0)
  {
    qDebug("FWEEditMapWindow::canSave() null remote robot ID");
    return false;
  }
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
  {
    qDebug("FWEEditMapWindow::canSave() null robot toolkit for remote robot ID = %i", robotId);
    return false;
  }
  if (!toolkit->isConnected())
  {
    qDebug("FWEEditMapWindow::canSave() toolkit disconnected for remote %i", robotId);
    return false;
  }
  KxQFileTransferMgr *transferMgr = toolkit->getFileTransferMgr();
  if (transferMgr == nullptr)
  {
    qDebug("FWEEditMapWindow::canSave() null file transfer manager for remote %i", robotId);
    return false;
  }
  if (!transferMgr->isTransferTypeAvailable(KxQFileTransferJob::PUT_FILE))
  {
    qDebug("FWEEditMapWindow::canSave() put request unavailable for file transfer manager for %i",
           robotId);
    return false;
  }
  return true;
}

bool FWEEditMapWindow::confirmSave(int robotId)
{
  KxQMapData *data = mapData();
  if (data == nullptr)
    return true;
  // A task found invalid is validated again first: what it names may have
  // come back since. Each task is tried once.
  KxQTaskData *invalid = data->findInvalidTask();
  QSet<KxQTaskData *> tried;
  while (invalid != nullptr)
  {
    tried.insert(invalid);
    invalid->paramsChanged(true);
    if (!invalid->isParamsValid())
      break;
    invalid = data->findInvalidTask();
    if (invalid != nullptr && tried.contains(invalid))
      break;
  }
  if (invalid != nullptr)
  {
    QMessageBox box(QMessageBox::Question, KxQEnv::getIt()->appName(),
                    tr("The map still contains invalid tasks.  If the file is saved, then all of "
                       "the invalid tasks will be deleted automatically. \n\nContinue to save the "
                       "map?"),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    int answer = QMessageBox::Cancel;
    if (!KxQModalGuard::exec(box, this, &answer) || answer != QMessageBox::Yes)
      return false;
  }
  if (robotId == 0)
    return true;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr || toolkit->getRobotCommander() == nullptr ||
      !data->isFeatureSupported(QStringLiteral("Templates")))
    return true;
  if (toolkit->isMapCategorySupported(QStringLiteral("2D-Map-Ex4")) ||
      toolkit->getRobotCommander()->isCommandAvailable(KxQRobotCommands::EXECUTE_MACRO_TEMPLATE))
    return true;
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                  tr("<p>%1 cannot be saved on %2.  The server does not support all of the map "
                     "features.    It may be necessary to upgrade ZORM.</p>  <p>You may use File "
                     "> Save As... to create a local copy of the file.</p>")
                      .arg(editWindowName().toHtmlEscaped(),
                           KxQEnv::getIt()->robotName(robotId).toHtmlEscaped()),
                  QMessageBox::Ok);
  box.exec();
  return false;
}

bool FWEEditMapWindow::saveZ2dFile(const char *z2dFilePathName)
{
  if (!KXQ_ASSERT_TEXT(z2dFilePathName != nullptr && *z2dFilePathName != 0,
                       "!KxQ::isStringEmpty(z2dFilePathName)", UNIT))
    return false;
  const QString target = QString::fromUtf8(z2dFilePathName);
  if (fileFormat() != FWEFileFormats::ZIPPED_MAP_FORMAT)
  {
    qDebug("FWEEditMapWindow::saveZ2dFile() cannot save %s, file not available for format %s",
           z2dFilePathName, saveText(fileFormat()).constData());
    return true;
  }
  if (myTempPathName.isEmpty())
  {
    qDebug("FWEEditMapWindow::saveZ2dFile() cannot save %s, empty temp path name", z2dFilePathName);
    return true;
  }
  const QString kept = KxQ::joinPath(myTempPathName, KxQ::pathFileName(target));
  if (!QFileInfo::exists(kept))
  {
    qDebug("FWEEditMapWindow::saveZ2dFile() cannot save %s, cannot find original %s",
           z2dFilePathName, saveText(kept).constData());
    return true;
  }
  // Paths are compared as they are: on this system case makes another file.
  if (QFileInfo(kept).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
    return true;
  if (!copyWhole(kept, target))
  {
    qDebug("FWEEditMapWindow::saveZ2dFile() cannot save %s, error copying %s", z2dFilePathName,
           saveText(kept).constData());
    return false;
  }
  return true;
}
