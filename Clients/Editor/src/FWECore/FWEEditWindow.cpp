#include "FWECore/FWEEditWindow.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "FWEGui/FWEEditWindow";

/// While a window asks its close question and runs what answers it (a
/// copy's write turns the loop with no box up), a close of the frame around
/// it is refused: Qt takes a close asked for inside a close for done, and
/// the frame would go, the window and its edits with it.
class FrameCloseHold : public QObject
{
public:
  explicit FrameCloseHold(QWidget *window)
      : myFrame(qobject_cast<QMdiSubWindow *>(window->parentWidget()))
  {
    if (!myFrame.isNull())
      myFrame->installEventFilter(this);
  }
  ~FrameCloseHold() override
  {
    if (!myFrame.isNull())
      myFrame->removeEventFilter(this);
  }

  bool eventFilter(QObject *, QEvent *event) override
  {
    if (event->type() != QEvent::Close)
      return false;
    event->ignore();
    return true;
  }

private:
  QPointer<QMdiSubWindow> myFrame;
};
} // namespace

FWEEditWindowEvent::FWEEditWindowEvent(const QString &filePathName, int kind)
    : KxQCustomEvent(EVENT_TYPE), myKind(kind), myFilePathName(filePathName)
{
}

FWEEditWindowEvent::~FWEEditWindowEvent() = default;

int FWEEditWindowEvent::kind() const
{
  return myKind;
}

QString FWEEditWindowEvent::filePathName() const
{
  return myFilePathName;
}

FWEEditWindow::FWEEditWindow(const QString &filePathName, QWidget *parent, const char *name,
                             bool isNew)
    : QWidget(parent), myUndoStack(nullptr), myIsCloseRequested(false), myIsClosing(false),
      myIsCursorOverridden(false), myIsNew(isNew), myIsValid(true), myTopLevelEditWindow(nullptr),
      myRemoteRobotId(0), myParentRobotId(0), myIsEditable(true)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : ""));
  setWindowFlags(Qt::SubWindow);
  setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setAutoFillBackground(true);
  myRobotActions = new KxQActionsRobot(0, FWEMainWindowServices::existingWindow(), this);
  myRobotToolsActions = new FWEActionsRobotTools(0, this, false);
  FWEEditWindow::setFilePathName(filePathName);
}

KxQActionsRobot *FWEEditWindow::robotActions()
{
  return myRobotActions;
}

FWEActionsRobotTools *FWEEditWindow::robotToolsActions()
{
  return myRobotToolsActions;
}

FWEEditWindow::~FWEEditWindow()
{
  for (QPointer<QWidget> *widget : {&mySearchOptionsWidget, &mySearchResultsWidget})
  {
    if (!widget->isNull() && (*widget)->parentWidget() == nullptr)
      (*widget)->deleteLater();
    *widget = nullptr;
  }
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (myUndoStack != nullptr && mainWindow != nullptr && mainWindow->undoGroup() != nullptr)
    mainWindow->undoGroup()->removeStack(myUndoStack->qUndoStack());
  emit editWindowDestroyed(myFilePathName);
}

QString FWEEditWindow::editWindowName()
{
  if (!myEditWindowName.isNull())
    return myEditWindowName;
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::getIt();
  QString name;
  if (isRemoteFile())
  {
    const QString robot = mainWindow->remoteRobotNameOf(myFilePathName);
    const QString remote = mainWindow->remoteFilePathNameOf(myFilePathName);
    myTitleRobotName = robot;
    if (isNew() && remote.isEmpty())
    {
      myTitleFileName = tr("(No Map)");
      name = tr("%1:%2").arg(robot, myTitleFileName);
    }
    else
    {
      myTitleFileName = remote;
      if (isNew())
        name = tr("%1:%2").arg(robot, KxQ::pathFileName(remote));
      else
        name = QStringLiteral("%1:%2").arg(robot, KxQ::pathFileName(remote));
    }
  }
  else
  {
    myTitleRobotName = QString();
    myTitleFileName = fileName();
    name = isNew() ? mainWindow->editWindowBaseName(fileName()) : fileName();
  }
  myEditWindowName = name;
  return myEditWindowName;
}

QString FWEEditWindow::storedEditWindowName()
{
  return myStoredEditWindowName;
}

QString FWEEditWindow::robotName()
{
  if (!KxQ::isStringEmpty(myExplicitRobotName))
    return myExplicitRobotName;
  return remoteRobotName();
}

QString FWEEditWindow::fileFormat()
{
  return QString();
}

QString FWEEditWindow::fileName()
{
  return myFileName;
}

QString FWEEditWindow::dirName()
{
  return myDirName;
}

QString FWEEditWindow::filePathName()
{
  return myFilePathName;
}

bool FWEEditWindow::isNew()
{
  return myIsNew;
}

bool FWEEditWindow::isValid()
{
  return myIsValid;
}

bool FWEEditWindow::isRemoteFile()
{
  return FWEMainWindowServices::getIt()->isRemoteFile(myFilePathName);
}

QString FWEEditWindow::remoteRobotName()
{
  return FWEMainWindowServices::getIt()->remoteRobotNameOf(myFilePathName);
}

QString FWEEditWindow::remoteFilePathName()
{
  return FWEMainWindowServices::getIt()->remoteFilePathNameOf(myFilePathName);
}

int FWEEditWindow::remoteRobotId()
{
  return myRemoteRobotId;
}

int FWEEditWindow::findRemoteRobotId(bool store)
{
  if (myRemoteRobotId != 0)
    return myRemoteRobotId;
  const QString robot = remoteRobotName();
  const int id = robot.isEmpty() ? 0 : KxQEnv::getIt()->findRobotId(robot);
  if (store && id != myRemoteRobotId)
    setRemoteRobotId(id);
  return id;
}

void FWEEditWindow::changeRemoteRobotId(int robotId)
{
  setRemoteRobotId(robotId);
}

int FWEEditWindow::parentRobotId()
{
  return myParentRobotId;
}

void FWEEditWindow::setParentRobotId(int robotId)
{
  myParentRobotId = robotId;
}

bool FWEEditWindow::isForRobot(int robotId)
{
  return robotId != 0 && robotId == findRemoteRobotId(false);
}

QString FWEEditWindow::titleRobotName()
{
  return myTitleRobotName;
}

QString FWEEditWindow::titleFileName()
{
  return myTitleFileName;
}

void FWEEditWindow::rename(const QString &filePathName)
{
  myEditWindowName = QString();
  setFilePathName(filePathName);
  handleUndoStackCleanChanged(true);
}

void FWEEditWindow::handleFindText(const QString &, int) {}

bool FWEEditWindow::isEditable()
{
  return myIsEditable;
}

void FWEEditWindow::setEditable(bool isEditable)
{
  myIsEditable = isEditable;
}

QString FWEEditWindow::fileFilter()
{
  return QStringLiteral("*.*");
}

QString FWEEditWindow::defaultSaveAsFilePathName()
{
  // A robot's file is edited in a copy in the private transfer folder: a
  // Save As makes a file of the user's own, where the user keeps maps.
  if (isInTransferTempPath(filePathName()))
    return suggestedSaveAsFilePathName();
  return filePathName();
}

QString FWEEditWindow::saveAsCaption()
{
  return tr("Save Map File As");
}

bool FWEEditWindow::doPreSave()
{
  return true;
}

QString FWEEditWindow::saveAsFilePathName(const QString &filePathName, const QString &)
{
  return filePathName;
}

bool FWEEditWindow::isSaveAsAllowed(const QString &, const QString &)
{
  return true;
}

bool FWEEditWindow::saveAs(const QString &, const QString &)
{
  if (isCloseRequested())
    close();
  return false;
}

bool FWEEditWindow::blockingSave()
{
  if (isCloseRequested())
    close();
  return true;
}

bool FWEEditWindow::blockingSaveAs(const QString &, const QString &)
{
  if (isCloseRequested())
    close();
  return true;
}

bool FWEEditWindow::doPreSave(const QString &, const QString &)
{
  return doPreSave();
}

QString FWEEditWindow::saveAsFilePathName(const QString &filePathName,
                                          const QString &selectedFilter, bool, bool *changed)
{
  if (changed != nullptr)
    *changed = false;
  return saveAsFilePathName(filePathName, selectedFilter);
}

bool FWEEditWindow::isOverwriteCheckNeeded(const QString &, const QString &)
{
  return true;
}

QStringList FWEEditWindow::savedFilePathNames(const QString &filePathName, const QString &)
{
  return QStringList{filePathName};
}

int FWEEditWindow::saveAs(const QString &filePathName, const QString &, const QString &,
                          const QString &selectedFilter, bool)
{
  return saveAs(filePathName, selectedFilter) ? 0 : 2;
}

bool FWEEditWindow::blockingSaveAs(const QString &filePathName, const QString &, const QString &,
                                   const QString &selectedFilter, bool)
{
  return blockingSaveAs(filePathName, selectedFilter);
}

bool FWEEditWindow::waitForSave()
{
  return true;
}

void FWEEditWindow::setSaveInProgress(bool) {}

bool FWEEditWindow::isSaveInProgress()
{
  return false;
}

bool FWEEditWindow::canCut()
{
  return false;
}

bool FWEEditWindow::canDraw()
{
  return false;
}

bool FWEEditWindow::canSnap()
{
  return canDraw();
}

bool FWEEditWindow::canSelect()
{
  return canDraw();
}

bool FWEEditWindow::canSave()
{
  return false;
}

bool FWEEditWindow::hasFile()
{
  return !isNew();
}

bool FWEEditWindow::confirmSave(int)
{
  return true;
}

bool FWEEditWindow::isModified()
{
  // The window's own stack: another that takes the edits for a while (a
  // map's insert) holds none of the document's.
  return isEditable() && !FWEEditWindow::undoStack()->isClean();
}

QWidget *FWEEditWindow::topLevelEditWindow()
{
  return myTopLevelEditWindow;
}

void FWEEditWindow::setTopLevelEditWindow(QWidget *window)
{
  myTopLevelEditWindow = window;
  updateWindowTitle();
}

FWEUndoStack *FWEEditWindow::undoStack()
{
  if (myUndoStack != nullptr)
    return myUndoStack;
  myUndoStack = new FWEUndoStack(this, this, nullptr);
  connect(myUndoStack, &FWEUndoStack::cleanChanged, this,
          &FWEEditWindow::handleUndoStackCleanChanged);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr && mainWindow->undoGroup() != nullptr)
    mainWindow->undoGroup()->addStack(myUndoStack->qUndoStack());
  return myUndoStack;
}

bool FWEEditWindow::isCloseRequested()
{
  return myIsCloseRequested;
}

void FWEEditWindow::askAgainAfterFailedSave()
{
  if (!myIsCloseRequested)
    return;
  myIsCloseRequested = false;
  QCoreApplication::postEvent(this, new KxQCustomEvent(CLOSE_REQUEST_EVENT_TYPE));
}

bool FWEEditWindow::isClosing()
{
  return myIsClosing;
}

bool FWEEditWindow::isInTransferTempPath(const QString &path)
{
  return FWEMainWindowServices::getIt()->isInTransferTempPath(path);
}

QSize FWEEditWindow::minimumSizeHint() const
{
  QSize size(640, 480);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  QMdiArea *area = mainWindow != nullptr ? mainWindow->mdiArea() : nullptr;
  if (area != nullptr && area->size().isValid())
  {
    size = size.boundedTo(QSize(int(area->width() * 0.75), int(area->height() * 0.75)));
  }
  return size;
}

QSize FWEEditWindow::sizeHint() const
{
  return minimumSizeHint();
}

void FWEEditWindow::save()
{
  if (isCloseRequested())
    close();
}

void FWEEditWindow::handleCut() {}

void FWEEditWindow::updateContents() {}

void FWEEditWindow::handleUndoStackCleanChanged(bool)
{
  updateWindowTitle();
}

void FWEEditWindow::setInitialFocus()
{
  setFocusPolicy(Qt::StrongFocus);
}

void FWEEditWindow::releaseFocus()
{
  setFocusPolicy(Qt::NoFocus);
}

void FWEEditWindow::setMaximizedPref(bool isMaximized)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr && mainWindow->hasUserPrefs())
    mainWindow->userPrefs()->setEditMaximized(isMaximized);
}

void FWEEditWindow::showMinimized()
{
  QWidget::showMinimized();
  setMaximizedPref(false);
}

void FWEEditWindow::showMaximized()
{
  QWidget::showMaximized();
  setMaximizedPref(true);
}

void FWEEditWindow::showNormal()
{
  QWidget::showNormal();
  setMaximizedPref(false);
}

void FWEEditWindow::overrideAppCursor(const QCursor &)
{
  if (myIsCursorOverridden)
    return;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  myIsCursorOverridden = true;
}

void FWEEditWindow::restoreAppCursor()
{
  QGuiApplication::restoreOverrideCursor();
  myIsCursorOverridden = false;
}

void FWEEditWindow::handleMapChangeInProgressChanged(bool)
{
  emit canSaveChanged(canSave());
}

void FWEEditWindow::polish()
{
  ensurePolished();
  undoStack();
  emit canCutChanged(canCut());
  emit canDrawChanged(canDraw());
  emit canSelectChanged(canSelect());
  emit canSaveChanged(canSave());
}

QString FWEEditWindow::suggestedSaveAsFilePathName()
{
  const bool isTransferCopy = isInTransferTempPath(filePathName());
  if (!isNew() && !isRemoteFile() && !isTransferCopy)
    return filePathName();
  FWEFileHistoryUserPrefs *history = FWEFileHistoryUserPrefs::getIt();
  QString start = history->getCurrent();
  if (start.isNull())
  {
    const QStringList list = history->getHistory();
    if (!list.isEmpty())
      start = list.first();
  }
  QString dir = KxQ::pathDirName(start);
  if (dir.isEmpty() || dir == QString(QDir::separator()))
    dir = QDir::homePath();
  // The robot's own name of its file (in the robot's separators), not the
  // copy's.
  QString remote = remoteFilePathName();
  remote.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString name = QFileInfo(remote).fileName();
  if (name.isEmpty())
    name = isNew() && !isTransferCopy
               ? editWindowName() + FWEFileFormats::getIt()->extension(FWEFileFormats::MAP_FORMAT)
               : fileName();
  return KxQ::joinPath(dir, name);
}

void FWEEditWindow::updateWindowTitle()
{
  QString text =
      (!isRemoteFile() && isInTransferTempPath(myFilePathName)) ? windowTitle() : editWindowName();
  if (undoStack()->isClean())
  {
    if (text.endsWith(QLatin1Char('*')))
      text.chop(1);
  }
  else if (!text.endsWith(QLatin1Char('*')))
  {
    text += QLatin1Char('*');
  }
  setWindowTitle(text);
}

void FWEEditWindow::setFilePathName(const QString &filePathName)
{
  if (filePathName == myFilePathName && !myFilePathName.isNull())
  {
    if (myEditWindowName.isNull())
      updateWindowTitle();
    return;
  }
  const QString old = myFilePathName;
  myFilePathName = filePathName;
  const QFileInfo info(filePathName);
  myFileName = info.fileName();
  myDirName = info.path();
  setRemoteRobotId(0);
  qDebug("FWEEditWindow::setFilePathName(%s) file = %s dir = %s", filePathName.toUtf8().constData(),
         myFileName.toUtf8().constData(), myDirName.toUtf8().constData());
  myEditWindowName = QString();
  updateWindowTitle();
  emit filePathNameChanged(filePathName, old);
  changeRemoteRobotId(findRemoteRobotId(true));
}

void FWEEditWindow::setRemoteRobotId(int robotId)
{
  const int old = myRemoteRobotId;
  if (old != 0 && !myMapChangeSource.isNull())
  {
    disconnect(myMapChangeSource.data(), nullptr, this, nullptr);
    myMapChangeSource = nullptr;
  }
  myRemoteRobotId = robotId;
  if (robotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    KxQRobotStatusData *status = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
    if (status != nullptr)
    {
      myMapChangeSource = status;
      connect(status, &KxQRobotStatusData::mapChangeInProgressChanged, this,
              &FWEEditWindow::handleMapChangeInProgressChanged);
    }
  }
  if (old != robotId)
    emit remoteRobotIdChanged(old, robotId);
  emit canSaveChanged(canSave());
}

void FWEEditWindow::clearNew()
{
  myIsNew = false;
}

QString FWEEditWindow::closeWaitText()
{
  return QString();
}

bool FWEEditWindow::isCopyOfferedOnClose()
{
  return true;
}

bool FWEEditWindow::closeDiscarding()
{
  QPointer<FWEEditWindow> self(this);
  myIsDiscardingClose = true;
  const bool isClosed = close();
  if (!self.isNull())
    myIsDiscardingClose = false;
  return isClosed;
}

void FWEEditWindow::resumeWaitingClose()
{
  if (!myIsCloseWaiting)
    return;
  myIsCloseWaiting = false;
  QCoreApplication::postEvent(this, new KxQCustomEvent(CLOSE_REQUEST_EVENT_TYPE));
}

bool FWEEditWindow::closeAsRobotEnds(const QString &robotName)
{
  myEndingRobotName = robotName.isEmpty() ? tr("the robot") : robotName;
  return close();
}

int FWEEditWindow::askCloseQuestion(bool isCopy)
{
  const bool isRobotEnding = !myEndingRobotName.isEmpty();
  QString text = tr("Save changes to %1?").arg(editWindowName());
  QString name = QStringLiteral("FWEEditWindowSaveQueryMsgBox");
  if (isRobotEnding)
  {
    text = tr("Changes have been made to %1. These will be lost when %2 restarts.  \n\n"
              "Would you like to save a local copy of the file?")
               .arg(editWindowName(), myEndingRobotName);
    name = QStringLiteral("FWEActionsRobotServerSaveCopyMsgBox");
  }
  else if (isCopy)
  {
    text = isRemoteFile()
               ? tr("The changes to %1 cannot be saved on %2 now.\n\nSave a local copy of them?")
                     .arg(editWindowName(), remoteRobotName())
               : tr("The changes to %1 cannot be saved now.\n\nSave a copy of them?")
                     .arg(editWindowName());
    name = QStringLiteral("FWEEditWindowSaveCopyQueryMsgBox");
  }
  // As the robot ends the window goes either way: Yes keeps a copy, No
  // drops the changes, and Esc answers Yes.
  const QMessageBox::StandardButtons buttons =
      isRobotEnding ? QMessageBox::Yes | QMessageBox::No
                    : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  QMessageBox box(isRobotEnding ? QMessageBox::Warning : QMessageBox::Question,
                  KxQEnv::getIt()->appName(), text, buttons, this);
  box.setObjectName(name);
  KxQ::showAsPlainText(&box);
  box.button(QMessageBox::Yes)->setObjectName(name + QStringLiteral("_YesButton"));
  box.button(QMessageBox::No)->setObjectName(name + QStringLiteral("_NoButton"));
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(isRobotEnding ? QMessageBox::Yes : QMessageBox::Cancel);
  KxQModalGuard::keepThroughQuit(&box);
  // Moot once nothing is left to lose (a save the robot answered late): it
  // goes, and the close goes on.
  const auto withdrawIfMoot = [this, &box]
  {
    if (!isModified())
      box.done(CLOSE_QUESTION_MOOT);
  };
  connect(undoStack(), &FWEUndoStack::cleanChanged, &box, withdrawIfMoot);
  connect(this, &FWEEditWindow::canSaveChanged, &box, withdrawIfMoot);
  int result = QMessageBox::Cancel;
  // A window that went while its question was up is not closed again.
  if (!KxQModalGuard::exec(box, this, &result))
    return CLOSE_QUESTION_GONE;
  return result;
}

bool FWEEditWindow::saveCopyForClose()
{
  FWEMainWindowServices *services = FWEMainWindowServices::existingIt();
  // The Save As is part of the answer: kept through a quit as it. Its
  // answer counts once the copy is written.
  const KxQModalGuard::KeptScope kept;
  return services != nullptr && services->saveEditWindowAs(this, nullptr, true, false);
}

void FWEEditWindow::offerOtherCopies()
{
  FWEMainWindowServices *services = FWEMainWindowServices::existingIt();
  QPointer<FWEEditWindow> self(this);
  // Part of the answer too: a quit leaves its question up (its Esc would
  // answer Yes).
  const KxQModalGuard::KeptScope kept;
  for (int attempt = 1; attempt < 5 && !self.isNull() && services != nullptr; ++attempt)
  {
    QMessageBox box(
        QMessageBox::Question, KxQEnv::getIt()->appName(),
        tr("Would you like to save %1 as another Configuration File Type?").arg(editWindowName()),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("FWEActionsRobotServerSaveAgainMsgBox"));
    KxQ::showAsPlainText(&box);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Yes);
    int answer = QMessageBox::No;
    if (!KxQModalGuard::exec(box, this, &answer) || answer != QMessageBox::Yes)
      return;
    if (!services->saveEditWindowAs(this, nullptr, true, false))
      return;
  }
}

bool FWEEditWindow::isCloseable()
{
  // Binds the window to its robot when it has come back meanwhile. A robot
  // that is gone does not make the changes worthless: a modified window
  // always asks, and offers a copy where it cannot save just now.
  findRemoteRobotId(true);
  const bool isRobotEnding = !myEndingRobotName.isEmpty();
  for (;;)
  {
    if (isSaveInProgress())
    {
      // The save goes on; the window closes once its file is written, a
      // robot's file once it has reached the robot (a quit then goes on
      // with the next window).
      myIsCloseRequested = true;
      return false;
    }
    if (!isModified() || myIsDiscardingClose)
      return true;
    const QString wait = closeWaitText();
    if (!wait.isEmpty())
    {
      // Its own work keeps it from saving, and ends by itself or by the
      // user's hand: the close waits for it, then asks.
      myIsCloseWaiting = true;
      if (QMainWindow *mainWindow = FWEMainWindowServices::existingWindow())
        mainWindow->statusBar()->showMessage(wait);
      qDebug() << "FWEEditWindow::isCloseable()" << editWindowName() << "waits:" << wait;
      return false;
    }
    // As its robot ends, what the window holds is kept only in a copy.
    const bool isCopy = isRobotEnding || !canSave();
    if (isCopy && !isRobotEnding && !isCopyOfferedOnClose())
      return true;
    const int result = askCloseQuestion(isCopy);
    if (result == CLOSE_QUESTION_GONE)
      return false;
    if (result == CLOSE_QUESTION_MOOT)
      continue;
    bool answer = true;
    switch (result)
    {
    case QMessageBox::Yes:
    {
      QPointer<FWEEditWindow> self(this);
      if (isCopy)
      {
        const bool isSaved = saveCopyForClose();
        if (self.isNull())
          return false;
        // Its Cancel, or a write that failed (its cause told), leaves the
        // changes unsaved: asked again.
        if (!isSaved)
          continue;
        if (isRobotEnding && remoteTargetType() == FWEFileFormats::CONFIG_TARGET)
          offerOtherCopies();
        if (self.isNull())
          return false;
        answer = true;
        break;
      }
      if (isRemoteFile() && remoteTargetType() != FWEFileFormats::CONFIG_TARGET)
      {
        // A robot's file is written and sent to the robot as File > Save
        // sends it; the window closes once the robot has it.
        FWEMainWindowServices *services = FWEMainWindowServices::existingIt();
        const bool isSent = services != nullptr && services->saveEditWindow(this);
        if (self.isNull())
          return false;
        answer = isSent && !isModified();
        // The changes are still only here (the robot went, the file was
        // not written, the transfer did not end): asked again, with a copy
        // offered where the window cannot save now.
        if (!answer && isModified() && !isSaveInProgress())
          continue;
        if (!answer)
          emit cancellingClose(this);
        break;
      }
      myIsCloseRequested = true;
      save();
      answer = false;
      break;
    }
    case QMessageBox::No:
      discardChanges();
      answer = true;
      break;
    default:
      // Cancel, or the box closed another way: the changes stay.
      emit cancellingClose(this);
      answer = false;
      break;
    }
    qDebug() << "FWEEditWindow::isCloseable()" << editWindowName() << "=" << answer;
    return answer;
  }
}

void FWEEditWindow::doCloseEvent(QCloseEvent *event)
{
  myIsClosing = true;
  const QString path = myFilePathName;
  emit aboutToClose();
  qDebug("FWEEditWindow::closeEvent posting custom event for main window");
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::getIt();
  QCoreApplication::postEvent(mainWindow->mainWindow(), new FWEEditWindowEvent(path));
  mainWindow->closeSubWindow(this);
  qDebug() << "FWEEditWindow::doCloseEvent()" << editWindowName() << "calling parent closeEvent";
  QWidget::closeEvent(event);
  event->accept();
}

void FWEEditWindow::discardChanges() {}

bool FWEEditWindow::event(QEvent *evt)
{
  if (!KXQ_ASSERT(evt != NULL, UNIT))
    return false;
  if (evt->type() == QEvent::Polish)
  {
    polish();
    return true;
  }
  return QWidget::event(evt);
}

void FWEEditWindow::customEvent(QEvent *evt)
{
  if (!KXQ_ASSERT(evt != NULL, UNIT))
    return;
  if (int(evt->type()) == CLOSE_REQUEST_EVENT_TYPE)
  {
    qDebug("FWEEditWindow::customEvent() close request received");
    // Answered now: a close refused here (its question cancelled) leaves
    // no request for a later save to act on.
    myIsCloseRequested = false;
    close();
    evt->accept();
    return;
  }
  QWidget::customEvent(evt);
}

bool FWEEditWindow::closeIfCloseable(QCloseEvent *event)
{
  // The close question may outlive the window.
  KxQModalGuard guard(this);
  bool isCloseOk = false;
  {
    const FrameCloseHold hold(this);
    isCloseOk = isCloseable();
  }
  if (!guard.isAlive())
  {
    event->ignore();
    return false;
  }
  if (isCloseOk)
    doCloseEvent(event);
  else
    event->ignore();
  return true;
}

void FWEEditWindow::closeEvent(QCloseEvent *event)
{
  qDebug() << "FWEEditWindow::closeEvent()" << editWindowName();
  if (!closeIfCloseable(event))
    return;
  qDebug("FWEEditWindow::closeEvent end %s ", myFileName.toUtf8().constData());
}

void FWEEditWindow::setValid(bool isValid)
{
  myIsValid = isValid;
}

void FWEEditWindow::setStoredEditWindowName(const QString &name)
{
  myStoredEditWindowName = name;
}

void FWEEditWindow::setExplicitRobotName(const QString &name)
{
  myExplicitRobotName = name;
}
