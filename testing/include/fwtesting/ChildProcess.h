#pragma once

// A program started as a child process, without a shell, its standard input
// and output on pipes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

namespace fwtest
{
/// Starts the program at path with the arguments. Its standard input and
/// output become pipes: *input is the end to write into, *output the end to
/// read from. False, with nothing left open and *pid -1, when it could not
/// start.
inline bool spawnPiped(const std::string &path, const std::vector<std::string> &arguments,
                       pid_t *pid, int *input, int *output)
{
  *pid = -1;
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0)
    return false;
  if (pipe2(fromChild, O_CLOEXEC) != 0)
  {
    close(toChild[0]);
    close(toChild[1]);
    return false;
  }
  std::vector<std::string> words = arguments;
  std::vector<char *> args = {const_cast<char *>(path.c_str())};
  for (std::string &word : words)
    args.push_back(const_cast<char *>(word.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  const int failed = posix_spawn(pid, path.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);
  if (failed != 0)
  {
    *pid = -1;
    close(toChild[1]);
    close(fromChild[0]);
    return false;
  }
  *input = toChild[1];
  *output = fromChild[0];
  return true;
}
} // namespace fwtest
