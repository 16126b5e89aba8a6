/*
 * Turns lists of key and value pairs into escaped text lines and back, and moves byte files
 * between disk and memory. Reads pass through OpenRegular, which turns away everything but regular
 * files. Writes fill a temporary file and rename it over the target. None of these functions takes
 * a Lock itself, so a caller that reads a record, changes it and writes it back needs one around
 * the whole sequence, or one update may replace another.
 */
#include "platform/port/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace recfile {
namespace {

// Leaves no bare line end in the text and no bare '=' in a key or value, so Read can split on
// both. The key a=b is written as a\=b.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '=') out += "\\=";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i] == 'r' ? '\r' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// write may take only part of the data, so it goes on from where the last call stopped. A result
// of 0 counts as failure, or the loop might never end.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The first '=' of a line that no backslash escapes.
std::size_t FieldSeparator(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Steps over the escaped character as well: in a\=b=c the result is 4, not 2.
    if (line[i] == '\\') ++i;
    else if (line[i] == '=') return i;
  }
  return std::string_view::npos;
}

// Opens a regular file for reading, never blocking on a FIFO or device; -1 for anything else. *size is its size.
int OpenRegular(const std::string& path, std::uint64_t* size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  // The type is checked on the open descriptor, so it belongs to the very file that will be read.
  // errno is set after close, which could change it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  *size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

// The process number keeps processes apart and the counter keeps threads apart. The file sits in
// the target's own folder because rename cannot cross file systems.
std::string TemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

}  // namespace

bool ReadBytes(const std::string& path, std::vector<std::uint8_t>* out, std::size_t limit) {
  out->clear();
  std::uint64_t size = 0;
  int fd = OpenRegular(path, &size);
  if (fd < 0) return false;
  // Refuses an oversized file before reading any of it; the loop checks again against the bytes
  // really read.
  if (size > limit) {
    ::close(fd);
    errno = EFBIG;
    return false;
  }
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    if (out->size() + static_cast<std::size_t>(n) > limit) {  // grew while being read
      ::close(fd);
      out->clear();
      errno = EFBIG;
      return false;
    }
    out->insert(out->end(), buffer, buffer + n);
  }
  ::close(fd);
  return true;
}

// The buffer is made at full size and cut to what came. With a file of 100 bytes, offset 90 and
// most 64 give 10 bytes; offset 200 gives none and still returns true.
bool ReadBytesAt(const std::string& path, std::uint64_t offset, std::size_t most, std::vector<std::uint8_t>* out) {
  out->assign(most, 0);
  std::uint64_t size = 0;
  int fd = OpenRegular(path, &size);
  if (fd < 0) {
    out->clear();
    return false;
  }
  std::size_t got = 0;
  while (got < most) {
    ssize_t n = ::pread(fd, out->data() + got, most - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      out->clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out->resize(got);
  return true;
}

bool WriteBytesAtomic(const std::string& path, const void* data, std::size_t size) {
  const std::string temp = TemporaryBeside(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size);
  // close comes first in the expression so that it runs even after a failed write. Its own failure
  // counts too, as some file systems report write errors only then.
  ok = (::close(fd) == 0) && ok;
  // Until this step the old file is untouched; after a failure it remains and the temporary file
  // is removed.
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool Read(const std::string& path, Fields* out) {
  out->clear();
  std::vector<std::uint8_t> bytes;
  if (!ReadBytes(path, &bytes)) return false;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::size_t eq = FieldSeparator(line);
    // A line with no separator or an empty key is dropped, so a field written with an empty key
    // does not come back.
    if (eq == std::string_view::npos || eq == 0) continue;
    out->emplace_back(Unescape(line.substr(0, eq)), Unescape(line.substr(eq + 1)));
  }
  return true;
}

bool WriteAtomic(const std::string& path, const Fields& fields) {
  std::string text;
  for (const auto& [key, value] : fields) text += Escape(key) + "=" + Escape(value) + "\n";
  return WriteBytesAtomic(path, text.data(), text.size());
}

// The first match wins when a key occurs twice. The fallback is for a missing key only; an empty
// value is returned as it is.
std::string Get(const Fields& fields, std::string_view key, std::string_view fallback) {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return std::string(fallback);
}

std::uint64_t GetNumber(const Fields& fields, std::string_view key, std::uint64_t fallback) {
  const std::string text = Get(fields, key);
  if (text.empty()) return fallback;
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  // The whole text must be a number that fits: 12x or a value beyond 64 bits gives the fallback.
  if (errno != 0 || end == text.c_str() || *end != '\0') return fallback;
  return value;
}

// Replaces the first match in place, which keeps the order of the fields, and appends a key not
// yet there.
void Set(Fields* fields, std::string_view key, std::string_view value) {
  for (auto& [k, v] : *fields)
    if (k == key) {
      v = value;
      return;
    }
  fields->emplace_back(std::string(key), std::string(value));
}

void SetNumber(Fields* fields, std::string_view key, std::uint64_t value) { Set(fields, key, std::to_string(value)); }

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 skips a leading slash: /a/b makes /a, then /a/b.
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  // mkdir also reports EEXIST for a plain file, so the end result is checked to be a folder.
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Also true for a folder; a link is followed, so one whose target is gone gives false.
bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// LPT1: becomes LPT1%3A. An empty name becomes a lone %, which no other name can produce because %
// is otherwise followed by two digits.
std::string EncodeFileName(std::string_view utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out.empty() ? std::string("%") : out;
}

// Waits without limit for the current holder. If the file cannot be opened or locked, fd_ is -1,
// so callers must check held().
Lock::Lock(const std::string& lockPath) {
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

Lock::~Lock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

}  // namespace recfile
