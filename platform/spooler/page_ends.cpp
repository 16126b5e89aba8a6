/*
 * Stores page ends at fixed places in a file and counts how many fall within a given number of
 * bytes. The writer finds an entry's place from the page index; the reader keeps a growing list in
 * memory, and the length of that list tells it where to go on reading. Both directions build the
 * bytes by shifting, so the format does not depend on the machine's byte order.
 */
#include "platform/spooler/page_ends.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace spooler {
namespace {

void Put(std::uint64_t value, std::uint8_t* out) {
  for (std::size_t i = 0; i < kPageEndBytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const std::uint8_t* in) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kPageEndBytes; ++i) value |= std::uint64_t{in[i]} << (8 * i);
  return value;
}

}  // namespace

bool WritePageEnd(int fd, DWORD index, std::uint64_t end) {
  std::uint8_t entry[kPageEndBytes];
  Put(end, entry);
  const off_t at = static_cast<off_t>(index) * static_cast<off_t>(kPageEndBytes);
  std::size_t done = 0;
  while (done < kPageEndBytes) {
    // Page 3 goes to byte 24. After a short write the loop goes on from `done`, and the
    // descriptor's own file position is neither used nor moved.
    const ssize_t n = ::pwrite(fd, entry + done, kPageEndBytes - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The ends must be in ascending order. An end equal to `bytes` counts: with ends 100, 250 and 400,
// 250 bytes give 2 pages and 249 give 1.
DWORD PagesWithin(const std::vector<std::uint64_t>& pageEnds, std::uint64_t bytes) {
  return static_cast<DWORD>(std::upper_bound(pageEnds.begin(), pageEnds.end(), bytes) - pageEnds.begin());
}

PageEndsReader::~PageEndsReader() {
  if (fd_ >= 0) ::close(fd_);
}

DWORD PageEndsReader::PagesWithin(std::uint64_t bytes) {
  // Ends are noted in order: only when `bytes` reaches past the last one read can a newer one count.
  if (ends_.empty() || bytes >= ends_.back()) ReadNew();
  return spooler::PagesWithin(ends_, bytes);
}

void PageEndsReader::ReadNew() {
  if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd_ < 0) return;  // not there (yet): no page has ended
  constexpr std::size_t kEntries = 512;
  std::uint8_t buffer[kEntries * kPageEndBytes];
  for (;;) {
    const off_t at = static_cast<off_t>(ends_.size() * kPageEndBytes);
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    // A read of 20 bytes gives 2 whole entries; the 4 bytes left over are dropped and read again
    // later, since the next offset comes from ends_.size().
    const std::size_t whole = static_cast<std::size_t>(n) / kPageEndBytes;
    for (std::size_t i = 0; i < whole; ++i) ends_.push_back(Get(buffer + i * kPageEndBytes));
    if (static_cast<std::size_t>(n) < sizeof buffer) return;  // the end, or an entry not yet whole
  }
}

}  // namespace spooler
