#include "fwtesting/TestUtil.h"

#include <csignal>
#include <cstdio>
#include <random>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fwtest
{
std::string readAll(const fs::path &p)
{
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int openDescriptorCount()
{
  int count = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it)
    ++count;
  return count;
}

long long bytesReadByProcess()
{
  std::ifstream in("/proc/self/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value)
    if (key == "rchar:")
      return value;
  return -1;
}

void writeAll(const fs::path &p, const std::string &data)
{
  if (p.has_parent_path())
    fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << data;
}

std::string randomBytes(size_t size, unsigned seed)
{
  std::mt19937 gen(seed);
  std::string bytes(size, '\0');
  for (char &c : bytes)
    c = static_cast<char>(gen() & 0xff);
  return bytes;
}

TempDir::TempDir(const std::string &prefix)
{
  std::string pattern = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temp directory from " + pattern);
  myPath = pattern;
}

TempDir::~TempDir()
{
  std::error_code ec;
  // Tests may leave read-only folders behind; make them removable first.
  fs::permissions(myPath, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(myPath, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(myPath, ec);
}

std::string TempDir::write(const std::string &name, const std::string &text) const
{
  writeAll(myPath / name, text);
  return file(name);
}

size_t TempDir::entries() const
{
  return static_cast<size_t>(std::distance(fs::directory_iterator(myPath), {}));
}

namespace
{
const char *const SYSTEM_FULL = "/dev/full";
const char *const SYSTEM_NULL = "/dev/null";

bool isDevice(const struct stat &st, unsigned major, unsigned minor)
{
  return S_ISCHR(st.st_mode) && st.st_rdev == makedev(major, minor);
}

// Opens a path for writing only when it is that character device; nothing
// else is ever opened, so nothing else can be written to.
int openDevice(const std::string &path, unsigned major, unsigned minor)
{
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !isDevice(st, major, minor))
    return -1;
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  if (::fstat(fd, &st) != 0 || !isDevice(st, major, minor))
  {
    ::close(fd);
    return -1;
  }
  return fd;
}
} // namespace

std::string fullDevice(const TempDir &dir)
{
  const std::string own = dir.file("full");
  if (::mknod(own.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0)
  {
    // A folder on a file system without devices cannot open it.
    int fd = openDevice(own, 1, 7);
    if (fd >= 0)
    {
      ::close(fd);
      return own;
    }
    ::unlink(own.c_str());
  }
  int fd = openDevice(SYSTEM_FULL, 1, 7);
  if (fd < 0)
    return std::string();
  ::close(fd);
  return SYSTEM_FULL;
}

int openNullDevice()
{
  return openDevice(SYSTEM_NULL, 1, 3);
}

Unprivileged::Unprivileged()
{
  if (::geteuid() != 0)
    return;
  // Group first: once the user is changed, the group can no longer be.
  const uid_t nobody = 65534;
  if (::setegid(nobody) != 0 || ::seteuid(nobody) != 0)
    throw std::runtime_error("cannot act as user nobody");
  myDropped = true;
}

Unprivileged::~Unprivileged()
{
  if (!myDropped)
    return;
  if (::seteuid(0) != 0 || ::setegid(0) != 0)
    std::abort(); // the rest of the tests would run with the wrong rights
}

void Unprivileged::openToOthers(const fs::path &folder)
{
  fs::permissions(folder,
                  fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  fs::perm_options::add);
}

HangWatchdog::HangWatchdog(int msec, std::string what)
{
  myThread = std::thread(
      [this, msec, what]
      {
        std::unique_lock<std::mutex> lock(myMutex);
        if (myDone.wait_for(lock, std::chrono::milliseconds(msec), [this] { return myIsDone; }))
          return;
        std::fprintf(stderr, "HangWatchdog: %s still not done after %d ms; ending the process\n",
                     what.c_str(), msec);
        std::fflush(stderr);
        std::_Exit(1);
      });
}

HangWatchdog::~HangWatchdog()
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsDone = true;
  }
  myDone.notify_all();
  myThread.join();
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
    throw std::runtime_error("cannot read the file size limit");
  myOldSoft = limit.rlim_cur;
  myOldHandler = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
    throw std::runtime_error("cannot set the file size limit");
}

FileSizeLimit::~FileSizeLimit()
{
  struct rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = myOldSoft;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, myOldHandler);
}

LogCapture::LogCapture(KxLog::LogLevel level)
    : myOldType(KxLog::getType()), myOldLevel(KxLog::getLevel())
{
  KxLog::init(KxLog::Functor, level, "", false, false, false, this);
}

LogCapture::~LogCapture()
{
  bool console = myOldType == KxLog::StdOut || myOldType == KxLog::StdErr;
  KxLog::init(console ? myOldType : KxLog::None, myOldLevel, "", false, false, false);
}

void LogCapture::invoke(const char *line)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myLines.emplace_back(line ? line : "");
}

std::vector<std::string> LogCapture::lines()
{
  std::lock_guard<std::mutex> guard(myMutex);
  return myLines;
}

std::vector<std::string> LogCapture::take()
{
  std::lock_guard<std::mutex> guard(myMutex);
  std::vector<std::string> out;
  out.swap(myLines);
  return out;
}

size_t LogCapture::count(const std::string &text)
{
  std::lock_guard<std::mutex> guard(myMutex);
  size_t n = 0;
  for (const std::string &line : myLines)
    if (line.find(text) != std::string::npos)
      ++n;
  return n;
}

bool LogCapture::startsWith(const std::string &prefix)
{
  std::lock_guard<std::mutex> guard(myMutex);
  for (const std::string &line : myLines)
    if (line.rfind(prefix, 0) == 0)
      return true;
  return false;
}

bool LogCapture::waitFor(const std::string &text, int timeoutMs)
{
  return fwtest::waitFor([&] { return contains(text); }, timeoutMs);
}

void LogCapture::clear()
{
  std::lock_guard<std::mutex> guard(myMutex);
  myLines.clear();
}
} // namespace fwtest
