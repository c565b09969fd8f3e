#include "FWEMap/FWEMapViewModeManager.h"

#include "FWEMap/FWEHasMapView.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQKeyboardUserPrefs.h"
#include "KxQGui/KxQArrowKeys.h"
#include "KxQGui/KxQRobotKeyDriveController.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapViewKeyHandler.h"
#include "KxQMap/KxQMapViewKeyPanHandler.h"
#include "KxQMap/KxQMapViewKeyZoomHandler.h"
#include "KxQMap/KxQMapViewMouseGoToGoalHandler.h"
#include "KxQMap/KxQMapViewMouseGoToHandler.h"
#include "KxQMap/KxQMapViewMouseItemFocusHandler.h"
#include "KxQMap/KxQMapViewMouseLocalizeHandler.h"
#include "KxQMap/KxQMapViewMousePanHandler.h"
#include "KxQMap/KxQMapViewMouseZoomHandler.h"
#include "KxQMap/KxQMapViewWheelZoomHandler.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPixmap>

#include <sys/stat.h>

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewModeManager";

const char *const MODE_NAMES[FWEMapViewModeManager::MODE_COUNT] = {
    "NO_DISPLAY_MODE",     "NORMAL_MODE",
    "TRACKING_ROBOT_MODE", "ZOOM_MODE",
    "NO_ACTION_MODE",      "SELECT_MODE",
    "ADD_ITEM_MODE",       "ERASE_POINTS_MODE",
    "MAP_INSERT_MODE",     "SCAN_IMPORT_MODE",
    "GOAL_PICK_MODE",      "GO_TO_GOAL_MODE",
    "GO_TO_POINT_MODE",    "LOC_TO_POINT_EXTENDED_MODE",
    "ROBOT_CONTROL_MODE"};

const int KEY_MASK = int(0xfe000000);
} // namespace

FWEMapViewModeManager *FWEHasMapView::modeManager()
{
  return qobject_cast<FWEMapViewModeManager *>(editableModeManager());
}

FWEMapViewModeManager::FWEMapViewModeManager(FWEHasMapView *owner, bool isActivateDefaults)
    : QObject(nullptr), myDefaultCursor(Qt::ArrowCursor), myDefaultActionMode(SELECT_MODE),
      myRobotId(0), myCurrentCursor(&myDefaultCursor), myWheelZoomHandler(nullptr),
      myRightPanHandler(nullptr), myMiddlePanHandler(nullptr), myMouseZoomHandler(nullptr),
      myKeyPanHandler(nullptr), myKeyZoomHandler(nullptr), myGoToGoalHandler(nullptr),
      myItemFocusHandler(nullptr), myGoToHandler(nullptr), myRobotControlGoToHandler(nullptr),
      myLocalizeHandler(nullptr), myKeyDriveController(nullptr)
{
  for (int m = 0; m < MODE_COUNT; ++m)
  {
    myActive[m] = false;
    myAvailable[m] = m <= GOAL_PICK_MODE;
    myEnabled[m] = m <= GOAL_PICK_MODE;
    myModeCursors[m] = nullptr;
  }
  if (owner != nullptr)
    myMapView = owner->mapViewWidget();
  if (!KXQ_ASSERT_TEXT(!myMapView.isNull(), "mapView()", UNIT))
    return;
  KxQMapViewWidget *view = myMapView.data();
  myWheelZoomHandler = new KxQMapViewWheelZoomHandler(view, true, 0);
  connect(view, SIGNAL(wheeled(QPoint, int, int)), myWheelZoomHandler,
          SLOT(handleWheeled(QPoint, int, int)));
  KxQKeyboardUserPrefs *keyboardPrefs = KxQEnv::getIt()->keyboardPrefs();
  if (!KXQ_ASSERT_TEXT(keyboardPrefs != NULL, "keyboardPrefs != NULL", UNIT))
    return;
  myRightPanHandler = new KxQMapViewMousePanHandler(view, Qt::RightButton, 0);
  myMiddlePanHandler = new KxQMapViewMousePanHandler(view, Qt::MiddleButton, 0);
  myMouseZoomHandler = new KxQMapViewMouseZoomHandler(view, true, Qt::RightButton, Qt::LeftButton);
  myKeyPanHandler = new KxQMapViewKeyPanHandler(view, Qt::Key_Up, 0, Qt::Key_Down, 0, Qt::Key_Right,
                                                0, Qt::Key_Left, 0, KEY_MASK);
  const int zoomState = keyboardPrefs->zoomState();
  myKeyZoomHandler =
      new KxQMapViewKeyZoomHandler(view, Qt::Key_Up, zoomState, Qt::Key_Down, zoomState, KEY_MASK);
  myGoToGoalHandler =
      new KxQMapViewMouseGoToGoalHandler(0, view, Qt::LeftButton, 0, nullptr, nullptr, false);
  myItemFocusHandler = new KxQMapViewMouseItemFocusHandler(view);

  myModeCursors[ZOOM_MODE] = loadCursor(QStringLiteral("key_zoom_cursor.bmp"),
                                        QStringLiteral("key_zoom_cursor_mask.bmp"), 3, 6);
  myModeCursors[GO_TO_POINT_MODE] = loadCursor(QStringLiteral("robot_go_to_cursor.bmp"),
                                               QStringLiteral("robot_go_to_cursor_mask.bmp"), 6, 8);
  myModeCursors[LOC_TO_POINT_EXTENDED_MODE] =
      loadCursor(QStringLiteral("robot_loc_to_cursor.bmp"),
                 QStringLiteral("robot_loc_to_cursor_mask.bmp"), 6, 8);
  myModeCursors[ROBOT_CONTROL_MODE] =
      loadCursor(QStringLiteral("robot_control_cursor.bmp"),
                 QStringLiteral("robot_control_cursor_mask.bmp"), 3, 6);

  if (isActivateDefaults)
  {
    activate(NORMAL_MODE);
    activate(myDefaultActionMode);
  }
}

FWEMapViewModeManager::~FWEMapViewModeManager()
{
  qDebug("FWEMapViewModeManager::dtor()");
  const QList<QObject *> handlers = {
      myWheelZoomHandler, myRightPanHandler,         myMiddlePanHandler, myMouseZoomHandler,
      myKeyPanHandler,    myKeyZoomHandler,          myGoToGoalHandler,  myItemFocusHandler,
      myGoToHandler,      myRobotControlGoToHandler, myLocalizeHandler,  myKeyDriveController};
  for (QObject *handler : handlers)
    if (handler != nullptr)
      handler->deleteLater();
  for (QCursor *&cursor : myModeCursors)
  {
    delete cursor;
    cursor = nullptr;
  }
}

QString FWEMapViewModeManager::modeName(int mode)
{
  return isValidMode(mode) ? QString::fromLatin1(MODE_NAMES[mode]) : QString();
}

int FWEMapViewModeManager::robotModeCommands(int mode, int *firstCommand, int *secondCommand)
{
  int first = -1;
  int second = -1;
  int count = 0;
  switch (mode)
  {
  case GO_TO_GOAL_MODE:
    first = KxQRobotCommands::GO_TO_GOAL;
    count = 1;
    break;
  case GO_TO_POINT_MODE:
    first = KxQRobotCommands::GO_TO_POINT;
    count = 1;
    break;
  case LOC_TO_POINT_EXTENDED_MODE:
    first = KxQRobotCommands::LOCALIZE_TO_POINT;
    count = 1;
    break;
  case ROBOT_CONTROL_MODE:
    first = KxQRobotCommands::GO_TO_POINT;
    second = KxQRobotCommands::DRIVE;
    count = 2;
    break;
  default:
    break;
  }
  if (firstCommand != nullptr)
    *firstCommand = first;
  if (secondCommand != nullptr)
    *secondCommand = second;
  return count;
}

QCursor *FWEMapViewModeManager::loadCursor(const QString &imageName, const QString &maskName,
                                           int hotX, int hotY)
{
  // Every map window has the same cursors: each is read from its files once
  // per process and shared (a copy of a cursor shares its pixmap).
  static QHash<QString, QCursor> *loaded = nullptr;
  if (loaded == nullptr)
  {
    loaded = new QHash<QString, QCursor>();
    // Emptied while the application still exists: pixmaps go with it.
    qAddPostRoutine(
        []
        {
          delete loaded;
          loaded = nullptr;
        });
  }
  const QString dir = KxQEnv::getIt()->iconPath() + QStringLiteral("cursors/");
  // A file replaced on disk is read again.
  auto stamp = [](const QString &path)
  {
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
      return QString();
    return QString::number(qint64(info.st_mtim.tv_sec)) + QLatin1Char('.') +
           QString::number(qint64(info.st_mtim.tv_nsec));
  };
  const QString key = dir + imageName + QLatin1Char('\n') + stamp(dir + imageName) +
                      QLatin1Char('\n') + maskName + QLatin1Char('\n') + stamp(dir + maskName) +
                      QLatin1Char('\n') + QString::number(hotX) + QLatin1Char(',') +
                      QString::number(hotY);
  auto it = loaded->constFind(key);
  if (it != loaded->constEnd())
    return new QCursor(it.value());
  QPixmap image(dir + imageName);
  if (image.isNull())
    return nullptr;
  QBitmap mask(dir + maskName);
  if (!mask.isNull() && mask.size() == image.size())
    image.setMask(mask);
  return new QCursor(*loaded->insert(key, QCursor(image, hotX, hotY)));
}

KxQMapViewWidget *FWEMapViewModeManager::mapView()
{
  return myMapView.data();
}

bool FWEMapViewModeManager::isActive(int mode)
{
  return isValidMode(mode) && myActive[mode];
}

bool FWEMapViewModeManager::isAvailable(int mode)
{
  return isValidMode(mode) && myAvailable[mode];
}

bool FWEMapViewModeManager::isEnabled(int mode)
{
  return isValidMode(mode) && myAvailable[mode] && myEnabled[mode];
}

QString FWEMapViewModeManager::activeType()
{
  return myActiveType;
}

QCursor *FWEMapViewModeManager::currentCursor()
{
  return myCurrentCursor;
}

bool FWEMapViewModeManager::isSnap()
{
  return false;
}

bool FWEMapViewModeManager::isSnappableInProgress()
{
  return false;
}

bool FWEMapViewModeManager::activate(ModeType mode, const QString &type)
{
  return changeActivated(true, mode, type);
}

bool FWEMapViewModeManager::deactivate(ModeType mode, const QString &type)
{
  return changeActivated(false, mode, type);
}

void FWEMapViewModeManager::setSnap(bool) {}

void FWEMapViewModeManager::setSnappableInProgress(bool) {}

void FWEMapViewModeManager::attach(QObject *handler, bool isConnected)
{
  if (handler == nullptr || myMapView.isNull())
    return;
  if (auto *mouse = qobject_cast<KxQMapViewMouseHandler *>(handler))
    mouse->setConnectedToView(myMapView.data(), isConnected);
  else if (auto *key = qobject_cast<KxQMapViewKeyHandler *>(handler))
  {
    // A key handler connected twice would take every key twice.
    key->disconnectFromView(myMapView.data());
    if (isConnected)
      key->connectToView(myMapView.data());
  }
}

bool FWEMapViewModeManager::changeActivated(bool isActivate, ModeType mode, const QString &type)
{
  if (!isValidMode(mode))
    return false;
  if (myActive[mode] == isActivate && myActiveType == type)
    return true;
  if (isActivate && !isEnabled(mode))
    return false;
  switch (mode)
  {
  case NORMAL_MODE:
    setActive(mode, isActivate);
    if (isActivate)
      deactivate(TRACKING_ROBOT_MODE);
    setNormalModeActive(isActivate);
    break;
  case TRACKING_ROBOT_MODE:
    setActive(mode, isActivate);
    if (isActivate)
      deactivate(NORMAL_MODE);
    setTrackingRobotModeActive(isActivate);
    break;
  case ZOOM_MODE:
    setActive(mode, isActivate);
    setZoomModeActive(isActivate);
    break;
  case NO_ACTION_MODE:
    if (isActivate)
      deactivateActionModesExcept(NO_ACTION_MODE, -1);
    break;
  case NO_DISPLAY_MODE:
  case SCAN_IMPORT_MODE:
    break;
  case SELECT_MODE:
    setActive(mode, isActivate);
    if (isActivate)
      deactivateActionModesExcept(SELECT_MODE, -1);
    setSelectModeActive(isActivate);
    emit selectModeChanged(isActivate);
    break;
  case ADD_ITEM_MODE:
  {
    setActive(mode, isActivate);
    const bool isAccepted = setAddItemModeActive(isActivate, type);
    emit addItemModeChanged(type, isActivate && isAccepted);
    if (isActivate && !isAccepted)
    {
      // The refused mode is not left marked on.
      setActive(mode, false);
      if (isEnabled(myDefaultActionMode))
        activate(myDefaultActionMode);
    }
    break;
  }
  case ERASE_POINTS_MODE:
    setActive(mode, isActivate);
    if (isActivate)
    {
      deactivateActionModesExcept(ERASE_POINTS_MODE, -1);
      if (!myMapView.isNull() && myMapView->map() != nullptr)
        myMapView->map()->clearSelection(true);
    }
    setErasePointsModeActive(isActivate);
    emit erasePointsModeChanged(isActivate);
    break;
  case MAP_INSERT_MODE:
    setActive(mode, isActivate);
    if (isActivate)
      deactivateActionModesExcept(MAP_INSERT_MODE, -1);
    setMapInsertModeActive(isActivate);
    break;
  case GOAL_PICK_MODE:
    setActive(mode, isActivate);
    if (isActivate)
      deactivateActionModesExcept(GOAL_PICK_MODE, -1);
    setGoalPickModeActive(isActivate);
    emit goalPickModeChanged(isActivate);
    break;
  case GO_TO_GOAL_MODE:
  case GO_TO_POINT_MODE:
  case LOC_TO_POINT_EXTENDED_MODE:
    setActive(mode, isActivate);
    if (isActivate)
      deactivateActionModesExcept(mode, -1);
    if (mode == GO_TO_GOAL_MODE)
      setGoToGoalModeActive(isActivate);
    else if (mode == GO_TO_POINT_MODE)
      setGoToPointModeActive(isActivate);
    else
      setLocToPointModeActive(isActivate);
    emit robotModeChanged(mode, isActivate);
    break;
  case ROBOT_CONTROL_MODE:
    setActive(mode, isActivate);
    setRobotControlModeActive(isActivate);
    setModeEnabled(ZOOM_MODE, !isActivate && !myActive[GO_TO_POINT_MODE]);
    break;
  default:
    break;
  }
  bool isAnyAction = false;
  for (int m = NO_ACTION_MODE; m <= ROBOT_CONTROL_MODE; ++m)
    isAnyAction = isAnyAction || myActive[m];
  if (!isAnyAction && isEnabled(myDefaultActionMode))
    activate(myDefaultActionMode);
  bool isAnyDisplay = false;
  for (int m = NO_DISPLAY_MODE; m <= ZOOM_MODE; ++m)
    isAnyDisplay = isAnyDisplay || myActive[m];
  if (!isAnyDisplay && isEnabled(NORMAL_MODE))
    activate(NORMAL_MODE);
  updateCursor();
  // The arrow keys drive the robot while it is controlled, else pan the map.
  const int arrowMode = (mode == ROBOT_CONTROL_MODE && isActivate) ? 1 : 3;
  KxQArrowKeys *arrowKeys = KxQArrowKeys::getIt();
  if (arrowKeys != nullptr && arrowKeys->arrowKeyWidget(arrowMode) != nullptr)
    arrowKeys->setCurrentMode(arrowMode, false);
  return true;
}

void FWEMapViewModeManager::setActive(ModeType mode, bool isActive)
{
  if (myActive[mode] == isActive)
    return;
  myActive[mode] = isActive;
  qDebug("FWEMapViewModeManager::setActive(%s, %i)", MODE_NAMES[mode], int(isActive));
  emit activeChanged(mode, isActive);
}

void FWEMapViewModeManager::deactivateActionModesExcept(int mode, int otherMode)
{
  for (int m = NO_ACTION_MODE; m <= ROBOT_CONTROL_MODE; ++m)
    if (m != mode && m != otherMode)
      deactivate(ModeType(m));
}

void FWEMapViewModeManager::setModeEnabled(ModeType mode, bool isEnabled)
{
  if (!isValidMode(mode) || myEnabled[mode] == isEnabled || (isEnabled && !myAvailable[mode]))
    return;
  qDebug("FWEMapViewModeManager::setEnabled(%s, %i)", MODE_NAMES[mode], int(isEnabled));
  myEnabled[mode] = isEnabled;
  emit enabledChanged(mode, isEnabled);
}

void FWEMapViewModeManager::setDefaultActionMode(ModeType mode)
{
  if (!isValidMode(mode))
    return;
  const ModeType old = myDefaultActionMode;
  myDefaultActionMode = mode;
  if (old != mode && myActive[old])
    deactivate(old);
}

void FWEMapViewModeManager::setNormalModeActive(bool isActive)
{
  attach(myRightPanHandler, isActive);
  attach(myMiddlePanHandler, isActive);
  attach(myKeyPanHandler, isActive);
}

void FWEMapViewModeManager::setTrackingRobotModeActive(bool) {}

void FWEMapViewModeManager::setZoomModeActive(bool isActive)
{
  attach(myMouseZoomHandler, isActive);
  attach(myKeyZoomHandler, isActive);
}

void FWEMapViewModeManager::setSelectModeActive(bool) {}

bool FWEMapViewModeManager::setAddItemModeActive(bool, const QString &)
{
  return true;
}

void FWEMapViewModeManager::setMapInsertModeActive(bool) {}

void FWEMapViewModeManager::setErasePointsModeActive(bool) {}

void FWEMapViewModeManager::setGoalPickModeActive(bool) {}

void FWEMapViewModeManager::setGoToGoalModeActive(bool isActive)
{
  attach(myItemFocusHandler, isActive);
  attach(myGoToGoalHandler, isActive);
}

void FWEMapViewModeManager::setGoToPointModeActive(bool isActive)
{
  attach(myGoToHandler, isActive);
}

void FWEMapViewModeManager::setLocToPointModeActive(bool isActive)
{
  attach(myLocalizeHandler, isActive);
}

void FWEMapViewModeManager::setRobotControlModeActive(bool isActive)
{
  KxQMapViewWidget *view = myMapView.data();
  if (isActive)
  {
    deactivateActionModesExcept(ROBOT_CONTROL_MODE, GO_TO_POINT_MODE);
    if (isEnabled(GO_TO_POINT_MODE) && myRobotControlGoToHandler != nullptr && view != nullptr)
      myRobotControlGoToHandler->connectToView(view);
    if (myKeyDriveController != nullptr && view != nullptr)
    {
      disconnect(view, nullptr, myKeyDriveController, nullptr);
      connect(view, SIGNAL(keyPressed(QString, int, int)), myKeyDriveController,
              SLOT(handleKeyPressed(QString, int, int)));
      connect(view, SIGNAL(keyReleased(QString, int, int)), myKeyDriveController,
              SLOT(handleKeyReleased(QString, int, int)));
      connect(view, SIGNAL(focusChanged(bool)), myKeyDriveController,
              SLOT(handleFocusChanged(bool)));
    }
    return;
  }
  if (isEnabled(GO_TO_POINT_MODE) && myRobotControlGoToHandler != nullptr && view != nullptr)
    myRobotControlGoToHandler->disconnectFromView(view);
  if (myKeyDriveController != nullptr)
  {
    myKeyDriveController->cancelKeyDrive();
    if (view != nullptr)
      disconnect(view, nullptr, myKeyDriveController, nullptr);
  }
}

QCursor *FWEMapViewModeManager::findCursor()
{
  if (isActive(ZOOM_MODE) && isEnabled(ZOOM_MODE) && myModeCursors[ZOOM_MODE] != nullptr)
    return myModeCursors[ZOOM_MODE];
  for (int m : {int(GO_TO_POINT_MODE), int(LOC_TO_POINT_EXTENDED_MODE), int(ROBOT_CONTROL_MODE)})
    if (isActive(m) && isEnabled(m) && myModeCursors[m] != nullptr)
      return myModeCursors[m];
  return &myDefaultCursor;
}

void FWEMapViewModeManager::updateCursor()
{
  if (myMapView.isNull())
  {
    qWarning("mapView()");
    return;
  }
  QCursor *cursor = findCursor();
  if (cursor != nullptr)
  {
    myMapView->setCursor(*cursor);
    myCurrentCursor = cursor;
  }
  else
    myMapView->setCursor(Qt::ArrowCursor);
}

void FWEMapViewModeManager::updateRobotModes(KxQRobotCommander *commander)
{
  for (int m = GO_TO_GOAL_MODE; m <= ROBOT_CONTROL_MODE; ++m)
  {
    myAvailable[m] = false;
    if (commander == nullptr)
    {
      setModeEnabled(ModeType(m), false);
      continue;
    }
    int first = -1;
    int second = -1;
    robotModeCommands(m, &first, &second);
    bool isEnabledNow = false;
    if (m == ROBOT_CONTROL_MODE)
    {
      const bool hasGoTo = commander->isCommandAvailable(first);
      const bool hasDrive = commander->isCommandAvailable(second);
      myAvailable[m] = hasGoTo || hasDrive;
      isEnabledNow =
          myAvailable[m] && ((hasGoTo && commander->isCommandEnabled(first)) || hasDrive);
    }
    else
    {
      myAvailable[m] = commander->isCommandAvailable(first);
      isEnabledNow = myAvailable[m] && commander->isCommandEnabled(first);
    }
    setModeEnabled(ModeType(m), isEnabledNow);
  }
}

void FWEMapViewModeManager::handleCommandEnabledChanged(int, int, bool)
{
  const bool wasEnabled = myRobotId == 0 || isEnabled(myDefaultActionMode);
  updateRobotModes(myRobotId != 0 ? KxQRobotCommander::getIt(myRobotId) : nullptr);
  if (!wasEnabled && isEnabled(myDefaultActionMode))
    activate(myDefaultActionMode);
}

void FWEMapViewModeManager::setRobotId(int robotId)
{
  if (myRobotId != 0)
  {
    if (KxQRobotCommander *old = KxQRobotCommander::getIt(myRobotId))
      disconnect(old, SIGNAL(commandEnabledChanged(int, int, bool)), this,
                 SLOT(handleCommandEnabledChanged(int, int, bool)));
  }
  myRobotId = robotId;
  const bool wasDefaultActive = myActive[myDefaultActionMode];
  const bool wasDefaultEnabled = isEnabled(myDefaultActionMode);
  bool wasActive[MODE_COUNT];
  for (int m = 0; m < MODE_COUNT; ++m)
    wasActive[m] = myActive[m];
  if (wasDefaultActive)
  {
    setModeEnabled(myDefaultActionMode, false);
    deactivate(myDefaultActionMode);
  }
  KxQRobotCommander *commander = robotId != 0 ? KxQRobotCommander::getIt(robotId) : nullptr;
  if (commander != nullptr)
    connect(commander, SIGNAL(commandEnabledChanged(int, int, bool)), this,
            SLOT(handleCommandEnabledChanged(int, int, bool)));
  updateRobotModes(commander);

  // The old robot's handlers hear nothing more before they go.
  attach(myGoToGoalHandler, false);
  attach(myGoToHandler, false);
  attach(myRobotControlGoToHandler, false);
  attach(myLocalizeHandler, false);
  const QList<QObject *> old = {myGoToGoalHandler, myGoToHandler, myRobotControlGoToHandler,
                                myLocalizeHandler, myKeyDriveController};
  for (QObject *handler : old)
    if (handler != nullptr)
      handler->deleteLater();
  if (myKeyDriveController != nullptr && !myMapView.isNull())
    disconnect(myMapView.data(), nullptr, myKeyDriveController, nullptr);
  myGoToGoalHandler = nullptr;
  myGoToHandler = nullptr;
  myRobotControlGoToHandler = nullptr;
  myLocalizeHandler = nullptr;
  myKeyDriveController = nullptr;

  KxQMapViewWidget *view = myMapView.data();
  if (robotId != 0 && commander != nullptr && view != nullptr)
  {
    KxQKeyboardUserPrefs *keyboardPrefs = KxQEnv::getIt()->keyboardPrefs();
    const int controlState =
        keyboardPrefs != nullptr ? keyboardPrefs->robotControlState() : int(Qt::ControlModifier);
    if (commander->isCommandAvailable(KxQRobotCommands::GO_TO_POINT))
    {
      myGoToHandler = new KxQMapViewMouseGoToHandler(robotId, view, Qt::LeftButton, 0, false);
      myGoToHandler->setRobotId(robotId);
      myRobotControlGoToHandler =
          new KxQMapViewMouseGoToHandler(robotId, view, Qt::LeftButton, controlState, false);
      myRobotControlGoToHandler->setRobotId(robotId);
    }
    if (commander->isCommandAvailable(KxQRobotCommands::LOCALIZE_TO_POINT))
    {
      myLocalizeHandler =
          new KxQMapViewMouseLocalizeHandler(robotId, view, Qt::LeftButton, 0, false);
      myLocalizeHandler->setRobotId(robotId);
    }
    if (commander->isCommandAvailable(KxQRobotCommands::GO_TO_GOAL))
      myGoToGoalHandler = new KxQMapViewMouseGoToGoalHandler(robotId, view, Qt::LeftButton, 0,
                                                             nullptr, nullptr, false);
    myKeyDriveController = new KxQRobotKeyDriveController(robotId, true, false);
    myKeyDriveController->setKeyModifiers(controlState);
    myKeyDriveController->setRobotId(robotId);
    if (wasDefaultEnabled)
      setModeEnabled(myDefaultActionMode, true);
    deactivateActionModesExcept(0, -1);
    for (int m = 0; m < MODE_COUNT; ++m)
      if (wasActive[m])
        activate(ModeType(m), m == ADD_ITEM_MODE ? myActiveType : QString());
  }
}
