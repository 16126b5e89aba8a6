// Where each page of a job ends in its spool file, kept in a file of its own beside the job's record:
// one little-endian 64-bit offset per page, in order, added as the client ends the page. Ending a page
// writes those eight bytes and nothing else, however many pages came before; the port's progress is
// counted in pages from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win/types.h"

namespace spooler {

inline constexpr std::size_t kPageEndBytes = 8;

// Notes the end of page `index` (counted from 0): written at its own place, so an entry cut short (a
// full disk) is written again whole by the next try. false when it was not written whole.
bool WritePageEnd(int fd, DWORD index, std::uint64_t end);

// The pages whose ends lie within the first `bytes` bytes.
DWORD PagesWithin(const std::vector<std::uint64_t>& pageEnds, std::uint64_t bytes);

// Follows the page ends of a job another thread or process is still adding to: keeps what it has read
// and reads only the entries added since; an entry still being written is left for the next look.
class PageEndsReader {
 public:
  explicit PageEndsReader(std::string path) : path_(std::move(path)) {}
  ~PageEndsReader();
  PageEndsReader(const PageEndsReader&) = delete;
  PageEndsReader& operator=(const PageEndsReader&) = delete;

  // The pages whose ends lie within the first `bytes` bytes, as far as they are noted yet.
  DWORD PagesWithin(std::uint64_t bytes);

 private:
  void ReadNew();
  std::string path_;
  int fd_ = -1;
  std::vector<std::uint64_t> ends_;
};

}  // namespace spooler
