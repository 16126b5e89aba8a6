// Finds and reads the ribbon information file through the system services, as the monitor writes it.
#include <memory>

#include "render/ribbon_file.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/kernel_objects.h"
#include "win/module.h"
#include "win/registry.h"
#include "common/wide_string.h"

namespace render {
namespace {

inline constexpr DWORD kVersionBytes = 256;
// Far more than the monitor ever writes ("Ribbon=N\rModel=" and 31 characters).
inline constexpr DWORD kMaxRibbonFileBytes = 4096;

// Vista and later keep shared files in the common documents; older systems in common application data.
int RibbonFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WSTR("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return CSIDL_COMMON_APPDATA;
  WCHAR version[kVersionBytes / sizeof(WCHAR) + 1] = {};
  DWORD size = kVersionBytes;
  DWORD type = 0;
  const LONG status = RegQueryValueExW(key, WSTR("CurrentVersion"), nullptr, &type, reinterpret_cast<LPBYTE>(version), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return CSIDL_COMMON_APPDATA;
  const card::WideStringView text(version);
  return text.find(WSTR("6.")) != card::WideStringView::npos ? CSIDL_COMMON_DOCUMENTS : CSIDL_COMMON_APPDATA;
}

bool RibbonFilePath(WCHAR (&path)[MAX_PATH]) {
  const int folder = RibbonFolder();
  HMODULE shell = LoadLibraryW(WSTR("SHFolder.dll"));
  if (!shell) return false;
  auto getPath = ProcAs<PFNSHGETFOLDERPATHW>(GetProcAddress(shell, "SHGetFolderPathW"));
  const bool ok = getPath && SUCCEEDED(getPath(nullptr, folder, nullptr, 0, path));
  FreeLibrary(shell);
  if (!ok) return false;
  path[MAX_PATH - 1] = 0;
  card::WideString full(path);
  full += WSTR("\\qxRibmod.ini");
  if (full.size() >= MAX_PATH) return false;
  full.copy(path, full.size());
  path[full.size()] = 0;
  return true;
}

struct FileCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};

}  // namespace

RibbonInfo ReadRibbonFile() {
  WCHAR path[MAX_PATH] = {};
  if (!RibbonFilePath(path)) return {};
  HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return {};
  std::unique_ptr<void, FileCloser> file(handle);
  // Only a regular file: a FIFO or a device planted at the path would block the reader or never end.
  if (GetFileType(handle) != FILE_TYPE_DISK) return {};
  DWORD high = 0;
  const DWORD size = GetFileSize(handle, &high);
  if (size == INVALID_FILE_SIZE || high != 0 || size > kMaxRibbonFileBytes) return {};
  char data[kMaxRibbonFileBytes];
  DWORD read = 0;
  if (!ReadFile(handle, data, size, &read, nullptr)) return {};
  return ParseRibbonFile(std::string_view(data, read));
}

}  // namespace render
