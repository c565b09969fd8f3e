#include "FWEMap/FWEMapViewKeyItemDeselectHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewKeyItemDeselectHandler";
}

FWEMapViewKeyItemDeselectHandler::FWEMapViewKeyItemDeselectHandler(KxQMapViewWidget *view, int key,
                                                                   int state)
    : KxQMapViewKeyHandler(nullptr, "KeyItemDeselectHandler"), myMapViewPtr(view), myKey(key),
      myState(state)
{
}

FWEMapViewKeyItemDeselectHandler::~FWEMapViewKeyItemDeselectHandler() = default;

void FWEMapViewKeyItemDeselectHandler::handleKeyPressed(const QString &, int state, int key)
{
  if (key != myKey || state != myState)
    return;
  if (!KXQ_ASSERT_TEXT((!myMapViewPtr.isNull()) && (myMapViewPtr->map() != NULL),
                       "(myMapViewPtr) && (myMapViewPtr->map() != NULL)", UNIT))
    return;
  myMapViewPtr->map()->clearSelection(true);
}
