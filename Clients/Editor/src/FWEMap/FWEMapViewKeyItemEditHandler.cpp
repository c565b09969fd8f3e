#include "FWEMap/FWEMapViewKeyItemEditHandler.h"

#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapView.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewKeyItemEditHandler";
}

FWEMapViewKeyItemEditHandler::FWEMapViewKeyItemEditHandler(FWEEditMapWindow *window, int key,
                                                           int state)
    : KxQMapViewKeyHandler(nullptr, "KeyItemEditHandler"), myMapWindowPtr(window), myKey(key),
      myState(state)
{
}

FWEMapViewKeyItemEditHandler::~FWEMapViewKeyItemEditHandler() = default;

void FWEMapViewKeyItemEditHandler::handleKeyPressed(const QString &, int state, int key)
{
  if (key != myKey || state != myState)
    return;
  FWEEditMapWindow *window = myMapWindowPtr.data();
  if (!KXQ_ASSERT_TEXT((window != NULL) && (window->mapView() != NULL) &&
                           (window->mapView()->map() != NULL),
                       "(myMapWindowPtr) && (myMapWindowPtr->mapView() != NULL) && "
                       "(myMapWindowPtr->mapView()->map() != NULL)",
                       UNIT))
    return;
  KxQMapView *view = window->mapView();
  const QList<KxQCoordDataSubject *> subjects = view->map()->selectedSubjects();
  if (subjects.isEmpty() || subjects.first() == nullptr)
    return;
  FWEEditDialogMapItem *dialog = window->editItemDialog();
  if (dialog == nullptr)
    return;
  const bool isEditAllowed = window->canDraw();
  if (dialog->isVisible() && dialog->subject() == subjects.first())
    return;
  // The view keeps no press point of its own: the pointer's last place.
  const QPointF point = view->screenPointToMap(QPointF(view->lastHoverPoint()));
  dialog->editItem(subjects.first(), point, isEditAllowed);
}
