#include "FWEMap/FWEMapViewEditableModeManager.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapViewKeyItemDeleteHandler.h"
#include "FWEMap/FWEMapViewKeyItemDeselectHandler.h"
#include "FWEMap/FWEMapViewKeyItemEditHandler.h"
#include "FWEMap/FWEMapViewMouseEraseHandler.h"
#include "FWEMap/FWEMapViewMouseGoalDragHandler.h"
#include "FWEMap/FWEMapViewMouseGoalPickHandler.h"
#include "FWEMap/FWEMapViewMouseItemAddEditHandler.h"
#include "FWEMap/FWEMapViewMouseItemEditHandler.h"
#include "FWEMap/FWEMapViewMouseItemFocusHandler.h"
#include "FWEMap/FWEMapViewMouseItemResizeHandler.h"
#include "FWEMap/FWEMapViewMouseMarquisSelectHandler.h"
#include "FWEMap/FWEMapViewMousePopupHandler.h"
#include "FWEMap/FWEMapViewMouseSelectHandler.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewMouseHandler.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewEditableModeManager";

/// How a mode operation treats one handler of the table: connected while
/// the mode is on, or (off-while) while it is off.
struct EditableHandlerRule
{
  int modeOperation;
  int handler;
  bool isOffWhile;
};

typedef FWEMapViewEditableModeManager Mgr;

// The handlers each mode operation attaches, beside the base's own.
const EditableHandlerRule EDITABLE_HANDLER_RULES[] = {
    {Mgr::NORMAL_MODE, Mgr::POPUP, false},
    {Mgr::NORMAL_MODE, Mgr::SCAN_POPUP, false},
    {Mgr::NORMAL_MODE, Mgr::KEY_DELETE, false},
    {Mgr::NORMAL_MODE, Mgr::KEY_DESELECT, false},
    {Mgr::NORMAL_MODE, Mgr::KEY_EDIT, false},
    {Mgr::TRACKING_ROBOT_MODE, Mgr::POPUP, false},
    {Mgr::TRACKING_ROBOT_MODE, Mgr::SCAN_POPUP, false},
    {Mgr::TRACKING_ROBOT_MODE, Mgr::KEY_DELETE, false},
    {Mgr::TRACKING_ROBOT_MODE, Mgr::KEY_DESELECT, false},
    {Mgr::TRACKING_ROBOT_MODE, Mgr::KEY_EDIT, false},
    {Mgr::SELECT_MODE, Mgr::SELECT_A, false},
    {Mgr::SELECT_MODE, Mgr::GOAL_DRAG, false},
    {Mgr::SELECT_MODE, Mgr::ITEM_EDIT_A, false},
    {Mgr::SELECT_MODE, Mgr::ITEM_FOCUS_B, false},
    {Mgr::MAP_INSERT_MODE, Mgr::POPUP, true},
    {Mgr::MAP_INSERT_MODE, Mgr::SCAN_POPUP, true},
    {Mgr::MAP_INSERT_MODE, Mgr::KEY_DESELECT, true},
    {Mgr::MAP_INSERT_MODE, Mgr::KEY_EDIT, true},
    {Mgr::MAP_INSERT_MODE, Mgr::SELECT_B, false},
    {Mgr::MAP_INSERT_MODE, Mgr::ITEM_FOCUS_B, false},
    {Mgr::ERASE_POINTS_MODE, Mgr::ERASE, false},
    {Mgr::GOAL_PICK_MODE, Mgr::POPUP, true},
    {Mgr::GOAL_PICK_MODE, Mgr::SCAN_POPUP, true},
    {Mgr::GOAL_PICK_MODE, Mgr::ITEM_FOCUS_A, true},
    {Mgr::GOAL_PICK_MODE, Mgr::GOAL_DRAG, false},
    {Mgr::GOAL_PICK_MODE, Mgr::GOAL_PICK, false},
    {Mgr::GO_TO_GOAL_MODE, Mgr::POPUP, true},
    {Mgr::GO_TO_GOAL_MODE, Mgr::SCAN_POPUP, true},
    {Mgr::GO_TO_POINT_MODE, Mgr::POPUP, true},
    {Mgr::GO_TO_POINT_MODE, Mgr::SCAN_POPUP, true},
};
} // namespace

FWEMapViewEditableModeManager::FWEMapViewEditableModeManager(FWEEditMapWindow *window)
    : FWEMapViewModeManager(window, false), myIsSnap(false), myIsSnappableInProgress(false),
      myMapWindowPtr(window), myEraseCursor(nullptr), myRotateCursor(nullptr),
      myGoalPickCursor(nullptr)
{
  KxQMapViewWidget *view = mapView();
  if (window != nullptr && view != nullptr)
  {
    const int ctrl = int(Qt::ControlModifier);
    auto *selectA =
        new FWEMapViewMouseSelectHandler(view, true, Qt::LeftButton, 0, ctrl, this, "SelectA");
    selectA->setResizeHandler(new FWEMapViewMouseItemResizeHandler(view, Qt::LeftButton, 0, ctrl,
                                                                   nullptr, "ResizeHandler"));
    selectA->setMarqueeHandler(new FWEMapViewMouseMarquisSelectHandler(view, Qt::LeftButton, 0,
                                                                       nullptr, "MarquisHandler"));
    myHandlers[SELECT_A] = selectA;
    auto *selectB =
        new FWEMapViewMouseSelectHandler(view, false, Qt::LeftButton, 0, ctrl, this, "SelectB");
    selectB->setResizeHandler(new FWEMapViewMouseItemResizeHandler(view, Qt::LeftButton, 0, ctrl,
                                                                   nullptr, "ResizeHandler"));
    myHandlers[SELECT_B] = selectB;
    myHandlers[ITEM_EDIT_A] =
        new FWEMapViewMouseItemEditHandler(window, view, true, Qt::LeftButton, 0, this, "EditA");
    myHandlers[ITEM_EDIT_B] =
        new FWEMapViewMouseItemEditHandler(window, view, false, Qt::LeftButton, 0, this, "EditB");
    auto *focusA = new FWEMapViewMouseItemFocusHandler(this, view, true, this, "FocusA");
    // The base's plain focus handler gives way to this one (the go-to-goal
    // mode uses it too).
    if (myItemFocusHandler != nullptr)
    {
      attach(myItemFocusHandler, false);
      myItemFocusHandler->deleteLater();
    }
    myItemFocusHandler = focusA;
    myHandlers[ITEM_FOCUS_A] = focusA;
    myHandlers[ITEM_FOCUS_B] =
        new FWEMapViewMouseItemFocusHandler(this, view, false, this, "FocusB");
    myHandlers[POPUP] = new FWEMapViewMousePopupHandler(window, view, Qt::RightButton, 0, this);
    auto *goalDrag =
        new FWEMapViewMouseGoalDragHandler(window, view, Qt::LeftButton, ctrl, this, "GoalDrag");
    // Both serve Ctrl on a goal: the selection toggles it, and a drag of it
    // goes to the Route Builder, not across the map.
    connect(goalDrag, &FWEMapViewMouseGoalDragHandler::gestureClaimed, selectA,
            &FWEMapViewMouseSelectHandler::endGestures);
    myHandlers[GOAL_DRAG] = goalDrag;
    myHandlers[GOAL_PICK] =
        new FWEMapViewMouseGoalPickHandler(view, Qt::LeftButton, 0, this, "GoalPick");
    myHandlers[ERASE] = new FWEMapViewMouseEraseHandler(view, Qt::LeftButton, 0, this, "Erase");
    myHandlers[KEY_DELETE] = new FWEMapViewKeyItemDeleteHandler(window, view, Qt::Key_Delete, 0);
    myHandlers[KEY_DESELECT] = new FWEMapViewKeyItemDeselectHandler(view, Qt::Key_Space, 0);
    myHandlers[KEY_EDIT] = new FWEMapViewKeyItemEditHandler(window, Qt::Key_Return, 0);
    // The scan popup joins the table with the scan windows; a missing
    // handler is skipped by every mode.
  }
  myEraseCursor = loadCursor(QStringLiteral("erase_points.bmp"),
                             QStringLiteral("erase_points_mask.bmp"), 11, 21);
  myRotateCursor =
      loadCursor(QStringLiteral("rotate.bmp"), QStringLiteral("rotate_mask.bmp"), 5, 2);
  myGoalPickCursor =
      loadCursor(QStringLiteral("goal_pick.bmp"), QStringLiteral("goal_pick_mask.bmp"), 5, 2);
  activate(NORMAL_MODE);
  activate(myDefaultActionMode);
}

FWEMapViewEditableModeManager::~FWEMapViewEditableModeManager()
{
  qDebug("FWEMapViewEditableModeManager::dtor()");
  for (QPointer<QObject> &handler : myHandlers)
    if (!handler.isNull())
      handler->deleteLater();
  for (const QPointer<KxQMapViewMouseHandler> &handler : myAddItemHandlers)
    if (!handler.isNull())
      handler->deleteLater();
  delete myEraseCursor;
  delete myRotateCursor;
  delete myGoalPickCursor;
  qDeleteAll(myAddItemCursors);
  myAddItemCursors.clear();
  myAddItemHandlers.clear();
  mySubTypeInfo.clear();
}

FWEMapViewEditableModeManager *FWEMapViewEditableModeManager::activeManager()
{
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow == nullptr)
    return nullptr;
  auto *window = qobject_cast<FWEEditMapWindow *>(mainWindow->activeEditWindow());
  if (window == nullptr)
    return nullptr;
  return qobject_cast<FWEMapViewEditableModeManager *>(window->editableModeManager());
}

QString FWEMapViewEditableModeManager::addItemCursorStem(const QString &type)
{
  // Type names come from map files: none may reach outside the folder.
  if (type.isEmpty() || type.contains(QLatin1Char('/')) || type.contains(QLatin1Char('\\')) ||
      type.contains(QLatin1String("..")))
    return QString();
  return (QStringLiteral("insert_") + type).toLower();
}

bool FWEMapViewEditableModeManager::isSnap()
{
  return myIsSnap;
}

bool FWEMapViewEditableModeManager::isSnappableInProgress()
{
  return myIsSnappableInProgress;
}

void FWEMapViewEditableModeManager::setSnap(bool isSnap)
{
  if (myIsSnap == isSnap)
    return;
  myIsSnap = isSnap;
  KxQMapCoordItemSnapUpdater::setSnapOn(isSnap);
  emit snapChanged(isSnap);
}

void FWEMapViewEditableModeManager::setSnappableInProgress(bool isInProgress)
{
  myIsSnappableInProgress = isInProgress;
}

QString FWEMapViewEditableModeManager::activeSubType(const QString &parentType)
{
  auto it = mySubTypeInfo.constFind(parentType);
  return it == mySubTypeInfo.constEnd() ? QString() : it->activeSubType;
}

QCursor *FWEMapViewEditableModeManager::rotateCursor()
{
  return myRotateCursor;
}

QCursor *FWEMapViewEditableModeManager::eraseCursor()
{
  return myEraseCursor;
}

QCursor *FWEMapViewEditableModeManager::goalPickCursor()
{
  return myGoalPickCursor;
}

FWEMapViewMouseSelectHandler *FWEMapViewEditableModeManager::selectHandler()
{
  return qobject_cast<FWEMapViewMouseSelectHandler *>(myHandlers[SELECT_A].data());
}

QObject *FWEMapViewEditableModeManager::handler(HandlerId id) const
{
  return id >= 0 && id < HANDLER_COUNT ? myHandlers[id].data() : nullptr;
}

FWEEditMapWindow *FWEMapViewEditableModeManager::mapWindow() const
{
  return myMapWindowPtr.data();
}

void FWEMapViewEditableModeManager::applyHandlerRules(int modeOperation, bool isActive)
{
  for (const EditableHandlerRule &rule : EDITABLE_HANDLER_RULES)
    if (rule.modeOperation == modeOperation)
      attach(myHandlers[rule.handler].data(), rule.isOffWhile ? !isActive : isActive);
}

void FWEMapViewEditableModeManager::setNormalModeActive(bool isActive)
{
  FWEMapViewModeManager::setNormalModeActive(isActive);
  applyHandlerRules(NORMAL_MODE, isActive);
}

void FWEMapViewEditableModeManager::setTrackingRobotModeActive(bool isActive)
{
  applyHandlerRules(TRACKING_ROBOT_MODE, isActive);
}

void FWEMapViewEditableModeManager::setSelectModeActive(bool isActive)
{
  applyHandlerRules(SELECT_MODE, isActive);
}

void FWEMapViewEditableModeManager::setMapInsertModeActive(bool isActive)
{
  applyHandlerRules(MAP_INSERT_MODE, isActive);
}

void FWEMapViewEditableModeManager::setErasePointsModeActive(bool isActive)
{
  applyHandlerRules(ERASE_POINTS_MODE, isActive);
  if (auto *eraser = qobject_cast<FWEMapViewMouseEraseHandler *>(myHandlers[ERASE].data()))
    eraser->setEnabled(isActive);
}

void FWEMapViewEditableModeManager::setGoalPickModeActive(bool isActive)
{
  if (isActive)
    if (auto *pick = qobject_cast<FWEMapViewMouseGoalPickHandler *>(myHandlers[GOAL_PICK].data()))
    {
      pick->setSelectOnPick(false);
      pick->setSingleClick(true);
    }
  applyHandlerRules(GOAL_PICK_MODE, isActive);
}

void FWEMapViewEditableModeManager::setGoToGoalModeActive(bool isActive)
{
  FWEMapViewModeManager::setGoToGoalModeActive(isActive);
  applyHandlerRules(GO_TO_GOAL_MODE, isActive);
}

void FWEMapViewEditableModeManager::setGoToPointModeActive(bool isActive)
{
  FWEMapViewModeManager::setGoToPointModeActive(isActive);
  applyHandlerRules(GO_TO_POINT_MODE, isActive);
}

bool FWEMapViewEditableModeManager::setAddItemModeActive(bool isActive, const QString &type)
{
  if (!myActiveAddItemHandler.isNull())
  {
    attach(myActiveAddItemHandler.data(), false);
    myActiveAddItemHandler.clear();
  }
  bool isAccepted = false;
  if (!isActive)
    myActiveType.clear();
  else
  {
    const QString resolved = resolveAddItemType(type);
    KxQMapViewMouseHandler *handler = getAddItemHandler(resolved);
    if (handler != nullptr && isAddItemHandlerValid(handler))
    {
      deactivateActionModesExcept(ADD_ITEM_MODE, -1);
      myActiveAddItemHandler = handler;
      myActiveType = type;
      attach(handler, true);
      isAccepted = true;
    }
    else
    {
      qDebug("FWEMapViewModeManager::changeActivated() activating %s failed due to invalid "
             "handler",
             resolved.toUtf8().constData());
      myActiveType = QString();
    }
  }
  attach(myHandlers[ITEM_FOCUS_B].data(), isAccepted);
  attach(myHandlers[ITEM_EDIT_B].data(), isAccepted);
  return isAccepted;
}

QString FWEMapViewEditableModeManager::resolveAddItemType(const QString &parentType)
{
  QString t = activeSubType(parentType);
  FWEEditMapWindow *window = myMapWindowPtr.data();
  if (window != nullptr && window->mapView() != nullptr && window->mapView()->mapData() != nullptr)
  {
    if (t.isNull())
    {
      t = myActiveType;
      KxQMapPrototypeMgr *prototypes = window->mapView()->mapData()->prototypeMgr();
      if (prototypes != nullptr)
      {
        if (prototypes->itemPrototype(parentType) != nullptr)
          t = parentType;
        else
        {
          const QStringList subTypes = prototypes->subTypes(parentType, false, true);
          if (!subTypes.isEmpty())
            t = subTypes.first();
        }
      }
    }
  }
  else
    KXQ_ASSERT_TEXT(false,
                    "(myMapWindowPtr) && (myMapWindowPtr->mapView() != NULL) && "
                    "(myMapWindowPtr->mapView()->mapData() != NULL)",
                    UNIT);
  return t.isNull() ? parentType : t;
}

KxQMapViewMouseHandler *FWEMapViewEditableModeManager::getAddItemHandler(const QString &type)
{
  FWEEditMapWindow *window = myMapWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(window != nullptr && window->mapView() != nullptr,
                       "(myMapWindowPtr) && (myMapWindowPtr->mapView() != NULL)", UNIT))
    return nullptr;
  auto it = myAddItemHandlers.find(type);
  if (it != myAddItemHandlers.end() && !it->isNull())
  {
    if (isAddItemHandlerReady(it->data()))
      return it->data();
    (*it)->deleteLater();
  }
  qDebug("FWEMapViewEditableModeManager::getAddItemHandler() creating handler for %s",
         type.toUtf8().constData());
  KxQMapViewMouseHandler *handler = createAddItemHandler(type);
  if (handler == nullptr)
  {
    myAddItemHandlers.remove(type);
    return nullptr;
  }
  myAddItemHandlers.insert(type, handler);
  return handler;
}

KxQMapViewMouseHandler *FWEMapViewEditableModeManager::createAddItemHandler(const QString &type)
{
  FWEEditMapWindow *window = myMapWindowPtr.data();
  if (window == nullptr || window->mapViewWidget() == nullptr)
    return nullptr;
  return new FWEMapViewMouseItemAddEditHandler(type, window, window->mapViewWidget(),
                                               Qt::LeftButton, 0, int(Qt::ControlModifier), this,
                                               "AddEditHandler");
}

bool FWEMapViewEditableModeManager::isAddItemHandlerReady(KxQMapViewMouseHandler *handler)
{
  auto *addEdit = qobject_cast<FWEMapViewMouseItemAddEditHandler *>(handler);
  return addEdit != nullptr ? addEdit->isReady() : handler != nullptr;
}

bool FWEMapViewEditableModeManager::isAddItemHandlerValid(KxQMapViewMouseHandler *handler)
{
  auto *addEdit = qobject_cast<FWEMapViewMouseItemAddEditHandler *>(handler);
  return addEdit != nullptr ? addEdit->isValid() : handler != nullptr;
}

QCursor *FWEMapViewEditableModeManager::addItemCursor(const QString &type)
{
  auto it = myAddItemCursors.constFind(type);
  if (it != myAddItemCursors.constEnd())
    return it.value();
  const QString stem = addItemCursorStem(type);
  QCursor *cursor = nullptr;
  if (!stem.isEmpty())
    cursor = loadCursor(stem + QStringLiteral(".bmp"), stem + QStringLiteral("_mask.bmp"), 6, 6);
  if (cursor == nullptr)
    cursor = loadCursor(QStringLiteral("insert_item.bmp"), QStringLiteral("insert_item_mask.bmp"),
                        6, 25);
  if (cursor == nullptr)
    cursor = new QCursor(myDefaultCursor);
  myAddItemCursors.insert(type, cursor);
  return cursor;
}

QCursor *FWEMapViewEditableModeManager::findCursor()
{
  if (isActive(ADD_ITEM_MODE))
  {
    if (!myActiveType.isNull())
      return addItemCursor(myActiveType);
  }
  else
  {
    if (isActive(ERASE_POINTS_MODE) && myEraseCursor != nullptr)
      return myEraseCursor;
    if (isActive(GOAL_PICK_MODE) && myGoalPickCursor != nullptr)
      return myGoalPickCursor;
  }
  return FWEMapViewModeManager::findCursor();
}

void FWEMapViewEditableModeManager::setActiveSubType(QString parentType, QString subType,
                                                     bool isSetOnlyIfParentActive)
{
  if (!KXQ_ASSERT_TEXT(!parentType.isEmpty(), "!KxQ::isStringEmpty(parentType)", UNIT))
    return;
  if (isSetOnlyIfParentActive)
  {
    if (!myActiveType.isEmpty() && myActiveType != parentType)
      return;
    if (myActiveType.isEmpty())
      myActiveType = parentType;
  }
  SubTypeInfo &info = mySubTypeInfo[parentType];
  if (info.activeSubType == subType)
    return;
  info.activeSubType = subType;
  if (isActive(ADD_ITEM_MODE) && myActiveType == parentType)
  {
    deactivate(ADD_ITEM_MODE, parentType);
    activate(ADD_ITEM_MODE, parentType);
  }
}

void FWEMapViewEditableModeManager::setEraserSize(int globalDimension)
{
  if (auto *eraser = qobject_cast<FWEMapViewMouseEraseHandler *>(myHandlers[ERASE].data()))
    eraser->setEraserSize(globalDimension);
}

void FWEMapViewEditableModeManager::resetAddItemHandlers()
{
  for (const QPointer<KxQMapViewMouseHandler> &handler : myAddItemHandlers)
    delete handler.data();
  myAddItemHandlers.clear();
  myActiveAddItemHandler.clear();
}
