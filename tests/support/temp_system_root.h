// A fresh system root in a temporary directory for one test; removed when the test ends.
#pragma once

#include <string>

namespace testsupport {

class TempSystemRoot {
 public:
  TempSystemRoot();
  ~TempSystemRoot();
  TempSystemRoot(const TempSystemRoot&) = delete;
  TempSystemRoot& operator=(const TempSystemRoot&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative, as UTF-16 for the platform calls.
  std::u16string Path16(const std::string& relative) const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace testsupport
