#include "KxQGui/KxQVideoKeyToggleAxisHandler.h"

#include "KxQGui/KxQVideoWindow.h"

KxQVideoKeyToggleAxisHandler::KxQVideoKeyToggleAxisHandler(KxQVideoWindow *videoWindow, int key,
                                                           int state, int stateMask)
    : QObject(videoWindow), myVideoWindowPtr(videoWindow), myKey(key), myState(state),
      myStateMask(stateMask)
{
}

KxQVideoKeyToggleAxisHandler::~KxQVideoKeyToggleAxisHandler() = default;

void KxQVideoKeyToggleAxisHandler::handleKeyPressed(const QString &, int state, int key)
{
  KxQVideoWindow *w = myVideoWindowPtr.data();
  if (w != nullptr && key == myKey && (state & myStateMask) == myState)
    w->setAxesShown(!w->isAxesShown());
}
