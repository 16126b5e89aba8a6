/*
 * Keeps a tree of registry keys in memory and stores it as a line-based text file in the root's
 * registry folder. ReadHive and UpdateHive are the way in: both take the process mutex, then the
 * lock file, then let Refresh reload the cached hive if the file's stamp has changed. A reader's
 * callback sees the cached hive itself, while a writer's callback works on a copy that is encoded,
 * renamed into place and only then becomes the cache. The key and value helpers look entries up by
 * case-folded name.
 */
#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <vector>

#include "host/system_root.h"
#include "paths.h"
#include "platform/port/record_file.h"
#include "win/errors.h"

namespace platform {

// Splits sub at its backslashes and appends only the parts that hold text, so base "A" and sub
// "\B\\C" give "A\B\C". With an empty base the result has no leading backslash, which DecodeHive
// uses to normalise a path.
std::string JoinKeyPath(const std::string& base, const std::string& sub) {
  std::string joined = base;
  std::string part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!joined.empty()) joined += '\\';
    joined += part;
    part.clear();
  };
  for (char c : sub) {
    if (c == '\\') {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return joined;
}

RegistryKey* FindKey(Hive& hive, const std::string& path) {
  auto it = hive.keys.find(FoldCase(path));
  return it == hive.keys.end() ? nullptr : &it->second;
}

const RegistryKey* FindKey(const Hive& hive, const std::string& path) {
  auto it = hive.keys.find(FoldCase(path));
  return it == hive.keys.end() ? nullptr : &it->second;
}

RegistryValue* FindValue(RegistryKey& key, const std::string& name) {
  std::string folded = FoldCase(name);
  for (RegistryValue& value : key.values)
    if (FoldCase(value.name) == folded) return &value;
  return nullptr;
}

const RegistryValue* FindValue(const RegistryKey& key, const std::string& name) {
  return FindValue(const_cast<RegistryKey&>(key), name);
}

// The path must have no empty parts: a leading backslash would create a key with an empty path,
// written as "K :", which DecodeHive refuses. The created flag speaks of the last key only, not of
// its parents. The returned reference survives later insertions, since a map does not move its
// nodes.
RegistryKey& CreateKey(Hive& hive, const std::string& path, bool& created) {
  created = false;
  // Parents first, so that every key's parent exists.
  std::size_t cut = path.find('\\');
  while (cut != std::string::npos) {
    std::string parent = path.substr(0, cut);
    auto& slot = hive.keys[FoldCase(parent)];
    // An empty path marks a slot that was just made; an existing parent keeps the spelling it was
    // created with.
    if (slot.path.empty()) slot.path = parent;
    cut = path.find('\\', cut + 1);
  }
  auto [it, inserted] = hive.keys.try_emplace(FoldCase(path));
  if (inserted || it->second.path.empty()) {
    it->second.path = path;
    created = inserted;
  }
  return it->second;
}

bool HasSubkeys(const Hive& hive, const std::string& path) {
  // The backslash is part of the prefix, so "a\bc" is not taken for a child of "a\b". In the
  // sorted map the first key not below the prefix is a descendant if there is one.
  std::string prefix = FoldCase(path) + '\\';
  auto it = hive.keys.lower_bound(prefix);
  return it != hive.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

namespace {

// DecodeHive compares the first line with this text exactly, so changing it makes existing hive
// files unreadable.
constexpr char kHeader[] = "# card platform registry 1";

// Fields are written as ':' then the text with '%', blanks and every control byte escaped, so an empty name
// survives and no byte of a name can split the line where the reader splits it.
std::string EscapeField(const std::string& text) {
  std::string out = ":";
  static const char hex[] = "0123456789ABCDEF";
  // Unsigned, so that bytes from 0x80 up are not taken for control bytes and index the hex table
  // correctly. "a b%" becomes ":a%20b%25".
  for (unsigned char c : text) {
    if (c == '%' || c == ' ' || c < 0x20 || c == 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool UnescapeField(const std::string& field, std::string& out) {
  if (field.empty() || field[0] != ':') return false;
  out.clear();
  for (std::size_t i = 1; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // Both digits must lie inside the field: ":%4" has size 3 and is refused at i = 1, while
    // ":%41" has size 4 and passes.
    if (i + 2 >= field.size()) return false;
    int hi = HexDigit(field[i + 1]);
    int lo = HexDigit(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string HexBytes(const std::vector<BYTE>& data) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = ":";
  for (BYTE b : data) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

bool ParseHexBytes(const std::string& field, std::vector<BYTE>& data) {
  // An even number of digits keeps field[i + 1] in range below. A lone ":" is valid and means no
  // data.
  if (field.empty() || field[0] != ':' || (field.size() - 1) % 2 != 0) return false;
  data.clear();
  for (std::size_t i = 1; i < field.size(); i += 2) {
    int hi = HexDigit(field[i]);
    int lo = HexDigit(field[i + 1]);
    if (hi < 0 || lo < 0) return false;
    data.push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  return true;
}

}  // namespace

std::string EncodeHive(const Hive& hive) {
  std::string out = kHeader;
  out += '\n';
  for (const auto& [folded, key] : hive.keys) {
    out += "K " + EscapeField(key.path) + '\n';
    // Each value line repeats its key's path, so the reader needs no memory of the line before.
    for (const RegistryValue& value : key.values)
      out += "V " + EscapeField(key.path) + ' ' + EscapeField(value.name) + ' ' + std::to_string(value.type) + ' ' +
             HexBytes(value.data) + '\n';
  }
  return out;
}

bool DecodeHive(const std::string& text, Hive& hive) {
  hive.keys.clear();
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) return false;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string tag, path, name, type, data, extra;
    fields >> tag >> path;
    std::string keyPath;
    // A path with empty parts (a leading, doubled or trailing backslash) is read as the key the registry would
    // make of it, so what is read can always be written back.
    if (!UnescapeField(path, keyPath) || (keyPath = JoinKeyPath("", keyPath)).empty()) {
      hive.keys.clear();
      return false;
    }
    bool created;
    RegistryKey& key = CreateKey(hive, keyPath, created);
    if (tag == "K") continue;
    RegistryValue value;
    char* end = nullptr;
    fields >> name >> type >> data;
    // Reading a further field must fail, so a line with anything after the data is refused. A
    // missing field stays empty and fails its own check.
    if (tag != "V" || (fields >> extra) || !UnescapeField(name, value.name) || !ParseHexBytes(data, value.data) ||
        type.empty()) {
      hive.keys.clear();
      return false;
    }
    value.type = static_cast<DWORD>(std::strtoul(type.c_str(), &end, 10));
    if (*end != '\0') {
      hive.keys.clear();
      return false;
    }
    // Names that differ only in case are one value: the later line wins but keeps the earlier
    // one's place.
    if (RegistryValue* existing = FindValue(key, value.name)) {
      *existing = std::move(value);
    } else {
      key.values.push_back(std::move(value));
    }
  }
  return true;
}

namespace {

struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  // The defaults of -1 match no existing file, so the stamp of an absent hive differs once a file
  // appears.
  off_t size = -1;
  long long mtimeNs = -1;
  bool operator==(const FileStamp&) const = default;
};

struct HiveCache {
  std::mutex mutex;  // one operation of this process at a time; the file lock orders processes
  std::string file;
  FileStamp stamp;
  Hive hive;
  bool valid = false;
};

HiveCache& Cache() {
  // Never freed, so the cache can still be used while static objects are destroyed at exit.
  static auto* cache = new HiveCache();
  return *cache;
}

bool StampOf(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

// The hive file, if it is a regular file of a size a hive can have.
bool ReadWhole(const std::string& path, std::string& text) {
  std::vector<std::uint8_t> bytes;
  if (!recfile::ReadBytes(path, &bytes, recfile::kHiveFileLimit)) {
    std::fprintf(stderr, "registry: %s cannot be read, or is no regular file of at most %zu bytes\n", path.c_str(),
                 recfile::kHiveFileLimit);
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

// Holds the lock file of the hive for one operation.
class HiveLock {
 public:
  HiveLock(const std::string& lockFile, bool exclusive) {
    // Close-on-exec keeps the descriptor out of programs started later, which would otherwise go
    // on holding the lock.
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
      // A signal can interrupt the wait for the lock; only other errors give up.
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// With the cache mutex and the file lock held: bring the cache up to date with the file.
LONG Refresh(HiveCache& cache, const std::string& file) {
  FileStamp stamp;
  if (!StampOf(file, stamp)) {
    // No file yet: an empty hive.
    cache.file = file;
    cache.hive = Hive{};
    cache.stamp = FileStamp{};
    cache.valid = true;
    return ERROR_SUCCESS;
  }
  if (cache.valid && cache.file == file && cache.stamp == stamp) return ERROR_SUCCESS;
  std::string text;
  // Decoded into a local hive, so a damaged file never leaves a half-read cache.
  Hive hive;
  if (!ReadWhole(file, text)) return ERROR_CANTREAD;
  if (!DecodeHive(text, hive)) {
    std::fprintf(stderr, "registry: %s is not a registry hive; it is left unchanged\n", file.c_str());
    cache.valid = false;
    return ERROR_REGISTRY_CORRUPT;
  }
  cache.file = file;
  cache.hive = std::move(hive);
  cache.stamp = stamp;
  cache.valid = true;
  return ERROR_SUCCESS;
}

bool HivePaths(std::string& file, std::string& lock) {
  std::string folder = host::RootFolderPath(host::RootFolder::Registry);
  if (folder.empty()) return false;
  file = folder + "/hive.txt";
  // The lock needs a file of its own: hive.txt is replaced by rename, and a lock on it would stay
  // with the old file.
  lock = folder + "/hive.lock";
  return true;
}

}  // namespace

LONG ReadHive(const std::function<void(const Hive&)>& read) {
  std::string file, lockFile;
  // Asked for before the cache mutex is taken, because the first use of a root writes registry
  // values. A registry call that came back here with the mutex held would block for good, and so
  // would one made from the callback.
  if (!HivePaths(file, lockFile)) return ERROR_CANTOPEN;
  HiveCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.mutex);
  HiveLock lock(lockFile, false);
  if (!lock.held()) return ERROR_CANTOPEN;
  LONG error = Refresh(cache, file);
  if (error != ERROR_SUCCESS) return error;
  read(cache.hive);
  return ERROR_SUCCESS;
}

LONG UpdateHive(const std::function<LONG(Hive&)>& modify) {
  std::string file, lockFile;
  if (!HivePaths(file, lockFile)) return ERROR_CANTOPEN;
  HiveCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.mutex);
  HiveLock lock(lockFile, true);
  if (!lock.held()) return ERROR_CANTOPEN;
  LONG error = Refresh(cache, file);
  if (error != ERROR_SUCCESS) return error;
  // Working on a copy means that a failing callback or a failed write leaves the cache as it was.
  Hive changed = cache.hive;
  error = modify(changed);
  if (error != ERROR_SUCCESS) return error;
  // Write beside and rename, so a reader never sees half a hive.
  std::string temp = file + ".new" + std::to_string(::getpid());
  std::string text = EncodeHive(changed);
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return static_cast<LONG>(ErrorFromErrno(errno));
  bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The file is closed even after a short write, and a failing close counts too, since buffered
  // bytes may only reach the file then.
  written = (std::fclose(f) == 0) && written;
  if (!written || std::rename(temp.c_str(), file.c_str()) != 0) {
    std::remove(temp.c_str());
    return ERROR_CANTWRITE;
  }
  cache.hive = std::move(changed);
  cache.file = file;
  // Takes the stamp of the new file so that this process does not re-read its own write. If that
  // fails, the next operation reloads.
  cache.valid = StampOf(file, cache.stamp);
  return ERROR_SUCCESS;
}

}  // namespace platform
