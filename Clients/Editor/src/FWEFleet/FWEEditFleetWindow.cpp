#include "FWEFleet/FWEEditFleetWindow.h"

#include "FWECore/FWEFileFormats.h"
#include "FWEFleet/FWEEditFleetWindowUserPrefs.h"
#include "FWEFleet/FWEPaneFleet.h"
#include "FWEFleet/FWEPaneFleetRobotGrid.h"
#include "FWEMap/FWEActionsRobotMapTools.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEFleet/FWEPaneJobs.h"
#include "FWEFleet/FWEPaneStatistics.h"
#include "FWEMap/FWERobotLostStatusDialog.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "FWEWidgets/FWEMainSplitterPane.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQEscStopRobotFilter.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDebug>
#include <QLayout>
#include <QSplitter>
#include <QTimer>

namespace
{
const char *const UNIT = "FWEFleet/FWEEditFleetWindow";
}

QString FWEEditFleetWindow::makeTitle(const QString &name)
{
  return tr("%1:Fleet").arg(name);
}

QString FWEEditFleetWindow::windowKey(const QString &serverName)
{
  const QString name = KxQEnv::getIt()->findCentralServerName(serverName, false);
  return makeTitle(name.isEmpty() ? serverName : name);
}

FWEEditFleetWindow::FWEEditFleetWindow(const QString &serverName, QWidget *parent)
    : FWEEditWindow(makeTitle(KxQEnv::getIt()->findCentralServerName(serverName, true)), parent,
                    nullptr, true),
      myIsFirstShow(true), myServerName(serverName), myFleetRobotId(0), mySplitter(nullptr),
      myUserPrefs(nullptr), myRobotMapTools(nullptr)
{
  KxQEnv *env = KxQEnv::getIt();
  const int robotId = env->findRobotId(serverName, false);
  myFleetRobotId = env->findCentralServerId(robotId, true);
  myRobotMapTools = new FWEActionsRobotMapTools(robotId, this, this);
  createSplitter();
  updatePanes();
  restorePaneSizes();
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myFleetRobotId);
  if (myFleetRobotId != 0 && toolkit != nullptr && !toolkit->isCentralServer())
    handleSelectedRobotChanged(serverName);
}

FWEEditFleetWindow::~FWEEditFleetWindow()
{
  if (mySplitter != nullptr && mySplitter->count() > 1)
  {
    userPrefs()->setPaneSizes(mySplitter->sizes());
    const int current = myTabWidget.isNull() ? -1 : myTabWidget->currentIndex();
    userPrefs()->setCurrentTab(current >= 0 ? myTabWidget->tabText(current) : QString());
    userPrefs()->saveState();
  }
  delete myRobotLostDialog.data();
}

bool FWEEditFleetWindow::isCloseable()
{
  FWEPaneFleet *fleet = fleetPane();
  FWEPaneFleetRobotGrid *grid = fleet != nullptr ? fleet->robotGrid() : nullptr;
  if (!FWEEditWindow::isCloseable())
  {
    if (grid != nullptr)
      grid->keepTiles();
    return false;
  }
  // A thousand tiles deleted with the window held the GUI thread.
  if (grid == nullptr || grid->releaseTiles())
    return true;
  if (!myIsCloseDeferred)
    closeLater();
  return false;
}

void FWEEditFleetWindow::closeLater()
{
  myIsCloseDeferred = true;
  // A timer, not a posted call: posted calls one after another keep the
  // loop's timers waiting. Not inside a loop a handler runs (this window's
  // map build yields so): the window's deletion would run in that loop.
  QTimer::singleShot(1, this,
                     [this]
                     {
                       if (!KxQApplication::isTopLevelTurn())
                       {
                         closeLater();
                         return;
                       }
                       myIsCloseDeferred = false;
                       close();
                     });
}

QString FWEEditFleetWindow::fileFormat()
{
  return FWEFileFormats::FLEET_FORMAT;
}

FWEEditFleetWindowUserPrefs *FWEEditFleetWindow::userPrefs()
{
  if (myUserPrefs == nullptr)
    myUserPrefs = new FWEEditFleetWindowUserPrefs(QStringLiteral("/Fleet"), true, this);
  return myUserPrefs;
}

FWEPaneFleet *FWEEditFleetWindow::fleetPane() const
{
  return qobject_cast<FWEPaneFleet *>(myPanes[FLEET_PANE].data());
}

FWEPaneJobs *FWEEditFleetWindow::jobsPane() const
{
  return qobject_cast<FWEPaneJobs *>(myPanes[JOBS_PANE].data());
}

FWEPaneStatistics *FWEEditFleetWindow::statisticsPane() const
{
  return qobject_cast<FWEPaneStatistics *>(myPanes[STATISTICS_PANE].data());
}

void FWEEditFleetWindow::createSplitter()
{
  qDebug() << "FWEEditFleetWindow::createSplitter begin";
  mySplitter = new QSplitter(this);
  mySplitter->setLineWidth(1);
  mySplitter->setMidLineWidth(0);
  mySplitter->setFrameStyle(QFrame::Box | QFrame::Sunken);
  if (layout() != nullptr)
    layout()->addWidget(mySplitter);
  setPaneVisible(FLEET_PANE, true);
  myRobotMapTools->connectToMapView();
}

QWidget *FWEEditFleetWindow::pane(int p)
{
  if (!KXQ_ASSERT_TEXT(p >= 0 && p < PANE_COUNT, "(p >= 0) && (p < PANE_COUNT)", UNIT))
    return nullptr;
  return myPanes[p].data();
}

bool FWEEditFleetWindow::isPaneVisible(int p)
{
  QWidget *w = pane(p);
  return w != nullptr && w->isVisibleTo(this);
}

void FWEEditFleetWindow::setPaneVisible(int p, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(FWEMainWindow::existingIt() != nullptr, "FWEMainWindow::getIt() != NULL",
                       UNIT))
    return;
  if (p < 0 || p >= PANE_COUNT)
    return;
  const bool wasVisible = isPaneVisible(p);
  if (isVisible && myPanes[p].isNull())
  {
    switch (p)
    {
    case FLEET_PANE:
    {
      auto *fleet = new FWEPaneFleet(this, mySplitter);
      myPanes[p] = fleet;
      fleet->connectToMapView();
      connect(fleet, &FWEPaneFleet::selectedRobotChanged, this,
              &FWEEditWindow::selectedRobotChanged);
      mySplitter->addWidget(fleet);
      break;
    }
    case JOBS_PANE:
    {
      auto *jobs = new FWEPaneJobs(this, nullptr);
      myPanes[p] = jobs;
      jobs->setRobotId(myFleetRobotId);
      if (!myTabWidget.isNull())
        myTabWidget->addTab(jobs, tr("&Jobs"), tr("Display the jobs of the queuing manager"));
      break;
    }
    case STATISTICS_PANE:
    {
      auto *statistics = new FWEPaneStatistics(this, nullptr);
      myPanes[p] = statistics;
      statistics->setRobotId(myFleetRobotId);
      if (!myTabWidget.isNull())
        myTabWidget->addTab(statistics, tr("&Statistics"),
                            tr("Display various statistics on the fleet"));
      break;
    }
    default:
      break;
    }
  }
  if (!myPanes[p].isNull())
    myPanes[p]->setVisible(isVisible);
  if (isVisible != wasVisible)
    emit paneVisibleChanged(p, isVisible);
}

void FWEEditFleetWindow::updatePanes()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myFleetRobotId);
  if (toolkit == nullptr || toolkit->getQueueData() == nullptr)
  {
    for (int p : {JOBS_PANE, STATISTICS_PANE})
      if (!myPanes[p].isNull())
      {
        myPanes[p]->deleteLater();
        myPanes[p] = nullptr;
      }
    if (!myTabWidget.isNull())
      myTabWidget->deleteLater();
    myTabWidget = nullptr;
    return;
  }
  if (myTabWidget.isNull())
  {
    myTabWidget = new KxQPseudoTabWidget(mySplitter);
    mySplitter->insertWidget(0, myTabWidget.data());
  }
  setPaneVisible(JOBS_PANE, true);
  setPaneVisible(STATISTICS_PANE, true);
  const int jobsPage = myTabWidget->indexOf(myPanes[JOBS_PANE].data());
  if (jobsPage >= 0)
  {
    setPaneVisible(STATISTICS_PANE, false);
    myTabWidget->setCurrentIndex(jobsPage);
  }
  else
    myTabWidget->setCurrentIndex(myTabWidget->indexOf(myPanes[STATISTICS_PANE].data()));
  connectPanes();
}

void FWEEditFleetWindow::connectPanes()
{
  FWEPaneFleet *fleet = fleetPane();
  if (!KXQ_ASSERT_TEXT(fleet != nullptr, "fleetPane != NULL", UNIT))
    return;
  FWEPaneJobs *jobs = jobsPane();
  if (jobs == nullptr)
    return;
  connect(fleet, &FWEPaneFleet::selectedRobotChanged, jobs, &FWEPaneJobs::setSelectedRobot,
          Qt::UniqueConnection);
  connect(jobs, &FWEPaneJobs::selectedJobSegmentChanged, fleet,
          &FWEPaneFleet::onSelectedJobSegmentChanged, Qt::UniqueConnection);
  connect(jobs, &FWEPaneJobs::viewOnGoal, fleet, &FWEPaneFleet::onViewOnGoal, Qt::UniqueConnection);
  connect(jobs, &FWEPaneJobs::viewOnRobot, fleet, &FWEPaneFleet::onViewOnRobot,
          Qt::UniqueConnection);
  connect(fleet, &FWEPaneFleet::selectedRobotChanged, this,
          &FWEEditFleetWindow::handleSelectedRobotChanged, Qt::UniqueConnection);
}

void FWEEditFleetWindow::restorePaneSizes()
{
  if (!KXQ_ASSERT_TEXT(mySplitter != nullptr, "mySplitter != NULL", UNIT))
    return;
  if (mySplitter->count() <= 1)
    return;
  QList<int> sizes = userPrefs()->paneSizes();
  // Equal shares, kept as the window grows.
  for (int i = 0; i < mySplitter->count(); ++i)
  {
    mySplitter->setStretchFactor(i, 1);
    if (sizes.size() < mySplitter->count())
      sizes << 1000;
  }
  mySplitter->setSizes(sizes);
}

void FWEEditFleetWindow::handleSelectedRobotChanged(const QString &robotName)
{
  const int id = remoteRobotId();
  if (FWEMapViewModeManager *modes = modeManager())
    modes->setRobotId(id);
  if (KxQActionsRobot *actions = robotActions())
    actions->setRobotId(id);
  if (myRobotMapTools != nullptr)
    myRobotMapTools->setRobotId(id);
  if (KxQActionsMap *actions = mapActions())
    actions->setRobotId(id);
  bool wasVisible = false;
  if (!myRobotLostDialog.isNull())
  {
    wasVisible = myRobotLostDialog->isVisible();
    myRobotLostDialog->hide();
    myRobotLostDialog->deleteLater();
    myRobotLostDialog = nullptr;
  }
  if (id != 0)
  {
    myRobotLostDialog = new FWERobotLostStatusDialog(KxQEnv::getIt()->appName(), id, this, this);
    myRobotLostDialog->setListening(true);
    if (wasVisible)
      myRobotLostDialog->show();
  }
  // While this window is the active one, Esc stops the selected robot.
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (main != nullptr && main->activeEditWindow() == this)
  {
    if (selectedRobotId() != 0)
      KxQEscStopRobotFilter::getIt()->install();
    else
      KxQEscStopRobotFilter::getIt()->remove();
  }
  emit selectedRobotChanged(robotName);
}

int FWEEditFleetWindow::remoteRobotId()
{
  const int id = FWEEditWindow::findRemoteRobotId(true);
  if (!KXQ_ASSERT_TEXT(id != 0, "remoteRobotId()", UNIT))
    return 0;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return 0;
  const QString name = selectedRobotName();
  if (toolkit->isCentralServer() && !name.isEmpty())
  {
    const int sub = KxQEnv::getIt()->subRobotId(name, id);
    if (sub != 0)
      return sub;
  }
  return FWEEditWindow::findRemoteRobotId(true);
}

bool FWEEditFleetWindow::isForRobot(int robotId)
{
  if (robotId == 0)
    return false;
  return FWEEditWindow::isForRobot(robotId) || robotId == remoteRobotId();
}

void FWEEditFleetWindow::changeRemoteRobotId(int robotId)
{
  FWEEditWindow::setRemoteRobotId(robotId);
  myFleetRobotId = KxQEnv::getIt()->findCentralServerId(robotId, true);
  updatePanes();
  if (FWEPaneFleet *fleet = fleetPane())
    fleet->setRobotId(myFleetRobotId);
  if (FWEPaneJobs *jobs = jobsPane())
    jobs->setRobotId(myFleetRobotId);
  if (FWEPaneStatistics *statistics = statisticsPane())
    statistics->setRobotId(myFleetRobotId);
  handleSelectedRobotChanged(selectedRobotName());
}

bool FWEEditFleetWindow::event(QEvent *event)
{
  const bool result = FWEEditWindow::event(event);
  if (event->type() == QEvent::Show && myIsFirstShow)
  {
    myIsFirstShow = false;
    // The fleet is bound in a turn of its own: a thousand robots' panes
    // bound in the turn that made and showed the window held the GUI
    // thread. A window closed meanwhile is not bound.
    QMetaObject::invokeMethod(
        this,
        [this]
        {
          FWEPaneFleet *fleet = fleetPane();
          if (fleet != nullptr && !isClosing())
            fleet->setRobotId(myFleetRobotId);
        },
        Qt::QueuedConnection);
  }
  return result;
}

void FWEEditFleetWindow::handleFindText(const QString &, int) {}

KxQMapView *FWEEditFleetWindow::mapView()
{
  FWEPaneFleet *fleet = fleetPane();
  return KXQ_ASSERT_TEXT(fleet != nullptr, "fleetPane != NULL", UNIT) ? fleet->mapView() : nullptr;
}

QObject *FWEEditFleetWindow::editableModeManager()
{
  FWEPaneFleet *fleet = fleetPane();
  return KXQ_ASSERT_TEXT(fleet != nullptr, "fleetPane != NULL", UNIT) ? fleet->editableModeManager()
                                                                      : nullptr;
}

QWidget *FWEEditFleetWindow::mapViewQWidget()
{
  FWEPaneFleet *fleet = fleetPane();
  return fleet != nullptr ? fleet->mapViewQWidget() : nullptr;
}

int FWEEditFleetWindow::selectedRobotId()
{
  FWEPaneFleet *fleet = fleetPane();
  return KXQ_ASSERT_TEXT(fleet != nullptr, "fleetPane != NULL", UNIT) ? fleet->selectedRobotId()
                                                                      : 0;
}

QString FWEEditFleetWindow::selectedRobotName()
{
  FWEPaneFleet *fleet = fleetPane();
  return KXQ_ASSERT_TEXT(fleet != nullptr, "fleetPane != NULL", UNIT) ? fleet->selectedRobotName()
                                                                      : QString();
}

KxQActionsMap *FWEEditFleetWindow::mapActions()
{
  FWEPaneFleet *fleet = fleetPane();
  return KXQ_ASSERT_TEXT(fleet != nullptr, "fleetPane != NULL", UNIT) ? fleet->mapActions()
                                                                      : nullptr;
}

KxQMapViewWidget *FWEEditFleetWindow::mapViewWidget()
{
  FWEPaneFleet *fleet = fleetPane();
  return fleet != nullptr ? fleet->mapViewWidget() : nullptr;
}

// ---------------------------------------------------------------- key handler

FWEMapViewKeyRobotDetailsHandler::FWEMapViewKeyRobotDetailsHandler(QObject *fleetWindow,
                                                                   int modifiers)
    : KxQMapViewKeyHandler(fleetWindow), myFleetWindow(fleetWindow), myModifiers(modifiers)
{
}

FWEMapViewKeyRobotDetailsHandler::~FWEMapViewKeyRobotDetailsHandler() = default;

void FWEMapViewKeyRobotDetailsHandler::handleKeyPressed(const QString &, int state, int key)
{
  if ((state & myModifiers) != myModifiers)
    return;
  auto *window = qobject_cast<FWEEditFleetWindow *>(myFleetWindow.data());
  if (window == nullptr || window->mapView() == nullptr || window->mapView()->map() == nullptr)
    return;
  FWEEditFleetWindowUserPrefs *prefs = window->userPrefs();
  if (key == Qt::Key_L)
    prefs->setShowRobotLabels(!prefs->isShowRobotLabels());
  else if (key == Qt::Key_D)
    prefs->setShowRobotItems(!prefs->isShowRobotItems());
}

void FWEMapViewKeyRobotDetailsHandler::handleKeyReleased(const QString &, int, int) {}

// A member of the panes' base, defined here because the cast needs this
// class, whose folder sits above the base's.
FWEEditFleetWindow *FWEMainSplitterPane::fleetWindow() const
{
  return qobject_cast<FWEEditFleetWindow *>(ownerWindow());
}
