/*
 * Runs nm on SPOOLER_LIBRARY and checks that each non-empty line of SPOOLER_EXPORTS names a symbol
 * the library defines; extra exports go unreported.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

std::set<std::string> DynamicSymbols(const std::string& library) {
  std::set<std::string> names;
  std::string command = "nm -D --defined-only " + library;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::string text(line);
    auto space = text.find_last_of(' ');
    // Without a space, find_last_of gives npos, and npos + 1 wraps to 0: the whole line is the
    // name.
    std::string name = text.substr(space + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(SpoolerExports, EveryListedNameIsExported) {
  auto exported = DynamicSymbols(SPOOLER_LIBRARY);
  std::ifstream list(SPOOLER_EXPORTS);
  std::string name;
  int count = 0;
  while (std::getline(list, name)) {
    if (name.empty()) continue;
    ++count;
    EXPECT_TRUE(exported.count(name)) << name;
  }
  // A missing or empty list would otherwise pass unchecked.
  EXPECT_GT(count, 0);
}

}  // namespace
