// The shell folders of the system root.
#include "host/system_root.h"
#include "host/text.h"
#include "paths.h"
#include "win/module.h"

// Only the two common folders are known; the user, token and flags arguments are ignored.
extern "C" PLATFORM_API HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = 0;
  host::RootFolder folder;
  // The create flag needs no handling of its own, since RootFolderPath makes the folders before it
  // returns a path, or returns an empty one on failure.
  switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_COMMON_DOCUMENTS: folder = host::RootFolder::CommonDocuments; break;
    case CSIDL_COMMON_APPDATA: folder = host::RootFolder::CommonAppData; break;
    default: return E_INVALIDARG;
  }
  std::string path = host::RootFolderPath(folder);
  if (path.empty()) return E_FAIL;
  // The caller's buffer holds MAX_PATH characters.
  return platform::CopyOut(host::Utf16(path), pszPath, MAX_PATH) ? S_OK : E_FAIL;
}
