// Registry calls over the hive of the system root.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "host/text.h"
#include "registry_store.h"
#include "win/errors.h"
#include "win/registry.h"

namespace {

// Holds a path, not a pointer into the hive, so a key deleted while handles to it are open shows
// up as a failed lookup instead of a dangling pointer.
struct KeyHandle {
  std::string path;
};

std::mutex g_keys_mutex;
// Handles are the addresses of these entries. A caller's handle is looked up here before it is
// dereferenced, so an unknown value is refused without being read.
std::unordered_set<KeyHandle*>& OpenKeys() {
  static auto* keys = new std::unordered_set<KeyHandle*>();
  return *keys;
}

// Predefined keys are fixed values, not KeyHandle addresses, and need neither opening nor closing.
const char* RootName(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (key == HKEY_USERS) return "HKEY_USERS";
  return nullptr;
}

// Path of an open or predefined key; false for a handle that is neither.
bool PathOf(HKEY key, std::string& path) {
  if (const char* root = RootName(key)) {
    path = root;
    return true;
  }
  // The path is copied under the lock, because RegCloseKey on another thread may delete the entry
  // right after.
  std::lock_guard<std::mutex> lock(g_keys_mutex);
  auto* handle = reinterpret_cast<KeyHandle*>(key);
  if (!OpenKeys().count(handle)) return false;
  path = handle->path;
  return true;
}

HKEY NewHandle(const std::string& path) {
  auto* handle = new KeyHandle{path};
  std::lock_guard<std::mutex> lock(g_keys_mutex);
  OpenKeys().insert(handle);
  return reinterpret_cast<HKEY>(handle);
}

// A path without a backslash is a predefined key alone: "HKEY_USERS" is a root,
// "HKEY_USERS\Software" is not.
bool IsRootPath(const std::string& path) { return path.find('\\') == std::string::npos; }

// Null and empty names are the same, so a null value name addresses the value whose name is empty.
std::string NameOf(LPCWSTR name) { return name ? host::Utf8(name) : std::string(); }

// 16 << 20 is 16,777,216 bytes, the largest value RegSetValueExW accepts.
constexpr DWORD kMaxValueBytes = 16u << 20;

// Copies a value's type and data to the caller's places with the registry's size rules.
LONG CopyValue(const platform::RegistryValue& value, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  // The type is written before any size test, so the caller learns it even with ERROR_MORE_DATA.
  // For a 12-byte value and an 8-byte buffer, the size becomes 12 and the buffer stays untouched.
  if (lpType) *lpType = value.type;
  DWORD size = static_cast<DWORD>(value.data.size());
  // Without a size there is no telling how much fits, so a buffer alone is an error; asking for
  // the type alone is allowed.
  if (!lpcbData) return lpData ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  if (!lpData) {
    *lpcbData = size;
    return ERROR_SUCCESS;
  }
  if (*lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(lpData, value.data.data(), size);
  *lpcbData = size;
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" PLATFORM_API LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::string base;
  if (!PathOf(hKey, base)) return ERROR_INVALID_HANDLE;
  std::string path = platform::JoinKeyPath(base, NameOf(lpSubKey));
  // Predefined keys count as existing even when the hive has no entry for them.
  bool exists = IsRootPath(path);
  std::string stored = path;
  if (!exists) {
    LONG error = platform::ReadHive([&](const platform::Hive& hive) {
      if (const platform::RegistryKey* key = platform::FindKey(hive, path)) {
        exists = true;
        // The handle takes the hive's spelling of the path rather than the caller's.
        stored = key->path;
      }
    });
    if (error != ERROR_SUCCESS) return error;
  }
  if (!exists) return ERROR_FILE_NOT_FOUND;
  *phkResult = NewHandle(stored);
  return ERROR_SUCCESS;
}

extern "C" PLATFORM_API LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM,
                                                    LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                                                    LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::string base;
  if (!PathOf(hKey, base)) return ERROR_INVALID_HANDLE;
  std::string path = platform::JoinKeyPath(base, NameOf(lpSubKey));
  bool created = false;
  std::string stored = path;
  // A predefined key is never created, so it is reported as REG_OPENED_EXISTING_KEY.
  if (!IsRootPath(path)) {
    LONG error = platform::UpdateHive([&](platform::Hive& hive) {
      platform::RegistryKey& key = platform::CreateKey(hive, path, created);
      // Copied here because the reference belongs to the hive, which is only at hand during the
      // update.
      stored = key.path;
      return ERROR_SUCCESS;
    });
    // The handle is made only after the update has succeeded, so a failure leaves none behind.
    if (error != ERROR_SUCCESS) return error;
  }
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = NewHandle(stored);
  return ERROR_SUCCESS;
}

extern "C" PLATFORM_API LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType,
                                                     LPBYTE lpData, LPDWORD lpcbData) {
  std::string path;
  if (!PathOf(hKey, path)) return ERROR_INVALID_HANDLE;
  LONG result = ERROR_FILE_NOT_FOUND;
  // Two outcomes are kept apart: `error` tells whether the hive could be read, `result` what the
  // lookup found. A read error takes precedence.
  LONG error = platform::ReadHive([&](const platform::Hive& hive) {
    const platform::RegistryKey* key = platform::FindKey(hive, path);
    if (!key) {
      // A root without an entry simply has no values. For other paths the key existed when the
      // handle was opened, so its absence means it was deleted since.
      result = IsRootPath(path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
      return;
    }
    if (const platform::RegistryValue* value = platform::FindValue(*key, NameOf(lpValueName)))
      result = CopyValue(*value, lpType, lpData, lpcbData);
  });
  return error != ERROR_SUCCESS ? error : result;
}

extern "C" PLATFORM_API LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType,
                                                   const BYTE* lpData, DWORD cbData) {
  std::string path;
  if (!PathOf(hKey, path)) return ERROR_INVALID_HANDLE;
  // Null data is accepted with a count of zero, which stores an empty value.
  if ((!lpData && cbData) || cbData > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  if (dwType == REG_DWORD && cbData != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  if (IsRootPath(path)) return ERROR_ACCESS_DENIED;
  std::string name = NameOf(lpValueName);
  return platform::UpdateHive([&](platform::Hive& hive) -> LONG {
    // Looked up afresh inside the update, since the key may have been deleted after the handle was
    // opened.
    platform::RegistryKey* key = platform::FindKey(hive, path);
    if (!key) return ERROR_KEY_DELETED;
    platform::RegistryValue* value = platform::FindValue(*key, name);
    if (!value) {
      // The pointer is taken after push_back, once the element is in its final place. Type and
      // data are filled in below, as for an existing value, which keeps its position and the
      // spelling of its name.
      key->values.push_back(platform::RegistryValue{name, 0, {}});
      value = &key->values.back();
    }
    value->type = dwType;
    value->data.assign(lpData, lpData + cbData);
    return ERROR_SUCCESS;
  });
}

extern "C" PLATFORM_API LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  std::string path;
  if (!PathOf(hKey, path)) return ERROR_INVALID_HANDLE;
  std::string folded = platform::FoldCase(NameOf(lpValueName));
  return platform::UpdateHive([&](platform::Hive& hive) -> LONG {
    platform::RegistryKey* key = platform::FindKey(hive, path);
    if (!key) return IsRootPath(path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    for (auto it = key->values.begin(); it != key->values.end(); ++it) {
      if (platform::FoldCase(it->name) == folded) {
        // Later values move down by one index, so a caller deleting during RegEnumValueW would
        // skip one if it also advanced its index.
        key->values.erase(it);
        return ERROR_SUCCESS;
      }
    }
    return ERROR_FILE_NOT_FOUND;
  });
}

extern "C" PLATFORM_API LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  std::string base;
  if (!PathOf(hKey, base)) return ERROR_INVALID_HANDLE;
  if (!lpSubKey || !*lpSubKey) return ERROR_INVALID_PARAMETER;
  std::string path = platform::JoinKeyPath(base, NameOf(lpSubKey));
  if (IsRootPath(path)) return ERROR_ACCESS_DENIED;
  return platform::UpdateHive([&](platform::Hive& hive) -> LONG {
    if (!platform::FindKey(hive, path)) return ERROR_FILE_NOT_FOUND;
    // Subkeys must be deleted first; otherwise they would remain in the hive without a parent.
    if (platform::HasSubkeys(hive, path)) return ERROR_ACCESS_DENIED;
    // The hive indexes keys by folded path. Handles still open on this key stay valid to close,
    // but their value calls now return ERROR_KEY_DELETED.
    hive.keys.erase(platform::FoldCase(path));
    return ERROR_SUCCESS;
  });
}

// Callers count dwIndex up from 0 until ERROR_NO_MORE_ITEMS.
extern "C" PLATFORM_API LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                                  LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                                  LPDWORD lpcbData) {
  std::string path;
  if (!PathOf(hKey, path)) return ERROR_INVALID_HANDLE;
  if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
  LONG result = ERROR_NO_MORE_ITEMS;
  LONG error = platform::ReadHive([&](const platform::Hive& hive) {
    const platform::RegistryKey* key = platform::FindKey(hive, path);
    if (!key) {
      result = IsRootPath(path) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
      return;
    }
    if (dwIndex >= key->values.size()) return;
    const platform::RegistryValue& value = key->values[dwIndex];
    std::u16string name = host::Utf16(value.name);
    // The count goes in as capacity including the zero and comes out as length without it: "Path"
    // needs 5 and returns 4. It must therefore be reset before each call. A name that does not fit
    // leaves both name and count unchanged.
    if (name.size() + 1 > *lpcchValueName) {
      result = ERROR_MORE_DATA;
      return;
    }
    std::memcpy(lpValueName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *lpcchValueName = static_cast<DWORD>(name.size());
    // The name is already written here, so ERROR_MORE_DATA from this step concerns the data only.
    result = CopyValue(value, lpType, lpData, lpcbData);
  });
  return error != ERROR_SUCCESS ? error : result;
}

extern "C" PLATFORM_API LONG WINAPI RegCloseKey(HKEY hKey) {
  if (RootName(hKey)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(g_keys_mutex);
  auto* handle = reinterpret_cast<KeyHandle*>(hKey);
  // Only one of several closes of the same handle can erase it, so the entry is deleted once and
  // the others get ERROR_INVALID_HANDLE.
  if (!OpenKeys().erase(handle)) return ERROR_INVALID_HANDLE;
  delete handle;
  return ERROR_SUCCESS;
}
