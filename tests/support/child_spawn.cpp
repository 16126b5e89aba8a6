/*
 * Builds the argument array and file actions for posix_spawn, so the redirections happen in the
 * child and the caller's own standard files stay untouched.
 */
#include "child_spawn.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace test_support {

pid_t SpawnWithFiles(std::vector<std::string> argv, const std::string& inPath, const std::string& outPath,
                     const std::string& errPath, int* error) {
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // After a failed spawn the pid's content is unspecified, so it is set to the documented 0; the
  // error code is posix_spawn's return value.
  if (spawned != 0) pid = 0;
  if (error != nullptr) *error = spawned;
  return pid;
}

}  // namespace test_support
