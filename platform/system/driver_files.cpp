// The driver files of a system root and where a new root takes them from.
#include "host/driver_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "build_config.h"
#include "host/system_root.h"

namespace host {
namespace {

constexpr DriverFileEntry kDriverFiles[kDriverFileCount] = {
    {DriverFile::RenderLibrary, "libcardrender.so", true},
    {DriverFile::MonitorLibrary, "libcardmonitor.so", true},
    {DriverFile::PropsLibrary, "libcardprops.so", true},
    {DriverFile::DataFile, "qxdata.bin", false},
    {DriverFile::RibbonNames, "qxribbon.ini", false},
    {DriverFile::ColorPreview, "qxcc.bmp", false},
    {DriverFile::Logo, "qxmlogo.bmp", false},
    {DriverFile::HelpFile, "qx.chm", false},
};

struct Sources {
  std::mutex mutex;
  std::string libraryDir = CARD_BUILD_LIBRARY_DIR;
  std::string dataDir = CARD_BUILD_DATA_DIR;
};

Sources& SourceDirs() {
  static auto* sources = new Sources();
  return *sources;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A name of its own for every writer, so threads and processes setting up one root at once never collide;
// the rename into place is atomic and the last writer wins with the same content.
std::string TemporaryNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + ".part." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  std::string temp = TemporaryNameFor(to);
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  char buffer[65536];
  std::size_t n;
  bool ok = true;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, out) == n;
  ok = !std::ferror(in) && ok;
  std::fclose(in);
  ok = std::fclose(out) == 0 && ok;
  ok = ok && std::rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace

const DriverFileEntry* DriverFileTable() { return kDriverFiles; }

std::string DriverFileName(DriverFile kind) {
  for (const DriverFileEntry& entry : kDriverFiles)
    if (entry.kind == kind) return entry.name;
  return std::string();
}

std::string DriverFilePath(DriverFile kind) {
  std::string folder = RootFolderPath(RootFolder::Driver);
  if (folder.empty()) return std::string();
  return folder + "/" + DriverFileName(kind);
}

void SetDriverSources(const std::string& libraryDir, const std::string& dataDir) {
  Sources& s = SourceDirs();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.libraryDir = libraryDir;
  s.dataDir = dataDir;
}

std::string DriverLibrarySource() {
  Sources& s = SourceDirs();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.libraryDir;
}

std::string DriverDataSource() {
  Sources& s = SourceDirs();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.dataDir;
}

bool InstallDriverFiles(bool replaceExisting) {
  std::string folder = RootFolderPath(RootFolder::Driver);
  if (folder.empty()) return false;
  bool ok = true;
  for (const DriverFileEntry& entry : kDriverFiles) {
    std::string source = (entry.isLibrary ? DriverLibrarySource() : DriverDataSource()) + "/" + entry.name;
    std::string target = folder + "/" + entry.name;
    if (!Exists(source)) continue;  // not built yet
    struct stat st {};
    if (!replaceExisting && ::lstat(target.c_str(), &st) == 0) continue;
    if (entry.isLibrary) {
      // Linked, so a library loaded from the root and the same library linked into a host are one module.
      std::string temp = TemporaryNameFor(target);
      if (::symlink(source.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        ok = false;
      }
    } else if (!CopyFile(source, target)) {
      ok = false;
    }
    if (!ok) std::fprintf(stderr, "system root: cannot install %s\n", target.c_str());
  }
  return ok;
}

}  // namespace host
