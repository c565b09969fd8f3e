#include "net/KxClientFileLister.h"

#include <climits>
#include <cstring>

#include "base/KxLog.h"
#include "net/KxClientBase.h"
#include "net/KxNetPacket.h"
#include "KxClientFileCommon.h"

using KxNetSupport::readLocked;

namespace
{
/// A listing packet read with nothing to tell the callbacks yet (no code a
/// server or the lister reports).
const int NOTHING_TO_REPORT = INT_MIN;

void copyDir(char *dest, const char *src)
{
  size_t n = src != nullptr ? strnlen(src, KxClientFileLister::DIR_LENGTH - 1) : 0;
  if (n > 0)
    std::memcpy(dest, src, n);
  dest[n] = '\0';
}
} // namespace

KxClientFileLister::KxClientFileLister(KxClientBase *client)
    : myClient(client), myCallbacks("KxClientFileListt::addUpdateCallback: Invalid position."),
      myGetDirListingCB(this, &KxClientFileLister::handleGetDirListing),
      myGetDirListingMultiplePacketsCB(this,
                                       &KxClientFileLister::handleGetDirListingMultiplePackets)
{
  myDataMutex.setLogName("KxClientFileLister::myDataMutex");
  myCallbacks.setLogName("KxClientFileLister::myCallbackMutex");
  myCurrentDir[0] = '\0';
  myWaitingForDir[0] = '\0';
  if (myClient == nullptr)
    return;
  if (myClient->dataExists("getDirListingMultiplePackets"))
  {
    KxLog::log(KxLog::Verbose, "KxClientFileLister: Using getDirListingMultiplePackets (new)");
    myUseMultiple = true;
    myClient->addHandler("getDirListingMultiplePackets", &myGetDirListingMultiplePacketsCB);
  }
  else
  {
    KxLog::log(KxLog::Verbose, "KxClientFileLister: Using getDirListing (old)");
    myClient->addHandler("getDirListing", &myGetDirListingCB);
  }
}

KxClientFileLister::~KxClientFileLister()
{
  if (myClient == nullptr)
    return;
  if (myUseMultiple)
    myClient->remHandler("getDirListingMultiplePackets", &myGetDirListingMultiplePacketsCB);
  else
    myClient->remHandler("getDirListing", &myGetDirListingCB);
}

bool KxClientFileLister::isSafeEntryName(const char *name)
{
  if (name == nullptr || name[0] == '\0')
    return false;
  if (name[0] == '/' || name[0] == '\\')
    return false;
  if (std::strchr(name, ':') != nullptr)
    return false;
  const char *start = name;
  for (const char *p = name;; ++p)
  {
    if (*p == '/' || *p == '\\' || *p == '\0')
    {
      if (p - start == 2 && start[0] == '.' && start[1] == '.')
        return false;
      if (*p == '\0')
        break;
      start = p + 1;
    }
  }
  return true;
}

void KxClientFileLister::changeToTopDir()
{
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    myCurrentDir[0] = '\0';
    myWaitingForDir[0] = '\0';
  }
  getDir("");
}

namespace
{
/// Paths that do not fit the directory texts are refused, not cut.
bool fits(const std::string &path)
{
  if (path.size() < KxClientFileLister::DIR_LENGTH)
    return true;
  KxLog::log(KxLog::Terse, "KxClientFileLister: path of %d characters is too long, not listed",
             static_cast<int>(path.size()));
  return false;
}
} // namespace

void KxClientFileLister::changeToAbsoluteDir(const char *dir)
{
  if (!fits(dir != nullptr ? dir : ""))
    return;
  std::string path;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    copyDir(myWaitingForDir, dir);
    path = myWaitingForDir;
  }
  getDir(path.c_str());
}

void KxClientFileLister::changeToRelativeDir(const char *dir)
{
  std::string path;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    path = myCurrentDir;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
      path += '\\';
    path += dir != nullptr ? dir : "";
    if (!fits(path))
      return;
    copyDir(myWaitingForDir, path.c_str());
    path = myWaitingForDir;
  }
  getDir(path.c_str());
}

void KxClientFileLister::upOneDir()
{
  std::string dir;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    dir = myCurrentDir;
    if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\'))
      dir.pop_back();
    size_t pos = dir.find_last_of("/\\");
    if (pos != std::string::npos)
    {
      dir.erase(pos);
      copyDir(myWaitingForDir, dir.c_str());
    }
    else
      dir.clear();
  }
  if (dir.empty())
    changeToTopDir();
  else
    getDir(dir.c_str());
}

std::string KxClientFileLister::getCurrentDir()
{
  std::lock_guard<KxMutex> guard(myDataMutex);
  return myCurrentDir;
}

std::string KxClientFileLister::getWaitingForDir()
{
  std::lock_guard<KxMutex> guard(myDataMutex);
  return myWaitingForDir;
}

std::list<KxClientFileListerItem> KxClientFileLister::getDirectories()
{
  return readLocked(myDataMutex, myDirectories);
}

std::list<KxClientFileListerItem> KxClientFileLister::getFiles()
{
  return readLocked(myDataMutex, myFiles);
}

void KxClientFileLister::addUpdateCallback(KxFunctor1<int> *functor, int position)
{
  myCallbacks.add(functor, position);
}

void KxClientFileLister::remUpdateCallback(KxFunctor1<int> *functor)
{
  myCallbacks.removeOne(functor);
}

void KxClientFileLister::callUpdateCallbacks(int val)
{
  myCallbacks.invoke(val);
}

void KxClientFileLister::getDir(const char *dir)
{
  if (myClient == nullptr)
    return;
  if (myUseMultiple)
  {
    {
      std::lock_guard<KxMutex> guard(myDataMutex);
      myNewDirListing = true;
      myLastDirMatched = false;
      myListingFailed = false;
    }
    myClient->requestOnceWithString("getDirListingMultiplePackets", dir);
  }
  else
    myClient->requestOnceWithString("getDirListing", dir);
}

bool KxClientFileLister::readEntry(KxNetPacket *packet, bool typed, int *type,
                                   KxClientFileListerItem *item)
{
  if (typed)
    *type = packet->bufToUByte();
  // Names arrive whole: a packet's text is never longer than LONG_TEXT.
  const std::string name = KxNetSupport::readText(packet, KxNetSupport::LONG_TEXT);
  uint32_t atime = packet->bufToUByte4();
  uint32_t mtime = packet->bufToUByte4();
  uint32_t size = packet->bufToUByte4();
  if (!packet->isValid())
    return false;
  *item = KxClientFileListerItem(name.c_str(), atime, mtime, size);
  return true;
}

void KxClientFileLister::handleGetDirListing(KxNetPacket *packet)
{
  int code = 0;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    code = readListing(packet);
  }
  callUpdateCallbacks(code);
}

int KxClientFileLister::readListing(KxNetPacket *packet)
{
  uint16_t ret = packet->bufToUByte2();
  if (ret != 0)
  {
    KxLog::log(KxLog::Normal, "KxClientFileLister: Bad return for getDirListing of %d", ret);
    return ret;
  }
  // Read whole, so that a longer name never passes for the one awaited.
  const std::string dirText = KxNetSupport::readText(packet, KxNetSupport::LONG_TEXT);
  const char *dir = dirText.c_str();
  KxLog::log(KxLog::Verbose, "KxClientFileLister: Got dir listing for %s", dir);
  if (std::strcmp(dir, myWaitingForDir) != 0)
  {
    KxLog::log(KxLog::Normal,
               "KxClientFileLister: Got directory '%s' instead of %s (probably fine)", dir,
               myWaitingForDir);
    return -1;
  }
  // Read into temporaries so a malformed reply keeps the previous listing.
  std::list<KxClientFileListerItem> dirs;
  std::list<KxClientFileListerItem> files;
  bool good = packet->isValid();
  for (int pass = 0; pass < 2 && good; pass++)
  {
    int count = packet->bufToUByte2();
    // Every entry takes at least 13 bytes.
    if (!packet->isValid() || count * 13 > KxClientFile::remaining(packet))
    {
      good = false;
      break;
    }
    for (int i = 0; i < count && good; i++)
    {
      KxClientFileListerItem item;
      good = readEntry(packet, false, nullptr, &item);
      if (!good)
        break;
      if (!isSafeEntryName(item.getName()))
      {
        KxLog::log(KxLog::Normal, "KxClientFileLister: Refusing entry with unsafe name '%s'",
                   item.getName());
        continue;
      }
      (pass == 0 ? dirs : files).push_back(item);
    }
  }
  if (!good)
  {
    KxLog::log(KxLog::Terse,
               "KxClientFileLister: Malformed getDirListing reply for %s, ignoring it", dir);
    return -4;
  }
  copyDir(myCurrentDir, dir);
  myDirectories.swap(dirs);
  myFiles.swap(files);
  return 0;
}

void KxClientFileLister::handleGetDirListingMultiplePackets(KxNetPacket *packet)
{
  int code = NOTHING_TO_REPORT;
  {
    std::lock_guard<KxMutex> guard(myDataMutex);
    code = readListingPacket(packet);
  }
  if (code != NOTHING_TO_REPORT)
    callUpdateCallbacks(code);
}

int KxClientFileLister::failListing()
{
  myPendingDirectories.clear();
  myPendingFiles.clear();
  myPendingNameBytes = 0;
  myLastDirMatched = false;
  myNewDirListing = true;
  myListingFailed = true;
  return -4;
}

int KxClientFileLister::readListingPacket(KxNetPacket *packet)
{
  if (myListingFailed)
  {
    // The failure was reported; wait for the end of that listing.
    if (packet->getDataLength() == 0)
    {
      myListingFailed = false;
      myNewDirListing = true;
    }
    return NOTHING_TO_REPORT;
  }
  if (packet->getDataLength() == 0)
  {
    if (!myLastDirMatched)
      return NOTHING_TO_REPORT;
    myNewDirListing = true;
    myLastDirMatched = false;
    myDirectories.swap(myPendingDirectories);
    myFiles.swap(myPendingFiles);
    myPendingDirectories.clear();
    myPendingFiles.clear();
    myPendingNameBytes = 0;
    return 0;
  }
  uint16_t ret = packet->bufToUByte2();
  if (ret != 0)
  {
    KxLog::log(KxLog::Normal, "KxClientFileLister: Bad return for getDirListing of %d", ret);
    myLastDirMatched = false;
    return ret;
  }
  const std::string dirText = KxNetSupport::readText(packet, KxNetSupport::LONG_TEXT);
  const char *dir = dirText.c_str();
  if (std::strcmp(dir, myWaitingForDir) != 0)
  {
    KxLog::log(KxLog::Normal,
               "KxClientFileLister: Got directory '%s' instead of %s (probably fine)", dir,
               myWaitingForDir);
    myLastDirMatched = false;
    return -1;
  }
  myLastDirMatched = true;
  if (myNewDirListing)
  {
    copyDir(myCurrentDir, dir);
    myPendingDirectories.clear();
    myPendingFiles.clear();
    myPendingNameBytes = 0;
    myNewDirListing = false;
  }
  int count = packet->bufToUByte2();
  KxLog::log(KxLog::Verbose,
             "KxClientFileLister: Got dir listing (multiple packets) for %s (num = %i)", dir,
             count);
  // Every entry takes at least 14 bytes.
  if (!packet->isValid() || count * 14 > KxClientFile::remaining(packet))
  {
    KxLog::log(KxLog::Terse, "KxClientFileLister: Entry count %d does not match the reply for %s",
               count, dir);
    return failListing();
  }
  for (int i = 0; i < count; i++)
  {
    int type = 0;
    KxClientFileListerItem item;
    if (!readEntry(packet, true, &type, &item))
    {
      KxLog::log(KxLog::Terse, "KxClientFileLister: Malformed entry in listing of %s", dir);
      return failListing();
    }
    if (!isSafeEntryName(item.getName()))
    {
      KxLog::log(KxLog::Normal, "KxClientFileLister: Refusing entry with unsafe name '%s'",
                 item.getName());
      continue;
    }
    if (type != 1 && type != 2)
    {
      KxLog::log(KxLog::Normal,
                 "KxClientFileLister: Got unknown file type (%d) for file %s (ignoring it)", type,
                 item.getName());
      continue;
    }
    // A listing that does not end would otherwise grow without bound.
    myPendingNameBytes += strlen(item.getName());
    if (myPendingDirectories.size() + myPendingFiles.size() >= MAX_LISTING_ENTRIES ||
        myPendingNameBytes > MAX_LISTING_NAME_BYTES)
    {
      KxLog::log(KxLog::Terse,
                 "KxClientFileLister: Listing of %s holds more than %d entries or %d bytes of "
                 "names, refused",
                 dir, static_cast<int>(MAX_LISTING_ENTRIES),
                 static_cast<int>(MAX_LISTING_NAME_BYTES));
      return failListing();
    }
    (type == 1 ? myPendingDirectories : myPendingFiles).push_back(item);
  }
  return NOTHING_TO_REPORT;
}
