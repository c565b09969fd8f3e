#include "platform/KxAtomicFile.h"

#include "base/KxMutex.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const int MAX_LINK_HOPS = 40;
const int MAX_NAME_ATTEMPTS = 100;
// Room for "." + name + ".XXXXXX" within one directory entry.
const size_t MAX_TEMP_STEM = 200;

// Where a chain of symbolic links leads (the path itself when it is no
// link); a dangling link gives the path it names. False on a loop.
bool followLinks(const std::string &path, std::string *result)
{
  std::string current = path;
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop)
  {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    {
      *result = current;
      return true;
    }
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size() - 1);
    if (length < 0)
    {
      *result = current;
      return true;
    }
    std::string next(buffer.data(), static_cast<size_t>(length));
    size_t slash = current.find_last_of('/');
    if (!next.empty() && next[0] != '/' && slash != std::string::npos)
      next = current.substr(0, slash + 1) + next;
    current = next;
  }
  return false;
}

KxMutex &faultHookMutex()
{
  static KxMutex mutex;
  return mutex;
}

KxAtomicFile::FaultHook &faultHook()
{
  static KxAtomicFile::FaultHook hook;
  return hook;
}

// Read without the lock on every step: set only while a test runs.
std::atomic<bool> hasFaultHook{false};

// Six characters for a temporary name nobody can guess.
std::string randomSuffix()
{
  static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<unsigned> counter{0};
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof(bytes), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(bytes)))
  {
    // No entropy yet: the process, a counter and the clock still give a
    // fresh name; O_EXCL guards against a clash either way.
    unsigned mix = static_cast<unsigned>(::getpid()) * 2654435761u ^ ++counter ^
                   static_cast<unsigned>(::time(nullptr));
    for (unsigned char &b : bytes)
    {
      b = static_cast<unsigned char>(mix);
      mix = mix * 1103515245u + 12345u;
    }
  }
  std::string out;
  for (unsigned char b : bytes)
    out += LETTERS[b % (sizeof(LETTERS) - 1)];
  return out;
}
} // namespace

KxAtomicFile::KxAtomicFile(const std::string &path, LinkRule rule)
    : myTargetPath(path), myLinkRule(rule)
{
}

KxAtomicFile::KxAtomicFile(int directoryFd, const std::string &name, LinkRule rule)
    : myTargetPath(name), myName(name), myLinkRule(rule), myDirFd(directoryFd)
{
}

KxAtomicFile::~KxAtomicFile()
{
  if (!myDone)
    abort();
  closeDirectory();
  if (myReplacedFd >= 0)
    ::close(myReplacedFd);
}

int KxAtomicFile::takeReplaced()
{
  const int fd = myReplacedFd;
  myReplacedFd = -1;
  return fd;
}

void KxAtomicFile::setModificationTime(time_t mtime)
{
  myHasMtime = true;
  myMtime = mtime;
}

void KxAtomicFile::setFaultHook(FaultHook hook)
{
  std::lock_guard<KxMutex> guard(faultHookMutex());
  hasFaultHook = static_cast<bool>(hook);
  faultHook() = std::move(hook);
}

bool KxAtomicFile::isFaulted(const char *step)
{
  if (!hasFaultHook)
    return false;
  FaultHook hook;
  {
    std::lock_guard<KxMutex> guard(faultHookMutex());
    hook = faultHook();
  }
  const int error = hook ? hook(step, myTargetPath) : 0;
  if (error == 0)
    return false;
  fail(step, error);
  return true;
}

bool KxAtomicFile::fail(const char *step, int error)
{
  if (myFailedStep == nullptr)
  {
    myFailedStep = step;
    myErrno = error != 0 ? error : EIO;
  }
  return false;
}

std::string KxAtomicFile::getErrorText() const
{
  if (myFailedStep == nullptr)
    return std::string();
  if (std::strcmp(myFailedStep, "read") == 0)
    return "read of " + mySourcePath + " failed: " + std::strerror(myErrno);
  std::string text = myFailedStep;
  text += " of ";
  if (!myTempPath.empty())
    text += myTempPath + " to ";
  text += myTargetPath + " failed: " + std::strerror(myErrno);
  return text;
}

std::string KxAtomicFile::getReason() const
{
  return myFailedStep == nullptr ? std::string() : std::string(std::strerror(myErrno));
}

bool KxAtomicFile::openDirectory()
{
  if (myDirFd >= 0)
  {
    if (myName.empty() || myName.find('/') != std::string::npos)
      return fail("open", EINVAL);
    myDirectoryPath.clear();
    return true;
  }
  if (myTargetPath.empty())
    return fail("open", ENOENT);
  if (myLinkRule == WRITE_LINK_TARGET && !followLinks(myTargetPath, &myTargetPath))
    return fail("open", ELOOP);
  size_t slash = myTargetPath.find_last_of('/');
  if (slash == std::string::npos)
  {
    myDirectoryPath = ".";
    myName = myTargetPath;
  }
  else
  {
    myDirectoryPath = slash == 0 ? "/" : myTargetPath.substr(0, slash);
    myName = myTargetPath.substr(slash + 1);
  }
  if (myName.empty() || myName == "." || myName == "..")
    return fail("open", EISDIR);
  myDirFd = ::open(myDirectoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (myDirFd < 0)
    return fail("open", errno);
  myOwnsDirFd = true;
  return true;
}

bool KxAtomicFile::open()
{
  if (myFile != nullptr || myDone)
    return fail("open", EBUSY);
  if (!openDirectory() || isFaulted("open"))
    return false;
  struct stat st;
  bool exists = ::fstatat(myDirFd, myName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  myDirect = exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
  if (myDirect)
    return openDirect();
  if (!openTemporary())
    return false;
  if (exists && S_ISREG(st.st_mode))
    ::fchmod(fileno(myFile), st.st_mode & 07777);
  if (myAppend && exists && S_ISREG(st.st_mode) && !copyCurrentContents(fileno(myFile)))
  {
    abort();
    return false;
  }
  return true;
}

bool KxAtomicFile::openDirect()
{
  int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (myAppend ? O_APPEND : O_TRUNC);
  int fd = ::openat(myDirFd, myName.c_str(), flags);
  if (fd < 0)
    return fail("open", errno);
  myFile = ::fdopen(fd, myAppend ? "a" : "w");
  if (myFile == nullptr)
  {
    int error = errno;
    ::close(fd);
    return fail("open", error);
  }
  return true;
}

bool KxAtomicFile::openTemporary()
{
  std::string stem = "." + myName.substr(0, MAX_TEMP_STEM) + ".";
  int fd = -1;
  int error = EEXIST;
  for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS && fd < 0 && error == EEXIST; ++attempt)
  {
    myTempName = stem + randomSuffix();
    fd = ::openat(myDirFd, myTempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
    error = fd < 0 ? errno : 0;
  }
  if (fd < 0)
  {
    myTempName.clear();
    return fail("open", error);
  }
  if (!myDirectoryPath.empty())
    myTempPath = myDirectoryPath == "/" ? "/" + myTempName : myDirectoryPath + "/" + myTempName;
  else
    myTempPath = myTempName;
  myFile = ::fdopen(fd, "w");
  if (myFile == nullptr)
  {
    error = errno;
    ::close(fd);
    ::unlinkat(myDirFd, myTempName.c_str(), 0);
    myTempName.clear();
    return fail("open", error);
  }
  return true;
}

bool KxAtomicFile::copyCurrentContents(int fd)
{
  int in = ::openat(myDirFd, myName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0)
    return fail("open", errno);
  std::vector<char> buffer(65536);
  bool ok = true;
  for (;;)
  {
    ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
    {
      ok = fail("open", errno);
      break;
    }
    if (got == 0)
      break;
    for (ssize_t done = 0; done < got;)
    {
      ssize_t put = ::write(fd, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR)
        continue;
      if (put <= 0)
      {
        ok = fail("write", put < 0 ? errno : EIO);
        break;
      }
      done += put;
    }
    if (!ok)
      break;
  }
  ::close(in);
  return ok;
}

bool KxAtomicFile::write(const void *data, size_t length)
{
  if (myFile == nullptr)
    return fail("write", EBADF);
  if (length == 0)
    return myFailedStep == nullptr;
  if (isFaulted("write"))
    return false;
  if (std::fwrite(data, 1, length, myFile) != length)
    return fail("write", errno);
  return myFailedStep == nullptr;
}

bool KxAtomicFile::copyFrom(const std::string &source)
{
  if (myFile == nullptr && !open())
    return false;
  mySourcePath = source;
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0)
  {
    fail("read", errno);
    abort();
    return false;
  }
  std::vector<char> buffer(65536);
  bool ok = true;
  for (;;)
  {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      ok = fail("read", errno);
    if (got <= 0 || !write(buffer.data(), static_cast<size_t>(got)))
      break;
  }
  ::close(in);
  if (!ok)
  {
    abort();
    return false;
  }
  return commit();
}

void KxAtomicFile::closeFile()
{
  if (myFile != nullptr)
  {
    std::fclose(myFile);
    myFile = nullptr;
  }
}

void KxAtomicFile::closeDirectory()
{
  if (myOwnsDirFd && myDirFd >= 0)
    ::close(myDirFd);
  if (myOwnsDirFd)
    myDirFd = -1;
  myOwnsDirFd = false;
}

bool KxAtomicFile::finish()
{
  if (myDone)
    return myCommitted;
  if (myFinished)
    return true;
  if (myFile == nullptr)
  {
    fail("open", EBADF);
    abort();
    return false;
  }
  int fd = fileno(myFile);
  if (myFailedStep == nullptr && std::ferror(myFile))
    fail("write", errno);
  if (myFailedStep == nullptr && !isFaulted("flush") && std::fflush(myFile) != 0)
    fail("flush", errno);
  if (myFailedStep == nullptr && myHasMtime)
  {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = myMtime;
    times[1].tv_nsec = 0;
    ::futimens(fd, times);
  }
  // A device or a pipe may not support syncing; that is no failure.
  if (myFailedStep == nullptr && !isFaulted("sync") && ::fsync(fd) != 0 &&
      !(myDirect && (errno == EINVAL || errno == EROFS)))
    fail("sync", errno);
  int closed = std::fclose(myFile);
  int closeError = errno;
  myFile = nullptr;
  if (closed != 0)
    fail("close", closeError);
  else if (myFailedStep == nullptr)
    isFaulted("close");
  if (myFailedStep != nullptr)
  {
    abort();
    return false;
  }
  myFinished = true;
  return true;
}

bool KxAtomicFile::commit()
{
  if (myDone)
    return myCommitted;
  return finish() && replace(false);
}

bool KxAtomicFile::replace(bool keepOld)
{
  if (!myDirect && myKeepReplaced && !keepOld && myReplacedFd < 0)
  {
    const int replaced = ::openat(myDirFd, myName.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    if (replaced >= 0 && ::fstat(replaced, &info) == 0 && S_ISREG(info.st_mode))
      myReplacedFd = replaced;
    else if (replaced >= 0)
      ::close(replaced);
  }
  if (!myDirect && !isFaulted("rename"))
  {
    struct stat st;
    const bool exists = ::fstatat(myDirFd, myName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    int renamed = -1;
    if (keepOld && exists)
    {
      renamed = ::renameat2(myDirFd, myTempName.c_str(), myDirFd, myName.c_str(), RENAME_EXCHANGE);
      myHoldsOld = renamed == 0;
    }
    // Without an exchange (a file system that has none) the old file goes.
    if (renamed != 0 && (!keepOld || !exists || errno == EINVAL || errno == ENOSYS))
    {
      renamed = ::renameat(myDirFd, myTempName.c_str(), myDirFd, myName.c_str());
      myCreated = keepOld && !exists && renamed == 0;
    }
    if (renamed != 0)
      fail("rename", errno);
  }
  if (myFailedStep != nullptr && myReplacedFd >= 0)
  {
    ::close(myReplacedFd);
    myReplacedFd = -1;
  }
  if (myFailedStep != nullptr)
  {
    abort();
    return false;
  }
  if (!myHoldsOld)
    myTempName.clear();
  // The new name lasts only once the directory is on the disk too.
  if (!myDirect)
    ::fsync(myDirFd);
  myDone = true;
  myCommitted = true;
  if (!keepOld)
    closeDirectory();
  return true;
}

void KxAtomicFile::putBackOld()
{
  if (myHoldsOld)
    ::renameat2(myDirFd, myTempName.c_str(), myDirFd, myName.c_str(), RENAME_EXCHANGE);
  else if (myCreated)
    ::unlinkat(myDirFd, myName.c_str(), 0);
  myCommitted = false;
  dropOld();
}

void KxAtomicFile::dropOld()
{
  if (myHoldsOld)
    ::unlinkat(myDirFd, myTempName.c_str(), 0);
  if (myHoldsOld || myCreated)
    ::fsync(myDirFd);
  myHoldsOld = false;
  myCreated = false;
  myTempName.clear();
  closeDirectory();
}

bool KxAtomicFile::commitTogether(KxAtomicFile &first, KxAtomicFile &second)
{
  // Nothing is replaced before both are whole on the disk: a full disk
  // fails here with both old files as they were.
  if (!second.finish() || !first.finish())
  {
    first.abort();
    second.abort();
    return false;
  }
  if (!first.replace(true))
  {
    second.abort();
    return false;
  }
  // A rename in one folder rarely fails; when it does, first goes back.
  if (!second.replace(false))
  {
    first.putBackOld();
    return false;
  }
  first.dropOld();
  return true;
}

void KxAtomicFile::abort()
{
  if (myDone && myCommitted)
    return;
  closeFile();
  if (!myDirect && !myTempName.empty() && myDirFd >= 0)
    ::unlinkat(myDirFd, myTempName.c_str(), 0);
  myTempName.clear();
  myDone = true;
  closeDirectory();
}
