#include "FWEMap/FWEActionsMap.h"

#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"

#include <QStatusBar>

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsMap";
}

FWEActionsMap::FWEActionsMap(int robotId, KxQHasMapView *owner, QObject *parent,
                             bool isApplyingDataPrefs, bool isRobotIdListener)
    : KxQActionsMap(robotId, owner, parent, isApplyingDataPrefs, isRobotIdListener)
{
}

FWEActionsMap::~FWEActionsMap() = default;

KxQAction *FWEActionsMap::saveRotationAction()
{
  if (mySaveRotationAction == nullptr)
  {
    mySaveRotationAction =
        createAction(QString(), QStringLiteral("map/"), tr("Save as Default"),
                     tr("Saves the current map rotation as the default for display"),
                     SLOT(handleSaveRotation()), QStringLiteral("/saveRotation"), QString());
    // A view without map data (a scan not yet processed) has no map to keep it.
    KxQMapView *view = mapView();
    mySaveRotationAction->setEnabled(view != nullptr && view->mapData() != nullptr);
  }
  return mySaveRotationAction;
}

KxQAction *FWEActionsMap::setResolutionAction()
{
  if (mySetResolutionAction == nullptr)
  {
    mySetResolutionAction =
        createAction(QString(), QStringLiteral("map/"), tr("Set Resolution to 20mm"),
                     tr("Reduces the number of points in the map"), SLOT(handleSetResolution()),
                     QStringLiteral("/setResolution"), QString());
    KxQMapView *view = mapView();
    KxQMapData *data = view != nullptr ? view->mapData() : nullptr;
    mySetResolutionAction->setEnabled(data != nullptr && data->resolution() <= 1);
  }
  return mySetResolutionAction;
}

void FWEActionsMap::handleMapDataSet()
{
  qDebug("FWEActionsMap::handleMapDataSet()");
  if (mySetResolutionAction != nullptr)
  {
    KxQMapView *view = mapView();
    KxQMapData *data = view != nullptr ? view->mapData() : nullptr;
    // A map that was never thinned; one without a scan answers -1.
    mySetResolutionAction->setEnabled(data != nullptr && data->resolution() <= 1);
  }
  if (mySaveRotationAction != nullptr)
  {
    KxQMapView *view = mapView();
    mySaveRotationAction->setEnabled(view != nullptr && view->mapData() != nullptr);
  }
  KxQActionsMap::handleMapDataSet();
}

bool FWEActionsMap::hasMapViewData()
{
  KxQMapView *view = mapView();
  return KXQ_ASSERT_TEXT((view != NULL) && (view->map() != NULL) && (view->mapData() != NULL),
                         "(mapView() != NULL) && (mapView()->map() != NULL) && "
                         "(mapView()->mapData() != NULL)",
                         UNIT);
}

void FWEActionsMap::showStatus(const QString &text)
{
  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow != nullptr && mainWindow->statusBar() != nullptr)
    mainWindow->statusBar()->showMessage(text, 0);
}

void FWEActionsMap::handleSaveRotation()
{
  if (!hasMapViewData())
    return;
  KxQMapView *view = mapView();
  const double rotation = view->rotation();
  // The command goes on the stack of the window that owns the set.
  FWEEditWindow *window = qobject_cast<FWEEditWindow *>(parent());
  FWEUndoStack *stack = window != nullptr ? window->undoStack() : FWEUndoStack::getIt();
  stack->push(new FWECmdMapSetDefaultRotation(view->map(), rotation));
  view->userPrefs()->setUserDegreesRotated(0.0);
  updateRotationActions();
  showStatus(tr("Saved map rotation"));
}

void FWEActionsMap::handleSetResolution()
{
  if (!hasMapViewData())
    return;
  KxQMapData *data = mapView()->mapData();
  const QStringList scanTypes = data->scanTypeList();
  for (const QString &scanType : scanTypes)
    data->reducePoints(20, scanType.toUtf8().constData());
  showStatus(tr("Set map resolution"));
}

void FWEActionsMap::onSelectedRobotChanged(const QString &robotName)
{
  setRobotId(KxQEnv::getIt()->findRobotId(robotName, true));
}
