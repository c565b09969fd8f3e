#include "base/KxMath.h"

#include <cmath>

double KxMath::wrapDegrees(double th)
{
  if (!std::isfinite(th))
    return th;
  // Whole turns of the truncated value; beyond the int range the same
  // reduction is done in floating point.
  if (th >= 360)
  {
    if (th < 2147483648.0)
      th -= 360.0 * (static_cast<int>(th) / 360);
    else
      th = std::fmod(th, 360.0);
  }
  if (th < -360)
  {
    if (th > -2147483649.0)
      th += 360.0 * (static_cast<int>(th) / -360);
    else
      th = std::fmod(th, 360.0);
  }
  if (th <= -180)
  {
    th += 180;
    th += 180;
  }
  if (th > 180)
  {
    th -= 180;
    th -= 180;
  }
  return th;
}
