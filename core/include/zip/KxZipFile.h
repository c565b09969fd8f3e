#ifndef KXZIPFILE_H
#define KXZIPFILE_H

#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>

#include "zip/KxZippable.h"
#include "zip/KxZipMemberInfo.h"

class KxAtomicFile;

/// One zip archive, opened either for unzipping (mode 1) or for zipping
/// (mode 0: create it, or add to an existing one).
///
/// Member names that are absolute or hold a ".." component are refused,
/// and extraction never writes outside the target directory: a folder on
/// the way that is a symbolic link is refused, never followed. Each file is
/// extracted into a temporary file that replaces the target only when the
/// member was read whole and its CRC checked. Extraction does not change
/// the process's current directory.
///
/// An archive is opened for unzipping only when its directory is sound: an
/// entry or member whose lengths run past the archive is refused before the
/// zip library reads it. What one opened archive may unpack is bounded (see
/// UNPACK_FLOOR): an extraction that would pass the bound fails before it
/// writes anything.
///
/// An archive opened for zipping is written as a copy beside it (of the old
/// archive, when adding to one) that replaces it at close(): a failure, a
/// full disk say, leaves the old archive as it was. The destructor does not
/// close: call close() first (what was added is then dropped).
class KxZipFile : public KxZippable
{
public:
  /// An archive may unpack UNPACK_RATIO times its own size, and never less
  /// than UNPACK_FLOOR: twice the largest map package we know (a map of a
  /// million points is about 16.5 MB), while real packages pack at most
  /// about 4 to 1.
  static constexpr uint64_t UNPACK_FLOOR = 32ULL * 1024 * 1024;
  static constexpr uint64_t UNPACK_RATIO = 100;

  explicit KxZipFile(const char *fileName);
  ~KxZipFile() override;

  const char *getFileName() const override;
  bool open(int mode) override;
  void close() override;
  bool exists() override;
  /// Finds a member ignoring case; it becomes the current member.
  bool contains(const char *memberName) override;
  bool extractAll(const char *directory, bool overwrite, const char *password) override;
  /// Extracts one member (found ignoring case) into directory, under
  /// outputFileName when that is given.
  bool extractFile(const char *memberName, const char *directory, bool overwrite,
                   const char *outputFileName, const char *password) override;
  bool addDirectory(const char *directory, bool recursive, bool flag, const char *password,
                    int value) override;
  /// Refuses reserved member names without a word.
  bool addFile(const char *memberName, bool flag, const char *localFileName, const char *password,
               int value) override;

  /// Fills list (may be null) with every member in archive order.
  virtual bool getMemberList(std::list<KxZipMemberInfo> *list);
  /// Extracts the current member relative to the current directory
  /// (directory is not used).
  virtual bool extractCurrentFile(const char *directory, bool overwrite, const char *outputFileName,
                                  const char *password);
  /// Adds every file of directory; members are named prefix/name.
  virtual bool addAllFiles(const char *directory, bool recursive, bool flag, const char *password,
                           const char *memberPrefix, int value);
  virtual bool addFileWithPassword(const char *memberName, bool flag, const char *localFileName,
                                   const char *password, int value);
  virtual bool isReservedMember(const char *memberName);

  /// CRC-32 of a whole file read in blocks of bufferSize.
  static bool getFileCrc(const char *fileName, void *buffer, unsigned long bufferSize,
                         unsigned long *crc);
  /// Sets a file's last-write time from a DOS date (high 16 bits) and time
  /// (low 16 bits), read as local time.
  static bool setFileDosTime(const char *fileName, unsigned long dosDateTime);
  /// The time of a DOS date and time; false when it is no valid time.
  static bool dosDateTimeToTime(unsigned long dosDateTime, time_t *result);
  /// Creates directory, and its parents when withParents.
  static bool createDirectory(const char *directory, bool withParents);

  /// 1 at construction: deflate at level 1. 0 stores members uncompressed.
  void setCompressionLevel(int level) { myCompressionLevel = level; }
  int getCompressionLevel() const { return myCompressionLevel; }
  bool isOpen() const { return myIsOpen; }

  /// True when name is a safe relative member name: not absolute and
  /// without a ".." component ('\\' counts as a separator).
  static bool isSafeMemberName(const char *name);

protected:
  /// Closes the archive without saving what was added to it.
  void abandon();
  /// The folder a member's file goes into, opened below baseDir one level
  /// at a time (created where missing, never through a link); -1 (logged)
  /// when it cannot be had. A name ending in '/' is itself the folder (leaf
  /// empty). For a caller's own output name (trusted) the path is opened as
  /// it is.
  int openMemberFolder(const std::string &baseDir, const std::string &relative, bool trusted,
                       const std::string &memberName, std::string *leaf);
  /// Makes the last member named memberName (ignoring case) current.
  bool locateLast(const char *memberName);
  bool extractCurrentInto(const std::string &baseDir, bool overwrite, const char *outputFileName,
                          const char *password);
  bool readCurrentName(std::string *name, void *info);
  /// Whether size more bytes may still be unpacked; logged when not.
  bool mayUnpack(uint64_t size, const char *what);

  std::string myFileName;
  bool myIsOpen;
  void *myUnzipHandle;
  void *myZipHandle;
  int myCompressionLevel;
  /// Bytes this archive may unpack, the sizes its members declare, and
  /// what was unpacked since it was opened.
  uint64_t myUnpackLimit = 0;
  uint64_t myDeclaredSize = 0;
  uint64_t myUnpacked = 0;
  /// The archive being written, from open(0) until close().
  std::unique_ptr<KxAtomicFile> mySaving;
};

#endif // KXZIPFILE_H
