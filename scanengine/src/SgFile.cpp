#include "SgInternal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

// Why this thread's last save could not write its file (SgTakeSaveFailureReason).
thread_local std::string sgSaveFailureReason;

bool openFailed(const char *path, int err, const char *failLabel)
{
  sgSaveFailureReason = strerror(err);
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
  file.atomic.reset();
  file.stream = nullptr;
  file.path = path != nullptr ? path : "";
  if (path == nullptr)
    return openFailed(path, EINVAL, failLabel);
  if (strcmp(path, "-") == 0)
  {
    file.stream = SgOpenStream(path, "w");
    return file.stream != nullptr || openFailed(path, errno, failLabel);
  }
  file.atomic.reset(new KxAtomicFile(path));
  if (!file.atomic->open())
  {
    int err = file.atomic->getErrno() != 0 ? file.atomic->getErrno() : EIO;
    file.atomic.reset();
    return openFailed(path, err, failLabel);
  }
  file.stream = file.atomic->getFile();
  return true;
}

bool saveClose(SaveFile &file)
{
  if (file.stream == nullptr)
    return false;
  int err = 0;
  if (file.atomic != nullptr)
  {
    if (!file.atomic->commit())
    {
      err = file.atomic->getErrno() != 0 ? file.atomic->getErrno() : EIO;
      sgSaveFailureReason = file.atomic->getReason();
    }
    file.atomic.reset();
  }
  else
  {
    if (fflush(file.stream) != 0 || ferror(file.stream))
      err = errno != 0 ? errno : EIO;
    if (fclose(file.stream) != 0 && err == 0)
      err = errno;
    if (err != 0)
      sgSaveFailureReason = strerror(err);
  }
  file.stream = nullptr;
  if (err != 0)
  {
    fprintf(stderr, "Error closing '%s': %s\n", file.path.c_str(), strerror(err));
    return false;
  }
  return true;
}

void saveAbort(SaveFile &file)
{
  if (file.atomic != nullptr)
    file.atomic->abort();
  else if (file.stream != nullptr)
    fclose(file.stream);
  file.atomic.reset();
  file.stream = nullptr;
}

} // namespace sg

std::string SgTakeSaveFailureReason()
{
  std::string reason;
  reason.swap(sg::sgSaveFailureReason);
  return reason;
}
