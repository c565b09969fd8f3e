#include "FWEMap/FWEMapViewKeyItemDeleteHandler.h"

#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapViewWidget.h"

namespace
{
const char *UNIT = "..\\src\\FWEMap\\FWEMapViewKeyItemDeleteHandler";
}

FWEMapViewKeyItemDeleteHandler::FWEMapViewKeyItemDeleteHandler(FWEEditMapWindow *window,
                                                               KxQMapViewWidget *view, int key,
                                                               int state)
    : KxQMapViewKeyHandler(nullptr, "KeyItemDeleteHandler"), myMapWindow(window),
      myMapViewPtr(view), myKey(key), myState(state)
{
}

FWEMapViewKeyItemDeleteHandler::~FWEMapViewKeyItemDeleteHandler() = default;

void FWEMapViewKeyItemDeleteHandler::handleKeyPressed(const QString &, int state, int key)
{
  if (key != myKey || state != myState)
    return;
  if (!KXQ_ASSERT_TEXT(myMapWindow != NULL, "myMapWindow != NULL", UNIT))
    return;
  myMapWindow->handleCut();
}
