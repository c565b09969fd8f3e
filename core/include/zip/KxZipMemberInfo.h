#ifndef KXZIPMEMBERINFO_H
#define KXZIPMEMBERINFO_H

#include <ctime>
#include <string>

/// One member of a zip archive as listed by KxZipFile::getMemberList.
struct KxZipMemberInfo
{
  /// Name as stored in the archive (kept whole).
  std::string name;
  /// Member date: month 0-11, year since 1900, weekday and day of year 0,
  /// daylight-saving flag -1.
  struct tm date;
  unsigned long compressedSize = 0;
  unsigned long uncompressedSize = 0;
  /// 0 stored, 8 deflated.
  unsigned long compressionMethod = 0;
};

#endif // KXZIPMEMBERINFO_H
