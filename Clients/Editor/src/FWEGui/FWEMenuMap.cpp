#include "FWEGui/FWEMenuMap.h"

#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEMap/FWEActionsMap.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEHasMapView.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQRobotItemTypesDialog.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QMetaObject>

namespace
{
const char *MENU_MAP_UNIT = "..\\src\\FWEGui\\FWEMenuMap";
const char *const CURRENT_SUFFIX = "Current";
const char *const CUMULATIVE_SUFFIX = "Cumulative";

/// The robot's item types without the cumulative twin of any current type.
QStringList robotItemTypes(KxQMapPrototypeMgr *mgr)
{
  QStringList types = mgr->registeredTypes();
  const QStringList all = types;
  for (const QString &type : all)
  {
    if (!type.endsWith(QLatin1String(CURRENT_SUFFIX)))
      continue;
    QString twin = type;
    twin.chop(int(qstrlen(CURRENT_SUFFIX)));
    types.removeAll(twin + QLatin1String(CUMULATIVE_SUFFIX));
  }
  return types;
}

/// Fleet preferences are read and set through their own slots, by name.
bool fleetPrefsValue(QObject *prefs, const char *getter)
{
  bool value = false;
  if (prefs != nullptr && prefs->metaObject()->indexOfMethod(QByteArray(getter) + "()") >= 0)
    QMetaObject::invokeMethod(prefs, getter, Qt::DirectConnection, Q_RETURN_ARG(bool, value));
  return value;
}

/// A separator alone is no entry a user can pick.
bool hasEntry(QMenu *menu)
{
  for (QAction *action : menu->actions())
    if (!action->isSeparator())
      return true;
  return false;
}

bool isFleetPrefs(QObject *prefs)
{
  return prefs != nullptr && prefs->inherits("FWEEditFleetWindowUserPrefs");
}
} // namespace

FWEMenuMap::FWEMenuMap(QWidget *parent, const char *name) : FWEMainPopupMenu(parent, name)
{
  FWEMainWindow *mainWindow = qobject_cast<FWEMainWindow *>(parent);
  if (mainWindow != nullptr)
  {
    connect(mainWindow, &FWEMainWindow::editWindowActivated, this,
            &FWEMenuMap::handleEditWindowActivated);
    handleEditWindowActivated(mainWindow->activeEditWindow());
  }
  else
    setEnabled(false);
}

FWEMenuMap::~FWEMenuMap() = default;

FWEHasMapView *FWEMenuMap::activeMapViewHolder()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  return mainWindow != nullptr ? dynamic_cast<FWEHasMapView *>(mainWindow->activeEditWindow())
                               : nullptr;
}

KxQActionsMap *FWEMenuMap::mapActions()
{
  FWEHasMapView *holder = activeMapViewHolder();
  return holder != nullptr ? holder->mapActions() : nullptr;
}

KxQMapView *FWEMenuMap::mapView()
{
  FWEHasMapView *holder = activeMapViewHolder();
  return holder != nullptr ? holder->mapView() : nullptr;
}

bool FWEMenuMap::isTearOff()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  return mainWindow != nullptr && mainWindow->userPrefs() != nullptr &&
         mainWindow->userPrefs()->isAddTearOffMapDataItem();
}

void FWEMenuMap::handleEditWindowActivated(QWidget *window)
{
  if (!myEditWindowPtr.isNull())
    disconnect(myEditWindowPtr.data(), nullptr, this, nullptr);
  myEditWindowPtr = qobject_cast<FWEEditWindow *>(window);
  FWEHasMapView *holder = dynamic_cast<FWEHasMapView *>(myEditWindowPtr.data());
  KxQActionsMap *actionsMap = holder != nullptr ? holder->mapActions() : nullptr;
  if (actionsMap == nullptr)
  {
    setEnabled(false);
    return;
  }
  if (!myTypesDialog.isNull())
    myTypesDialog->setMapActions(actionsMap);
  setEnabled(true);
  // clear() deletes the entries this menu made; their submenus go here.
  clear();
  for (KxQPopupMenu *old :
       {myRobotDataPopupMenu, myCentralDataPopupMenu, myMapDataPopupMenu, myRotatePopupMenu})
    if (old != nullptr)
      old->deleteLater();
  myRobotDataPopupMenu = myCentralDataPopupMenu = myMapDataPopupMenu = myRotatePopupMenu = nullptr;
  myRobotDataAction = myCentralDataAction = nullptr;
  myFleetDataAction = myFleetLabelsAction = nullptr;

  actionsMap->fitInWindowAction()->addTo(this);
  addSeparator();
  actionsMap->showGridAction()->addTo(this);
  actionsMap->showOriginAction()->addTo(this);
  addSeparator();
  if (window->inherits("FWEEditFleetWindow"))
  {
    myFleetDataAction = createShowRobotDataInFleetAction();
    myFleetLabelsAction = createShowRobotLabelsInFleetAction();
    addAction(myFleetDataAction);
    addAction(myFleetLabelsAction);
  }
  auto addPopup = [this](const QString &title, const char *name, QAction **entryOut)
  {
    auto *popup = new KxQPopupMenu(this, name);
    popup->setTitle(title);
    QAction *entry = new QAction(title, this);
    entry->setMenu(popup);
    addAction(entry);
    if (entryOut != nullptr)
      *entryOut = entry;
    return popup;
  };
  myRobotDataPopupMenu = addPopup(tr("Ro&bot Data"), "robotDataMenu", &myRobotDataAction);
  connect(myRobotDataPopupMenu, &QMenu::aboutToShow, this,
          &FWEMenuMap::handleRobotDataPopupAboutToShow);
  KxQEnv *env = KxQEnv::getIt();
  const int remoteId = myEditWindowPtr->findRemoteRobotId(true);
  KxQRobotToolkit *remoteToolkit = remoteId != 0 ? KxQRobotToolkit::getIt(remoteId) : nullptr;
  if (remoteToolkit != nullptr && remoteToolkit->isCentralServer())
  {
    myCentralDataPopupMenu = addPopup(tr("%1 Data").arg(env->centralServerName()),
                                      "centralDataMenu", &myCentralDataAction);
    connect(myCentralDataPopupMenu, &QMenu::aboutToShow, this,
            &FWEMenuMap::handleCentralDataPopupAboutToShow);
  }
  myMapDataPopupMenu = addPopup(tr("Map &Data"), "mapDataMenu", nullptr);
  connect(myMapDataPopupMenu, &QMenu::aboutToShow, this,
          &FWEMenuMap::handleMapDataPopupAboutToShow);
  myRotatePopupMenu = addPopup(tr("&Rotate"), "rotateMenu", nullptr);
  actionsMap->rotateRightAction()->addTo(myRotatePopupMenu);
  actionsMap->rotateLeftAction()->addTo(myRotatePopupMenu);
  actionsMap->rotate180Action()->addTo(myRotatePopupMenu);
  actionsMap->noRotationAction()->addTo(myRotatePopupMenu);
  if (auto *appMapActions = qobject_cast<FWEActionsMap *>(actionsMap))
  {
    myRotatePopupMenu->addSeparator();
    appMapActions->saveRotationAction()->addTo(myRotatePopupMenu);
  }
  actionsMap->showLegendAction()->addTo(this);

  connect(myEditWindowPtr.data(), &FWEEditWindow::selectedRobotChanged, this,
          &FWEMenuMap::onSelectedRobotChanged);
  onSelectedRobotChanged(env->robotName(myEditWindowPtr->remoteRobotId()));

  const QString format = myEditWindowPtr->fileFormat();
  const bool isScan =
      format == FWEFileFormats::SCAN_FORMAT || format == FWEFileFormats::ZIPPED_SCAN_FORMAT;
  KxQAction *pointsAction = actionsMap->showDataAction(0);
  KxQAction *linesAction = actionsMap->showDataAction(1);
  // A scan window offers neither; for a map its actions offer each only
  // when the map has such data (enabled here, an action the map cannot
  // show would be turned on below and redraw the view at every activation).
  if (pointsAction != nullptr && isScan)
    pointsAction->setEnabled(false);
  if (linesAction != nullptr && isScan)
    linesAction->setEnabled(false);
  KxQMapView *view = holder->mapView();
  KxQMapViewUserPrefs *prefs =
      view != nullptr && view->mapData() != nullptr ? view->userPrefs(false) : nullptr;
  if (prefs != nullptr)
  {
    connect(prefs, &KxQUserPrefs::prefsChanged, this, &FWEMenuMap::onMapViewPrefsChanged,
            Qt::UniqueConnection);
    if (pointsAction != nullptr && pointsAction->isEnabled() &&
        pointsAction->isChecked() != prefs->isShowPoints())
    {
      pointsAction->setChecked(prefs->isShowPoints());
      actionsMap->handleShowData(prefs->isShowPoints(), 0);
    }
    if (linesAction != nullptr && linesAction->isEnabled() &&
        linesAction->isChecked() != prefs->isShowLines())
    {
      linesAction->setChecked(prefs->isShowLines());
      actionsMap->handleShowData(prefs->isShowLines(), 1);
    }
  }
}

void FWEMenuMap::onSelectedRobotChanged(const QString &)
{
  const int robotId = myEditWindowPtr.isNull() ? 0 : myEditWindowPtr->remoteRobotId();
  updateDataActionsEnabled();
  if (!myTypesDialog.isNull())
  {
    myTypesDialog->setRobotId(robotId);
    if (robotId == 0)
      myTypesDialog->hide();
  }
  if (KxQActionsMap *actionsMap = mapActions())
    actionsMap->setRobotId(robotId);
}

void FWEMenuMap::updateDataActionsEnabled()
{
  bool isShown = !myEditWindowPtr.isNull() && myEditWindowPtr->remoteRobotId() != 0;
  KxQMapView *view = mapView();
  QObject *prefs = view != nullptr ? view->userPrefs(false) : nullptr;
  if (isShown && isFleetPrefs(prefs))
    isShown = fleetPrefsValue(prefs, "isShowRobotItems");
  if (myRobotDataPopupMenu != nullptr && myRobotDataAction != nullptr)
  {
    handleRobotDataPopupAboutToShow();
    myRobotDataAction->setEnabled(isShown && hasEntry(myRobotDataPopupMenu));
  }
  if (myCentralDataPopupMenu != nullptr && myCentralDataAction != nullptr)
  {
    handleCentralDataPopupAboutToShow();
    myCentralDataAction->setEnabled(isShown && hasEntry(myCentralDataPopupMenu));
  }
}

void FWEMenuMap::onMapViewPrefsChanged()
{
  updateDataActionsEnabled();
  KxQMapView *view = mapView();
  QObject *prefs = view != nullptr ? view->userPrefs(false) : nullptr;
  if (!isFleetPrefs(prefs))
    return;
  if (myFleetLabelsAction != nullptr)
    myFleetLabelsAction->setChecked(fleetPrefsValue(prefs, "isShowRobotLabels"));
  if (myFleetDataAction != nullptr)
    myFleetDataAction->setChecked(fleetPrefsValue(prefs, "isShowRobotItems"));
}

void FWEMenuMap::handleRobotDataPopupAboutToShow()
{
  if (!KXQ_ASSERT_TEXT(myRobotDataPopupMenu != NULL, "myRobotDataPopupMenu != NULL", MENU_MAP_UNIT))
    return;
  FWEHasMapView *holder = activeMapViewHolder();
  KxQActionsMap *actionsMap = mapActions();
  if (holder == nullptr || actionsMap == nullptr)
    return;
  const QString robotName = holder->selectedRobotName();
  if (robotName.isEmpty())
    return;
  const int robotId = KxQEnv::getIt()->findRobotId(robotName, true);
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "selectedRobotId != KxQ::NULL_ROBOT_ID",
                       MENU_MAP_UNIT))
    return;
  myRobotDataPopupMenu->clear();
  if (isTearOff())
    myRobotDataPopupMenu->setTearOffEnabled(true);
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  KxQMapRobotPrototypeMgr *protoMgr = toolkit != nullptr ? toolkit->getPrototypeMgr() : nullptr;
  if (!KXQ_ASSERT_TEXT(protoMgr != NULL, "protoMgr != NULL", MENU_MAP_UNIT))
    return;
  QStringList types = robotItemTypes(protoMgr);
  const QStringList preferred = {QStringLiteral("sonarCurrent"), QStringLiteral("Laser_1Current"),
                                 QStringLiteral("camera"), QStringLiteral("path"),
                                 QStringLiteral("localization")};
  for (const QString &type : preferred)
    types.removeAll(type);
  KxQ::sortLocaleAware(&types);
  auto addType = [&](const QString &type, bool isNumbered)
  {
    if (!actionsMap->hasRobotItemData(type))
      return;
    if (KxQAction *action = actionsMap->robotItemShowAction(type, isNumbered))
      action->addTo(myRobotDataPopupMenu);
  };
  if (types.size() > 9)
  {
    for (const QString &type : preferred)
      addType(type, true);
    if (types.size() > 29)
    {
      QAction *other = myRobotDataPopupMenu->addAction(tr("O&ther Robot Data..."), this,
                                                       &FWEMenuMap::handleShowTypesDialog);
      other->setObjectName(QStringLiteral("otherRobotData"));
    }
    else
    {
      for (const QString &type : types)
        addType(type, false);
    }
    return;
  }
  const QStringList all = preferred + types;
  for (int i = 0; i < all.size(); ++i)
  {
    addType(all.at(i), true);
    if (i == preferred.size() - 1)
      myRobotDataPopupMenu->addSeparator();
  }
}

void FWEMenuMap::handleCentralDataPopupAboutToShow()
{
  if (!KXQ_ASSERT_TEXT(myCentralDataPopupMenu != NULL, "myCentralDataPopupMenu != NULL",
                       MENU_MAP_UNIT))
    return;
  FWEHasMapView *holder = activeMapViewHolder();
  KxQActionsMap *actionsMap = mapActions();
  if (holder == nullptr || actionsMap == nullptr)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(holder->selectedRobotId());
  if (!KXQ_ASSERT_TEXT(toolkit != NULL, "remoteToolkit != NULL", MENU_MAP_UNIT))
    return;
  if (!toolkit->isCentralServer())
  {
    toolkit = KxQRobotToolkit::getIt(toolkit->parentRobotId());
    if (!KXQ_ASSERT_TEXT(toolkit != NULL, "parentToolkit != NULL", MENU_MAP_UNIT))
      return;
  }
  KxQMapRobotPrototypeMgr *protoMgr = toolkit->getPrototypeMgr();
  if (protoMgr == nullptr)
    return;
  myCentralDataPopupMenu->clear();
  if (isTearOff())
    myCentralDataPopupMenu->setTearOffEnabled(true);
  QStringList types = robotItemTypes(protoMgr);
  KxQ::sortLocaleAware(&types);
  for (const QString &type : types)
  {
    if (!actionsMap->hasCentralServerItemData(type))
      continue;
    if (KxQAction *action = actionsMap->centralServerItemShowAction(type, false))
      action->addTo(myCentralDataPopupMenu);
  }
}

void FWEMenuMap::handleMapDataPopupAboutToShow()
{
  if (!KXQ_ASSERT_TEXT(myMapDataPopupMenu != NULL, "myMapDataPopupMenu != NULL", MENU_MAP_UNIT))
    return;
  KxQActionsMap *actionsMap = mapActions();
  if (actionsMap == nullptr)
    return;
  myMapDataPopupMenu->clear();
  if (isTearOff())
    myMapDataPopupMenu->setTearOffEnabled(true);
  KxQMapView *view = mapView();
  KxQMapData *data = view != nullptr ? view->mapData() : nullptr;
  KxQAction *pointsAction = actionsMap->showDataAction(0);
  KxQAction *linesAction = actionsMap->showDataAction(1);
  // The two switches say what the view shows now, whatever set them last.
  KxQMapViewUserPrefs *prefs = view != nullptr ? view->userPrefs(false) : nullptr;
  if (prefs != nullptr)
    for (KxQAction *action : {pointsAction, linesAction})
      if (action != nullptr)
      {
        const bool isShown = action == pointsAction ? prefs->isShowPoints() : prefs->isShowLines();
        const bool wasBlocked = action->blockSignals(true);
        action->setChecked(isShown);
        action->blockSignals(wasBlocked);
      }
  // A scan's points and lines are its own, not to be switched here.
  if (!myEditWindowPtr.isNull())
  {
    const QString format = myEditWindowPtr->fileFormat();
    if (format == FWEFileFormats::SCAN_FORMAT || format == FWEFileFormats::ZIPPED_SCAN_FORMAT)
      for (KxQAction *action : {pointsAction, linesAction})
        if (action != nullptr)
          action->setEnabled(false);
  }
  // Without map data (a scan not yet processed) only the lines are offered.
  if (data == nullptr)
  {
    if (linesAction != nullptr)
      linesAction->addTo(myMapDataPopupMenu);
    return;
  }
  const QStringList scanTypes = data->scanTypeList();
  if (scanTypes.size() > 1)
  {
    for (const QString &scanType : scanTypes)
      if (KxQAction *action = actionsMap->scanTypeShowAction(scanType))
        action->addTo(myMapDataPopupMenu);
    myMapDataPopupMenu->addSeparator();
  }
  const bool hasPoints = data->pointCount("") > 0;
  if (hasPoints && pointsAction != nullptr)
    pointsAction->addTo(myMapDataPopupMenu);
  if (linesAction != nullptr)
  {
    linesAction->addTo(myMapDataPopupMenu);
    if (!hasPoints && !linesAction->isChecked())
    {
      linesAction->setChecked(true);
      actionsMap->handleShowData(true, 1);
    }
  }
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  if (mgr == nullptr)
    return;
  QStringList itemTypes;
  for (const QString &type : mgr->registeredTypes())
  {
    const int visibility = mgr->visibility(type);
    if (!data->isDataLineType(type) && mgr->isMapDataItem(type) && visibility != 0 &&
        visibility != 3)
      itemTypes.append(type);
  }
  if (itemTypes.isEmpty())
    return;
  myMapDataPopupMenu->addSeparator();
  for (const QString &type : itemTypes)
    if (KxQAction *action = actionsMap->dataItemShowAction(type))
      action->addTo(myMapDataPopupMenu);
}

void FWEMenuMap::handleShowTypesDialog()
{
  FWEHasMapView *holder = activeMapViewHolder();
  if (holder == nullptr)
    return;
  const QString robotName = holder->selectedRobotName();
  const int robotId = robotName.isEmpty() ? 0 : KxQEnv::getIt()->findRobotId(robotName, true);
  if (myTypesDialog.isNull())
    myTypesDialog = new KxQRobotItemTypesDialog(KxQEnv::getIt()->appName(), robotId,
                                                holder->mapActions(), this);
  myTypesDialog->show();
}

KxQAction *FWEMenuMap::createShowRobotDataInFleetAction()
{
  auto *action = new KxQAction(QIcon(), tr("Show Robot Data in Fleet"), QKeySequence(), this);
  KxQMapView *view = mapView();
  QObject *prefs = view != nullptr ? view->userPrefs(false) : nullptr;
  if (!isFleetPrefs(prefs))
  {
    action->setEnabled(false);
    return action;
  }
  action->setCheckable(true);
  action->setChecked(fleetPrefsValue(prefs, "isShowRobotItems"));
  connect(action, SIGNAL(toggled(bool)), prefs, SLOT(setShowRobotItems(bool)),
          Qt::UniqueConnection);
  return action;
}

KxQAction *FWEMenuMap::createShowRobotLabelsInFleetAction()
{
  auto *action = new KxQAction(QIcon(), tr("Show Robot Labels in Fleet"), QKeySequence(), this);
  KxQMapView *view = mapView();
  QObject *prefs = view != nullptr ? view->userPrefs(false) : nullptr;
  if (!isFleetPrefs(prefs))
  {
    action->setEnabled(false);
    return action;
  }
  action->setCheckable(true);
  action->setChecked(fleetPrefsValue(prefs, "isShowRobotLabels"));
  connect(action, SIGNAL(toggled(bool)), prefs, SLOT(setShowRobotLabels(bool)),
          Qt::UniqueConnection);
  return action;
}
