#ifndef MD5SUMTOOL_H
#define MD5SUMTOOL_H

// The system's checksum tool, as an independent check of our digests.

#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace md5tool
{
// Runs /usr/bin/md5sum on path (no shell) and returns its 32 hex digits.
inline std::string md5sumOf(const std::filesystem::path &path)
{
  int fds[2];
  if (pipe(fds) != 0)
    return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string p = path.string();
  char prog[] = "/usr/bin/md5sum";
  char *argv[] = {prog, const_cast<char *>(p.c_str()), nullptr};
  pid_t pid;
  int rc = posix_spawn(&pid, prog, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  if (rc == 0)
  {
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) != 0)
    {
      if (n < 0)
      {
        if (errno == EINTR)
          continue;
        break;
      }
      out.append(buf, static_cast<size_t>(n));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      out.clear();
  }
  close(fds[0]);
  return out.substr(0, out.size() >= 32 ? 32 : 0);
}
} // namespace md5tool

#endif
