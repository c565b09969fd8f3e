#ifndef KXZIPFILE_H
#define KXZIPFILE_H

#include <list>
#include <string>

#include "zip/KxZippable.h"
#include "zip/KxZipMemberInfo.h"

/// One zip archive, opened either for unzipping (mode 1) or for zipping
/// (mode 0: create it, or add to an existing one).
///
/// Member names that are absolute or hold a ".." component are refused,
/// and extraction never writes outside the target directory. Extraction
/// does not change the process's current directory. The destructor does
/// not close: call close() first.
class KxZipFile : public KxZippable
{
public:
  explicit KxZipFile(const char *fileName);
  ~KxZipFile() override;

  const char *getFileName() const override;
  bool open(int mode) override;
  void close() override;
  bool exists() override;
  /// Finds a member ignoring case; it becomes the current member.
  bool contains(const char *memberName) override;
  bool extractAll(const char *directory, bool overwrite,
                  const char *password) override;
  /// Extracts one member (found ignoring case) into directory, under
  /// outputFileName when that is given.
  bool extractFile(const char *memberName, const char *directory,
                   bool overwrite, const char *outputFileName,
                   const char *password) override;
  bool addDirectory(const char *directory, bool recursive, bool flag,
                    const char *password, int value) override;
  /// Refuses reserved member names without a word.
  bool addFile(const char *memberName, bool flag, const char *localFileName,
               const char *password, int value) override;

  /// Fills list (may be null) with every member in archive order.
  virtual bool getMemberList(std::list<KxZipMemberInfo> *list);
  /// Extracts the current member relative to the current directory
  /// (directory is not used).
  virtual bool extractCurrentFile(const char *directory, bool overwrite,
                                  const char *outputFileName,
                                  const char *password);
  /// Adds every file of directory; members are named prefix/name.
  virtual bool addAllFiles(const char *directory, bool recursive, bool flag,
                           const char *password, const char *memberPrefix,
                           int value);
  virtual bool addFileWithPassword(const char *memberName, bool flag,
                                   const char *localFileName,
                                   const char *password, int value);
  virtual bool isReservedMember(const char *memberName);

  /// CRC-32 of a whole file read in blocks of bufferSize.
  static bool getFileCrc(const char *fileName, void *buffer,
                         unsigned long bufferSize, unsigned long *crc);
  /// Sets a file's last-write time from a DOS date (high 16 bits) and time
  /// (low 16 bits), read as local time.
  static bool setFileDosTime(const char *fileName, unsigned long dosDateTime);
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
  /// Makes the last member named memberName (ignoring case) current.
  bool locateLast(const char *memberName);
  bool extractCurrentInto(const std::string &baseDir, bool overwrite,
                          const char *outputFileName, const char *password);
  bool readCurrentName(std::string *name, void *info);

  std::string myFileName;
  bool myIsOpen;
  void *myUnzipHandle;
  void *myZipHandle;
  int myCompressionLevel;
};

#endif // KXZIPFILE_H
