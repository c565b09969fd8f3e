#include "platform/KxPrivateTempDir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

bool isPrivateDir(const std::string &dir)
{
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0)
    return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string KxPrivateTempDir::path()
{
  const char *runtime = ::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && isPrivateDir(runtime))
  {
    std::string dir = std::string(runtime) + "/kestrix";
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST)
      if (isPrivateDir(dir))
        return dir + "/";
  }
  std::error_code ec;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (ec)
    tmp = "/tmp";
  std::string dir = (tmp / ("kestrix-" + std::to_string((unsigned long)::geteuid()))).string();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::string();
  if (!isPrivateDir(dir))
    return std::string();
  return dir + "/";
}

bool KxPrivateTempDir::createExclusive(const std::string &filePath)
{
  int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  return ::close(fd) == 0;
}
