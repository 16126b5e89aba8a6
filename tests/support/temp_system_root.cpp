/*
 * Switches the process-wide system root for an object's lifetime, so nested objects must end in
 * reverse order.
 */
#include "temp_system_root.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "host/system_root.h"
#include "host/text.h"

namespace testsupport {

TempSystemRoot::TempSystemRoot() : previous_(host::SystemRoot()) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cardroot-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    // A constructor has no result to return, and going on would run the test against the previous
    // root.
    std::abort();
  }
  path_ = pattern;
  host::SetSystemRoot(path_);
  if (!host::EnsureSystemRoot()) std::abort();
}

TempSystemRoot::~TempSystemRoot() {
  host::SetSystemRoot(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::u16string TempSystemRoot::Path16(const std::string& relative) const { return host::Utf16(path_ + "/" + relative); }

}  // namespace testsupport
