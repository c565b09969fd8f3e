#ifndef KXQCAMERAJOYSTICK_H
#define KXQCAMERAJOYSTICK_H

#include "KxQGui/KxQModalJoystick.h"
#include "KxQRobot/KxQHasCameraName.h"

/// A joystick mode that moves one camera, named by its camera name.
class KxQCameraJoystick : public KxQModalJoystick, public KxQHasCameraName
{
};

#endif // KXQCAMERAJOYSTICK_H
