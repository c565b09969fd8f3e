#include "SgInternal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace sg
{

bool readLine(FILE *stream, char *&buffer, size_t &room, size_t &length, bool &outOfMemory)
{
  outOfMemory = false;
  length = 0;
  int c;
  while ((c = getc_unlocked(stream)) != EOF)
  {
    if (length + 2 > room)
    {
      size_t grown = room < 256 ? 256 : room * 2;
      char *bigger = static_cast<char *>(Sgrealloc(buffer, grown));
      if (bigger == nullptr)
      {
        outOfMemory = true;
        return false;
      }
      buffer = bigger;
      room = grown;
    }
    buffer[length++] = static_cast<char>(c);
    if (c == '\n')
      break;
  }
  if (length == 0)
    return false;
  buffer[length] = '\0';
  return true;
}

namespace
{

bool openFailed(const char *path, int err, const char *failLabel)
{
  if (failLabel != nullptr)
  {
    errno = err;
    perror(failLabel);
  }
  else
    fprintf(stderr, "Unable to open '%s': %s\n", path != nullptr ? path : "(null)", strerror(err));
  return false;
}

} // namespace

bool saveOpen(SaveFile &file, const char *path, const char *failLabel)
{
  file = SaveFile();
  if (path == nullptr)
    return openFailed(path, EINVAL, failLabel);
  if (strcmp(path, "-") == 0)
  {
    file.stream = SgOpenStream(path, "w");
    if (file.stream == nullptr)
      return openFailed(path, errno, failLabel);
    file.path = file.target = path;
    return true;
  }

  // Replace the file a link points to, not the link.
  file.path = file.target = path;
  struct stat st;
  bool exists = stat(path, &st) == 0;
  if (exists)
  {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) != nullptr)
      file.target = resolved;
  }
  size_t slash = file.target.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : file.target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? file.target : file.target.substr(slash + 1);

  // The new file gets the old one's mode, or the umask's default.
  mode_t mode = exists ? (st.st_mode & 07777) : 0666;
  std::random_device random;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
  {
    char suffix[16];
    snprintf(suffix, sizeof(suffix), ".%08x", static_cast<unsigned>(random()));
    file.temp = dir + "." + base + suffix;
    fd = open(file.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd >= 0 && exists)
    fchmod(fd, mode);
  file.stream = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (file.stream == nullptr)
  {
    int err = errno;
    if (fd >= 0)
    {
      close(fd);
      unlink(file.temp.c_str());
    }
    return openFailed(path, err, failLabel);
  }
  return true;
}

bool saveClose(SaveFile &file)
{
  if (file.stream == nullptr)
    return false;
  bool toStdout = file.temp.empty();
  int err = 0;
  if (fflush(file.stream) != 0 || ferror(file.stream))
    err = errno != 0 ? errno : EIO;
  if (err == 0 && !toStdout && fsync(fileno(file.stream)) != 0)
    err = errno;
  if (fclose(file.stream) != 0 && err == 0)
    err = errno;
  file.stream = nullptr;
  if (err == 0 && !toStdout && rename(file.temp.c_str(), file.target.c_str()) != 0)
    err = errno;
  if (err != 0)
  {
    if (!toStdout)
      unlink(file.temp.c_str());
    fprintf(stderr, "Error closing '%s': %s\n", file.path.c_str(), strerror(err));
    return false;
  }
  return true;
}

} // namespace sg
