// The system root: its folders, a fresh registry hive and the installed driver files.
#include "host/system_root.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/driver_files.h"
#include "host/text.h"
#include "win/errors.h"
#include "win/registry.h"

namespace host {
namespace {

// The mutex guards both strings. When root and ensured differ, the folders have yet to be made.
struct RootState {
  std::mutex mutex;
  std::string root;
  std::string ensured;  // the root that was last made complete
};

RootState& State() {
  static auto* state = new RootState();
  return *state;
}

// The registry name is also spelled out in EnsureSystemRoot's test for hive.txt, so the two must
// agree. A new folder has to be listed in kFolders too, or it is not created.
const char* FolderName(RootFolder folder) {
  switch (folder) {
    case RootFolder::Registry: return "registry";
    case RootFolder::CommonDocuments: return "shared/Documents";
    case RootFolder::CommonAppData: return "shared/ProgramData";
    case RootFolder::Printers: return "printers";
    case RootFolder::Spool: return "spool";
    case RootFolder::Driver: return "driver";
  }
  return "";
}

constexpr RootFolder kFolders[] = {RootFolder::Registry, RootFolder::CommonDocuments, RootFolder::CommonAppData,
                                   RootFolder::Printers, RootFolder::Spool,           RootFolder::Driver};

// Makes each leading part in turn. For "/a/b" the first part is empty and skipped, then come "/a"
// and "/a/b"; start is then 5, past the size of 4, and the loop ends.
bool MakeDirectories(const std::string& path) {
  std::string partial;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t cut = path.find('/', start);
    if (cut == std::string::npos) cut = path.size();
    partial = path.substr(0, cut);
    if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    start = cut + 1;
  }
  // mkdir reports EEXIST for a plain file as well, so the last part is checked to be a directory.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

constexpr char16_t kVersionKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

bool SetVersionValue(const char16_t* name, const std::u16string& text, bool onlyWhenMissing) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kVersionKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG result = ERROR_SUCCESS;
  DWORD size = 0;
  if (!onlyWhenMissing || RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_FILE_NOT_FOUND) {
    // The size is in bytes and includes the terminator: "6.1" takes (3 + 1) * 2 = 8.
    result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

std::string CurrentRoot() {
  RootState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.root.empty() ? DefaultSystemRoot() : s.root;
}

}  // namespace

// Creates nothing; the next EnsureSystemRoot sees the new path and builds it. An empty path brings
// back the default. Trailing slashes go, so "/a//" and "/a" count as one root, but "/" stays.
void SetSystemRoot(const std::string& utf8Path) {
  RootState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.root = utf8Path;
  while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
}

std::string SystemRoot() {
  RootState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.root;
}

std::string DefaultSystemRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return std::string(state) + "/cardprinter";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/state/cardprinter";
  return "/tmp/cardprinter-root";
}

bool EnsureSystemRoot() {
  std::string root = CurrentRoot();
  {
    RootState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.ensured == root) return true;
    // Fixes the default as the chosen root, so that SystemRoot returns the path whose folders are
    // made here, even if the environment changes later.
    if (s.root.empty()) s.root = root;
  }
  for (RootFolder folder : kFolders) {
    std::string path = root + "/" + FolderName(folder);
    if (!MakeDirectories(path)) {
      std::fprintf(stderr, "system root: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
      return false;
    }
  }
  // A new hive gets the system version; an existing one is left as it is (a test may have changed it).
  struct stat st {};
  // Tested before any registry call, since writing a value creates this file.
  bool newHive = ::stat((root + "/registry/hive.txt").c_str(), &st) != 0;
  {
    // Marked before the registry is written, since the registry itself asks for the root.
    RootState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ensured = root;
  }
  // The state mutex is free again by now. It is not recursive, and the registry comes back through
  // RootFolderPath, which takes it.
  bool ok = !newHive ||
            (SetVersionValue(u"CurrentVersion", u"6.1", true) && SetVersionValue(u"CurrentBuildNumber", u"7601", true));
  if (!ok) std::fprintf(stderr, "system root: cannot write the registry of %s\n", root.c_str());
  return ok && InstallDriverFiles(false);
}

// Makes the root on first use, so callers need no set-up call, but they must test for an empty
// result.
std::string RootFolderPath(RootFolder folder) {
  if (!EnsureSystemRoot()) return std::string();
  return SystemRoot() + "/" + FolderName(folder);
}

bool SetSystemVersionString(const std::u16string& version) {
  // The root comes first, so that its initial version is written before this one. Passing false
  // replaces a version that is already there.
  return EnsureSystemRoot() && SetVersionValue(u"CurrentVersion", version, false);
}

}  // namespace host
