#include "KxQGui/KxQCameraMouseHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQVideoWindow.h"

namespace
{
const char *UNIT = "KxQGui/KxQCameraMouseHandler";
} // namespace

KxQCameraMouseHandler::KxQCameraMouseHandler(KxQVideoWindow *videoWindow, int button, int modifiers,
                                             bool isFollowingMoves)
    : QObject(nullptr), myVideoWindowPtr(videoWindow), myButton(button), myModifiers(modifiers),
      myIsFollowingMoves(isFollowingMoves)
{
}

KxQCameraMouseHandler::~KxQCameraMouseHandler() = default;

void KxQCameraMouseHandler::forwardMousePressed(QObject *, QPoint pt, int state, int button)
{
  handleMousePressed(pt, state, button);
}

void KxQCameraMouseHandler::forwardMouseReleased(QObject *, QPoint pt, int state, int button)
{
  handleMouseReleased(pt, state, button);
}

void KxQCameraMouseHandler::forwardMouseMoved(QObject *, QPoint pt, int state, int buttons)
{
  handleMouseMoved(pt, state, buttons);
}

void KxQCameraMouseHandler::handleMouseMoved(QPoint, int, int) {}

void KxQCameraMouseHandler::connectToVideo()
{
  if (!KXQ_ASSERT_TEXT(!myVideoWindowPtr.isNull(), "myVideoWindowPtr", UNIT))
    return;
  KxQVideoWindow *w = myVideoWindowPtr.data();
  connect(w, SIGNAL(mousePressed(QPoint, int, int)), this,
          SLOT(handleMousePressed(QPoint, int, int)), Qt::UniqueConnection);
  connect(w, SIGNAL(mouseReleased(QPoint, int, int)), this,
          SLOT(handleMouseReleased(QPoint, int, int)), Qt::UniqueConnection);
  if (myIsFollowingMoves)
    connect(w, SIGNAL(mouseMoved(QPoint, int, int)), this, SLOT(handleMouseMoved(QPoint, int, int)),
            Qt::UniqueConnection);
}

void KxQCameraMouseHandler::disconnectFromVideo()
{
  if (!KXQ_ASSERT_TEXT(!myVideoWindowPtr.isNull(), "myVideoWindowPtr", UNIT))
    return;
  KxQVideoWindow *w = myVideoWindowPtr.data();
  disconnect(w, SIGNAL(mousePressed(QPoint, int, int)), this,
             SLOT(handleMousePressed(QPoint, int, int)));
  disconnect(w, SIGNAL(mouseReleased(QPoint, int, int)), this,
             SLOT(handleMouseReleased(QPoint, int, int)));
  if (myIsFollowingMoves)
    disconnect(w, SIGNAL(mouseMoved(QPoint, int, int)), this,
               SLOT(handleMouseMoved(QPoint, int, int)));
}
