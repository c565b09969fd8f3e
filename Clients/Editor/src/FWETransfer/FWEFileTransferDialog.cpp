#include "FWETransfer/FWEFileTransferDialog.h"

#include "FWETransfer/FWEFileTransferConfirmDialog.h"
#include "FWETransfer/FWEFileTransferProgressDialog.h"
#include "FWETransfer/FWEFileTransferStatusLogDialog.h"
#include "FWETransfer/FWEFileTransferUserPrefs.h"
#include "FWEWidgets/FWEIconLabel.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQCore/KxQFileData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQDirBox.h"
#include "KxQGui/KxQLocalDirData.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQFileTransferJob.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <mutex>

namespace
{
const char *UNIT = "FWEGui/FWEFileTransferDialog";
const char *BOXES_TEXT = "(myDirBoxes[sourceBox] != NULL) && (myDirBoxes[targetBox] != NULL)";

/// A folder path without its trailing separators ("" for a top folder).
QString transferFolderKey(QString path)
{
  while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
    path.chop(1);
  return path;
}
} // namespace

FWEFileTransferDialog::FWEFileTransferDialog(const QString &title, int robotId, QWidget *parent,
                                             const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags), myRobotId(robotId)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name)
                                : QStringLiteral("FWEFileTransferDialog"));
  setModal(modal);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    myUserPrefsPtr = qobject_cast<FWEFileTransferUserPrefs *>(mainWindow->userPrefsOfType(0));
  KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT);
  setWindowTitle(title);

  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit != nullptr)
    myTransferMgrPtr = toolkit->getFileTransferMgr();
  if (toolkit == nullptr || !myTransferMgrPtr)
  {
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    // The same words as the login dialog's text for an unsupported feature.
    const QString text =
        toolkit != nullptr
            ? tr("%1 does not support file operations for this user.\n\nPlease select another "
                 "robot server.\n")
                  .arg(toolkit->robotDisplayName(true))
            : tr("An unknown error occurred.\n\nPlease select another robot.");
    myMessageLabel = new QLabel(text, this);
    KxQ::showAsPlainText(myMessageLabel);
    layout->addWidget(myMessageLabel, 0, Qt::AlignCenter);
    QPushButton *ok = new KxQPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    return;
  }
  KxQFileTransferMgr *mgr = myTransferMgrPtr.data();
  connect(mgr, &KxQFileTransferMgr::transferComplete, this,
          &FWEFileTransferDialog::handleTransferComplete);
  connect(toolkit, QOverload<bool>::of(&KxQRobotToolkit::connectionChanged), this,
          &FWEFileTransferDialog::handleConnectionChanged);

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setRowMinimumHeight(0, 10);

  KxQEnv *env = KxQEnv::getIt();
  myHeaderIcons[ROBOT_BOX] =
      env->icon(QStringLiteral("robot_small.png"), QStringLiteral("transfer/"));
  myHeaderIcons[LOCAL_BOX] =
      env->icon(QStringLiteral("computer_small.png"), QStringLiteral("transfer/"));
  grid->addWidget(makeHeader(myHeaderIcons[ROBOT_BOX], toolkit->robotDisplayName(true),
                             &myHeaderIconLabels[ROBOT_BOX]),
                  1, 0, Qt::AlignCenter);
  grid->addWidget(
      makeHeader(myHeaderIcons[LOCAL_BOX], tr("Local Computer"), &myHeaderIconLabels[LOCAL_BOX]), 1,
      2, Qt::AlignCenter);

  const int commonParts =
      KxQDirBox::PART_LOOK_IN | KxQDirBox::PART_UP_BUTTON | KxQDirBox::PART_FILE_TABLE;
  const bool isDeleteSupported = mgr->isTransferTypeAvailable(DELETE_TYPE);
  myDirBoxes[ROBOT_BOX] = new KxQDirBox(
      nullptr, true, commonParts | (isDeleteSupported ? KxQDirBox::PART_DELETE_BUTTON : 0), this,
      "robotDirBox");
  myDirBoxes[LOCAL_BOX] = new KxQDirBox(nullptr, true, commonParts, this, "localDirBox");
  if (isDeleteSupported)
    connect(myDirBoxes[ROBOT_BOX], &KxQDirBox::deleteButtonClicked, this,
            &FWEFileTransferDialog::handleDelete);
  grid->addWidget(myDirBoxes[ROBOT_BOX], 2, 0);
  grid->addWidget(myDirBoxes[LOCAL_BOX], 2, 2);

  QVBoxLayout *buttons = new QVBoxLayout;
  buttons->addStretch(1);
  if (mgr->isTransferTypeAvailable(DOWNLOAD_TYPE))
  {
    myTransferBtns[DOWNLOAD_BUTTON] = new KxQPushButton(tr("Download ->"), this, "downloadButton");
    myTransferBtns[DOWNLOAD_BUTTON]->setEnabled(false);
    connect(myTransferBtns[DOWNLOAD_BUTTON], &QPushButton::clicked, this,
            &FWEFileTransferDialog::handleDownload);
    buttons->addWidget(myTransferBtns[DOWNLOAD_BUTTON]);
  }
  if (mgr->isTransferTypeAvailable(UPLOAD_TYPE))
  {
    myTransferBtns[UPLOAD_BUTTON] = new KxQPushButton(tr("<- Upload"), this, "uploadButton");
    myTransferBtns[UPLOAD_BUTTON]->setEnabled(false);
    connect(myTransferBtns[UPLOAD_BUTTON], &QPushButton::clicked, this,
            &FWEFileTransferDialog::handleUpload);
    buttons->addWidget(myTransferBtns[UPLOAD_BUTTON]);
  }
  buttons->addStretch(1);
  grid->addLayout(buttons, 2, 1);

  for (int box = 0; box < 2; ++box)
  {
    QWidget *row = new QWidget(this);
    QHBoxLayout *rowLayout = new QHBoxLayout(row);
    rowLayout->setSpacing(12);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    mySelectAllButtons[box] = new KxQPushButton(tr("Select All"), row);
    myClearAllButtons[box] = new KxQPushButton(tr("Clear All"), row);
    mySelectAllButtons[box]->setAutoDefault(false);
    myClearAllButtons[box]->setAutoDefault(false);
    rowLayout->addWidget(mySelectAllButtons[box]);
    rowLayout->addWidget(myClearAllButtons[box]);
    connect(mySelectAllButtons[box], &QPushButton::clicked, this,
            &FWEFileTransferDialog::handleSelectAllClicked);
    connect(myClearAllButtons[box], &QPushButton::clicked, this,
            &FWEFileTransferDialog::handleClearAllClicked);
    grid->addWidget(row, 3, box == ROBOT_BOX ? 0 : 2, Qt::AlignCenter);
  }
  grid->setRowMinimumHeight(4, 12);
  QWidget *bottom = new QWidget(this);
  QHBoxLayout *bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  myRefreshButton = new KxQPushButton(tr("&Refresh"), bottom);
  myViewLogButton = new KxQPushButton(tr("View &Log"), bottom);
  myCloseButton = new KxQPushButton(tr("&Close"), bottom);
  for (QPushButton *button : {myRefreshButton, myViewLogButton, myCloseButton})
  {
    button->setAutoDefault(false);
    bottomLayout->addWidget(button);
  }
  myRefreshButton->setShortcut(QKeySequence(Qt::Key_F5));
  connect(myRefreshButton, &QPushButton::clicked, this, &FWEFileTransferDialog::handleRefresh);
  connect(myViewLogButton, &QPushButton::clicked, this, &FWEFileTransferDialog::handleViewLog);
  connect(myCloseButton, &QPushButton::clicked, this, &FWEFileTransferDialog::reject);
  bottom->setFixedHeight(bottom->sizeHint().height());
  grid->addWidget(bottom, 4, 2);
  grid->setRowStretch(2, 3);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(2, 3);

  connect(myDirBoxes[ROBOT_BOX], &KxQDirBox::selectionChanged, this,
          &FWEFileTransferDialog::handleRobotSelectionChanged);
  connect(myDirBoxes[LOCAL_BOX], &KxQDirBox::selectionChanged, this,
          &FWEFileTransferDialog::handleLocalSelectionChanged);

  myDirBoxes[ROBOT_BOX]->setDirData(toolkit->getDirData(), true);
  myLocalDirData = new KxQLocalDirData(this);
  myDirBoxes[LOCAL_BOX]->setDirData(myLocalDirData, true);
  if (myUserPrefsPtr)
  {
    const QString stored = myUserPrefsPtr->localPathName();
    myLocalDirData->setPath(!stored.isEmpty() ? stored : QDir::homePath());
    connect(myLocalDirData, &KxQDirData::cdComplete, this,
            &FWEFileTransferDialog::handleLocalCdComplete);
  }
  for (KxQDirBox *box : myDirBoxes)
  {
    KxQDirData *data = box->dirData();
    if (data == nullptr)
      continue;
    connect(data, &KxQDirData::refreshComplete, this,
            &FWEFileTransferDialog::updateSelectClearButtons);
    connect(data, &KxQDirData::cdComplete, this, &FWEFileTransferDialog::updateSelectClearButtons);
  }
  updateSelectClearButtons();

  resize(sizeHint().width(), 400);
  if (KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT))
  {
    myUserPrefsPtr->setPosition(this);
    myUserPrefsPtr->setSize(this);
  }
}

FWEFileTransferDialog::~FWEFileTransferDialog()
{
  if (KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT))
  {
    myUserPrefsPtr->savePosition(this);
    myUserPrefsPtr->saveSize(this);
    myUserPrefsPtr->saveState();
  }
}

QWidget *FWEFileTransferDialog::makeHeader(const QIcon &icon, const QString &text,
                                           FWEIconLabel **iconLabel)
{
  QWidget *header = new QWidget(this);
  QHBoxLayout *layout = new QHBoxLayout(header);
  layout->setSpacing(6);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!FWEIconLabel::smallPixmap(icon).isNull())
  {
    *iconLabel = new FWEIconLabel(icon, header);
    layout->addWidget(*iconLabel);
  }
  QLabel *label = new QLabel(text, header);
  KxQ::showAsPlainText(label);
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  layout->addWidget(label);
  return header;
}

KxQDirBox *FWEFileTransferDialog::dirBox(int box) const
{
  return box >= 0 && box < 2 ? myDirBoxes[box] : nullptr;
}

QPushButton *FWEFileTransferDialog::transferButton(int button) const
{
  return button >= 0 && button < 2 ? myTransferBtns[button] : nullptr;
}

QPushButton *FWEFileTransferDialog::selectAllButton(int box) const
{
  return box >= 0 && box < 2 ? mySelectAllButtons[box] : nullptr;
}

QPushButton *FWEFileTransferDialog::clearAllButton(int box) const
{
  return box >= 0 && box < 2 ? myClearAllButtons[box] : nullptr;
}

KxQFileTransferMgr *FWEFileTransferDialog::transferMgr()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  return toolkit != nullptr ? toolkit->getFileTransferMgr() : nullptr;
}

QString FWEFileTransferDialog::robotName()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  return toolkit != nullptr ? toolkit->robotName() : QString();
}

bool FWEFileTransferDialog::isSafeFileName(const QString &name)
{
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

void FWEFileTransferDialog::handleDownload()
{
  transferSelectedFiles(DOWNLOAD_TYPE, ROBOT_BOX, LOCAL_BOX);
}

void FWEFileTransferDialog::handleUpload()
{
  transferSelectedFiles(UPLOAD_TYPE, LOCAL_BOX, ROBOT_BOX);
}

void FWEFileTransferDialog::handleDisconnect() {}

void FWEFileTransferDialog::reject()
{
  QDialog::reject();
}

void FWEFileTransferDialog::handleConnectionChanged(bool isConnect)
{
  if (!isConnect)
    myIsConnectionLost = true;
}

QList<KxQFileData *> FWEFileTransferDialog::confirm(const QString &title, KxQDirData *dirData,
                                                    const QList<KxQFileData *> &fileList,
                                                    const QVector<bool> &marks, int mode)
{
  myConfirmDialog =
      new FWEFileTransferConfirmDialog(title, dirData, fileList, marks, mode, this, nullptr, true);
  QPointer<FWEFileTransferConfirmDialog> dialog(myConfirmDialog);
  int result = QDialog::Rejected;
  // This dialog, and the question with it, may go while the question is up.
  if (!KxQModalGuard::exec(dialog.data(), this, &result))
    return QList<KxQFileData *>();
  QList<KxQFileData *> accepted;
  if (dialog)
  {
    if (result == QDialog::Accepted)
      accepted = dialog->fileList();
    dialog->deleteLater();
  }
  myConfirmDialog = nullptr;
  if (myIsConnectionLost)
    accepted.clear();
  return accepted;
}

void FWEFileTransferDialog::makeProgressDialog()
{
  if (myProgressDialogPtr)
    return;
  FWEFileTransferProgressDialog *dialog = new FWEFileTransferProgressDialog(
      tr("%1 - Download/Upload Progress").arg(KxQEnv::getIt()->appName()), transferMgr(),
      myUserPrefsPtr.data(), this, nullptr, false, Qt::WindowFlags(),
      FWEFileTransferProgressDialog::ALL_FEATURES);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  myProgressDialogPtr = dialog;
}

FWEFileTransferStatusLogDialog *FWEFileTransferDialog::makeLogDialog()
{
  if (myLogDialog == nullptr)
    myLogDialog = new FWEFileTransferStatusLogDialog(
        tr("%1 - Download/Upload Log (%2)").arg(KxQEnv::getIt()->appName(), robotName()), myRobotId,
        this, nullptr, false);
  return myLogDialog;
}

void FWEFileTransferDialog::reportRefused(KxQFileData *entry, const QString &targetFolder)
{
  const QString robotPath = entry->filePathName();
  const QString text = tr("Did not download \"%1\": its name from the robot names no file in %2.")
                           .arg(robotPath, QDir::toNativeSeparators(targetFolder));
  qWarning("FWEFileTransferDialog refused download of %s", qPrintable(robotPath));
  makeLogDialog()->addRefusedDownload(robotPath, targetFolder, text);
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr && mainWindow->statusBar() != nullptr)
    mainWindow->statusBar()->showMessage(text);
}

QString FWEFileTransferDialog::downloadTarget(KxQFileData *entry, const QString &sourceFolder,
                                              const QString &targetFolder)
{
  // The name is the robot's: it may only name a file directly in the
  // chosen folder. An entry whose path does not sit in the listed folder had
  // separators in its name.
  const QString name = entry->fileName();
  const bool isInFolder = transferFolderKey(entry->dirName()) == transferFolderKey(sourceFolder);
  const QString target = targetFolder + QStringLiteral("/") + name;
  bool isSafe = isInFolder && isSafeFileName(name);
  if (isSafe)
  {
    const QString folder = QFileInfo(targetFolder).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath();
    isSafe = !folder.isEmpty() && parent == folder;
  }
  if (!isSafe)
  {
    reportRefused(entry, targetFolder);
    return QString();
  }
  return target;
}

void FWEFileTransferDialog::transferSelectedFiles(int type, int sourceBox, int targetBox)
{
  if (!KXQ_ASSERT_TEXT(dirBox(sourceBox) != nullptr && dirBox(targetBox) != nullptr, BOXES_TEXT,
                       UNIT))
    return;
  KxQFileTransferMgr *mgr = transferMgr();
  if (!KXQ_ASSERT_TEXT(mgr != nullptr, "transferMgr != NULL", UNIT))
    return;
  QList<KxQFileData *> fileList = myDirBoxes[sourceBox]->selectedFiles();
  if (!KXQ_ASSERT_TEXT(!fileList.isEmpty(), "!fileList.isEmpty()", UNIT))
    return;
  KxQDirData *targetData = myDirBoxes[targetBox]->dirData();
  KxQDirData *sourceData = myDirBoxes[sourceBox]->dirData();
  const QString sourceFolder = sourceData != nullptr ? sourceData->path() : QString();
  const QString targetFolder = targetData != nullptr ? targetData->path() : QString();
  // A download's names come from the robot: those that name no file in the
  // folder are refused (and reported) before anything is asked.
  QList<KxQFileData *> candidates;
  QHash<KxQFileData *, QString> targets;
  for (KxQFileData *entry : fileList)
  {
    if (type == DOWNLOAD_TYPE)
    {
      const QString target = downloadTarget(entry, sourceFolder, targetFolder);
      if (target.isEmpty())
        continue;
      targets.insert(entry, target);
    }
    else
    {
      targets.insert(entry, targetFolder + QStringLiteral("/") + entry->fileName());
    }
    candidates.append(entry);
  }
  QList<KxQFileData *> goList = candidates;
  if (targetData != nullptr && !candidates.isEmpty())
  {
    QVector<bool> marks(candidates.size(), false);
    bool isAnyMarked = false;
    for (int i = 0; i < candidates.size(); ++i)
    {
      marks[i] = targetData->exists(candidates.at(i)->fileName(), Qt::CaseInsensitive);
      isAnyMarked = isAnyMarked || marks[i];
    }
    if (isAnyMarked)
      goList = confirm(tr("%1 - Confirm File Overwrite").arg(KxQEnv::getIt()->appName()),
                       targetData, candidates, marks, FWEFileTransferConfirmDialog::OVERWRITE_MODE);
  }
  if (!goList.isEmpty())
  {
    makeProgressDialog();
    for (KxQFileData *entry : goList)
    {
      if (type == DOWNLOAD_TYPE)
        mgr->getFile(entry->filePathName(), targets.value(entry));
      else if (type == UPLOAD_TYPE)
        mgr->putFile(entry->filePathName(), targets.value(entry));
    }
  }
  qDeleteAll(fileList);
}

void FWEFileTransferDialog::handleDelete()
{
  if (!KXQ_ASSERT_TEXT(myDirBoxes[ROBOT_BOX] != nullptr, "myDirBoxes[targetBox] != NULL", UNIT))
    return;
  KxQFileTransferMgr *mgr = transferMgr();
  if (!KXQ_ASSERT_TEXT(mgr != nullptr, "transferMgr != NULL", UNIT))
    return;
  const QList<KxQFileData *> selected = myDirBoxes[ROBOT_BOX]->selectedFiles();
  QList<KxQFileData *> fileList;
  for (KxQFileData *entry : selected)
  {
    if (entry->isDir())
      delete entry;
    else
      fileList.append(entry);
  }
  if (fileList.isEmpty())
    return;
  const QList<KxQFileData *> goList =
      confirm(tr("%1 - Confirm File Delete").arg(KxQEnv::getIt()->appName()),
              myDirBoxes[ROBOT_BOX]->dirData(), fileList, QVector<bool>(fileList.size(), true),
              FWEFileTransferConfirmDialog::DELETE_MODE);
  if (!goList.isEmpty())
  {
    makeProgressDialog();
    for (KxQFileData *entry : goList)
      mgr->deleteFile(entry->filePathName());
  }
  qDeleteAll(fileList);
}

void FWEFileTransferDialog::handleRefresh()
{
  setCursor(Qt::WaitCursor);
  for (KxQDirBox *box : myDirBoxes)
  {
    if (box != nullptr && box->dirData() != nullptr)
      box->dirData()->refresh();
  }
  setCursor(Qt::ArrowCursor);
}

void FWEFileTransferDialog::handleViewLog()
{
  makeLogDialog()->show();
}

void FWEFileTransferDialog::handleTransferComplete(int transferId, int status)
{
  qDebug("FWEFileTransferDialog::handleTransferComplete(%i, %i)", transferId, status);
  KxQFileTransferMgr *mgr = transferMgr();
  if (!KXQ_ASSERT_TEXT(mgr != nullptr, "transferMgr != NULL", UNIT))
    return;
  KxQFileTransferJob *request = mgr->findRequest(transferId);
  if (request == nullptr || request->state() != KxQFileTransferJob::SUCCEEDED)
    return;
  const int box = request->kind() == KxQFileTransferJob::GET_FILE ? LOCAL_BOX : ROBOT_BOX;
  if (myDirBoxes[box] != nullptr && myDirBoxes[box]->dirData() != nullptr)
    myDirBoxes[box]->dirData()->refresh();
}

void FWEFileTransferDialog::handleRobotSelectionChanged()
{
  updateTransferButton(ROBOT_BOX, DOWNLOAD_BUTTON);
}

void FWEFileTransferDialog::handleLocalSelectionChanged()
{
  updateTransferButton(LOCAL_BOX, UPLOAD_BUTTON);
}

void FWEFileTransferDialog::updateTransferButton(int box, int button)
{
  if (!KXQ_ASSERT_TEXT(dirBox(box) != nullptr && transferButton(button) != nullptr,
                       "(myDirBoxes[box] != NULL) && (myTransferBtns[button] != NULL)", UNIT))
    return;
  myTransferBtns[button]->setEnabled(myDirBoxes[box]->selectedItemCount() > 0 &&
                                     myDirBoxes[box]->isFileSelected());
}

void FWEFileTransferDialog::handleLocalCdComplete(bool isSuccess)
{
  if (isSuccess && myUserPrefsPtr && myLocalDirData != nullptr)
    myUserPrefsPtr->setLocalPathName(myLocalDirData->path());
}

void FWEFileTransferDialog::handleSelectAllClicked()
{
  QObject *senderObj = sender();
  if (!KXQ_ASSERT_TEXT(senderObj != nullptr, "senderObj != NULL", UNIT))
    return;
  for (int i = 0; i < 2; ++i)
  {
    if (senderObj != mySelectAllButtons[i])
      continue;
    if (!KXQ_ASSERT_TEXT(myDirBoxes[i] != nullptr, "myDirBoxes[i] != NULL", UNIT))
      return;
    myDirBoxes[i]->setAllSelected(true, false);
    return;
  }
}

void FWEFileTransferDialog::handleClearAllClicked()
{
  QObject *senderObj = sender();
  if (!KXQ_ASSERT_TEXT(senderObj != nullptr, "senderObj != NULL", UNIT))
    return;
  for (int i = 0; i < 2; ++i)
  {
    if (senderObj != myClearAllButtons[i])
      continue;
    if (!KXQ_ASSERT_TEXT(myDirBoxes[i] != nullptr, "myDirBoxes[i] != NULL", UNIT))
      return;
    myDirBoxes[i]->setAllSelected(false, false);
    myDirBoxes[i]->setFocus();
    return;
  }
}

void FWEFileTransferDialog::updateSelectClearButtons()
{
  for (int i = 0; i < 2; ++i)
  {
    KxQDirData *data = myDirBoxes[i] != nullptr ? myDirBoxes[i]->dirData() : nullptr;
    if (data == nullptr)
      continue;
    bool hasFile = false;
    {
      std::lock_guard<QMutex> locker(*data->mutex());
      for (KxQFileData *fileData : data->fileList())
      {
        if (!KXQ_ASSERT_TEXT(fileData != nullptr, "fileData != NULL", UNIT))
          continue;
        if (fileData->isFile())
        {
          hasFile = true;
          break;
        }
      }
    }
    if (mySelectAllButtons[i] != nullptr)
      mySelectAllButtons[i]->setEnabled(hasFile);
    if (myClearAllButtons[i] != nullptr)
      myClearAllButtons[i]->setEnabled(hasFile);
  }
}

FWEFileTransferProgressDialog *FWEFileTransferDialog::progressDialog() const
{
  return myProgressDialogPtr.data();
}
