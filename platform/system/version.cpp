// The system version from "CurrentVersion" of the root's registry.
#include <cstring>

#include "win/errors.h"
#include "win/last_error.h"
#include "win/registry.h"
#include "win/version.h"

namespace {

// "6.1" -> 6, 1; "5.0" -> 5, 0. False for text that does not start with a number.
bool ParseVersion(const char16_t* text, DWORD& major, DWORD& minor) {
  // Both outputs are set even when the text is refused.
  major = minor = 0;
  const char16_t* p = text;
  if (*p < u'0' || *p > u'9') return false;
  while (*p >= u'0' && *p <= u'9') major = major * 10 + static_cast<DWORD>(*p++ - u'0');
  // The minor part is optional and anything after it is ignored: "6" gives 6, 0 and "10.0.3" gives
  // 10, 0.
  if (*p == u'.') {
    ++p;
    while (*p >= u'0' && *p <= u'9') minor = minor * 10 + static_cast<DWORD>(*p++ - u'0');
  }
  return true;
}

bool ReadVersionValue(HKEY key, const char16_t* name, char16_t (&text)[64]) {
  DWORD type = 0;
  // Offers one character less than the buffer holds. With the zeroing below, the text stays
  // terminated even if the stored value has no terminator of its own.
  DWORD size = sizeof(text) - sizeof(char16_t);
  std::memset(text, 0, sizeof text);
  return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
         type == REG_SZ;
}

}  // namespace

extern "C" PLATFORM_API BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  // A larger structure is accepted too, but only the fields of OSVERSIONINFOW are filled in.
  if (!lpVersionInformation || lpVersionInformation->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // A root without the value reports the version a new root carries.
  DWORD major = 6, minor = 1, build = 7601;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    char16_t text[64];
    DWORD readMajor, readMinor, readBuild, unused;
    // The defaults are replaced only once the version has been both read and parsed.
    if (ReadVersionValue(key, u"CurrentVersion", text) && ParseVersion(text, readMajor, readMinor)) {
      major = readMajor;
      minor = readMinor;
      // A version from the registry does not keep the default build: without a readable build
      // number it is reported with build 0.
      build = 0;
      if (ReadVersionValue(key, u"CurrentBuildNumber", text) && ParseVersion(text, readBuild, unused)) build = readBuild;
    }
    RegCloseKey(key);
  }
  lpVersionInformation->dwMajorVersion = major;
  lpVersionInformation->dwMinorVersion = minor;
  lpVersionInformation->dwBuildNumber = build;
  lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
  return TRUE;
}
