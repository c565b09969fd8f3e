#include "FWEMap/FWEMapViewMouseItemFocusHandler.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEMapCoordItemDecorator.h"
#include "FWEMap/FWEMapView.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "FWEMap/FWEMapViewMouseItemPickHandler.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewMouseItemFocusHandler";

bool isFocusSelectAllowed()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr && mainWindow->canSelect();
}

bool isFocusMoveDataItems()
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  return mainWindow != nullptr && mainWindow->userPrefs() != nullptr &&
         mainWindow->userPrefs()->isMoveDataItems();
}

// Resize cursor by 45 degree sector and handle parity (even, odd).
const int RESIZE_CURSORS[4][2] = {{Qt::SizeFDiagCursor, Qt::SizeBDiagCursor},
                                  {Qt::SizeHorCursor, Qt::SizeVerCursor},
                                  {Qt::SizeBDiagCursor, Qt::SizeFDiagCursor},
                                  {Qt::SizeVerCursor, Qt::SizeHorCursor}};
} // namespace

FWEMapViewMouseItemFocusHandler::FWEMapViewMouseItemFocusHandler(
    FWEMapViewEditableModeManager *modeManager, KxQMapViewWidget *view, bool isSelectModeOnly,
    QObject *parent, const char *name)
    : KxQMapViewMouseItemFocusHandler(view, parent, name), myViewPtr(view), myModeMgr(modeManager),
      myMap(view != nullptr ? view->map() : nullptr), myIsSelectModeOnly(isSelectModeOnly),
      myIsSelectModeActive(false), mySelectedCount(0), myCursorKind(CURSOR_DEFAULT), myLastState(0),
      myLastButtons(0), myIsPressed(false), myHasLastPoint(false)
{
  if (!KXQ_ASSERT_TEXT(modeManager != nullptr && !myMap.isNull(),
                       "(myModeMgr != NULL) && (myMap != NULL)", UNIT))
    return;
  if (isSelectModeOnly)
  {
    connect(modeManager, &FWEMapViewModeManager::selectModeChanged, this,
            &FWEMapViewMouseItemFocusHandler::handleSelectModeChanged);
    myIsSelectModeActive = modeManager->isActive(FWEMapViewModeManager::SELECT_MODE);
    myCursorKind = CURSOR_DEFAULT;
    evaluate(false);
  }
}

FWEMapViewMouseItemFocusHandler::~FWEMapViewMouseItemFocusHandler() = default;

void FWEMapViewMouseItemFocusHandler::connectToView(KxQMapView *view)
{
  KxQMapViewMouseItemFocusHandler::connectToView(view);
  if (!myMap.isNull())
    connect(myMap.data(), &KxQMap::selectionChanged, this,
            &FWEMapViewMouseItemFocusHandler::handleSelectionChanged, Qt::UniqueConnection);
  handleSelectionChanged();
}

void FWEMapViewMouseItemFocusHandler::disconnectFromView(KxQMapView *view)
{
  if (!myMap.isNull())
    disconnect(myMap.data(), &KxQMap::selectionChanged, this,
               &FWEMapViewMouseItemFocusHandler::handleSelectionChanged);
  if (!myFollowedSubject.isNull())
    disconnect(myFollowedSubject.data(), nullptr, this, nullptr);
  myFollowedSubject.clear();
  if (view != nullptr)
    view->setFocusItem(nullptr);
  KxQMapViewMouseItemFocusHandler::disconnectFromView(view);
}

void FWEMapViewMouseItemFocusHandler::handleMousePressed(const QPoint &, int, int)
{
  myIsPressed = true;
}

void FWEMapViewMouseItemFocusHandler::handleMouseReleased(const QPoint &, int, int)
{
  myIsPressed = false;
  evaluate(false);
}

void FWEMapViewMouseItemFocusHandler::handleMouseMoved(const QPoint &pt, int state, int buttons)
{
  myLastPoint = pt;
  myLastState = state;
  myLastButtons = buttons;
  myHasLastPoint = true;
  evaluate(false);
}

void FWEMapViewMouseItemFocusHandler::handleMouseLeft()
{
  myIsPressed = false;
  if ((myIsSelectModeOnly && !myIsSelectModeActive) || myCursorKind == CURSOR_DEFAULT)
    return;
  if (!myViewPtr.isNull())
    myViewPtr->setCursor(Qt::ArrowCursor);
  myCursorKind = CURSOR_DEFAULT;
}

void FWEMapViewMouseItemFocusHandler::handleSelectModeChanged(bool isActive)
{
  myIsSelectModeActive = isActive;
  if (isActive)
    myCursorKind = CURSOR_DEFAULT;
  evaluate(false);
}

void FWEMapViewMouseItemFocusHandler::handleSelectionChanged()
{
  if (!KXQ_ASSERT_TEXT(!myViewPtr.isNull() && !myMap.isNull(), "(myMapViewPtr) && (myMap != NULL)",
                       UNIT))
  {
    mySelectedCount = 0;
    return;
  }
  mySelectedCount = myMap->selectedCount();
  if (!myFollowedSubject.isNull())
    disconnect(myFollowedSubject.data(), nullptr, this, nullptr);
  myFollowedSubject.clear();
  if (mySelectedCount == 1)
  {
    const QList<KxQCoordDataSubject *> subjects = myMap->selectedSubjects();
    if (!subjects.isEmpty() && subjects.first() != nullptr)
    {
      myFollowedSubject = subjects.first();
      connect(myFollowedSubject.data(), &KxQCoordDataSubject::rotationChanged, this,
              &FWEMapViewMouseItemFocusHandler::redoHandleMouseMoved);
    }
  }
  evaluate(false);
}

void FWEMapViewMouseItemFocusHandler::redoHandleMouseMoved()
{
  if (myCursorKind != CURSOR_ROTATE)
    evaluate(true);
}

void FWEMapViewMouseItemFocusHandler::evaluate(bool isPressedIgnored)
{
  if (!myHasLastPoint || myViewPtr.isNull())
    return;
  if (myIsSelectModeOnly)
  {
    if (!isFocusSelectAllowed())
      return;
    KxQMapViewMouseItemFocusHandler::handleMouseMoved(myLastPoint, myLastState, myLastButtons);
  }
  if ((myIsSelectModeOnly && !myIsSelectModeActive) || (myIsPressed && !isPressedIgnored))
    return;
  const int kind = findCursorKind();
  if (kind != myCursorKind)
    applyCursor(kind);
}

int FWEMapViewMouseItemFocusHandler::findCursorKind()
{
  KxQMapViewWidget *view = myViewPtr.data();
  if (myMap.isNull() || myMap->selectedCount() == 0)
    return CURSOR_DEFAULT;
  const KxQDoubleRect square = FWEMapViewMouseItemPickHandler::hitSquare(view, myLastPoint, 2.0);
  if (auto *fweView = qobject_cast<FWEMapView *>(view))
    for (FWEMapCoordItemDecorator *decorator : fweView->decorators())
    {
      if (decorator == nullptr || !decorator->isVisible() || !decorator->intersects(square))
        continue;
      if (!isFocusSelectAllowed())
        return CURSOR_DEFAULT;
      const int handle = decorator->activeHandle();
      if (handle == 0)
        return CURSOR_ROTATE;
      if (handle < 0)
        return CURSOR_DEFAULT;
      if (decorator->handleCount() <= 2)
        return Qt::CrossCursor;
      const int angle = int(view->rotation() + decorator->itemRotation()) + 720;
      const int sector = (((angle % 360) + 22) / 45) % 4;
      return RESIZE_CURSORS[sector][handle % 2];
    }
  for (KxQMapCoordItem *item : myMap->selectedItems())
  {
    if (item == nullptr || !item->intersects(square, view))
      continue;
    bool isData = false;
    if (item->subject() != nullptr && myMap->mapData() != nullptr &&
        myMap->mapData()->prototypeMgr() != nullptr)
      isData = myMap->mapData()->prototypeMgr()->isMapDataItem(item->subject()->type());
    if (isData && !isFocusMoveDataItems() && (myLastState & Qt::ControlModifier) == 0)
      return CURSOR_DEFAULT;
    return isFocusSelectAllowed() ? int(Qt::SizeAllCursor) : int(CURSOR_DEFAULT);
  }
  return CURSOR_DEFAULT;
}

void FWEMapViewMouseItemFocusHandler::applyCursor(int kind)
{
  myCursorKind = kind;
  if (myViewPtr.isNull())
    return;
  QCursor *cursor = nullptr;
  if (kind == CURSOR_DEFAULT)
    cursor = myModeMgr.isNull() ? nullptr : myModeMgr->currentCursor();
  else if (kind == CURSOR_ROTATE)
    cursor = myModeMgr.isNull() ? nullptr : myModeMgr->rotateCursor();
  else
  {
    myViewPtr->setCursor(QCursor(Qt::CursorShape(kind)));
    return;
  }
  myViewPtr->setCursor(cursor != nullptr ? *cursor : QCursor(Qt::ArrowCursor));
}
