// The map edit window: construction, panes, the local toolkit that reads
// its map, the answers to the editing questions, closing and destruction.

#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapWallSnapper.h"
#include "FWEMap/FWEMapInserter.h"
#include "KxQCore/KxQLaterTurn.h"
#include "KxQCore/KxQPlainText.h"

#include "FWECommand/FWECmdConfig.h"
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWETaskUndoProxyModel.h"
#include "FWECommand/FWEUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEditorMain.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWEMap/FWEActionsDraw.h"
#include "FWEMap/FWEActionsRobotMapTools.h"
#include "FWEMap/FWEActionsMap.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWECore/FWEEditMapWindowUserPrefs.h"
#include "FWEMap/FWELocalRobotToolkit.h"
#include "FWEMap/FWEMapDataFlavor.h"
#include "FWEMap/FWEMapDataSaver.h"
#include "FWEMap/FWEMapDataZmpFlavor.h"
#include "FWEMap/FWEMapErrorDialog.h"
#include "FWEMap/FWEToolBarEditableMap.h"
#include "KxQMap/KxQKestrixMapProducer.h"
#include "FWEMap/FWEMapView.h"
#include "FWEMap/FWEMapTaskPane.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"
#include "KxQTaskModel/KxQTaskModel.h"
#include "FWEMap/FWEPaneDrawPalette.h"
#include "FWEMap/FWEPaneMap.h"
#include "FWEMap/FWEPaneRobot.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapProducer.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "FWEMap/FWERobotLostStatusDialog.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQRobot/KxQRobotTaskData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQCore/KxQWorkerRelease.h"
#include "platform/KxPrivateTempDir.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QSet>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUndoGroup>
#include <QVBoxLayout>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEEditMapWindow";
/// Once a closed window's scene is gone, with the toolkit of a window's own
/// local robot, its map data and the producer that holds the map as read
/// (some loop turns later): the labels measured for the scene's items go
/// (items keep their own measures), and the heap's free pages go back to
/// the system. A robot's own map data stays with the robot, and map data
/// the environment keeps stays too.
void releaseWhenGone(KxQMap *scene, QObject *localToolkit)
{
  KxQMapData *data = localToolkit != nullptr && KxQEnv::getIt()->isAutoDeleteMapData()
                         ? scene->mapData()
                         : nullptr;
  const QList<QObject *> objects = {scene, data, data != nullptr ? data->mapProducer() : nullptr,
                                    localToolkit};
  // The heap's free pages go back on a worker too, the heap free to
  // allocate from meanwhile (a trim after a big map takes a hundred
  // milliseconds), once the labels' texts between them have gone.
  auto release = []
  {
    KxQMapPose::dropLabelMeasures();
    KxQWorkerRelease::trimHeap();
  };
  auto pending = std::make_shared<QSet<QObject *>>();
  QSet<QObject *> watched;
  for (QObject *object : objects)
  {
    if (object == nullptr || watched.contains(object))
      continue;
    watched.insert(object);
    // A child of each goes with it: subjects send destroyed() early, and a
    // big map's data goes some loop turns after that. An object of another
    // thread is watched itself.
    QObject *watch = object->thread() == QThread::currentThread() ? new QObject(object) : object;
    pending->insert(watch);
    QObject::connect(watch, &QObject::destroyed, qApp,
                     [pending, release](QObject *gone)
                     {
                       if (pending->remove(gone) && pending->isEmpty())
                         QTimer::singleShot(0, qApp, release);
                     });
  }
}

QByteArray windowText(const QString &text)
{
  return text.toUtf8();
}

/// Marks the window busy with its map data (making it, binding it, taking
/// its read) while the work may turn the event loop: a reload check met
/// then waits for the next change instead of retiring the map data under
/// the work (FWEEditMapWindowRobot reads the same property).
class MapDataBusy
{
public:
  explicit MapDataBusy(QObject *window) : myWindow(window)
  {
    myWindow->setProperty(NAME, myWindow->property(NAME).toInt() + 1);
  }
  ~MapDataBusy()
  {
    if (!myWindow.isNull())
      myWindow->setProperty(NAME, myWindow->property(NAME).toInt() - 1);
  }
  MapDataBusy(const MapDataBusy &) = delete;
  MapDataBusy &operator=(const MapDataBusy &) = delete;

  static constexpr const char *NAME = "fweMapDataBusy";

private:
  QPointer<QObject> myWindow;
};

/// The object the shown robot's connection and configuration are followed
/// through: a child of the window, gone with the shown robot.
const char *const SHOWN_ROBOT_FOLLOWER = "fweShownRobotFollower";

/// The shown robot's configuration names another map: the robot may be
/// shown only in its current map, so it is no longer shown here.
void handleShownRobotConfigMap(FWEEditMapWindow *window, const QString &mapName)
{
  if (window->isCloseRequested() || window->isClosing())
    return;
  qDebug("FWEEditMapWindow::handleConfigMapNameChanged() %s mapName = %s",
         windowText(window->editWindowName()).constData(), windowText(mapName).constData());
  if (!window->isPaneVisible(FWEEditMapWindow::ROBOT_PANE))
  {
    emit window->updateShowRobotEnabled(false);
    return;
  }
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (!KXQ_ASSERT_TEXT(mainWindow != NULL, "serverActions != NULL", UNIT))
    return;
  const int robotId = window->robotIdOfMiniVigilux();
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  if (toolkit == nullptr)
    return;
  FWEConfigChecker *checker = mainWindow->configChecker(toolkit->robotName());
  if (!KXQ_ASSERT_TEXT(checker != NULL, "configChecker != NULL", UNIT))
    return;
  const QString remotePath = window->remoteFilePathName();
  if (checker->isConfigMap(remotePath))
  {
    emit window->updateShowRobotEnabled(true);
    emit window->canSaveChanged(window->canSave());
    return;
  }
  // Names from the robot and its files read literally in the rich text.
  const QString robot = toolkit->robotDisplayName(true).toHtmlEscaped();
  const bool isActive = mainWindow->activeEditWindow() == window;
  QString message;
  if (KxQ::pathFileName(remotePath).isEmpty())
    message = isActive ? FWEEditMapWindow::tr("<p><nobr>The configuration of %1 has been "
                                              "modified.</nobr>  It is now using a map "
                                              "file.</p><p>The robot is no longer shown.</p>")
                             .arg(robot)
                       : FWEEditMapWindow::tr("<p><nobr>The configuration of %1 has been "
                                              "modified.</nobr>  It is now using a map "
                                              "file.</p><p>The robot is no longer shown in the "
                                              "\"No Map\" window.</p>")
                             .arg(robot);
  else if (isActive)
    message = FWEEditMapWindow::tr("<p><nobr>The configuration of %1 has been modified.</nobr>  "
                                   "It is no longer using this map (%2).</p><p>The robot is no "
                                   "longer shown in the map.</p>")
                  .arg(robot, KxQ::pathFileName(remotePath).toHtmlEscaped());
  else
    message = FWEEditMapWindow::tr("<p><nobr>The configuration of %1 has been modified.</nobr>  "
                                   "It is no longer using the map %2.</p><p>The robot is no "
                                   "longer shown in the map window.</p>")
                  .arg(robot, remotePath.toHtmlEscaped());
  const bool hadCursor = QApplication::overrideCursor() != nullptr;
  QCursor cursor = hadCursor ? *QApplication::overrideCursor() : QCursor();
  if (hadCursor)
    QApplication::restoreOverrideCursor();
  bool isAlive = false;
  {
    QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), message,
                    QMessageBox::NoButton, mainWindow->mainWindow());
    box.setObjectName(QStringLiteral("ConfigMapChangedBox"));
    box.setTextFormat(Qt::RichText);
    box.addButton(FWEEditMapWindow::tr("OK"), QMessageBox::AcceptRole);
    isAlive = KxQModalGuard::exec(box, window);
  }
  if (hadCursor)
    QApplication::setOverrideCursor(cursor);
  if (!isAlive)
    return;
  window->showRobot(0);
  emit window->updateShowRobotEnabled(false);
  emit window->canSaveChanged(window->canSave());
}
} // namespace

// ---------------------------------------------------------------- kinds

FWEEditWindow *FWEEditMapWindow::create(const QString &filePathName, bool isNew,
                                        const QString &format, FWEEditWindow::EditWindowAddAction)
{
  return new FWEEditMapWindow(filePathName, isNew ? nullptr : FWEMainWindowServices::builtWindow(),
                              nullptr, isNew, format);
}

// ---------------------------------------------------------------- life

FWEEditMapWindow::FWEEditMapWindow(const QString &filePathName, QWidget *parent, const char *name,
                                   bool isNew, const QString &format)
    : FWEEditWindow(filePathName, parent, name, isNew), myLocalRobotId(0),
      myRobotIdOfMiniVigilux(0), mySplitter(nullptr), myTabBox(nullptr), myActiveUndoStack(-1),
      myIsSaveInProgress(false), myLastSaveResult(true), myMapWindowPrefs(nullptr),
      myCurrentMapFlavor(nullptr), myCurrentMapSaver(nullptr), myIsReloadKeepsChanges(false),
      myIsRobotPaneShown(false), myStartupMessage(0), myStartupMessageBox(nullptr),
      myIsStartupMessagePending(true), myIsRobotsCurrentMap(false),
      myIsSkipNextRemoteMapCheck(false), myIsSaveCopy(false)
{
  FWEEditWindow::undoStack();
  createUndoProxies();
  setRemoteRobotId(findRemoteRobotId(false));
  createActionSets();
  createSplitter();
  myCurrentMapFlavor = createMapFlavor(format);
  if (!KXQ_ASSERT_TEXT(myCurrentMapFlavor != NULL, "myCurrentMapFlavor != NULL", UNIT))
    return;
  // A package that cannot be unpacked (a member outside its folder, a
  // damaged archive) leaves nothing to read: the window is not opened.
  if (!isNew && !myCurrentMapFlavor->init(filePathName))
    setValid(false);
  setFilePathName(this->filePathName());
}

FWEEditMapWindow::~FWEEditMapWindow()
{
  // An insert still in progress takes its items off the map, which tells
  // this window: it goes while the window is still whole.
  delete myMapInserter.data();
  QList<int> sizes;
  QString tabName;
  if (mySplitter != nullptr)
    sizes = mySplitter->sizes();
  if (myTabBox != nullptr && myTabBox->currentIndex() >= 0)
    tabName = myTabBox->tabText(myTabBox->currentIndex());
  if (FWEEditMapWindowUserPrefs *prefs = mapWindowPrefs())
  {
    prefs->setPaneSizes(sizes);
    prefs->setCurrentTab(tabName);
    prefs->saveState();
  }
  overrideAppCursor(QCursor(Qt::WaitCursor));
  // The saver first: a package being zipped from the folder ends before
  // the folder goes.
  delete myCurrentMapSaver;
  myCurrentMapSaver = nullptr;
  destroyTempDir(myTempPathName);
  myTempPathName.clear();
  if (myLocalRobotId != 0)
  {
    KxQEnv::getIt()->clearRobotMap(myLocalRobotId);
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myLocalRobotId);
    if (!myMapViewPtr.isNull() && myMapViewPtr->map() != nullptr)
    {
      KxQMap *map = myMapViewPtr->map();
      myMapViewPtr->setMap(nullptr);
      releaseWhenGone(map, toolkit);
      map->destroyLater();
    }
    if (toolkit != nullptr)
    {
      qDebug("FWEEditMapWindow::dtor about to shutdown toolkit %i", myLocalRobotId);
      toolkit->shutdown();
    }
    restoreAppCursor();
    if (myStartupMessageBox != nullptr)
      myStartupMessageBox->deleteLater();
    qDebug("FWEEditMapWindow::dtor complete");
  }
  else
  {
    qDebug("FWEEditMapWindow::dtor no robot");
    restoreAppCursor();
  }
  delete myCurrentMapFlavor;
  myCurrentMapFlavor = nullptr;
}

void FWEEditMapWindow::createUndoProxies()
{
  FWEUndoStack *stack = undoStack();
  myTaskUndoProxyModel = new FWETaskUndoProxyModel(stack, this);
  myUndoProxyModel = new FWEUndoProxyModel(stack, this);
}

FWETaskUndoProxyModel *FWEEditMapWindow::taskUndoProxyModel() const
{
  return myTaskUndoProxyModel;
}

FWEUndoProxyModel *FWEEditMapWindow::undoProxyModel() const
{
  return myUndoProxyModel;
}

void FWEEditMapWindow::createActionSets()
{
  // The robot map tools and route action sets join these with their issues.
  myDrawActions = new FWEActionsDraw(this, this);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEMainWindowUserPrefs *mainPrefs = mainWindow != nullptr ? mainWindow->userPrefs() : nullptr;
  if (mainPrefs != nullptr)
  {
    myDrawActions->snapAction()->setChecked(mainPrefs->isSnap());
    myDrawActions->handleSnap(mainPrefs->isSnap());
    connect(myDrawActions->snapAction(), &QAction::toggled, mainPrefs,
            &FWEMainWindowUserPrefs::setSnap);
  }
  connect(this, &FWEEditWindow::canDrawChanged, myDrawActions,
          &FWEActionsDraw::handleCanDrawChanged);
  connect(this, &FWEEditWindow::canSelectChanged, myDrawActions,
          &FWEActionsDraw::handleCanSelectChanged);
  myMapActions = new FWEActionsMap(myLocalRobotId, this, this, true, true);
  myMapActions->setShowScanDataWhileMapping(false);
  myRobotMapTools = new FWEActionsRobotMapTools(myRobotIdOfMiniVigilux, this, this);
}

FWEActionsDraw *FWEEditMapWindow::drawActions() const
{
  return myDrawActions;
}

namespace
{
/// Shares the splitter's width between the map pane and the tab box: the
/// map keeps the width its tool bar needs to show all its buttons, the tab
/// box (the Route Builder) grows back toward the width its tabs need, and
/// the map takes the rest.
void balancePaneWidths(FWEEditMapWindow *window)
{
  QSplitter *splitter = window != nullptr ? window->splitter() : nullptr;
  auto *paneMap = window != nullptr
                      ? qobject_cast<FWEPaneMap *>(window->pane(FWEEditMapWindow::MAP_PANE))
                      : nullptr;
  QWidget *tabBox = window != nullptr ? window->tabBox() : nullptr;
  if (splitter == nullptr || paneMap == nullptr || tabBox == nullptr)
    return;
  const int mapIndex = splitter->indexOf(paneMap);
  const int tabIndex = splitter->indexOf(tabBox);
  QList<int> sizes = splitter->sizes();
  if (mapIndex < 0 || tabIndex < 0 || qMax(mapIndex, tabIndex) >= sizes.size() ||
      !paneMap->isVisibleTo(splitter) || !tabBox->isVisibleTo(splitter))
    return;
  int mapNeed = qMax(paneMap->minimumSizeHint().width(), paneMap->minimumWidth());
  if (QToolBar *bar = paneMap->toolBar())
    if (bar->isVisibleTo(paneMap))
    {
      // All its buttons, the four pan buttons too where they gave way.
      FWEToolBarEditableMap *mapBar = paneMap->mapToolBar();
      mapNeed = qMax(mapNeed, mapBar == bar ? mapBar->wholeWidth() : bar->sizeHint().width());
    }
  const int tabWant = tabBox->sizeHint().width();
  const int tabMin = qMax(tabBox->minimumSizeHint().width(), tabBox->minimumWidth());
  int &map = sizes[mapIndex];
  int &tabs = sizes[tabIndex];
  int move = 0;
  if (tabs < tabWant && map > mapNeed)
    move = qMin(tabWant - tabs, map - mapNeed);
  else if (map < mapNeed && tabs > tabMin)
    move = -qMin(mapNeed - map, tabs - tabMin);
  if (move == 0)
    return;
  tabs += move;
  map -= move;
  splitter->setSizes(sizes);
}

/// Balances the panes once the splitter has laid out a new width: on its
/// first layout only when no sizes were saved, so a drag of the handle
/// (saved or not) stands until the window is resized.
class PaneWidthKeeper : public QObject
{
public:
  PaneWidthKeeper(FWEEditMapWindow *window, QSplitter *splitter)
      : QObject(splitter), myWindow(window)
  {
  }

  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (event->type() != QEvent::Resize || myIsPending)
      return QObject::eventFilter(watched, event);
    const auto *resize = static_cast<const QResizeEvent *>(event);
    if (resize->size().width() == resize->oldSize().width())
      return QObject::eventFilter(watched, event);
    if (resize->oldSize().width() < 0 && !myWindow.isNull())
    {
      FWEEditMapWindowUserPrefs *prefs = myWindow->mapWindowPrefs();
      if (prefs != nullptr && !prefs->paneSizes().isEmpty())
        return QObject::eventFilter(watched, event);
    }
    // The splitter shares out the change first.
    myIsPending = true;
    QTimer::singleShot(0, this,
                       [this]
                       {
                         myIsPending = false;
                         balancePaneWidths(myWindow.data());
                       });
    return QObject::eventFilter(watched, event);
  }

private:
  QPointer<FWEEditMapWindow> myWindow;
  bool myIsPending = false;
};
} // namespace

void FWEEditMapWindow::createSplitter()
{
  qDebug("FWEEditMapWindow::createSplitter begin");
  mySplitter = new QSplitter(this);
  mySplitter->setLineWidth(1);
  mySplitter->setMidLineWidth(0);
  mySplitter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  mySplitter->setChildrenCollapsible(false);
  mySplitter->installEventFilter(new PaneWidthKeeper(this, mySplitter));
  layout()->addWidget(mySplitter);
  myTabBox = new KxQPseudoTabWidget(mySplitter);
  myTabBox->setObjectName(QStringLiteral("FWEEditMapWindowTabBox"));
  connect(myTabBox, &KxQPseudoTabWidget::currentChanged, this,
          &FWEEditMapWindow::handleCurrentTabChanged);
  if (!KXQ_ASSERT_TEXT(FWEMainWindowServices::existingWindow() != NULL,
                       "FWEMainWindow::getIt() != NULL", UNIT))
    return;
  setPaneVisible(MAP_PANE, true);
  // The draw palette joins the tab box here once it exists.
  setPaneVisible(DRAW_PANE, true);
}

// ---------------------------------------------------------------- panes

QWidget *FWEEditMapWindow::pane(int id)
{
  return id >= 0 && id < PANE_COUNT ? myPanes[id].data() : nullptr;
}

bool FWEEditMapWindow::isPaneVisible(int id)
{
  if (id == ROBOT_PANE)
    return myIsRobotPaneShown;
  QWidget *widget = pane(id);
  return widget != nullptr && widget->isVisibleTo(this);
}

void FWEEditMapWindow::setPaneVisible(int paneId, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(FWEMainWindowServices::existingWindow() != NULL,
                       "FWEMainWindow::getIt() != NULL", UNIT))
    return;
  if (paneId < 0 || paneId >= PANE_COUNT)
    return;
  if (paneId == ROBOT_PANE)
  {
    if (isVisible && findRemoteRobotId(false) == 0)
      return;
    myIsRobotPaneShown = isVisible;
  }
  const bool wasVisible = isPaneVisible(paneId);
  if (isVisible && myPanes[paneId].isNull())
  {
    if (paneId == MAP_PANE)
    {
      FWEPaneMap *paneMap = new FWEPaneMap(this, mySplitter, nullptr, 0);
      paneMap->setObjectName(QStringLiteral("FWEPaneMap"));
      myPanes[MAP_PANE] = paneMap;
      mySplitter->insertWidget(0, paneMap);
      mySplitter->setStretchFactor(0, 1);
    }
    else if (paneId == ROUTE_PANE && mapViewWidget() != nullptr &&
             mapViewWidget()->map() != nullptr)
    {
      FWEWindowKinds::TaskPaneCreator create = FWEWindowKinds::taskPaneCreator();
      QWidget *routeBuilder = nullptr;
      if (!myRoutePaneAhead.isNull() && !myRoutePaneAheadData.isNull() &&
          myRoutePaneAheadData.data() == mapData())
        routeBuilder = myRoutePaneAhead.data();
      else
      {
        delete myRoutePaneAhead.data();
        routeBuilder = create != nullptr ? create(this) : nullptr;
      }
      myRoutePaneAhead.clear();
      if (routeBuilder != nullptr)
      {
        myPanes[ROUTE_PANE] = routeBuilder;
        myTabBox->addTab(routeBuilder, tr("&Build"),
                         tr("Display the Route Builder to customize the robot's tasks"));
      }
    }
    else if (paneId == DRAW_PANE)
    {
      auto *palette = new FWEPaneDrawPalette(this, nullptr);
      myPanes[DRAW_PANE] = palette;
      // Alt+D docks the robot: the tab takes another key letter.
      myTabBox->addTab(palette, tr("Dr&aw"), tr("Display the tools to draw objects in the map"));
    }
    else if (paneId == ROBOT_PANE)
    {
      auto *robotPane =
          new FWEPaneRobot(myRobotIdOfMiniVigilux, this, mapData(),
                           FWEMainWindowServices::existingIt()->userPrefs(), mySplitter);
      myPanes[ROBOT_PANE] = robotPane;
      mySplitter->addWidget(robotPane);
      // Nothing to show in it: it takes no room in the splitter.
      robotPane->hide();
    }
  }
  QWidget *widget = myPanes[paneId].data();
  const int tab = widget != nullptr && myTabBox != nullptr ? myTabBox->indexOf(widget) : -1;
  if (tab >= 0)
    // A pane of the tab box is shown as the current tab and hidden with its tab.
    myTabBox->setTabVisible(tab, isVisible);
  else if (widget != nullptr)
  {
    if (isVisible && paneId != ROBOT_PANE)
      widget->show();
    else if (!isVisible)
      widget->hide();
  }
  const bool nowVisible = isPaneVisible(paneId) && (paneId != ROBOT_PANE || widget != nullptr);
  if (nowVisible != wasVisible)
    emit paneVisibleChanged(paneId, nowVisible);
}

void FWEEditMapWindow::handleCurrentTabChanged(int)
{
  if (!KXQ_ASSERT_TEXT(myTabBox != NULL, "myTabBox != NULL", UNIT))
    return;
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow == nullptr)
    return;
  mainWindow->statusBar()->clearMessage();
  if (myTabBox->widget(myTabBox->currentIndex()) != pane(DRAW_PANE) || pane(DRAW_PANE) == nullptr ||
      canDraw())
    return;
  QString text;
  if (isEditable())
  {
    if (isInsertInProgress())
      text = tr("The map cannot be edited during an insert operation.");
    else if (myRobotIdOfMiniVigilux != 0)
      text = tr("The map cannot be edited while the robot is visible.");
  }
  else if (myStartupMessage == 1)
    text = tr("Robot %1 does not have a map.").arg(remoteRobotName());
  else if (myStartupMessage == 2)
    text = tr("The map can only be edited on the %1").arg(KxQEnv::getIt()->centralServerName());
  else
    text = tr("The configuration does not allow editing of the map.");
  mainWindow->statusBar()->showMessage(text);
}

// ---------------------------------------------------------------- startup message

void FWEEditMapWindow::setStartupMessage(int message)
{
  myStartupMessage = message;
  if (myIsStartupMessagePending)
    return;
  qDebug("FWEEditMapWindow::setStartupMessage() called after show, resetting flag");
  myIsStartupMessagePending = true;
  QCoreApplication::postEvent(this, new QShowEvent());
}

void FWEEditMapWindow::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  if (!myIsStartupMessagePending)
    return;
  myIsStartupMessagePending = false;
  if (myStartupMessage == 0)
    return;
  // Names from a robot are escaped before they go into rich text.
  const QString robot = remoteRobotName().toHtmlEscaped();
  const QString central = KxQEnv::getIt()->centralServerName().toHtmlEscaped();
  QString text;
  if (myStartupMessage == 1)
    text = tr("<p><nobr>Robot %1 does not have a map.</nobr></p><p>To learn how to create a "
              "map, please see the documentation.</p><br>")
               .arg(robot);
  else if (myStartupMessage == 2)
    text = tr("Robot %1 is using the %2's map.  To edit the map, open the map file on the %3.")
               .arg(robot, central, central);
  if (text.isEmpty())
    return;
  if (myStartupMessageBox == nullptr)
  {
    myStartupMessageBox =
        new QMessageBox(QMessageBox::Information, KxQEnv::getIt()->appName(), QString(),
                        QMessageBox::Ok, FWEMainWindowServices::existingWindow());
    myStartupMessageBox->setModal(false);
    myStartupMessageBox->setTextFormat(Qt::RichText);
  }
  myStartupMessageBox->setText(text);
  myStartupMessageBox->show();
}

// ---------------------------------------------------------------- temp dirs

QString FWEEditMapWindow::createTempDir(const QString &fileName)
{
  QString component = KxQ::pathFileName(QDir::toNativeSeparators(fileName));
  const int dot = component.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0)
    component[dot] = QLatin1Char('_');
  // Inside this user's private folder (mode 0700), never the shared one.
  const QString appFolder = FWEditorMain::makeTempFolder(KxQEnv::getIt()->appName());
  if (appFolder.isEmpty())
  {
    qDebug("FWEEditMapWindow::ctor() cannot create %s, no private temp folder",
           windowText(component).constData());
    return QString();
  }
  const QString base =
      KxQ::stripTrailingSeparator(QDir::cleanPath(KxQ::joinPath(appFolder, component)));
  for (int attempt = 0; attempt < 10; ++attempt)
  {
    const QString path = QStringLiteral("%1_%2_%3")
                             .arg(base)
                             .arg(qint64(::getpid()))
                             .arg(int(QRandomGenerator::global()->bounded(1 << 30)));
    if (path.size() > 2047)
      break;
    // Created exclusively: an existing folder is a failed try.
    if (::mkdir(windowText(path).constData(), 0700) == 0)
      return path;
    qDebug("FWEEditMapWindow::ctor() cannot create %s", windowText(path).constData());
  }
  return QString();
}

namespace
{
/// Empties a folder, the folders in it too; a link is removed, never
/// followed.
void emptyTempFolder(const QString &path)
{
  QDir dir(path);
  for (const QString &name :
       dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
  {
    const QString entry = dir.filePath(name);
    const QFileInfo info(entry);
    if (info.isDir() && !info.isSymLink())
    {
      emptyTempFolder(entry);
      if (!QDir().rmdir(entry))
        qDebug("FWEEditMapWindow::destroyTempDir() error removing %s",
               windowText(entry).constData());
    }
    else if (!QFile::remove(entry))
      qDebug("FWEEditMapWindow::destroyTempDir() error deleting %s", windowText(entry).constData());
  }
}
} // namespace

void FWEEditMapWindow::destroyTempDir(const QString &path)
{
  if (path.isEmpty() || !QFileInfo(path).isDir())
    return;
  // A package's members may lie in folders of their own.
  emptyTempFolder(path);
  if (QDir().rmdir(path))
    qDebug("FWEEditMapWindow::destroyTempDir() successfully removed %s",
           windowText(path).constData());
  else
    qDebug("FWEEditMapWindow::~dtor() error removing %s", windowText(path).constData());
}

QString FWEEditMapWindow::tempPathName()
{
  return myTempPathName;
}

void FWEEditMapWindow::setTempPathName(const QString &path)
{
  myTempPathName = path;
}

QString FWEEditMapWindow::remoteMapWindowName(const QString &fullServerName)
{
  KxQEnv *env = KxQEnv::getIt();
  const int robotId = env->findRobotId(fullServerName);
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQMapData *data = toolkit != nullptr ? toolkit->getMapData() : nullptr;
  const QString mapName = data != nullptr ? data->mapId() : QStringLiteral("Map");
  return fullServerName + QLatin1Char(':') + mapName;
}

// ---------------------------------------------------------------- prefs

FWEEditMapWindowUserPrefs *FWEEditMapWindow::mapWindowPrefs()
{
  if (myMapWindowPrefs != nullptr)
    return myMapWindowPrefs;
  if (isRemoteFile())
  {
    myMapWindowPrefs =
        new FWEEditMapWindowUserPrefs(QStringLiteral("/Map/") + remoteRobotName(), true, this);
    return myMapWindowPrefs;
  }
  FWEFileHistoryUserPrefs *history = FWEFileHistoryUserPrefs::getIt();
  myMapWindowPrefs = qobject_cast<FWEEditMapWindowUserPrefs *>(history->filePrefs(filePathName()));
  if (myMapWindowPrefs == nullptr)
  {
    myMapWindowPrefs = new FWEEditMapWindowUserPrefs(QStringLiteral("/MapView"), false, history);
    history->setFilePrefs(filePathName(), myMapWindowPrefs);
  }
  return myMapWindowPrefs;
}

// ---------------------------------------------------------------- edit window answers

QString FWEEditMapWindow::fileFormat()
{
  if (!KXQ_ASSERT_TEXT(myCurrentMapFlavor != NULL, "myCurrentMapFlavor != NULL", UNIT))
    return QString();
  return myCurrentMapFlavor->format();
}

int FWEEditMapWindow::remoteTargetType()
{
  // A robot's copy of another map than its current one is no map target. A
  // new map made for the robot stays its map window until saved.
  if (isRemoteFile() && !isNew() && !myIsRobotsCurrentMap && !isRobotsCurrentMap())
    return -1;
  return FWEFileFormats::MAP_TARGET;
}

bool FWEEditMapWindow::isSearchable()
{
  return false;
}

QWidget *FWEEditMapWindow::searchOptions()
{
  return mySearchOptionsWidget;
}

QWidget *FWEEditMapWindow::searchResults()
{
  return mySearchResultsWidget;
}

void FWEEditMapWindow::setEditable(bool isEditable)
{
  qDebug("FWEEditMapWindow::setEditable(%i)", int(isEditable));
  FWEEditWindow::setEditable(isEditable);
  emit canDrawChanged(canDraw());
}

bool FWEEditMapWindow::canCut()
{
  // Asked once before the view is made (the base's polish): nothing to cut.
  if (myMapViewPtr.isNull() || myMapViewPtr->map() == nullptr)
    return false;
  if (!isEditable())
    return false;
  return myMapViewPtr->map()->selectedCount() > 0 && canDraw();
}

FWEEditDialogMapItem *FWEEditMapWindow::editItemDialog()
{
  if (myEditItemDialog.isNull())
  {
    myEditItemDialog = new FWEEditDialogMapItem(tr("Edit Item"), this, undoStack(),
                                                mapViewQWidget() ? mapViewQWidget() : this,
                                                "Edit Item Dialog", false, false);
    // One edit at a time: showing the dialog waits for its end.
    myEditItemDialog->setModal(true);
  }
  return myEditItemDialog.data();
}

bool FWEEditMapWindow::canDraw()
{
  return isEditable() && !isInsertInProgress() && !myIsRobotPaneShown &&
         myRobotIdOfMiniVigilux == 0;
}

bool FWEEditMapWindow::canSnap()
{
  return isEditable() && !myIsRobotPaneShown;
}

bool FWEEditMapWindow::canSelect()
{
  return FWEEditWindow::canSelect();
}

bool FWEEditMapWindow::isInsertInProgress()
{
  return !myMapInserter.isNull() && myMapInserter->insertState() != 0;
}

FWEMapInserter *FWEEditMapWindow::mapInserter()
{
  if (myMapInserter.isNull())
  {
    auto *view = qobject_cast<FWEMapView *>(myMapViewPtr.data());
    if (view == nullptr)
      return nullptr;
    myMapInserter = new FWEMapInserter(view, this);
    connect(myMapInserter.data(), &FWEMapInserter::interactionChanged, this,
            &FWEEditMapWindow::handleMapInserterInteractionChanged);
  }
  return myMapInserter.data();
}

void FWEEditMapWindow::handleMapInserterInteractionChanged()
{
  undoStack();
  emit canCutChanged(canCut());
  emit canSelectChanged(canSelect());
  emit canDrawChanged(canDraw());
  emit canSaveChanged(canSave());
  if (!isInsertInProgress())
    resumeWaitingClose();
}

QString FWEEditMapWindow::closeWaitText()
{
  if (!isInsertInProgress())
    return QString();
  return tr("%1 closes when the map insert has been merged or cancelled.").arg(editWindowName());
}

bool FWEEditMapWindow::isRobotsCurrentMap()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (!isRemoteFile() || mainWindow == nullptr)
    return false;
  const QString robotName = remoteRobotName();
  if (robotName.isEmpty() || KxQEnv::getIt()->findRobotId(robotName) == 0)
    return false;
  FWEConfigChecker *checker = mainWindow->configChecker(robotName);
  if (checker == nullptr)
    return false;
  if (checker->configMapName().isEmpty())
    return isNew();
  return checker->isConfigMap(remoteFilePathName());
}

void FWEEditMapWindow::showRobot(int robotId)
{
  const int previous = myShownRobotId;
  myShownRobotId = robotId;
  if (robotId != 0)
    KxQEnv::getIt()->setCurrentRobotId(robotId);
  if (FWEMapViewModeManager *modes = modeManager())
    modes->setRobotId(robotId);
  if (KxQActionsRobot *actions = robotActions())
    actions->setRobotId(robotId);
  if (myRobotMapTools != nullptr)
    myRobotMapTools->setRobotId(robotId);
  if (auto *paneMap = qobject_cast<FWEPaneMap *>(pane(MAP_PANE)))
  {
    if (previous != 0 && previous != robotId)
      paneMap->setRobotItemsVisible(previous, false);
    if (robotId != 0)
      paneMap->setRobotItemsVisible(robotId, true);
  }
  setRobotIdOfMiniVigilux(robotId);
  setPaneVisible(ROBOT_PANE, robotId != 0);
  emit selectedRobotChanged(selectedRobotName());
  emit canDrawChanged(canDraw());
}

FWERobotLostStatusDialog *FWEEditMapWindow::robotLostStatusDialog() const
{
  return myRobotLostStatusDialog.data();
}

void FWEEditMapWindow::setRobotIdOfMiniVigilux(int robotId)
{
  if (robotId == myRobotIdOfMiniVigilux)
    return;
  const int previous = myRobotIdOfMiniVigilux;
  myRobotIdOfMiniVigilux = robotId;
  // The shown robot's connection and configuration are followed while it
  // is shown.
  // The old follower may be delivering its signal now: it goes later and
  // its handlers look for their robot first.
  if (QObject *old =
          findChild<QObject *>(QLatin1String(SHOWN_ROBOT_FOLLOWER), Qt::FindDirectChildrenOnly))
  {
    old->setObjectName(QString());
    old->deleteLater();
  }
  if (robotId != 0)
  {
    auto *follower = new QObject(this);
    follower->setObjectName(QLatin1String(SHOWN_ROBOT_FOLLOWER));
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId))
      connect(toolkit, qOverload<int, bool>(&KxQRobotToolkit::connectionChanged), follower,
              [this, robotId](int lostId, bool isConnected)
              {
                if (isConnected || myRobotIdOfMiniVigilux != robotId)
                  return;
                // Handled a turn later, once the connection's sender returned.
                QTimer::singleShot(
                    0, this,
                    [this, lostId]
                    {
                      KxQRobotToolkit *lost = KxQRobotToolkit::getIt(lostId);
                      if (lost != nullptr && lost->isConnected())
                        return;
                      qDebug("FWEEditMapWindow::customEvent() lost connection to robot %i", lostId);
                      if (lostId == myRobotIdOfMiniVigilux)
                        showRobot(0);
                      if (lostId == findRemoteRobotId(true))
                        setRemoteRobotId(0);
                      KxQEnv *env = KxQEnv::getIt();
                      if (env->currentRobotId() == lostId)
                        env->setCurrentRobotId(0, false);
                    });
              });
    FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
    const QString name = KxQEnv::getIt()->robotName(robotId);
    FWEConfigChecker *checker =
        mainWindow != nullptr && !name.isEmpty() && KxQEnv::getIt()->findRobotId(name) != 0
            ? mainWindow->configChecker(name)
            : nullptr;
    if (checker != nullptr)
      connect(checker, &FWEConfigChecker::configMapNameChanged, follower,
              [this, robotId](const QString &mapName)
              {
                if (myRobotIdOfMiniVigilux == robotId)
                  handleShownRobotConfigMap(this, mapName);
              });
  }
  if (myRobotLostStatusDialog != nullptr)
  {
    myRobotLostStatusDialog->hide();
    myRobotLostStatusDialog->deleteLater();
    myRobotLostStatusDialog = nullptr;
  }
  if (robotId != 0 && !isNew())
    myRobotLostStatusDialog =
        new FWERobotLostStatusDialog(KxQEnv::getIt()->appName(), robotId, this, this);
  emit robotIdOfMiniVigiluxChanged(previous, robotId);
  emit canDrawChanged(canDraw());
}

void FWEEditMapWindow::compareRobotTasks()
{
  if (!isRemoteFile())
    return;
  if (myTaskListDialogPtr)
  {
    myTaskListDialogPtr->close();
    myTaskListDialogPtr->deleteLater();
  }
  myTaskListDialogPtr = nullptr;
  const int robotId = findRemoteRobotId(true);
  KxQRobotToolkit *toolkit = robotId != 0 ? KxQRobotToolkit::getIt(robotId) : nullptr;
  KxQRobotTaskData *robotTasks = toolkit != nullptr ? toolkit->getRobotTaskData() : nullptr;
  if (robotTasks == nullptr || robotTasks->rowCount() < 1)
    return;
  qDebug("FWEEditMapWindow::handleMapDataReadComplete() about to compare robot tasks");
  KxQEnv *env = KxQEnv::getIt();
  FWEWindowKinds::TaskListDialogOpener open = FWEWindowKinds::taskListDialogOpener();
  if (open == nullptr)
    return;
  myTaskListDialogPtr =
      open(tr("%1 - %2 (%3)").arg(env->appName(), tr("Robot Tasks"), env->robotName(robotId)),
           robotId, robotTasks, this, FWEMainWindowServices::existingWindow());
}

QDialog *FWEEditMapWindow::taskListDialog() const
{
  return myTaskListDialogPtr.data();
}

FWEUndoStack *FWEEditMapWindow::undoStack()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  FWEUndoStack *own = FWEEditWindow::undoStack();
  if (!KXQ_ASSERT_TEXT((mainWindow != NULL) && (mainWindow->undoGroup() != NULL),
                       "(FWEMainWindow::getIt() != NULL) && (FWEMainWindow::getIt()->undoGroup() "
                       "!= NULL)",
                       UNIT))
    return own;
  // While an insert is placed, its own stack takes the window's edits.
  if (!myMapInserter.isNull() && myMapInserter->insertState() != 0 &&
      myMapInserter->insertState() != 4)
  {
    FWEUndoStack *inserterStack = myMapInserter->undoStack();
    if (myActiveUndoStack != 1)
    {
      myActiveUndoStack = 1;
      mainWindow->undoGroup()->setActiveStack(inserterStack != nullptr ? inserterStack->qUndoStack()
                                                                       : nullptr);
    }
    return inserterStack;
  }
  if (myActiveUndoStack == 1)
  {
    myActiveUndoStack = 0;
    mainWindow->undoGroup()->setActiveStack(own != nullptr ? own->qUndoStack() : nullptr);
  }
  myActiveUndoStack = 0;
  return own;
}

// ---------------------------------------------------------------- map view

KxQMapView *FWEEditMapWindow::mapView()
{
  return myMapViewPtr.data();
}

FWEMapWallSnapper *FWEEditMapWindow::wallSnapper() const
{
  return myWallSnapper.data();
}

QObject *FWEEditMapWindow::editableModeManager()
{
  // Made once the view is there: its handlers are the view's.
  if (myModeManager.isNull() && !myMapViewPtr.isNull())
  {
    myModeManager = new FWEMapViewEditableModeManager(this);
    myModeManager->setParent(this);
  }
  return myModeManager.data();
}

QWidget *FWEEditMapWindow::mapViewQWidget()
{
  return myMapViewPtr.data();
}

int FWEEditMapWindow::selectedRobotId()
{
  return findRemoteRobotId(true);
}

QString FWEEditMapWindow::selectedRobotName()
{
  return myRobotIdOfMiniVigilux != 0 ? KxQEnv::getIt()->robotName(myRobotIdOfMiniVigilux)
                                     : QString();
}

KxQActionsMap *FWEEditMapWindow::mapActions()
{
  return myMapActions;
}

KxQMapViewWidget *FWEEditMapWindow::mapViewWidget()
{
  return myMapViewPtr.data();
}

KxQMapData *FWEEditMapWindow::mapData()
{
  if (!myBoundMapData.isNull())
    return myBoundMapData.data();
  return myMapViewPtr.isNull() ? nullptr : myMapViewPtr->mapData();
}

void FWEEditMapWindow::setMapData(KxQMapData *mapData)
{
  myBoundMapData = mapData;
}

int FWEEditMapWindow::localRobotId() const
{
  return myLocalRobotId;
}

// ---------------------------------------------------------------- loading

QString FWEEditMapWindow::filePathNameToOpen()
{
  if (!KXQ_ASSERT_TEXT(myCurrentMapFlavor != NULL, "myCurrentMapFlavor != NULL", UNIT))
    return QString();
  const QString path = myCurrentMapFlavor->filePathNameToOpen();
  qDebug("FWEEditMapWindow::filePathNameToOpen() returns %s", windowText(path).constData());
  return path;
}

QString FWEEditMapWindow::filePathNameOpened()
{
  return myFilePathNameOpened;
}

void FWEEditMapWindow::setFilePathNameOpened(const QString &path)
{
  qDebug("FWEEditMapWindow::setFilePathNameOpened() setting to %s", windowText(path).constData());
  myFilePathNameOpened = path;
}

FWEMapDataFlavor *FWEEditMapWindow::createMapFlavor(const QString &format)
{
  if (format == FWEFileFormats::ZIPPED_MAP_FORMAT)
    return new FWEMapDataZmpFlavor(this);
  return new FWEMapDataFlavor(this);
}

KxQMap *FWEEditMapWindow::createMap()
{
  return new KxQMap(nullptr, nullptr, nullptr, false, KxQMap::CREATE_ALL);
}

void FWEEditMapWindow::polish()
{
  FWEEditWindow::polish();
  restoreAppCursor();
  if (!isValid())
  {
    qDebug("FWEEditMapWindow::polish() cannot create map data for invalid file %s",
           windowText(filePathName()).constData());
    return;
  }
  overrideAppCursor(QCursor(Qt::WaitCursor));
  KxQMap *map = createMap();
  auto *paneMap = qobject_cast<FWEPaneMap *>(pane(MAP_PANE));
  if (map != nullptr)
  {
    connect(map, &KxQMap::selectionChanged, this, &FWEEditMapWindow::handleMapSelectionChanged);
    if (paneMap != nullptr)
    {
      paneMap->setMap(map);
      myMapViewPtr = paneMap->mapViewWidget();
      editableModeManager();
      paneMap->createToolBar();
      if (myRobotMapTools != nullptr)
        myRobotMapTools->connectToMapView();
    }
    QPointer<FWEEditMapWindow> self(this);
    createMapData();
    if (self.isNull())
      return;
  }
  if (paneMap != nullptr)
    paneMap->polishView();
  if (myMapActions != nullptr)
    myMapActions->connectToMapView();
  if (myDrawActions != nullptr)
    myDrawActions->handleEditWindowActivated(this);
  if (auto *palette = qobject_cast<FWEPaneDrawPalette *>(pane(DRAW_PANE)))
    palette->handleEditWindowActivated(this);
  emit mapViewCreated();
}

KxQMapData *FWEEditMapWindow::createMapData()
{
  MapDataBusy busy(this);
  overrideAppCursor(QCursor(Qt::WaitCursor));
  KxQEnv *env = KxQEnv::getIt();
  if (myLocalRobotId != 0)
  {
    const int oldId = myLocalRobotId;
    KxQMap *map = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->map();
    KxQMapData *old = map != nullptr ? map->mapData() : nullptr;
    if (old != nullptr)
      map->setMapData(nullptr, KxQMap::CREATE_ALL);
    // A map data made but not bound yet goes the same way.
    if (old == nullptr)
      old = env->mapDataOfRobot(oldId);
    QPointer<KxQMapData> oldPtr = old;
    const QString oldName = old != nullptr ? old->mapId() : QString();
    // Its read and save reports are no longer this window's.
    if (old != nullptr)
      disconnect(old, nullptr, this, nullptr);
    env->clearRobotMap(oldId);
    myLocalRobotId = 0;
    if (!oldPtr.isNull() && oldPtr->robotIdCount() < 1)
      env->deleteMapData(oldName);
    // The previous toolkit served only that map: it goes with it.
    if (KxQRobotToolkit *oldToolkit = KxQRobotToolkit::getIt(oldId))
      oldToolkit->shutdown();
  }
  myLocalRobotId = env->nextRobotId();
  const QString path = filePathNameToOpen();
  // A map data left under the file by no robot is a retired producer's:
  // the new producer makes its own rather than share one that loses its
  // producer with the retired toolkit.
  if (KxQMapData *stale = env->findMapData(path))
    if (stale->robotIdCount() < 1)
      env->deleteMapData(path);
  FWELocalRobotToolkit *toolkit = FWELocalRobotToolkit::getOrCreate(
      myLocalRobotId, path, titleRobotName(), titleFileName(), isNew());
  if (toolkit == nullptr)
    return nullptr;
  setFilePathNameOpened(path);
  KxQRobotToolkit::setIt(toolkit);
  KxQMapData *data = toolkit->getMapData(this, SLOT(handleMapDataLoaded(const QString &, bool)));
  if (data != nullptr)
    handleMapDataLoaded(data->mapId(), false);
  return data;
}

void FWEEditMapWindow::handleMapDataLoaded(const QString &mapIdText, bool isReload)
{
  qDebug("FWEEditMapWindow::handleMapDataLoaded(%s) mapId = %s isReload = %i",
         windowText(fileName()).constData(), windowText(mapIdText).constData(), int(isReload));
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myLocalRobotId);
  if (toolkit == nullptr || isReload)
    return;
  MapDataBusy busy(this);
  const int localRobotId = myLocalRobotId;
  KxQMapProducer *producer = toolkit->getMapProducer();
  KxQMapData *data = producer != nullptr ? producer->mapData() : nullptr;
  if (!KXQ_ASSERT_TEXT(data != NULL, "mapData != NULL", UNIT))
    return;
  KxQMap *map = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->map();
  const bool isBound = map != nullptr && map->mapData() == data;
  if (isBound)
    return;
  if (isNew())
  {
    if (map != nullptr)
      map->setMapData(data, KxQMap::CREATE_ALL);
  }
  else
  {
    disconnect(data, &KxQMapData::readComplete, this, nullptr);
    connect(data, &KxQMapData::readComplete, this, &FWEEditMapWindow::handleMapDataReadComplete);
  }
  disconnect(data, &KxQMapData::saveComplete, this, nullptr);
  connect(data, &KxQMapData::saveComplete, this,
          qOverload<bool, const QString &>(&FWEEditMapWindow::handleMapDataSaveComplete));
  // Making the items turns the event loop, where the window may be closed.
  QPointer<FWEEditMapWindow> self(this);
  if (map != nullptr && !isNew())
    map->setMapData(data, KxQMap::CREATE_ALL);
  if (self.isNull())
    return;
  // A reload meanwhile retired this map data: the newer one is bound.
  if (myLocalRobotId != localRobotId)
    return;
  if (myWallSnapper.isNull())
    myWallSnapper = new FWEMapWallSnapper(this);
  else
  {
    qDebug("FWEEditMapWindow::handleMapDataLoaded() wall snapper already created, updating map "
           "data");
    myWallSnapper->connectToMap();
  }
  if (isNew())
    handleMapDataReadComplete(true, QString());
}

void FWEEditMapWindow::handleMapDataReadComplete(bool isSuccess, const QString &errorMsg)
{
  // A large map's items are made over loop turns, begun in this one: the
  // panes get a turn of their own, at the latest when the items are made.
  KxQMap *map = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->map();
  KxQMapData *data = mapData();
  if (!isSuccess || map == nullptr || data == nullptr || map->mapData() != data ||
      map->areMapItemsCreated())
  {
    applyMapDataRead(isSuccess, errorMsg);
    return;
  }
  auto isDone = std::make_shared<bool>(false);
  auto made = std::make_shared<QMetaObject::Connection>();
  QPointer<KxQMapData> readData(data);
  auto apply = [this, isDone, made, readData, errorMsg]
  {
    if (*isDone)
      return;
    *isDone = true;
    disconnect(*made);
    if (readData.isNull() || readData.data() != mapData())
      return;
    // The Route Builder's widgets take a turn of their own: with the rest
    // of the read's end in the same turn they would hold the loop too long.
    if (!makeRoutePaneAhead())
    {
      applyMapDataRead(true, errorMsg);
      return;
    }
    KxQLaterTurn::run(this,
                      [this, readData, errorMsg]
                      {
                        if (!readData.isNull() && readData.data() == mapData())
                          applyMapDataRead(true, errorMsg);
                        delete myRoutePaneAhead.data();
                      });
  };
  *made = connect(map, qOverload<>(&KxQMap::mapItemsCreated), this, apply);
  KxQLaterTurn::run(this, apply);
}

bool FWEEditMapWindow::makeRoutePaneAhead()
{
  if (mapWindowPrefs() == nullptr || !myPanes[ROUTE_PANE].isNull() || !myRoutePaneAhead.isNull() ||
      mapViewWidget() == nullptr || mapViewWidget()->map() == nullptr)
    return false;
  FWEWindowKinds::TaskPaneCreator create = FWEWindowKinds::taskPaneCreator();
  QWidget *routeBuilder = create != nullptr ? create(this) : nullptr;
  if (routeBuilder == nullptr)
    return false;
  // The window's until its tab takes it (hidden meanwhile).
  routeBuilder->setParent(this);
  myRoutePaneAhead = routeBuilder;
  myRoutePaneAheadData = mapData();
  return true;
}

void FWEEditMapWindow::applyMapDataRead(bool isSuccess, const QString &errorMsg)
{
  qDebug() << "FWEEditMapWindow::handleMapDataReadComplete() "
           << "filePathNameOpened =" << myFilePathNameOpened << "isSuccess =" << isSuccess;
  MapDataBusy busy(this);
  restoreAppCursor();
  setEnabled(true);
  KxQMapData *data = mapData();
  if (isSuccess && data != nullptr && myCurrentMapFlavor != nullptr)
    isSuccess = myCurrentMapFlavor->validateMapData(data);
  if (myIsReloadKeepsChanges)
  {
    myIsReloadKeepsChanges = false;
    if (data != nullptr)
    {
      data->setEdited(KxQMapData::MAP_OBJECT_DATA, true);
      data->setEdited(KxQMapData::CAIRN_INFO_DATA, true);
      data->setEdited(KxQMapData::CHILD_OBJECT_DATA, true);
    }
  }
  KxQEnv *env = KxQEnv::getIt();
  if (isSuccess)
  {
    if (mapWindowPrefs() != nullptr)
    {
      setPaneVisible(ROUTE_PANE, true);
      applyPaneLayout();
    }
    emit canCutChanged(!myMapViewPtr.isNull() && myMapViewPtr->map() != nullptr && canCut());
    emit canSelectChanged(canSelect());
    emit canDrawChanged(canDraw());
    emit canSaveChanged(canSave());
    if (!myMapViewPtr.isNull() && myMapViewPtr->userPrefs(false) != nullptr)
      myMapViewPtr->userPrefs(false)->notifyObservers();
    if (auto *paneMap = qobject_cast<FWEPaneMap *>(pane(MAP_PANE)))
      paneMap->polishView();
    // The window's name comes from a file or a robot: escaped for rich text.
    const QString name = editWindowName().toHtmlEscaped();
    QString warning;
    if (data != nullptr && data->hasRemainderLines())
      warning = errorMsg.isEmpty()
                    ? tr("<p><b><nobr>The map file %1 contains unrecognized data.</nobr></b></p>")
                          .arg(name)
                    : tr("<p><b><nobr>The map file %1 contains unrecognized data and </nobr>was "
                         "not successfully parsed.</b></p>")
                          .arg(name);
    else if (!errorMsg.isEmpty())
      warning = tr("<p><b><nobr>An error occurred while parsing %1.</nobr></b></p>").arg(name);
    if (!warning.isEmpty())
    {
      const QString text =
          tr("%1<p>If you save this file, there is a risk that data will be lost.  It is "
             "recommended that you use <nobr>\"Save As...\"</nobr> to create a new copy of the map "
             "file.</p><p><nobr>You may need to upgrade to a more recent version of "
             "%2.</nobr></p><p>Please consult your robot administrator for additional help.</p>")
              .arg(warning, env->appName().toHtmlEscaped());
      FWEMapErrorDialog *dialog = new FWEMapErrorDialog(text, data, env->appName(), this);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->show();
    }
    compareRobotTasks();
    // With a robot behind the window, its configuration learns here which
    // local robot id holds the map.
    const int remoteId = findRemoteRobotId(true);
    KxQRobotToolkit *remote = remoteId != 0 ? KxQRobotToolkit::getIt(remoteId) : nullptr;
    if (remote != nullptr)
    {
      for (QAbstractItemModel *config :
           {static_cast<QAbstractItemModel *>(remote->getConfigData()),
            static_cast<QAbstractItemModel *>(remote->getServerConfigData())})
        if (config != nullptr)
          config->setData(QModelIndex(), localRobotId(), KxQArgModel::ROBOT_ID_ROLE);
    }
    return;
  }
  QString message = errorMsg;
  if (!message.endsWith(QLatin1Char('.')))
    message += QLatin1Char('.');
  // A line longer than a map line holds cannot be saved by any version:
  // the box names the line and its cause alone.
  auto *producer =
      data != nullptr ? qobject_cast<KxQKestrixMapProducer *>(data->mapProducer()) : nullptr;
  const QString lineError = producer != nullptr ? producer->readLineError() : QString();
  const QString text =
      !lineError.isEmpty()
          ? tr("An error occurred while opening \"%1\".\n\n%2").arg(editWindowName(), lineError)
          : tr("An error occurred while opening \"%1\".  %2\n\n(%3)")
                .arg(editWindowName(),
                     tr("You may need to upgrade to a more recent version of %1.")
                         .arg(env->appName()),
                     message);
  // The session may end while the box is up, and this window with it.
  if (!showWarning(text, tr("OK")))
    return;
  if (!isCloseRequested() && !isClosing())
  {
    if (!isRemoteFile())
      FWEFileHistoryUserPrefs::getIt()->remove(filePathName());
    close();
  }
}

void FWEEditMapWindow::applyPaneLayout()
{
  FWEEditMapWindowUserPrefs *prefs = mapWindowPrefs();
  if (prefs == nullptr)
    return;
  const QList<int> sizes = prefs->paneSizes();
  if (!sizes.isEmpty() && mySplitter != nullptr)
    mySplitter->setSizes(sizes);
  else if (mySplitter != nullptr)
    // The Route Builder just came: it is given the width of its tabs once
    // the splitter has taken it in.
    QTimer::singleShot(0, mySplitter, [this] { balancePaneWidths(this); });
  const QString tab = prefs->currentTab();
  if (!tab.isEmpty() && myTabBox != nullptr)
  {
    myTabBox->setCurrentTab(tab);
    handleCurrentTabChanged(myTabBox->currentIndex());
  }
}

void FWEEditMapWindow::handleMapDataInit()
{
  handleMapDataReadComplete(true, QString());
}

void FWEEditMapWindow::handleMapDataDestroyed()
{
  setEnabled(false);
}

KxQMapData *FWEEditMapWindow::reload(bool keepChanges)
{
  qDebug("FWEEditMapWindow::reload() for file %s", windowText(myFilePathNameOpened).constData());
  KxQMapData *data = createMapData();
  FWEUndoStack *stack = FWEEditWindow::undoStack();
  if (keepChanges)
  {
    stack->changeClean(false, true);
    myIsReloadKeepsChanges = true;
  }
  else
  {
    stack->setClean();
    stack->changeClean(true, true);
    myIsReloadKeepsChanges = false;
  }
  return data;
}

void FWEEditMapWindow::setFilePathName(const QString &path)
{
  FWEFileFormats *ff = FWEFileFormats::getIt();
  auto formatOf = [ff](const QString &file)
  {
    if (file.endsWith(ff->extension(FWEFileFormats::MAP_FORMAT), Qt::CaseInsensitive))
      return FWEFileFormats::MAP_FORMAT;
    if (file.endsWith(ff->extension(FWEFileFormats::ZIPPED_MAP_FORMAT), Qt::CaseInsensitive))
      return FWEFileFormats::ZIPPED_MAP_FORMAT;
    return QString();
  };
  const QString newFormat = formatOf(path);
  const QString oldFormat = formatOf(filePathName());
  KxQEnv::getIt()->renameMap(path, filePathName());
  FWEEditWindow::setFilePathName(path);
  if (isRemoteFile() && isRobotsCurrentMap())
  {
    myIsRobotsCurrentMap = true;
  }
  else
  {
    myIsRobotsCurrentMap = false;
    setRobotIdOfMiniVigilux(0);
  }
  emit updateShowRobotEnabled(false);
  if (newFormat == oldFormat)
  {
    setFilePathNameOpened(path);
    return;
  }
  if (myCurrentMapFlavor != nullptr)
    myCurrentMapFlavor->deleteLater();
  myCurrentMapFlavor = createMapFlavor(newFormat);
  if (!KXQ_ASSERT_TEXT(myCurrentMapFlavor != NULL, "myCurrentMapFlavor != NULL", UNIT))
    return;
  if (myCurrentMapFlavor->init(path))
    setFilePathNameOpened(path);
  else
    showWarning(tr("An error occurred initializing %1.").arg(path), tr("OK"));
}

// ---------------------------------------------------------------- editing

void FWEEditMapWindow::handleMapSelectionChanged()
{
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->map() != NULL),
                       "(myMapViewPtr) && (myMapViewPtr->map() != NULL)", UNIT))
    return;
  emit canCutChanged(myMapViewPtr->map()->selectedCount() > 0);
}

void FWEEditMapWindow::updateContents()
{
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->map() != NULL),
                       "(myMapViewPtr) && (myMapViewPtr->map())", UNIT))
    return;
  myMapViewPtr->map()->repaintAllViews();
  if (auto *routeBuilder = dynamic_cast<FWEMapTaskPane *>(pane(ROUTE_PANE)))
    routeBuilder->updateTaskViews();
}

void FWEEditMapWindow::setVisible(bool visible)
{
  QWidget::setVisible(visible);
  if (myCurrentMapFlavor != nullptr)
    myCurrentMapFlavor->setWindowVisible(visible);
}

void FWEEditMapWindow::setInitialFocus()
{
  if (auto *paneMap = qobject_cast<FWEPaneMap *>(pane(MAP_PANE)))
  {
    // The focus the window itself is given, when it is shown or its tab is
    // chosen, goes on to the map view: the wheel zooms only with it.
    setFocusProxy(paneMap->mapViewWidget());
    paneMap->setInitialFocus();
  }
  FWEEditWindow::setInitialFocus();
}

void FWEEditMapWindow::releaseFocus()
{
  if (auto *paneMap = qobject_cast<FWEPaneMap *>(pane(MAP_PANE)))
    paneMap->releaseFocus();
  FWEEditWindow::releaseFocus();
}

void FWEEditMapWindow::markConfigWindowEdited(const QString &refObjectName,
                                              KxQConfigData::ReferenceArgType refArgType,
                                              const QString &description)
{
  if (!KXQ_ASSERT_TEXT(!refObjectName.isEmpty(), "!refObjectName.isEmpty()", UNIT))
    return;
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  const int robotId = findRemoteRobotId(true);
  if (mainWindow == nullptr || robotId == 0)
    return;
  auto *configWindow = qobject_cast<FWEEditConfigWindow *>(
      mainWindow->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET));
  KxQConfigData *config = configWindow != nullptr ? configWindow->configData() : nullptr;
  if (config == nullptr || !config->isObjectReferenced(refObjectName, refArgType))
    return;
  // The caller's macro holds it, so one undo takes back the map change and
  // the configuration window's mark together.
  if (FWEUndoStack *stack = FWEEditWindow::undoStack())
    stack->push(new FWECmdConfigUpdate(description, configWindow));
}

void FWEEditMapWindow::addGoalAtRobotLocation(const QString &goalName)
{
  myLocalOnlyGoalNames.append(goalName);
  emit newGoalAtRobotLocation(myRobotIdOfMiniVigilux, goalName);
}

bool FWEEditMapWindow::isLocalOnlyGoal(const QString &goalName)
{
  return myLocalOnlyGoalNames.contains(goalName, Qt::CaseSensitive);
}

bool FWEEditMapWindow::hasVisibleItemsOfType(const QString &type)
{
  if (!KXQ_ASSERT_TEXT(!type.isEmpty(), "!KxQ::isStringEmpty(type)", UNIT))
    return false;
  if (myMapViewPtr.isNull() || myMapViewPtr->map() == nullptr)
    return false;
  for (KxQMapCoordItem *item : myMapViewPtr->map()->itemsOfType(type))
  {
    if (item != nullptr && item->isVisible())
      return true;
  }
  return false;
}

void FWEEditMapWindow::handleCut()
{
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->map() != NULL) &&
                           (myMapViewPtr->map()->mapData() != NULL),
                       "(myMapViewPtr) && (myMapViewPtr->map()) && "
                       "(myMapViewPtr->map()->mapData())",
                       UNIT))
    return;
  KxQMap *map = myMapViewPtr->map();
  KxQMapData *data = map->mapData();
  const QList<KxQMapCoordItem *> selected = map->selectedItems();
  QList<KxQCoordDataSubject *> subjects;
  QList<KxQMapCoordItem *> items;
  auto *routeBuilder = dynamic_cast<FWEMapTaskPane *>(pane(ROUTE_PANE));
  KxQTaskModel *taskModel = data->taskModel();
  QList<QPersistentModelIndex> goalTasks;
  QList<QPersistentModelIndex> otherTasks;
  QList<QPersistentModelIndex> refRows;
  QStringList configNames;
  const KxQModalGuard guard({this, map, data});
  for (KxQCoordDataSubject *subject : map->selectedSubjects())
  {
    if (subject == nullptr)
      continue;
    // A goal with a goal task goes through the Route Builder's task
    // actions, which remove the task with it; without them it stays. A goal
    // without one (its map knows no goto task) is deleted here.
    KxQGoalData *goal = data->findGoal(subject->tag());
    KxQTaskListData *goals = goal != nullptr ? data->taskList(KxQMapData::GOAL_LIST) : nullptr;
    KxQTaskData *goalTask = goals != nullptr ? goals->findTask(goal->tag(), true) : nullptr;
    // Its row in the goal list is taken where it is: a search of the whole
    // model would make the parts of every goal's task (seconds at 50,000).
    QModelIndex taskIndex;
    if (goalTask != nullptr && taskModel != nullptr)
    {
      const QModelIndex list = taskModel->indexForListType(KxQMapData::GOAL_LIST);
      const int row = list.isValid() ? goals->indexOf(goalTask) : -1;
      taskIndex = row >= 0 ? taskModel->index(row, 0, list) : QModelIndex();
      if (taskModel->taskForIndex(taskIndex) != goalTask)
        taskIndex = taskModel->indexForTask(goalTask);
    }
    if (taskIndex.isValid())
    {
      if (routeBuilder != nullptr)
      {
        const bool isGoalType =
            subject->type() == QLatin1String("Goal") ||
            data->prototypeMgr()->parentType(subject->type()) == QLatin1String("Goal");
        (isGoalType ? goalTasks : otherTasks).append(QPersistentModelIndex(taskIndex));
      }
      continue;
    }
    // Without a task row to go through, the object is asked about here as
    // the task actions ask: when tasks or the robot's configuration name it.
    const QModelIndexList rows = referencingRows(subject);
    QList<KxQTaskData *> rowTasks;
    for (const QModelIndex &row : rows)
      rowTasks.append(taskModel->taskForIndex(row));
    bool isConfigRef = false;
    const bool isConfirmed =
        confirmDeleteWithReferences(subject, subject->tag(), rowTasks, &isConfigRef);
    // The window or its map may go while a question is up.
    if (!guard.isAlive())
      return;
    if (!isConfirmed)
      continue;
    for (const QModelIndex &row : rows)
      refRows.append(QPersistentModelIndex(row));
    if (isConfigRef)
      configNames.append(subject->tag());
    subjects.append(subject);
    // The selected item of the subject itself: ids read from a file need
    // not be unique (a map without them gives every object 0).
    KxQMapCoordItem *item = nullptr;
    for (KxQMapCoordItem *candidate : selected)
      if (candidate != nullptr && candidate->subject() == subject)
        item = candidate;
    if (item == nullptr)
      item = map->findItemById(subject->objectId());
    if (item != nullptr &&
        KXQ_ASSERT_TEXT(selected.contains(item), "itemList.contains(coordItem)", UNIT))
      items.append(item);
  }
  if (goalTasks.isEmpty() && otherTasks.isEmpty() && refRows.isEmpty() && configNames.isEmpty())
  {
    if (!subjects.isEmpty())
      deleteMapItems(subjects, items);
    return;
  }
  FWEUndoStack *stack = FWEUndoStack::getIt();
  if (stack == nullptr)
    stack = undoStack();
  // One step takes back the objects with every reference removed for them.
  QString macroText = tr("Delete tasks");
  if (goalTasks.isEmpty() && otherTasks.isEmpty())
    macroText = subjects.size() == 1 ? tr("Delete %1 from map").arg(subjects.first()->tag())
                                     : tr("Delete multiple items from map");
  stack->beginMacro(macroText);
  if (routeBuilder != nullptr)
  {
    routeBuilder->removeTaskRows(KxQMapData::GOAL_LIST, goalTasks);
    routeBuilder->removeTaskRows(KxQMapData::SPECIAL_TASK_LIST, otherTasks);
  }
  QModelIndexList rows;
  for (const QPersistentModelIndex &row : refRows)
    if (row.isValid())
      rows.append(row);
  removeReferencingRows(rows);
  for (const QString &name : configNames)
    removeConfigReferences(name);
  if (!subjects.isEmpty())
    deleteMapItems(subjects, items);
  stack->endMacro();
}

void FWEEditMapWindow::deleteMapItems(const QList<KxQCoordDataSubject *> &subjects,
                                      const QList<KxQMapCoordItem *> &items)
{
  KxQMap *scene = myMapViewPtr.isNull() ? nullptr : myMapViewPtr->map();
  if (!KXQ_ASSERT_TEXT(scene != NULL, "myMapViewPtr->map() != NULL", UNIT) || subjects.isEmpty())
    return;
  FWEUndoStack *stack = FWEUndoStack::getIt();
  if (stack == nullptr)
    stack = undoStack();
  // Many items leave the scene with their objects in one step.
  if (subjects.size() >= 200)
    stack->push(new FWECmdMapItemDelete(scene, subjects, items));
  else
    stack->push(new FWECmdMapItemDelete(scene, subjects));
}

// ---------------------------------------------------------------- closing

void FWEEditMapWindow::doCloseEvent(QCloseEvent *event)
{
  qDebug() << "FWEEditMapWindow::doCloseEvent()" << editWindowName() << "about to call base";
  FWEEditWindow::doCloseEvent(event);
  qDebug() << "FWEEditMapWindow::doCloseEvent()" << editWindowName() << "finished call base";
  if (!myMapViewPtr.isNull() && myMapViewPtr->map() != nullptr)
  {
    const bool wasBlocked = myMapViewPtr->blockSignals(true);
    qDebug("FWEEditMapWindow::doCloseEvent() set map NULL");
    KxQMap *map = myMapViewPtr->map();
    myMapViewPtr->setMap(nullptr);
    myMapViewPtr->blockSignals(wasBlocked);
    qDebug("FWEEditMapWindow::doCloseEvent() about to destroy map");
    releaseWhenGone(map, myLocalRobotId != 0 ? KxQRobotToolkit::getIt(myLocalRobotId) : nullptr);
    map->destroyLater();
    qDebug("FWEEditMapWindow::doCloseEvent() after destroy map");
  }
}

bool FWEEditMapWindow::showWarning(const QString &text, const QString &button, bool isKept)
{
  QMessageBox box(QMessageBox::Warning, KxQEnv::getIt()->appName(), text, QMessageBox::NoButton,
                  FWEMainWindowServices::existingWindow());
  box.setObjectName(QStringLiteral("FWEEditMapWindowWarningMsgBox"));
  KxQ::showAsPlainText(&box);
  KxQModalGuard::keepThroughQuit(&box, isKept);
  box.addButton(button, QMessageBox::AcceptRole);
  return KxQModalGuard::exec(box, this);
}
