#ifndef KXMATH_H
#define KXMATH_H

namespace KxMath
{
/// Wraps an angle in degrees into (-180, 180]: 540 gives 180, -180 gives
/// 180, 725.5 gives 5.5. NaN and infinities come back unchanged.
double wrapDegrees(double th);
} // namespace KxMath

#endif // KXMATH_H
