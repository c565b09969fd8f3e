#ifndef KXCLIENTFILELISTERITEM_H
#define KXCLIENTFILELISTERITEM_H

#include <cstdint>
#include <string>

/// One entry of a robot directory listing.
class KxClientFileListerItem
{
public:
  KxClientFileListerItem(const char *name = "", int64_t lastAccess = 0, int64_t lastModified = 0,
                         uint32_t size = 0)
      : myName(name != nullptr ? name : ""), myLastAccessedTime(lastAccess),
        myLastModifiedTime(lastModified), mySize(size)
  {
  }
  virtual ~KxClientFileListerItem() {}

  const char *getName() const { return myName.c_str(); }
  /// Seconds since 1970-01-01 UTC.
  int64_t getLastAccessedTime() const { return myLastAccessedTime; }
  int64_t getLastModifiedTime() const { return myLastModifiedTime; }
  uint32_t getSize() const { return mySize; }

protected:
  std::string myName;
  int64_t myLastAccessedTime;
  int64_t myLastModifiedTime;
  uint32_t mySize;
};

#endif
