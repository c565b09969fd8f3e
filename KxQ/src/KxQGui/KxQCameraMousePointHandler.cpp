#include "KxQGui/KxQCameraMousePointHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQVideoWindow.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

namespace
{
const char *UNIT = "KxQGui/KxQCameraMousePointHandler";
} // namespace

KxQCameraMousePointHandler::KxQCameraMousePointHandler(KxQVideoWindow *videoWindow, int button,
                                                       int modifiers)
    : KxQCameraMouseHandler(videoWindow, button, modifiers, false), myIsEnabled(true),
      myIsPressed(false)
{
}

KxQCameraMousePointHandler::~KxQCameraMousePointHandler() = default;

bool KxQCameraMousePointHandler::isEnabled()
{
  return myIsEnabled;
}

void KxQCameraMousePointHandler::setEnabled(bool isEnabled)
{
  myIsEnabled = isEnabled;
  myIsPressed = false;
}

void KxQCameraMousePointHandler::handleMousePressed(QPoint, int state, int button)
{
  if (myIsEnabled && isModifiers(state) && button == myButton)
    myIsPressed = true;
}

void KxQCameraMousePointHandler::handleMouseReleased(QPoint pt, int, int button)
{
  if (!myIsEnabled)
    return;
  KxQVideoWindow *w = myVideoWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(w != nullptr && w->videoData() != nullptr,
                       "myVideoWindowPtr && (myVideoWindowPtr->videoData() != NULL)", UNIT))
    return;
  KxQRobotCommander *cmdr = KxQRobotCommander::getIt(w->robotId());
  if (!KXQ_ASSERT_TEXT(cmdr != nullptr, "cmdr != NULL", UNIT))
    return;
  if (button != myButton || !myIsPressed)
    return;
  myIsPressed = false;
  const double width = w->width();
  const double height = w->height();
  const double x = (pt.x() - width * 0.5) / (width * 0.5) * 100;
  const double y = (pt.y() - height * 0.5) / (height * 0.5) * 100;
  cmdr->sendCameraCommand(KxQRobotCommands::SET_CAMERA_PERCENT, w->cameraName(), x, y, 0);
}
