#ifndef KXMAPID_H
#define KXMAPID_H

#include <cstddef>
#include <cstdint>
#include <string>

/// Identity of one version of a map file: source, file name, MD5 checksum,
/// size and modification time.
class KxBasePacket;

class KxMapId
{
public:
  KxMapId();
  KxMapId(const char *sourceName, const char *fileName, const unsigned char *checksum,
          size_t checksumLength, int32_t size, int64_t timestamp);
  KxMapId(const KxMapId &other);
  KxMapId &operator=(const KxMapId &other);
  ~KxMapId();

  const char *getSourceName() const { return mySourceName.c_str(); }
  const char *getFileName() const { return myFileName.c_str(); }
  const unsigned char *getChecksum() const { return myChecksum; }
  size_t getChecksumLength() const { return myChecksumLength; }
  int32_t getSize() const { return mySize; }
  int64_t getTimestamp() const { return myTimestamp; }
  /// 32 lower-case hex digits, or null when there is no checksum.
  const char *getDisplayChecksum() const;

  void setSourceName(const char *sourceName);
  void setFileName(const char *fileName);
  void setChecksum(const unsigned char *checksum, size_t checksumLength);
  void setTimestamp(int64_t timestamp) { myTimestamp = timestamp; }

  bool isNull() const;
  bool operator==(const KxMapId &other) const;
  bool operator!=(const KxMapId &other) const { return !(*this == other); }
  void log(const char *prefix) const;
  /// Appends the id in its wire form: source and file name texts, checksum
  /// length (u32) and bytes, size (u32), time stamp (i32).
  bool toPacket(KxBasePacket *packet) const;

private:
  void clearDisplay() const;

  std::string mySourceName;
  std::string myFileName;
  unsigned char *myChecksum;
  size_t myChecksumLength;
  mutable char *myDisplayChecksum;
  mutable size_t myDisplayChecksumLength;
  int32_t mySize;
  int64_t myTimestamp;
};

#endif
