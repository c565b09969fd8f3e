#ifndef KXQMAPSCANFILEINFO_H
#define KXQMAPSCANFILEINFO_H

#include <QDateTime>

#include <cstdint>
#include <string>

/// The scan file a map was built from, as the map's meta information
/// names it; copied in and out whole.
struct KxQMapScanFileInfo
{
  std::string myFileName;
  QDateTime myLastModified;
  uint64_t mySize = 0;
  QDateTime myProcessed;
  int64_t myDuration = 0;
  std::string myMode;
};

#endif // KXQMAPSCANFILEINFO_H
