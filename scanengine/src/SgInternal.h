#ifndef SCANENGINE_SGINTERNAL_H
#define SCANENGINE_SGINTERNAL_H

// Helpers shared by the engine's sources (not part of its interface).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/KxAtomicFile.h"

#include "scanengine/Scan.h"
#include "scanengine/SgRuntime.h"

namespace sg
{

/// A growing array in engine memory; freed when it goes.
template <class T>
class Buffer
{
public:
  Buffer() = default;
  ~Buffer() { Sgfree(myData); }
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;

  /// Makes room for at least n elements; false when out of memory.
  bool reserve(size_t n)
  {
    if (n <= myRoom)
      return true;
    size_t room = myRoom < 16 ? 16 : myRoom;
    while (room < n)
      room *= 2;
    if (room > SIZE_MAX / sizeof(T))
      return false;
    T *grown = static_cast<T *>(Sgrealloc(myData, room * sizeof(T)));
    if (grown == nullptr)
      return false;
    myData = grown;
    myRoom = room;
    return true;
  }
  bool push(const T &value)
  {
    if (!reserve(mySize + 1))
      return false;
    myData[mySize++] = value;
    return true;
  }
  T *data() { return myData; }
  const T *data() const { return myData; }
  size_t size() const { return mySize; }
  void clear() { mySize = 0; }
  void resize(size_t n) { mySize = n; } // n within what reserve gave
  T &operator[](size_t i) { return myData[i]; }
  const T &operator[](size_t i) const { return myData[i]; }
  /// Hands the block over to the caller (who frees it with Sgfree).
  T *release()
  {
    T *d = myData;
    myData = nullptr;
    myRoom = mySize = 0;
    return d;
  }

private:
  T *myData = nullptr;
  size_t myRoom = 0;
  size_t mySize = 0;
};

/// Reads one whole line (line end included, however long) into a buffer of
/// engine memory that grows as needed (`room` bytes), terminated by a zero;
/// `length` is its byte count (it may hold zero bytes). False at the end of
/// the file with nothing read, or when out of memory (then `outOfMemory` is
/// set).
bool readLine(FILE *stream, char *&buffer, size_t &room, size_t &length, bool &outOfMemory);

/// A file written in place of its target through the project's one saver
/// (a private temporary file in the target's folder, renamed over the target
/// when everything was written); "-" writes to the standard output. An
/// uncommitted save is abandoned when the object goes, leaving the target as
/// it was.
struct SaveFile
{
  FILE *stream = nullptr;
  std::string path; // as given
  std::unique_ptr<KxAtomicFile> atomic;
};
/// Opens; false on failure, reported as "Unable to open '%s': %s\n" or,
/// with a label, as perror(label) does.
bool saveOpen(SaveFile &file, const char *path, const char *failLabel = nullptr);
/// Checks every write, closes and renames; false with "Error closing '%s':
/// %s\n" on failure, and the target is left as it was.
bool saveClose(SaveFile &file);
/// Abandons the save: the target stays as it was.
void saveAbort(SaveFile &file);

/// The ten-character prefix of SgTimedPrintf for a clock reading in
/// milliseconds: "%8.3f: " when it differs from the last one printed, ten
/// blanks otherwise. Remembers it.
std::string timedPrefix(int64_t msec);

/// The global scan counter: the current value, then one on.
uint32_t nextScanId();

/// Double -> int conversions that cannot overflow.
int clampToInt(double v);
int16_t clampToInt16(double v);

/// Positive infinity, where a search for the smallest value starts.
const double INF = std::numeric_limits<double>::infinity();
const double RAD2DEG = 180 / M_PI;

inline double sq(double v)
{
  return v * v;
}

inline bool startsWith(const char *text, const char *prefix)
{
  return strncmp(text, prefix, strlen(prefix)) == 0;
}

/// The line up to its first CR or LF, for messages.
inline std::string shown(const char *line)
{
  return std::string(line, strcspn(line, "\r\n"));
}

/// Whether the line functions of this thread try every line (or pair of
/// lines) instead of the neighbours their cell index gives: the plain walk,
/// which tests compare the indexed results with.
bool lineWalk();
/// Makes the line functions of this thread walk while it lives.
class LineWalkScope
{
public:
  LineWalkScope();
  ~LineWalkScope();
  LineWalkScope(const LineWalkScope &) = delete;
  LineWalkScope &operator=(const LineWalkScope &) = delete;

private:
  bool myBefore;
};

/// The segments of a scan as the projection filter groups its points (runs
/// within 200 mm of their first point): what does not depend on where the
/// scan is seen from, made once for every viewpoint.
struct FilterShape
{
  struct Run
  {
    double x; // mean position
    double y;
    double toNext2; // squared distance to the next run (the last's: to the first)
    double toNext;  // the distance itself; below 0 until worked out
    int first;      // points
    int last;
  };
  std::vector<Run> runs;
  // The neighbours of each run that decide whether it is seen from behind
  // (-1, -1 for none), made when first needed.
  std::vector<std::pair<int, int>> behind;
  bool behindReady = false;
};
/// The shape of the scan's points as they lie now; false when out of memory.
bool filterShapeOf(const Scan *scan, FilterShape &shape);
/// The projection filter of `scan` (left as it is) with the shapes of it and
/// of `frame` (may be null); as projectionFilterInto, but with `stopOver`
/// the marking stops once the scan cannot be filtered, and the fraction
/// returned is then only known to be above maxRatio.
double projectionFilterShaped(const Scan *scan, FilterShape &shape, double vx, double vy,
                              const Scan *frame, FilterShape *frameShape, double maxRatio,
                              Scan *out, bool *applied, bool stopOver);

/// The projection filter of `scan` (left as it is): the marked fraction, and
/// when the filter removes what it marked, `out` (room enough; may be `scan`
/// itself) receives the scan without it and `applied` (may be null) is set.
double projectionFilterInto(const Scan *scan, double vx, double vy, const Scan *frame,
                            double maxRatio, Scan *out, bool *applied);

/// A matcher's warning: on stderr, or kept by the MatchMessages of the
/// calling thread while one lives (matches computed ahead write theirs when
/// they are used, in the order a match after another would).
void matchMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

/// Keeps the calling thread's matcher warnings in `into` while it lives.
class MatchMessages
{
public:
  explicit MatchMessages(std::string &into);
  ~MatchMessages();
  MatchMessages(const MatchMessages &) = delete;
  MatchMessages &operator=(const MatchMessages &) = delete;

private:
  std::string *myBefore;
};

} // namespace sg

#endif
