#include "FWEGui/FWEActionsFile.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWEConfig/FWEStoreConfigDialog.h"
#include "FWECore/FWEDialogUserPrefs.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQFileTransferJob.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEWidgets/FWEGui.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMessageBox>
#include <QPushButton>

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsFile";

FWEMainWindow *fileMainWindow()
{
  return FWEMainWindow::existingIt();
}

QString fileAppName()
{
  return KxQEnv::getIt()->appName();
}

QByteArray fileText(const QString &text)
{
  return text.toUtf8();
}

/// A question with Yes and No, No the default and escape; true for Yes.
bool askYesNoFile(QWidget *parent, const QString &title, const QString &text,
                  const char *objectName)
{
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
  box.setObjectName(QLatin1String(objectName));
  // The questions name files.
  KxQ::showAsPlainText(&box);
  const auto [yes, no] = KxQMessageBox::addYesNoButtons(box);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

void warnFile(QWidget *parent, const QString &text, const char *objectName)
{
  QMessageBox box(QMessageBox::Warning, fileAppName(), text, QMessageBox::NoButton, parent);
  box.setObjectName(QLatin1String(objectName));
  // The warnings name files.
  KxQ::showAsPlainText(&box);
  box.addButton(FWEActionsFile::tr("OK"), QMessageBox::AcceptRole);
  box.exec();
}
} // namespace

FWEActionsFile::FWEActionsFile(QObject *parent) : KxQActionSet(parent)
{
  KxQEnv *env = KxQEnv::getIt();
  mySaveIcon = env->icon(QStringLiteral("save.png"), QStringLiteral("file/"));
  myRemoteSaveIcon = env->icon(QStringLiteral("save_remote.png"), QStringLiteral("file/"));
  if (myRemoteSaveIcon.isNull())
    myRemoteSaveIcon = mySaveIcon;
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEActionsFile::handleEditWindowActivated);
    handleEditWindowActivated(mainWindow->activeEditWindow());
  }
  connect(env, &KxQEnv::robotConnectionChanged, this,
          &FWEActionsFile::handleRobotConnectionChanged);
}

FWEActionsFile::~FWEActionsFile() = default;

FWEEditWindow *FWEActionsFile::activeEditWindow()
{
  FWEMainWindow *mainWindow = fileMainWindow();
  return mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr;
}

KxQAction *FWEActionsFile::openAction()
{
  if (myOpenAction == nullptr)
    myOpenAction = createAction(QStringLiteral("open.png"), QStringLiteral("file/"), tr("&Open..."),
                                tr("Open"), SLOT(handleOpen()), QStringLiteral("/open"), QString());
  return myOpenAction;
}

KxQAction *FWEActionsFile::closeAction()
{
  if (myCloseAction == nullptr)
  {
    myCloseAction = createAction(QString(), QStringLiteral("file/"), tr("&Close"), tr("Close"),
                                 SLOT(handleClose()), QStringLiteral("/close"), QString());
    myCloseAction->setEnabled(activeEditWindow() != nullptr);
  }
  return myCloseAction;
}

KxQAction *FWEActionsFile::saveAction()
{
  if (mySaveAction == nullptr)
  {
    mySaveAction =
        createAction(QStringLiteral("save.png"), QStringLiteral("file/"), tr("&Save"), tr("Save"),
                     SLOT(handleSave()), QStringLiteral("/save"), tr("Ctrl+S"));
    updateActions();
  }
  return mySaveAction;
}

KxQAction *FWEActionsFile::saveAsAction()
{
  if (mySaveAsAction == nullptr)
  {
    mySaveAsAction =
        createAction(QStringLiteral("save_as.png"), QStringLiteral("file/"), tr("Save &As..."),
                     tr("Save As"), SLOT(handleSaveAs()), QStringLiteral("/saveAs"), QString());
    updateActions();
  }
  return mySaveAsAction;
}

KxQAction *FWEActionsFile::importConfigAction()
{
  if (myImportConfigAction == nullptr)
  {
    myImportConfigAction = createAction(
        QStringLiteral("import_config.png"), QStringLiteral("file/"), tr("Import Config..."),
        tr("Import configuration parameters from a saved file"), SLOT(handleImportConfig()),
        QStringLiteral("/importConfig"), QString());
    updateActions();
  }
  return myImportConfigAction;
}

KxQAction *FWEActionsFile::exitAction()
{
  if (myExitAction == nullptr)
  {
    myExitAction = new KxQAction(tr("E&xit"), QKeySequence(), parent());
    connect(myExitAction, &QAction::triggered, this, &FWEActionsFile::handleExit);
  }
  return myExitAction;
}

void FWEActionsFile::updateActions()
{
  FWEEditWindow *window = myEditWindow.data();
  if (mySaveAction != nullptr)
    mySaveAction->setEnabled(window != nullptr && window->canSave());
  if (mySaveAsAction != nullptr)
    mySaveAsAction->setEnabled(window != nullptr && window->hasFile());
  if (myImportConfigAction != nullptr)
    myImportConfigAction->setEnabled(window != nullptr &&
                                     window->remoteTargetType() == FWEFileFormats::CONFIG_TARGET);
}

void FWEActionsFile::handleNew()
{
  FWEMainWindow *mainWindow = fileMainWindow();
  if (!KXQ_ASSERT_TEXT(mainWindow != NULL, "mainWindow != NULL", UNIT))
    return;
  mainWindow->addNewEditWindow(FWEFileFormats::MAP_FORMAT);
}

void FWEActionsFile::handleOpen()
{
  FWEMainWindow *mainWindow = fileMainWindow();
  if (!KXQ_ASSERT_TEXT((mainWindow != NULL) && (mainWindow->userPrefs() != NULL),
                       "(mainWindow != NULL) && (mainWindow->userPrefs() != NULL)", UNIT))
    return;
  QString startFolder;
  const QString current = FWEFileHistoryUserPrefs::getIt()->getCurrent();
  if (!current.isEmpty())
    startFolder = QFileInfo(current).path();
  if (startFolder.isNull())
    startFolder = QDir::homePath();

  FWEFileFormats *formats = FWEFileFormats::getIt();
  const bool isMapPackage = formats->isFileFormatSupported(FWEFileFormats::ZIPPED_MAP_FORMAT);
  const bool isScanPackage = formats->isFileFormatSupported(FWEFileFormats::ZIPPED_SCAN_FORMAT);
  QString filters =
      formats->appendFilter(isMapPackage && isScanPackage ? FWEFileFormats::ALL_PACKAGES_FORMAT
                                                          : FWEFileFormats::ALL_FILES_FORMAT,
                            QString());
  filters = formats->appendFilter(FWEFileFormats::MAP_FORMAT, filters);
  filters = formats->appendFilter(FWEFileFormats::SCAN_FORMAT, filters);
  if (isMapPackage)
    filters = formats->appendFilter(FWEFileFormats::ZIPPED_MAP_FORMAT, filters);
  if (isScanPackage)
    filters = formats->appendFilter(FWEFileFormats::ZIPPED_SCAN_FORMAT, filters);

  const QStringList paths =
      FWEGui::getOpenFileNames(filters, startFolder, mainWindow, "open_file_dialog",
                               tr("Open %1 File(s)").arg(fileAppName()), nullptr, true);
  openFiles(paths);
}

void FWEActionsFile::openFiles(QStringList paths)
{
  FWEMainWindow *mainWindow = fileMainWindow();
  if (!KXQ_ASSERT_TEXT(mainWindow != NULL, "mainWindow != NULL", UNIT))
    return;
  KxQ::sortLocaleAware(&paths);
  // Scans join the scanner's batch once the scanner offers one; until then
  // each scan opens in a window of its own.
  const QString scanExtension = FWEFileFormats::getIt()->extension(FWEFileFormats::SCAN_FORMAT);
  QStringList scans;
  QStringList others;
  for (const QString &path : paths)
  {
    if (!scanExtension.isEmpty() && path.endsWith(scanExtension, Qt::CaseSensitive))
      scans.append(path);
    else
      others.append(path);
  }
  for (const QStringList *list : {&others, &scans})
  {
    for (int i = list->size() - 1; i >= 0; --i)
    {
      const QString fileName = list->at(i);
      if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(fileName), "!KxQ::isStringEmpty(fileName)", UNIT))
        continue;
      FWEEditWindow::EditWindowAddAction addAction = FWEEditWindow::ADD_ACTION_NONE;
      if (list->size() >= 2)
        addAction =
            i == 0 ? FWEEditWindow::ADD_ACTION_BATCH_FIRST : FWEEditWindow::ADD_ACTION_BATCH_NEXT;
      mainWindow->addEditWindow(fileName, addAction, nullptr);
    }
  }
}

void FWEActionsFile::handleClose()
{
  FWEEditWindow *window = activeEditWindow();
  if (window != nullptr)
    window->close();
}

void FWEActionsFile::handleSave()
{
  saveEditWindow(activeEditWindow());
}

void FWEActionsFile::handleSaveAs()
{
  FWEEditWindow *window = activeEditWindow();
  if (!KXQ_ASSERT_TEXT(window != NULL, "editWindow != NULL", UNIT))
    return;
  handleSaveAs(window, nullptr, false, false);
}

void FWEActionsFile::handleImportConfig()
{
  auto *window = qobject_cast<FWEEditConfigWindow *>(activeEditWindow());
  if (!KXQ_ASSERT_TEXT((window != NULL) &&
                           (window->remoteTargetType() == FWEFileFormats::CONFIG_TARGET),
                       "(editWindow != NULL) && (editWindow->remoteTargetType() == "
                       "FWEFileFormats::CONFIG_TARGET)",
                       UNIT))
    return;
  FWEMainWindow *mainWindow = fileMainWindow();
  QPointer<FWEEditConfigWindow> windowPtr = window;
  if (window->isModified())
  {
    KXQ_ASSERT_TEXT(window->configData() != NULL, "editWindow->configData() != NULL", UNIT);
    QMessageBox box(QMessageBox::Warning, tr("%1").arg(fileAppName()),
                    tr("The configuration data has been edited.\n\nImporting the data from a "
                       "file may overwrite\nyour changes.\n\nContinue to import the file?"),
                    QMessageBox::Yes | QMessageBox::No, mainWindow);
    box.setObjectName(QStringLiteral("FWEActionsFileImportModifiedMsgBox"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes || windowPtr.isNull())
      return;
  }
  KxQConfigUserPrefs *configPrefs = window->userPrefs();
  const QString startFolder = configPrefs != nullptr ? configPrefs->getPathName() : QString();
  auto *importPrefs = mainWindow != nullptr
                          ? qobject_cast<FWEDialogUserPrefs *>(mainWindow->userPrefsOfType(22))
                          : nullptr;
  if (!KXQ_ASSERT_TEXT(importPrefs != NULL, "importPrefs != NULL", UNIT))
    return;
  QPointer<KxQDirDialog> dirDialog =
      new KxQDirDialog(tr("%1 - Import Configuration").arg(fileAppName()), 0, tr("OK"), QString(),
                       nullptr, mainWindow, "ImportConfigDirDialog", true);
  dirDialog->setObjectName(QStringLiteral("ImportConfigDirDialog"));
  if (dirDialog->dirData() != nullptr && !startFolder.isEmpty())
    dirDialog->dirData()->setPath(startFolder);
  dirDialog->setMode(KxQDirDialog::MODE_EXISTING_NAME);
  const QSize own = dirDialog->size();
  importPrefs->setSize(dirDialog);
  dirDialog->resize(qMax(own.width(), dirDialog->width()), dirDialog->height());
  importPrefs->setPosition(dirDialog);
  dirDialog->setModal(true);
  dirDialog->exec();
  if (dirDialog.isNull())
    return;
  importPrefs->savePosition(dirDialog);
  importPrefs->saveSize(dirDialog);
  importPrefs->saveState();
  const QString path =
      dirDialog->result() == QDialog::Accepted ? dirDialog->selectedFilePathName() : QString();
  dirDialog->deleteLater();
  if (windowPtr.isNull() || windowPtr->configData() == nullptr)
  {
    KXQ_ASSERT_TEXT(false, "editWindow->configData() != NULL", UNIT);
    return;
  }
  if (path.isEmpty())
    return;
  configPrefs = windowPtr->userPrefs();
  if (configPrefs != nullptr)
    configPrefs->setPathName(KxQ::pathDirName(path));
  QPointer<FWEStoreConfigDialog> store = new FWEStoreConfigDialog(
      tr("%1 - Import Configuration").arg(fileAppName()), FWEStoreConfigDialog::MODE_IMPORT, path,
      windowPtr->configData(), configPrefs, windowPtr);
  QString errorText;
  if (!store->isValid(&errorText))
  {
    QMessageBox box(QMessageBox::Warning, fileAppName(), errorText, QMessageBox::Ok, mainWindow);
    box.setObjectName(QStringLiteral("FWEActionsFileImportErrorMsgBox"));
    // The reason may quote the file.
    KxQ::showAsPlainText(&box);
    store->deleteLater();
    box.exec();
    return;
  }
  store->setWindowFlags(store->windowFlags() | Qt::Dialog);
  store->setAttribute(Qt::WA_DeleteOnClose);
  const int result = store->exec();
  if (result != QDialog::Accepted || windowPtr.isNull() || windowPtr->configData() == nullptr)
    return;
  QStringList sections;
  int first = 0;
  int last = 5;
  if (configPrefs != nullptr)
  {
    configPrefs->saveState();
    sections = configPrefs->getCurrentSections(KxQConfigUserPrefs::STORE_LOAD);
    const auto type = configPrefs->getCurrentFileType(KxQConfigUserPrefs::STORE_LOAD);
    first = KxQConfigUserPrefs::minPriorityOfFileType(type);
    last = KxQConfigUserPrefs::maxPriorityOfFileType(type);
  }
  windowPtr->configData()->loadFromFile(path, &sections, first, last);
}

void FWEActionsFile::handleExit()
{
  FWEMainWindow *mainWindow = fileMainWindow();
  if (mainWindow != nullptr)
    mainWindow->close();
  else
    QCoreApplication::quit();
}

void FWEActionsFile::handleEditWindowActivated(QWidget *window)
{
  if (KxQEnv::getIt()->isShuttingDown())
    return;
  if (myCloseAction != nullptr)
    myCloseAction->setEnabled(window != nullptr);
  if (!myEditWindow.isNull())
    disconnect(myEditWindow.data(), nullptr, this, nullptr);
  myEditWindow = qobject_cast<FWEEditWindow *>(window);
  if (mySaveAction != nullptr)
    mySaveAction->setIcon(!myEditWindow.isNull() && myEditWindow->isRemoteFile() ? myRemoteSaveIcon
                                                                                 : mySaveIcon);
  if (!myEditWindow.isNull())
    connect(myEditWindow.data(), &FWEEditWindow::canSaveChanged, this,
            &FWEActionsFile::handleCanSaveChanged);
  handleCanSaveChanged(false);
  updateActions();
}

void FWEActionsFile::handleCanSaveChanged(bool)
{
  updateActions();
}

void FWEActionsFile::handleRobotConnectionChanged(int robotId, bool isConnected)
{
  QCoreApplication::postEvent(this, new KxQEmitSignalEvent(ROBOT_CONNECTION_EVENT_CODE,
                                                           new QVariant(robotId),
                                                           new QVariant(isConnected)));
}

void FWEActionsFile::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != NULL, "evt != NULL", UNIT))
    return;
  if (int(event->type()) != KxQEmitSignalEvent::EVENT_TYPE)
  {
    QObject::customEvent(event);
    return;
  }
  KxQEmitSignalEvent *signalEvent = dynamic_cast<KxQEmitSignalEvent *>(event);
  if (!KXQ_ASSERT_TEXT(signalEvent != NULL, "sigEvt != NULL", UNIT))
    return;
  if (signalEvent->mySignalCode == ROBOT_CONNECTION_EVENT_CODE)
    handleEditWindowActivated(myEditWindow.data());
}

QString FWEActionsFile::refusedSaveName(FWEEditWindow *window, const QString &filePathName,
                                        const QString &selectedFilter)
{
  // A name of a few hundred characters would not wrap in the box: its
  // middle is left out.
  const auto shown = [](const QString &name)
  { return name.size() <= 60 ? name : name.left(32) + QChar(0x2026) + name.right(24); };
  for (const QString &path : window->savedFilePathNames(filePathName, selectedFilter))
  {
    int limit = 0;
    if (!KxQ::isFileNameTooLong(path, &limit))
      continue;
    const QString name = KxQ::pathFileName(path);
    const int length = QFile::encodeName(name).size();
    const QString why =
        path == filePathName
            ? tr("The name %1 is %2 bytes long, and a file name in this folder may have at most "
                 "%3 bytes.")
                  .arg(shown(name))
                  .arg(length)
                  .arg(limit)
            : tr("Saving %1 also writes %2 in the same folder. That name is %3 bytes long, and a "
                 "file name there may have at most %4 bytes.")
                  .arg(shown(KxQ::pathFileName(filePathName)), shown(name))
                  .arg(length)
                  .arg(limit);
    return why + tr("\n\nPlease choose a shorter name.");
  }
  return QString();
}

bool FWEActionsFile::confirmReplaceFile(const QString &filePathName)
{
  if (!QFileInfo::exists(filePathName))
    return true;
  QString shown = QDir::toNativeSeparators(filePathName);
  if (shown.isEmpty())
    shown = filePathName;
  return askYesNoFile(
      fileMainWindow(), fileAppName(),
      tr("The file %1 already exists.\n\nDo you want to replace the existing file?").arg(shown),
      "FWEActionsFileReplaceMsgBox");
}

bool FWEActionsFile::saveEditWindow(FWEEditWindow *editWindow)
{
  if (!KXQ_ASSERT_TEXT(editWindow != NULL, "editWindow != NULL", UNIT))
    return false;
  QPointer<FWEEditWindow> window = editWindow;
  qDebug("FWEActionsFile::saveEditWindow() %s", fileText(window->editWindowName()).constData());
  window->setSaveInProgress(true);
  FWEEditMapWindow *mapWindow = qobject_cast<FWEEditMapWindow *>(editWindow);
  if (mapWindow != nullptr && mapWindow->mapViewQWidget() != nullptr)
    QCoreApplication::postEvent(mapWindow->mapViewQWidget(),
                                new QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason));
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
  if (window.isNull())
    return true;
  if (!window->confirmSave(window->findRemoteRobotId(true)))
  {
    // Its question may be up when the window goes.
    if (!window.isNull())
      window->setSaveInProgress(false);
    // Declined: nothing was written.
    return false;
  }
  FWEUndoStack *undoStack = window->undoStack();
  const bool wasMapClean = undoStack != nullptr && undoStack->isMapDataClean();
  const bool wasTaskClean = undoStack != nullptr && undoStack->isTaskDataClean();
  const bool wasModified = undoStack != nullptr && !undoStack->isClean();
  if (!window->hasFile())
  {
    window->setSaveInProgress(false);
    return handleSaveAs(window.data(), nullptr, false, false);
  }
  // The window's own save marks itself in progress; a mark left from here
  // would keep a blocking save waiting for ever when the save cannot start.
  window->setSaveInProgress(false);
  if (!window->blockingSave())
  {
    if (!window.isNull() && qobject_cast<FWEEditMapWindow *>(window.data()) != nullptr)
      warnFile(fileMainWindow(),
               tr("An error occurred while attempting to save %1.  You may want to try the     "
                  "\"File, Save As\" option.")
                   .arg(window->editWindowName()),
               "FWEActionsFileSaveErrorMsgBox");
    return false;
  }
  if (window.isNull())
    return true;
  // A configuration went to the robot itself: there is no file to send.
  if (!window->isRemoteFile() || window->remoteTargetType() == FWEFileFormats::CONFIG_TARGET)
  {
    qDebug("FWEActionsFile::saveEditWindow() do not need to transfer file for %s",
           fileText(window->filePathName()).constData());
    // A map edited while it was written keeps the mark its save left.
    auto *mapWindow = qobject_cast<FWEEditMapWindow *>(window.data());
    const bool isEditedMeanwhile = mapWindow != nullptr && mapWindow->mapData() != nullptr &&
                                   mapWindow->mapData()->isEditedSinceSaveCopy();
    if (undoStack != nullptr && !isEditedMeanwhile)
      undoStack->setClean();
    return true;
  }
  FWEMainWindow *mainWindow = fileMainWindow();
  if (!KXQ_ASSERT_TEXT(mainWindow != NULL, "mainWindow != NULL", UNIT))
    return false;
  FWEActionsRobotServer *transferActions =
      qobject_cast<FWEActionsRobotServer *>(mainWindow->actionSet(1));
  if (!KXQ_ASSERT_TEXT(transferActions != NULL, "transferActions != NULL", UNIT))
    return false;
  int status = 0;
  const bool isSaved = transferActions->saveRemoteFile(
      window->remoteRobotName(), window->remoteFilePathName(), window->filePathName(), &status);
  if (window.isNull())
    return isSaved;
  undoStack = window->undoStack();
  if (status == KxQFileTransferJob::SUCCEEDED)
  {
    if (undoStack != nullptr)
      undoStack->setClean();
  }
  else
  {
    // The robot still has the old file: edits that the two flags do not
    // cover (the local save cleaned the stack) keep the window modified.
    if (undoStack != nullptr)
      undoStack->changeClean(wasMapClean && !(wasModified && wasTaskClean), wasTaskClean);
    mainWindow->notifyActiveWindowObservers();
  }
  // A close asked for while the file went waited for its end: the window
  // closes now, or asks about the edit the robot did not take.
  if (window->isCloseRequested())
    QCoreApplication::postEvent(window.data(),
                                new QEvent(QEvent::Type(FWEEditWindow::CLOSE_REQUEST_EVENT_TYPE)));
  return isSaved;
}

bool FWEActionsFile::handleSaveAs(FWEEditWindow *editWindow, QString *savedFileName,
                                  bool isBlocking, bool isCopy)
{
  if (!KXQ_ASSERT_TEXT(editWindow != NULL, "editWindow != NULL", UNIT))
    return false;
  QPointer<FWEEditWindow> window = editWindow;
  // Nothing is written in either case.
  if (!window->confirmSave(0))
    return false;
  FWEMainWindow *mainWindow = fileMainWindow();
  QString proposed = window->defaultSaveAsFilePathName();
  QString selectedFilter;
  for (;;)
  {
    QString fileName =
        FWEGui::getSaveFileName(proposed, window->fileFilter(), mainWindow, "save_file_dialog",
                                window->saveAsCaption(), &selectedFilter, true);
    if (fileName.isNull())
      return false;
    qDebug("FWEActionsFile::handleSaveAs() fileName = %s, selectedFilter = %s",
           fileText(fileName).constData(), fileText(selectedFilter).constData());
    if (window.isNull())
      return false;
    const SaveAsStep step = saveAsChosen(window, &fileName, selectedFilter, isBlocking, isCopy);
    if (step == SAVE_AS_CHOOSE_AGAIN)
    {
      // The file there stays: the user picks another name, or cancels.
      proposed = fileName;
      continue;
    }
    if (step == SAVE_AS_NOT_WRITTEN)
    {
      if (savedFileName != nullptr)
        *savedFileName = QString();
      return false;
    }
    FWEFileFormats *formats = FWEFileFormats::getIt();
    if (formats->isFileFormatSupported(formats->formatForFilter(selectedFilter)))
      FWEFileHistoryUserPrefs::getIt()->setCurrent(fileName);
    if (savedFileName != nullptr)
      *savedFileName = fileName;
    return true;
  }
}

FWEActionsFile::SaveAsStep FWEActionsFile::saveAsChosen(QPointer<FWEEditWindow> &window,
                                                        QString *fileName,
                                                        const QString &selectedFilter,
                                                        bool isBlocking, bool isCopy)
{
  FWEMainWindow *mainWindow = fileMainWindow();
  for (;;)
  {
    const bool isPreSaveOk = window->doPreSave(*fileName, selectedFilter);
    // Its dialog may be up when the window goes.
    if (window.isNull())
      return SAVE_AS_NOT_WRITTEN;
    bool isRemoved = false;
    *fileName = window->saveAsFilePathName(*fileName, selectedFilter, true, &isRemoved);
    // A name of spaces, or of characters the name may not keep, leaves the
    // extension alone: a hidden file. The dialog comes back in its folder.
    if (QFileInfo(*fileName).completeBaseName().isEmpty())
    {
      warnFile(mainWindow,
               tr("The file name is empty: it would be saved as the hidden file %1.\n\nPlease "
                  "choose another name.")
                   .arg(KxQ::pathFileName(*fileName)),
               "FWEActionsFileNameEmptyMsgBox");
      *fileName = QFileInfo(*fileName).absolutePath();
      return window.isNull() ? SAVE_AS_NOT_WRITTEN : SAVE_AS_CHOOSE_AGAIN;
    }
    // A file whose name its folder cannot take would fail the save only
    // after the others were written: the name is refused before anything
    // is, and the user picks another.
    const QString tooLong = refusedSaveName(window.data(), *fileName, selectedFilter);
    if (!tooLong.isEmpty())
    {
      warnFile(mainWindow, tooLong, "FWEActionsFileNameTooLongMsgBox");
      return window.isNull() ? SAVE_AS_NOT_WRITTEN : SAVE_AS_CHOOSE_AGAIN;
    }
    if (isRemoved)
    {
      QMessageBox box(QMessageBox::Warning, fileAppName(),
                      tr("Disallowed characters were found and removed from the entered "
                         "filename.\n\nFile will be saved to:\n\n") +
                          *fileName,
                      QMessageBox::NoButton, KxQApplication::getMainWidget());
      box.setObjectName(QStringLiteral("FWEActionsFileCleanedNameMsgBox"));
      KxQ::showAsPlainText(&box);
      QPushButton *ok = box.addButton(tr("OK"), QMessageBox::AcceptRole);
      QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
      box.setDefaultButton(ok);
      box.setEscapeButton(ok);
      box.exec();
      if (box.clickedButton() == cancel)
        return SAVE_AS_NOT_WRITTEN;
    }
    if (window.isNull())
      return SAVE_AS_NOT_WRITTEN;
    const bool isOwnFile = *fileName == window->filePathName();
    if (!isOwnFile)
    {
      if (!isPreSaveOk)
        return SAVE_AS_NOT_WRITTEN;
      if (mainWindow != nullptr && mainWindow->hasEditWindow(*fileName))
      {
        warnFile(mainWindow,
                 tr("The file %1 is already open\nand cannot be saved.\n\nPlease close the file "
                    "and then try again.")
                     .arg(*fileName),
                 "FWEActionsFileOpenMsgBox");
        return SAVE_AS_NOT_WRITTEN;
      }
    }
    // The name may have gained its extension or lost characters since the
    // dialog: the question is about the file that will be written.
    if (window->isOverwriteCheckNeeded(*fileName, selectedFilter) && QFileInfo::exists(*fileName))
    {
      const bool isReplaced =
          isOwnFile
              ? askYesNoFile(
                    KxQApplication::getMainWidget(), fileAppName(),
                    tr("File \"%1\" already exists.\nDo you want to replace it?").arg(*fileName),
                    "FWEActionsFileReplaceOwnMsgBox")
              : confirmReplaceFile(*fileName);
      if (window.isNull())
        return SAVE_AS_NOT_WRITTEN;
      if (!isReplaced)
        return SAVE_AS_CHOOSE_AGAIN;
    }
    if (isOwnFile)
    {
      if (!isBlocking)
      {
        window->save();
        return SAVE_AS_WRITTEN;
      }
      return window->blockingSave() ? SAVE_AS_WRITTEN : SAVE_AS_NOT_WRITTEN;
    }
    const int result = window->saveAs(*fileName, QString(), QString(), selectedFilter, isCopy);
    if (result == 1)
    {
      if (window.isNull())
        return SAVE_AS_NOT_WRITTEN;
      continue;
    }
    if (result == 2)
    {
      QMessageBox *box = new QMessageBox(QMessageBox::Warning, tr("%1").arg(fileAppName()),
                                         tr("An error occurred saving %1.").arg(*fileName),
                                         QMessageBox::NoButton, mainWindow);
      box->setObjectName(QStringLiteral("FWEActionsFileSaveAsErrorMsgBox"));
      box->addButton(tr("OK"), QMessageBox::AcceptRole);
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->setModal(false);
      box->show();
      // Nothing was written: callers must not take the window for saved.
      return SAVE_AS_NOT_WRITTEN;
    }
    if (!isBlocking)
      return SAVE_AS_WRITTEN;
    // A blocking caller's answer is the file written; a write that failed
    // the window has told with its cause.
    return !window.isNull() && window->waitForSave() ? SAVE_AS_WRITTEN : SAVE_AS_NOT_WRITTEN;
  }
}
