#include "KxQMap/KxQMapViewMouseSetItemHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"
#include "KxQMap/KxQMapItemEditorUserPrefs.h"
#include "KxQMap/KxQMapView.h"

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewMouseSetItemHandler";
} // namespace

KxQMapViewMouseSetItemHandler::KxQMapViewMouseSetItemHandler(KxQMapView *view, int button,
                                                             int modifiers, QObject *parent,
                                                             const char *name)
    : KxQMapViewMouseHandler(parent, name),
      myMapViewObjectPtr(view != nullptr ? view->toQObject() : nullptr), myButton(button),
      myModifiers(modifiers), myIsPlacing(false), myHasLeft(false), myUpdater(nullptr)
{
}

KxQMapViewMouseSetItemHandler::~KxQMapViewMouseSetItemHandler() = default;

KxQMapView *KxQMapViewMouseSetItemHandler::mapView()
{
  return dynamic_cast<KxQMapView *>(myMapViewObjectPtr.data());
}

KxQMapItem *KxQMapViewMouseSetItemHandler::markItem()
{
  return myUpdater != nullptr ? qobject_cast<KxQMapItem *>(myUpdater->item()) : nullptr;
}

QPointF KxQMapViewMouseSetItemHandler::pressPointToMap(const QPoint &pt)
{
  KxQMapView *view = mapView();
  return view != nullptr ? view->screenPointToMap(QPointF(pt)) : QPointF();
}

QPointF KxQMapViewMouseSetItemHandler::releasePointToMap(const QPoint &pt)
{
  return pressPointToMap(pt);
}

bool KxQMapViewMouseSetItemHandler::acceptsButton(int state, int button)
{
  return button == myButton && state == myModifiers;
}

void KxQMapViewMouseSetItemHandler::setUpdater(KxQMapCoordItemUpdater *updater)
{
  myUpdater = updater;
}

bool KxQMapViewMouseSetItemHandler::cancelMark(KxQMapItem *item)
{
  if (item != nullptr)
    item->setVisible(false);
  return true;
}

void KxQMapViewMouseSetItemHandler::setMarkState(KxQMapItem *item, int state)
{
  auto *mark = qobject_cast<KxQMapCoordItem *>(item);
  auto *editor = myUpdater != nullptr ? myUpdater->editorPrefs() : nullptr;
  if (mark == nullptr || mark->prefs() == nullptr || editor == nullptr)
    return;
  if (mark->prefs() == editor)
    editor->setCurrentState(state);
  else if (KxQMapItemUserPrefs *look = editor->itemPrefs(state))
    mark->prefs()->setPrefs(look);
}

void KxQMapViewMouseSetItemHandler::handleMousePressed(const QPoint &pt, int state, int button)
{
  if (!acceptsButton(state, button))
    return;
  if (!KXQ_ASSERT_TEXT(myMapViewObjectPtr && myUpdater != nullptr,
                       "(myMapViewObjectPtr) && (myUpdater != NULL)", UNIT))
    return;
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(view->map() != nullptr, "mapView->map() != NULL", UNIT))
    return;
  KxQMapItem *mark = markItem();
  if (!KXQ_ASSERT_TEXT(mark != nullptr, "mapItem != NULL", UNIT))
    return;
  if (button != myButton)
    return;
  myPressPixel = pt;
  myIsPlacing = true;
  myPressPoint = pressPointToMap(pt);
  setMarkState(mark, 1);
  myUpdater->beginUpdate(myPressPoint, view->zoom());
  mark->setVisible(true);
  mark->update();
}

void KxQMapViewMouseSetItemHandler::handleMouseReleased(const QPoint &pt, int state, int)
{
  updateMark(pt, state, myButton, true);
}

void KxQMapViewMouseSetItemHandler::handleMouseMoved(const QPoint &pt, int state, int)
{
  updateMark(pt, state, myButton, false);
}

void KxQMapViewMouseSetItemHandler::handleMouseClicked(const QPoint &, int, int) {}

void KxQMapViewMouseSetItemHandler::handleMouseDoubleClicked(const QPoint &, int, int) {}

void KxQMapViewMouseSetItemHandler::updateMark(const QPoint &pt, int, int, bool isRelease)
{
  if (!myIsPlacing)
    return;
  if (!KXQ_ASSERT_TEXT(myMapViewObjectPtr, "myMapViewObjectPtr", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(myUpdater != nullptr, "myUpdater != NULL", UNIT))
    return;
  KxQMapItem *mark = markItem();
  if (!KXQ_ASSERT_TEXT(mark != nullptr, "mapItemPtr", UNIT))
    return;
  KxQMapView *view = mapView();
  if (view == nullptr)
    return;
  bool result = false;
  if (view->screenRect().contains(QPointF(pt)))
  {
    if (myHasLeft)
    {
      myHasLeft = false;
      setMarkState(mark, 1);
    }
    if (!isRelease)
    {
      myUpdater->continueUpdate(view->screenPointToMap(QPointF(pt)), view->zoom());
      mark->update();
      return;
    }
    myHasLeft = false;
    myUpdater->continueUpdate(releasePointToMap(pt), view->zoom());
    mark->update();
    result = completeMark(mark);
    myIsPlacing = false;
  }
  else
  {
    if (!isRelease)
    {
      myHasLeft = true;
      setMarkState(mark, 2);
      mark->update();
      return;
    }
    cancelMark(mark);
    mark->update();
    result = false;
  }
  myUpdater->endUpdate();
  myIsPlacing = false;
  myHasLeft = false;
  setMarkState(mark, 0);
  mark->update();
  emit markCompleted(result);
}

void KxQMapViewMouseSetItemHandler::handleMouseLeft()
{
  if (!KXQ_ASSERT_TEXT(myUpdater != nullptr, "myUpdater != NULL", UNIT))
    return;
  KxQMapItem *mark = markItem();
  if (!KXQ_ASSERT_TEXT(mark != nullptr, "mapItem != NULL", UNIT))
    return;
  if (!myIsPlacing)
    return;
  myHasLeft = true;
  setMarkState(mark, 2);
  mark->update();
}

void KxQMapViewMouseSetItemHandler::clearMapSelection(int button, bool isClearFocus)
{
  KxQMapView *view = mapView();
  if (!KXQ_ASSERT_TEXT(view != nullptr && view->map() != nullptr,
                       "(mapView()) && (mapView()->map())", UNIT))
    return;
  if (button != myButton)
    return;
  view->map()->clearSelection(true);
  if (isClearFocus)
    view->setFocusItem(nullptr);
}
