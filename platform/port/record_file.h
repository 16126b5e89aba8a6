// Small persistent records of the stand-in spooler: "key=value" text files written atomically,
// byte files, and an advisory lock that serialises every change of the shared state in the root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace recfile {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Caps on what is read of a file of the root, by its kind: a file larger (or no regular file at all: a
// device, a FIFO, a folder) is not read.
inline constexpr std::size_t kRecordFileLimit = 1u << 20;
inline constexpr std::size_t kHiveFileLimit = 64u << 20;
inline constexpr std::size_t kSpoolFileLimit = std::size_t{1} << 30;

// false when the file is missing, unreadable or not a regular file of at most kRecordFileLimit bytes;
// malformed lines are skipped. Keys and values may hold any byte, '=' and line ends included.
bool Read(const std::string& path, Fields* out);
// Writes to a temporary file beside `path` and renames it, so readers never see half a record.
bool WriteAtomic(const std::string& path, const Fields& fields);
std::string Get(const Fields& fields, std::string_view key, std::string_view fallback = "");
std::uint64_t GetNumber(const Fields& fields, std::string_view key, std::uint64_t fallback = 0);
void Set(Fields* fields, std::string_view key, std::string_view value);
void SetNumber(Fields* fields, std::string_view key, std::uint64_t value);

// The whole file; false (and nothing read) unless it is a regular file of at most `limit` bytes.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>* out, std::size_t limit = kRecordFileLimit);
// At most `most` bytes from `offset` on (fewer, or none, at the end of the file); a regular file only.
bool ReadBytesAt(const std::string& path, std::uint64_t offset, std::size_t most, std::vector<std::uint8_t>* out);
bool WriteBytesAtomic(const std::string& path, const void* data, std::size_t size);
bool MakeDirectories(const std::string& path);
bool FileExists(const std::string& path);

// A name as a file name: letters, digits, '-' and '_' stay, every other byte becomes %XX, so no
// printer or port name can reach outside its folder.
std::string EncodeFileName(std::string_view utf8);

// Exclusive lock on a lock file (flock), between threads and processes alike: each holder opens the
// file anew, and flock locks belong to the open file.
class Lock {
 public:
  explicit Lock(const std::string& lockPath);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace recfile
