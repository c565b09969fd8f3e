#ifndef KXTIME_H
#define KXTIME_H

#include <cstdint>

/// A time stamp from the monotonic millisecond clock. Only differences
/// between two stamps of the same process mean anything. The clock is read
/// as a 64-bit count, so differences stay right however long the system
/// has been up.
class KxTime
{
public:
  /// Sets itself to now.
  KxTime();
  virtual ~KxTime();
  KxTime(const KxTime &other) = default;
  KxTime &operator=(const KxTime &other) = default;

  /// Sets the stamp from the clock.
  void setToNow();
  /// Sets the stamp as setToNow does when the clock reads clockMs.
  void setToClock(int64_t clockMs);
  /// Milliseconds from this stamp to now, clamped to
  /// -2147483647 .. 2147483647.
  int elapsedMsec() const;
  /// Milliseconds from this stamp to later, clamped the same way.
  int elapsedMsec(const KxTime &later) const;
  /// Moves the stamp by ms milliseconds (negative moves it back); used to
  /// make deadlines.
  void addMSec(int64_t ms);

  int64_t getSec() const { return mySec; }
  int64_t getMSec() const { return myMSec; }
  void setSec(int64_t sec) { mySec = sec; }
  void setMSec(int64_t msec) { myMSec = msec; }

  /// The clock the stamps are taken from, in milliseconds.
  static int64_t clockNow();

protected:
  int64_t mySec;
  int64_t myMSec;
};

#endif // KXTIME_H
