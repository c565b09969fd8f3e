#include "KxQGui/KxQCameraMousePanTiltHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQVideoWindow.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <cstdlib>

namespace
{
const char *UNIT = "KxQGui/KxQCameraMousePanTiltHandler";
} // namespace

KxQCameraMousePanTiltHandler::KxQCameraMousePanTiltHandler(KxQVideoWindow *videoWindow, int button,
                                                           int modifiers)
    : KxQCameraMouseHandler(videoWindow, button, modifiers, true), myIsDragging(false),
      myLastPos(0, 0), myThreshold(THRESHOLD)
{
}

KxQCameraMousePanTiltHandler::~KxQCameraMousePanTiltHandler() = default;

void KxQCameraMousePanTiltHandler::handleMousePressed(QPoint pt, int state, int button)
{
  if (!isModifiers(state) || button != myButton)
    return;
  myIsDragging = true;
  myLastPos = pt;
}

void KxQCameraMousePanTiltHandler::handleMouseMoved(QPoint pt, int, int buttons)
{
  if (!myIsDragging)
    return;
  KxQVideoWindow *w = myVideoWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(w != nullptr, "myVideoWindowPtr", UNIT))
    return;
  if (buttons != myButton)
    return;
  KxQRobotCommander *cmdr = KxQRobotCommander::getIt(w->robotId());
  if (!KXQ_ASSERT_TEXT(cmdr != nullptr, "cmdr != NULL", UNIT))
    return;
  const int dx = pt.x() - myLastPos.x();
  const int dy = pt.y() - myLastPos.y();
  if (std::abs(dx) <= myThreshold && std::abs(dy) <= myThreshold)
    return;
  const double width = w->width();
  const double height = w->height();
  const QPoint c = w->rect().center();
  const double x = ((c.x() - dx) - width * 0.5) / (width * 0.5) * 100;
  const double y = ((c.y() - dy) - height * 0.5) / (height * 0.5) * 100;
  cmdr->sendCameraCommand(KxQRobotCommands::SET_CAMERA_PERCENT, w->cameraName(), x, y, 0);
  myLastPos = pt;
}

void KxQCameraMousePanTiltHandler::handleMouseReleased(QPoint pt, int, int button)
{
  if (!myIsDragging)
    return;
  const int saved = myThreshold;
  myThreshold = 0;
  handleMouseMoved(pt, 0, button);
  myThreshold = saved;
  myIsDragging = false;
}
