// The built library exports exactly the names of its export list.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "monitor/monitor_table.h"

namespace {

// Takes the names from the output of nm, which must be on the path; if the pipe can't be opened
// the set is empty.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::set<std::string> names;
  std::string command = "nm -D --defined-only '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char address[64], type[8], name[400];
    // Each width is one below its buffer's size, leaving room for the terminating zero.
    if (std::sscanf(line, "%63s %7s %399s", address, type, name) != 3) continue;
    std::string n = name;
    // The toolchain's startup code can add these two, so they don't count as exports.
    if (n == "_init" || n == "_fini") continue;
    names.insert(n);
  }
  pclose(pipe);
  return names;
}

TEST(MonitorExports, LibraryExportsItsListAndNothingElse) {
  std::set<std::string> expected(std::begin(cardmonitor::kExportNames), std::end(cardmonitor::kExportNames));
  EXPECT_EQ(DefinedDynamicSymbols(CARD_MONITOR_LIBRARY), expected);
}

}  // namespace
