#include "FWEGui/FWEMenuFile.h"

#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEActionsMapInsert.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEPopupRobots.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"

#include <QMainWindow>
#include <QStatusBar>

namespace
{
const char *MENU_FILE_UNIT = "..\\src\\FWEGui\\FWEMenuFile";
}

FWEMenuFile::FWEMenuFile(QMainWindow *parent, const char *name) : KxQPopupMenu(parent, name)
{
  if (!KXQ_ASSERT_TEXT(parent != NULL, "parent != NULL", MENU_FILE_UNIT))
    return;
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  FWEActionsFile *fileActions =
      mainWindow != nullptr ? qobject_cast<FWEActionsFile *>(mainWindow->actionSet(0)) : nullptr;
  FWEActionsRobotServer *serverActions =
      mainWindow != nullptr ? qobject_cast<FWEActionsRobotServer *>(mainWindow->actionSet(1))
                            : nullptr;
  FWEActionsMapInsert *insertActions =
      mainWindow != nullptr ? qobject_cast<FWEActionsMapInsert *>(mainWindow->actionSet(3))
                            : nullptr;
  if (fileActions != nullptr)
  {
    KxQRobotServerUserPrefs *servers = KxQEnv::getIt()->robotServerUserPrefs();
    // One robot submenu: the robot server set's select action and its
    // robot-name action, which runs the operation for the chosen robot.
    auto robotPopup = [this, servers](KxQAction *select, KxQAction *robotName,
                                      const QString &title) -> QAction *
    {
      auto *popup =
          new FWEPopupRobots(select, qobject_cast<KxQActionPlusString *>(robotName), servers);
      popup->setParent(this, popup->windowFlags());
      popup->setTitle(title);
      QAction *entry = new QAction(title, this);
      entry->setMenu(popup);
      addAction(entry);
      return entry;
    };
    fileActions->openAction()->addTo(this);
    if (serverActions != nullptr)
      robotPopup(serverActions->openRemoteFileAction(),
                 serverActions->openRemoteFileRobotAction(QString()), tr("Open on &Robot"));
    fileActions->closeAction()->addTo(this);
    addSeparator();
    fileActions->importConfigAction()->addTo(this);
    if (insertActions != nullptr)
      insertActions->insertMapAction()->addTo(this);
    addSeparator();
    fileActions->saveAction()->addTo(this);
    fileActions->saveAsAction()->addTo(this);
    if (serverActions != nullptr)
    {
      mySaveOnRobotAction =
          robotPopup(serverActions->saveAsRemoteFileAction(),
                     serverActions->saveAsRemoteFileRobotAction(QString()), tr("Save on Ro&bot"));
      addSeparator();
      QAction *transfer =
          robotPopup(serverActions->transferFilesAction(),
                     serverActions->transferFilesRobotAction(QString()), tr("&Download/Upload"));
      transfer->menu()->setObjectName(QStringLiteral("FWEFileTransferPopup"));
    }
    addSeparator();
    myExitAction = fileActions->exitAction();
    fileActions->exitAction()->addTo(this);
  }
  connect(this, &QMenu::aboutToShow, this, &FWEMenuFile::handleAboutToShow);
  connect(this, &QMenu::hovered, this, &FWEMenuFile::handleHovered);
  connect(this, &QMenu::triggered, this, &FWEMenuFile::handleTriggered);
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEMenuFile::handleEditWindowActivated);
    connect(mainWindow, &FWEMainWindow::canSaveChanged, this, &FWEMenuFile::handleCanSaveChanged);
    handleEditWindowActivated(mainWindow->activeEditWindow());
  }
}

FWEMenuFile::~FWEMenuFile() = default;

QStringList FWEMenuFile::recentFileList()
{
  FWEFileHistoryUserPrefs *history = FWEFileHistoryUserPrefs::getIt();
  QStringList files;
  if (history == nullptr)
    return files;
  const QString current = history->getCurrent();
  if (!current.isEmpty())
    files.append(current);
  files.append(history->getHistory());
  return files;
}

QString FWEMenuFile::recentFile(int actionData)
{
  if (actionData < RECENT_FILE_DATA)
    return QString();
  const QStringList history = recentFileList();
  const int fileIndex = actionData - RECENT_FILE_DATA;
  if (!KXQ_ASSERT_TEXT((fileIndex >= 0) && (fileIndex < history.count()),
                       "(fileIndex >= 0) && (fileIndex < history.count())", MENU_FILE_UNIT))
    return QString();
  return history.at(fileIndex);
}

void FWEMenuFile::handleAboutToShow()
{
  disconnect(this, &QMenu::hovered, this, &FWEMenuFile::handleHovered);
  for (QAction *action : myRecentFileActions)
  {
    removeAction(action);
    action->deleteLater();
  }
  myRecentFileActions.clear();
  const QStringList files = recentFileList();
  const bool isMovingExit = !files.isEmpty() && myExitAction != nullptr;
  if (isMovingExit)
  {
    removeAction(myExitAction);
    // The separator before the exit action was added with the recent part.
    const QList<QAction *> entries = actions();
    if (!entries.isEmpty() && entries.last()->isSeparator() &&
        entries.last()->property("fweRecentSeparator").toBool())
    {
      removeAction(entries.last());
      entries.last()->deleteLater();
    }
  }
  for (int i = 0; i < files.size(); ++i)
  {
    const QString &path = files.at(i);
    if (path.isEmpty())
      continue;
    QAction *action = new QAction(tr("&%1: %2").arg(i + 1).arg(path), this);
    action->setData(i + RECENT_FILE_DATA);
    action->setWhatsThis(KxQ::plainToolTip(tr("Open %1").arg(path)));
    myRecentFileActions.append(action);
    addAction(action);
  }
  if (isMovingExit)
  {
    QAction *separator = addSeparator();
    separator->setProperty("fweRecentSeparator", true);
    addAction(myExitAction);
  }
  connect(this, &QMenu::hovered, this, &FWEMenuFile::handleHovered);
}

void FWEMenuFile::handleHovered(QAction *action)
{
  if (action == nullptr || !myRecentFileActions.contains(action))
    return;
  const QString path = recentFile(action->data().toInt());
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (!path.isEmpty() && mainWindow != nullptr)
    mainWindow->statusBar()->showMessage(tr("Open %1").arg(path));
}

void FWEMenuFile::handleTriggered(QAction *action)
{
  if (action == nullptr || !myRecentFileActions.contains(action))
    return;
  const QString path = recentFile(action->data().toInt());
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (path.isEmpty() || mainWindow == nullptr)
    return;
  FWEMapScanner::getIt()->newPendingBatch();
  mainWindow->addEditWindow(path, FWEEditWindow::ADD_ACTION_NONE);
}

void FWEMenuFile::handleEditWindowActivated(QWidget *window)
{
  if (mySaveOnRobotAction == nullptr)
    return;
  FWEEditMapWindow *mapWindow = qobject_cast<FWEEditMapWindow *>(window);
  mySaveOnRobotAction->setEnabled(mapWindow != nullptr && !mapWindow->isNew() &&
                                  mapWindow->canSave());
}

void FWEMenuFile::handleCanSaveChanged(bool)
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  handleEditWindowActivated(mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr);
}
