#include "FWEMap/FWEActionsRobotMapTools.h"

#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEHasMapView.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQAction.h"
#include "KxQRobot/KxQClientActionData.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

namespace
{
const char *UNIT = "src/FWEGui/FWEActionsRobotMapTools";
}

FWEActionsRobotMapTools::FWEActionsRobotMapTools(int robotId, FWEHasMapView *container,
                                                 FWEEditWindow *parent)
    : KxQActionSet(parent), myRobotId(robotId), myMapViewContainer(container),
      myIsIgnoringToggles(false), myLocalizeMode(FWEMapViewModeManager::LOC_TO_POINT_EXTENDED_MODE)
{
}

FWEActionsRobotMapTools::~FWEActionsRobotMapTools() = default;

QAction *FWEActionsRobotMapTools::localizeAction()
{
  if (myLocalizeAction.isNull())
  {
    myLocalizeAction = createToggleAction(
        QStringLiteral("robot_localize_to_point.png"), QStringLiteral("robot/"),
        tr("&Localize\nRobot"),
        tr("Mark the robot's location in the map; drag the mouse to specify its heading"),
        SLOT(handleLocalizeToPoint(bool)), QStringLiteral("/LocalizeToPoint"));
    myLocalizeAction->setObjectName(QStringLiteral("LocalizeToPointAction"));
    myLocalizeAction->setWhatsThis(
        tr("<p>Click this button to mark the robot's location on the map.</p>"));
    myLocalizeAction->setToggleToolTips(tr("Cancel localization"),
                                        tr("Select localization point on the map"));
    if (myRobotId != 0)
      myLocalizeAction->bindRobotCommand(myRobotId, KxQRobotCommands::LOCALIZE_TO_POINT);
    connectModeManager();
  }
  return myLocalizeAction.data();
}

QAction *FWEActionsRobotMapTools::acceptScreenshotsAction()
{
  if (myAcceptScreenshotsAction.isNull())
  {
    myAcceptScreenshotsAction =
        createToggleAction(QString(), QString(), tr("&Accept Screenshot Requests"),
                           tr("Start accepting screenshot requests from the current robot"),
                           SLOT(handleAcceptMapScreenshots(bool)), QString());
    myAcceptScreenshotsAction->setObjectName(QStringLiteral("AcceptMapScreenshotsAction"));
    myAcceptScreenshotsAction->setWhatsThis(
        tr("<p>Turn on this button to save screenshots when requested by the current robot.</p>"));
    myAcceptScreenshotsAction->setToggleToolTips(
        tr("Stop accepting screenshot requests"),
        tr("Start accepting screenshot requests from the current robot"));
    // The flag is the main window's: a set made later shows its state.
    FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
    if (mainWindow != nullptr && mainWindow->isAcceptingMapScreenshots())
    {
      myIsIgnoringToggles = true;
      myAcceptScreenshotsAction->setChecked(true);
      myIsIgnoringToggles = false;
    }
    if (mainWindow != nullptr)
      mainWindow->connectTo(SIGNAL(acceptingMapScreenshotsChanged(bool)), this,
                            SLOT(handleAcceptingMapScreenshotsChanged(bool)), Qt::UniqueConnection);
  }
  return myAcceptScreenshotsAction.data();
}

void FWEActionsRobotMapTools::handleAcceptingMapScreenshotsChanged(bool isOn)
{
  if (myAcceptScreenshotsAction.isNull() || myAcceptScreenshotsAction->isChecked() == isOn)
    return;
  myIsIgnoringToggles = true;
  myAcceptScreenshotsAction->setChecked(isOn);
  myIsIgnoringToggles = false;
}

bool FWEActionsRobotMapTools::isLocalizeAvailable()
{
  KxQRobotCommander *commander = KxQRobotCommander::getIt(myRobotId);
  return commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::LOCALIZE_TO_POINT);
}

bool FWEActionsRobotMapTools::isAcceptScreenshotsAvailable()
{
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
  if (toolkit == nullptr)
    return false;
  KxQClientActionData *data = toolkit->getClientActionData();
  return data != nullptr && data->isScreenshotSupported();
}

void FWEActionsRobotMapTools::handleLocalizeToPoint(bool isOn)
{
  if (myIsIgnoringToggles)
    return;
  if (!KXQ_ASSERT_TEXT(mapViewContainer() != NULL, "mapViewContainer() != NULL", UNIT))
    return;
  FWEMapViewModeManager *modeManager = myMapViewContainer->modeManager();
  if (!KXQ_ASSERT_TEXT(modeManager != NULL, "modeManager != NULL", UNIT))
    return;
  const auto mode = FWEMapViewModeManager::ModeType(myLocalizeMode);
  if (isOn)
    modeManager->activate(mode, QString());
  else
    modeManager->deactivate(mode, QString());
}

void FWEActionsRobotMapTools::handleAcceptMapScreenshots(bool isOn)
{
  if (myIsIgnoringToggles)
    return;
  if (FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt())
    mainWindow->setAcceptingMapScreenshots(isOn);
}

void FWEActionsRobotMapTools::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  myRobotId = robotId;
  if (myLocalizeAction.isNull())
    return;
  myLocalizeAction->bindRobotCommand(robotId, KxQRobotCommands::LOCALIZE_TO_POINT);
  FWEMapViewModeManager *modeManager =
      myMapViewContainer != nullptr ? myMapViewContainer->modeManager() : nullptr;
  if (modeManager != nullptr)
  {
    myIsIgnoringToggles = true;
    myLocalizeAction->setChecked(modeManager->isActive(myLocalizeMode));
    myIsIgnoringToggles = false;
  }
}

void FWEActionsRobotMapTools::connectToMapView()
{
  connectModeManager();
}

void FWEActionsRobotMapTools::handleActiveModeChanged(int mode, bool isActive)
{
  if (myLocalizeAction.isNull() || mode != myLocalizeMode)
    return;
  myIsIgnoringToggles = true;
  if (myLocalizeAction->isChecked() != isActive)
    myLocalizeAction->setChecked(isActive);
  myIsIgnoringToggles = false;
}

void FWEActionsRobotMapTools::onSelectedRobotChanged(QString) {}

KxQMapView *FWEActionsRobotMapTools::mapView()
{
  return myMapViewContainer != nullptr ? myMapViewContainer->mapView() : nullptr;
}

FWEHasMapView *FWEActionsRobotMapTools::mapViewContainer()
{
  return myMapViewContainer;
}

FWEEditMapWindow *FWEActionsRobotMapTools::editMapWindow()
{
  return dynamic_cast<FWEEditMapWindow *>(myMapViewContainer);
}

void FWEActionsRobotMapTools::connectModeManager()
{
  FWEMapViewModeManager *modeManager =
      myMapViewContainer != nullptr ? myMapViewContainer->modeManager() : nullptr;
  if (modeManager == nullptr)
    return;
  connect(modeManager, &FWEMapViewModeManager::activeChanged, this,
          &FWEActionsRobotMapTools::handleActiveModeChanged, Qt::UniqueConnection);
}
