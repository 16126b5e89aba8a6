// Runs the cardprint program on a temporary system root and collects what it said.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cardprint_test {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class CliFixture {
 public:
  CliFixture();
  ~CliFixture();
  // cardprint --root ROOT --clock-scale ... args; stdin is empty.
  RunResult Run(const std::vector<std::string>& args) const;
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path root() const { return dir_ / "root"; }
  std::filesystem::path Write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path dir_;
};

// Path of the examples folder of the source tree.
std::filesystem::path ExamplesDir();
std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> Lines(const std::string& text);

}  // namespace cardprint_test
