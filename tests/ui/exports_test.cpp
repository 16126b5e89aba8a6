// The names cardprops exports are exactly those of its list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

std::set<std::string> Listed() {
  std::set<std::string> names;
  std::ifstream file(CARDPROPS_EXPORTS);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) names.insert(line);
  }
  return names;
}

std::set<std::string> Exported() {
  std::set<std::string> names;
  std::string command = std::string("nm -D --defined-only ") + CARDPROPS_PATH;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe) != nullptr) {
    char address[64], kind[8], name[400];
    if (std::sscanf(line, "%63s %7s %399s", address, kind, name) != 3 || (kind[0] != 'T' && kind[0] != 'W')) continue;
    // Templates of the standard library that its headers mark visible are not ours to list.
    std::string symbol(name);
    if (symbol.rfind("_ZNSt", 0) == 0 || symbol.rfind("_ZSt", 0) == 0 || symbol.rfind("_ZNKSt", 0) == 0) continue;
    names.insert(symbol);
  }
  pclose(pipe);
  return names;
}

}  // namespace

TEST(Exports, LibraryExportsExactlyItsList) {
  std::set<std::string> listed = Listed();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(Exported(), listed);
}
