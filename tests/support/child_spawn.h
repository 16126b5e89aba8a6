// Starts a program as a child process with its standard files opened from paths.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// Starts argv[0] with `argv`, stdin read from `inPath` and stdout, stderr written to `outPath`, `errPath`
// (made or emptied); not waited for. 0 when it could not start, with errno's value in `error` if given.
pid_t SpawnWithFiles(std::vector<std::string> argv, const std::string& inPath, const std::string& outPath,
                     const std::string& errPath, int* error = nullptr);

}  // namespace test_support
