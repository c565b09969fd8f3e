#include "KxQGui/KxQCameraWheelZoomHandler.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQVideoWindow.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QTimer>
#include <QtDebug>

#include <cstdlib>

namespace
{
const char *UNIT = "KxQGui/KxQCameraWheelZoomHandler";
} // namespace

KxQCameraWheelZoomHandler::KxQCameraWheelZoomHandler(KxQVideoWindow *videoWindow, int modifiers)
    : QObject(videoWindow), myVideoWindowPtr(videoWindow), myModifiers(modifiers),
      myTimer(new QTimer(this)), myTotalDelta(0)
{
  myTimer->setObjectName(QStringLiteral("KxQCameraWheelZoomHandlerTimer"));
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
}

KxQCameraWheelZoomHandler::~KxQCameraWheelZoomHandler() = default;

void KxQCameraWheelZoomHandler::handleWheeled(QPoint, int state, int delta)
{
  if (state != myModifiers)
    return;
  const int notches = delta / 120;
  const int sign = delta < 0 ? -1 : 1;
  myTotalDelta += sign * notches * notches * 120;
  if (std::abs(myTotalDelta) <= MAX_PENDING_DELTA)
  {
    myTimer->setSingleShot(true);
    myTimer->start(QUIET_MSECS);
  }
  else
  {
    myTimer->stop();
    handleTimeout();
  }
}

void KxQCameraWheelZoomHandler::handleTimeout()
{
  KxQVideoWindow *w = myVideoWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(w != nullptr, "myVideoWindowPtr", UNIT))
    return;
  if (!w->hasFocus())
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(w->robotId());
  KxQRobotCommander *commander = KxQRobotCommander::getIt(w->robotId());
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr && commander != nullptr,
                       "(toolkit != NULL) && (commander != NULL)", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(
          commander->isCameraCommandAvailable(KxQRobotCommands::DRIVE_CAMERA, w->cameraName()),
          "commander->isCameraCommandAvailable(KxQRobotCommands::DRIVE_CAMERA, "
          "myVideoWindowPtr->cameraName())",
          UNIT))
    return;
  qDebug("KxQCameraWheelZoomHandler::handleTimeout() myTotalDelta = %d", myTotalDelta);
  commander->sendCameraCommand(KxQRobotCommands::DRIVE_CAMERA, w->cameraName(), 0, 0,
                               myTotalDelta * 0.01);
  myTotalDelta = 0;
}
