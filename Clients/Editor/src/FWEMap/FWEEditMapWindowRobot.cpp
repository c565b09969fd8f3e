// The map window of a robot's map: following the robot's map and asking
// to reload when it changed on the robot.
#include "FWEMap/FWEEditMapWindow.h"

#include "FWEClient/FWERobotRestartManager.h"
#include "FWECommand/FWEUndoProxyModel.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEMapReloadDialog.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace
{
const char *ROBOT_MAP_UNIT = "FWEMap/FWEEditMapWindowRobot";
/// Set while a reload check waits for its turn.
const char *const RELOAD_CHECK_QUEUED = "fweReloadCheckQueued";
/// Set while the window makes, binds or reads its map data.
const char *const MAP_DATA_BUSY = "fweMapDataBusy";

/// Counts the window busy with its map data for a scope.
class ReloadBusyMark
{
public:
  explicit ReloadBusyMark(QObject *window) : myWindow(window)
  {
    myWindow->setProperty(MAP_DATA_BUSY, myWindow->property(MAP_DATA_BUSY).toInt() + 1);
  }
  ~ReloadBusyMark()
  {
    if (!myWindow.isNull())
      myWindow->setProperty(MAP_DATA_BUSY, myWindow->property(MAP_DATA_BUSY).toInt() - 1);
  }
  ReloadBusyMark(const ReloadBusyMark &) = delete;
  ReloadBusyMark &operator=(const ReloadBusyMark &) = delete;

private:
  QPointer<QObject> myWindow;
};
} // namespace

void FWEEditMapWindow::setRemoteRobotId(int robotId)
{
  const int old = findRemoteRobotId(false);
  if (old != 0)
  {
    if (!myRemoteMapSource.isNull())
      disconnect(myRemoteMapSource.data(), SIGNAL(mapDataLoaded(const QString &, bool)), this,
                 SLOT(handleRemoteMapDataLoaded(const QString &, bool)));
    myRemoteMapSource = nullptr;
    if (!myUndoProxyModel.isNull())
      myUndoProxyModel->setSourceModel(nullptr);
    if (FWERobotRestartManager *restarts = FWERobotRestartManager::existingIt())
      disconnect(restarts, &FWERobotRestartManager::robotMapChanged, this,
                 &FWEEditMapWindow::handleRobotMapChanged);
  }
  FWEEditWindow::setRemoteRobotId(robotId);
  const int now = findRemoteRobotId(false);
  if (now == 0)
    return;
  if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(now))
  {
    myRemoteMapSource = toolkit;
    KxQMapData *robotMap =
        toolkit->getMapData(this, SLOT(handleRemoteMapDataLoaded(const QString &, bool)));
    // A robot map still loading reports its first load: no change yet.
    if (robotMap == nullptr || !robotMap->isInitialized())
      myIsSkipNextRemoteMapCheck = true;
    KxQClientConfigData *config =
        toolkit->isCentralServer() ? toolkit->getServerConfigData() : toolkit->getConfigData();
    if (!myUndoProxyModel.isNull() && config != nullptr)
      myUndoProxyModel->setSourceModel(config);
  }
  // The application makes the manager at its start.
  if (FWERobotRestartManager *restarts = FWERobotRestartManager::existingIt())
    connect(restarts, &FWERobotRestartManager::robotMapChanged, this,
            &FWEEditMapWindow::handleRobotMapChanged, Qt::UniqueConnection);
}

FWEMapReloadDialog *FWEEditMapWindow::reloadDialog() const
{
  return myReloadDialog.data();
}

void FWEEditMapWindow::handleRemoteMapDataLoaded(const QString &mapIdText, bool)
{
  // The window's own save of the robot's map reloads it on the robot.
  if (myIsSkipNextRemoteMapCheck)
  {
    myIsSkipNextRemoteMapCheck = false;
    return;
  }
  // The question runs its own loop: not inside the robot's notice, which
  // its sender may still be delivering. Notices of one change coalesce.
  if (property(RELOAD_CHECK_QUEUED).toBool())
    return;
  setProperty(RELOAD_CHECK_QUEUED, true);
  const QString mapName = mapIdText;
  QTimer::singleShot(0, this,
                     [this, mapName]
                     {
                       setProperty(RELOAD_CHECK_QUEUED, false);
                       checkForMapReloadRequired(mapName, false, false);
                     });
}

void FWEEditMapWindow::handleRobotMapChanged(int, const QString &mapName, bool)
{
  if (property(RELOAD_CHECK_QUEUED).toBool())
    return;
  setProperty(RELOAD_CHECK_QUEUED, true);
  const QString name = mapName;
  QTimer::singleShot(0, this,
                     [this, name]
                     {
                       setProperty(RELOAD_CHECK_QUEUED, false);
                       checkForMapReloadRequired(name, false, true);
                     });
}

void FWEEditMapWindow::checkForMapReloadRequired(const QString &mapName, bool isMapNameChanged,
                                                 bool isConfigChange)
{
  const QString remotePath = remoteFilePathName();
  if (KxQ::pathFileName(remotePath).isEmpty())
    return;
  // A window still making, binding, reading or drawing the robot's map
  // reads the latest one already; a reload then would retire the map data
  // under that work, which turns the event loop.
  KxQMap *map = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->map();
  if (mapData() == nullptr || mapData()->readState() == KxQMapData::READ_PENDING ||
      isSaveInProgress() || property(MAP_DATA_BUSY).toInt() > 0 ||
      (map != nullptr && !map->areMapItemsCreated()))
  {
    qDebug("FWEEditMapWindow::checkForMapReloadRequired() map being read or saved, returning...");
    return;
  }
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(mainWindow != NULL, "serverActions != NULL", ROBOT_MAP_UNIT))
    return;
  int robotId = myRobotIdOfMiniVigilux;
  bool isShown = true;
  if (!myIsRobotsCurrentMap && !isRobotsCurrentMap())
  {
    qDebug("FWEEditMapWindow::checkForMapReloadRequired() not robots current map, "
           "returning...");
    emit updateShowRobotEnabled(false);
    return;
  }
  // The robot names its map by id, "<server>/<file>": the file names count.
  if (KxQ::pathFileName(remotePath) != KxQ::pathFileName(mapName))
  {
    qDebug("FWEEditMapWindow::checkForMapReloadRequired() other map file updated, "
           "returning...");
    emit updateShowRobotEnabled(false);
    return;
  }
  if (robotId == 0)
  {
    robotId = findRemoteRobotId(true);
    if (robotId == 0)
      return;
    isShown = false;
  }
  QPointer<KxQRobotToolkit> toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit.isNull())
    return;
  const QString robotName = toolkit->robotName();
  QPointer<FWEConfigChecker> configCheckerPtr = mainWindow->configChecker(robotName);
  if (!KXQ_ASSERT_TEXT(!configCheckerPtr.isNull(), "configCheckerPtr", ROBOT_MAP_UNIT))
    return;
  if (!configCheckerPtr->isConfigMap(remotePath))
  {
    qDebug("FWEEditMapWindow::checkForMapReloadRequired() config map name mismatch");
    return;
  }
  const int remoteId = findRemoteRobotId(true);
  const QString remoteName = remoteRobotName();
  const bool wasEditable = isEditable();
  if (!myReloadDialog.isNull())
  {
    qDebug("FWEEditMapWindow::checkForMapReloadRequired() reload dialog already displayed");
    return;
  }
  qDebug("FWEEditMapWindow::checkForMapReloadRequired() showing reload dialog for %i", robotId);
  myReloadDialog = new FWEMapReloadDialog(this, isModified(), isMapNameChanged, isConfigChange);
  QString copyPath;
  QPointer<FWEEditMapWindow> self(this);
  for (;;)
  {
    copyPath.clear();
    myReloadDialog->exec();
    if (self.isNull() || myReloadDialog.isNull())
      return;
    const int choice = myReloadDialog->clickedReloadChoice();
    if (choice == FWEMapReloadDialog::RELOAD)
      break;
    // What answers the dialog is part of its answer: kept through a quit
    // as it is.
    const KxQModalGuard::KeptScope kept;
    if (choice == FWEMapReloadDialog::DISCARD_AND_RELOAD)
    {
      QMessageBox confirm(QMessageBox::Warning, KxQEnv::getIt()->appName(),
                          tr("Your changes to %1 will be lost.  This cannot be undone.")
                              .arg(KxQ::pathFileName(remotePath)),
                          QMessageBox::Discard | QMessageBox::Cancel, mainWindow->mainWindow());
      confirm.setObjectName(QStringLiteral("DiscardChangesQuestion"));
      KxQ::showAsPlainText(&confirm);
      confirm.setInformativeText(tr("Are you sure you want to discard your changes?"));
      confirm.setDefaultButton(QMessageBox::Cancel);
      confirm.setEscapeButton(QMessageBox::Cancel);
      const int answer = confirm.exec();
      if (self.isNull() || myReloadDialog.isNull())
        return;
      if (answer == QMessageBox::Discard)
        break;
      continue;
    }
    if (choice == FWEMapReloadDialog::SAVE_COPY_AND_RELOAD)
    {
      if (mainWindow->saveEditWindowAs(this, &copyPath, true, true) && !copyPath.isEmpty())
        break;
      if (self.isNull())
        return;
      continue;
    }
  }
  myReloadDialog->deleteLater();
  myReloadDialog = nullptr;
  // From here to the reload the download turns the event loop: a further
  // notice then asks nothing, the download takes the latest map.
  ReloadBusyMark busy(this);
  setEditable(false);
  if (toolkit.isNull())
  {
    qDebug("FWEEditMapWindow::checkForMapReloadRequired() null toolkit after reload dialog");
    return;
  }
  if (!toolkit->isConnected())
  {
    qDebug("FWEEditMapWindow::checkForMapReloadRequired() toolkit disconnected during reload "
           "dialog");
    return;
  }
  FWEEditWindow *downloaded = nullptr;
  const bool isDownloaded =
      mainWindow->openRemoteFile(remoteId, remoteName, remotePath, &downloaded, false, this);
  if (self.isNull())
    return;
  if (isDownloaded && downloaded == this)
  {
    reload(false);
    if (isShown)
      emit updateShowRobotEnabled(true);
    setEditable(wasEditable);
  }
  else
  {
    qWarning("FWEEditMapWindow::checkForMapReloadRequired() Error downloading map");
  }
  if (!copyPath.isEmpty())
    mainWindow->addEditWindow(copyPath, FWEEditWindow::ADD_ACTION_NONE);
}

int FWEEditMapWindow::remoteRobotId()
{
  return myRobotIdOfMiniVigilux != 0 ? myRobotIdOfMiniVigilux : findRemoteRobotId(true);
}
