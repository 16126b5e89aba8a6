/*
 * Compares the engine library's dynamic symbols, read by running nm, with the names in a list
 * file, in both directions. The macros ENGINE_LIBRARY and ENGINE_EXPORTS give the two paths.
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
  if (pipe == nullptr) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    // The name is the last field of the line. Without a space, npos + 1 wraps to 0 and the whole
    // line is kept.
    std::string name = text.substr(text.find_last_of(' ') + 1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(EngineExports, ListAndLibraryAgree) {
  std::set<std::string> exported = DynamicSymbols(ENGINE_LIBRARY);
  std::ifstream list(ENGINE_EXPORTS);
  std::set<std::string> listed;
  std::string name;
  while (std::getline(list, name)) {
    if (!name.empty()) listed.insert(name);
  }
  // A list that can't be opened reads as empty, and the first loop below would then pass without
  // checking a name.
  ASSERT_FALSE(listed.empty());
  for (const std::string& n : listed) EXPECT_TRUE(exported.count(n)) << n;
  // Every C-named export is on the list (C++ host helpers carry mangled names).
  for (const std::string& n : exported) {
    if (n.rfind("_Z", 0) == 0 || n.empty()) continue;
    EXPECT_TRUE(listed.count(n)) << "exported but not listed: " << n;
  }
}

}  // namespace
