// Loading libraries over dlopen. A module handle is the module's load address, so the handle LoadLibraryW gives
// equals the one the library finds for its own code with GetModuleHandleExW.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "host/text.h"
#include "modules.h"
#include "paths.h"
#include "win/debug_output.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/module.h"

namespace platform {
namespace {

char g_shell_folder_module;  // its address stands for the built-in module

// `references` counts the dlopen references this table holds for the module; FreeLibrary gives
// back one at a time.
struct LoadedModule {
  void* dl = nullptr;
  int references = 0;
};

std::mutex g_modules_mutex;
std::map<HMODULE, LoadedModule>& Loaded() {
  static auto* loaded = new std::map<HMODULE, LoadedModule>();
  return *loaded;
}

// The dynamic section lies inside the module, so asking dladdr about its address yields the same
// base that ModuleOfAddress finds. The fallback l_addr is the offset from the linked addresses,
// which equals the base only when the module was linked at zero.
HMODULE BaseOfHandle(void* dl) {
  link_map* map = nullptr;
  if (!dl || dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  Dl_info info{};
  if (map->l_ld && dladdr(map->l_ld, &info) && info.dli_fbase) return static_cast<HMODULE>(info.dli_fbase);
  return reinterpret_cast<HMODULE>(map->l_addr);
}

// Takes over one dlopen reference from the caller. dlopen returns the same handle for a library
// that is already open, so overwriting `dl` loses nothing.
void Remember(HMODULE module, void* dl) {
  std::lock_guard<std::mutex> lock(g_modules_mutex);
  LoadedModule& entry = Loaded()[module];
  entry.dl = dl;
  ++entry.references;
}

// The dlopen handle of a mapped module (one more reference; release with dlclose), or null.
void* OpenLoaded(HMODULE module, int extraFlags) {
  Dl_info info{};
  if (!dladdr(module, &info) || !info.dli_fname) return nullptr;
  // A null name opens the main program itself.
  if (module == MainModule()) return dlopen(nullptr, RTLD_NOW);
  // RTLD_NOLOAD only reopens what is already mapped, so a lookup never loads a library or runs its
  // start-up code.
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | extraFlags);
}

// Only the last path component counts, in any case: "C:\Windows\SHFolder.dll" and "shfolder" both
// match.
bool IsShellFolderName(const std::u16string& name) {
  std::size_t cut = name.find_last_of(u"/\\");
  std::string base = host::Utf8(cut == std::u16string::npos ? name : name.substr(cut + 1));
  for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return base == "shfolder.dll" || base == "shfolder";
}

std::string HostFileName(HMODULE module) {
  if (module == MainModule()) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminating zero, so the string is built from the returned length.
    if (n > 0) return std::string(path, static_cast<std::size_t>(n));
  }
  Dl_info info{};
  // The handle must be the module's base itself; an address further inside the module is refused.
  if (!dladdr(module, &info) || !info.dli_fname || info.dli_fbase != module) return std::string();
  std::string name = info.dli_fname;
  // The loader may report a name as it was given. A relative "lib/a.so" with "/opt" as current
  // folder becomes "/opt/lib/a.so".
  if (!name.empty() && name[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) name = std::string(cwd) + "/" + name;
  }
  return name;
}

}  // namespace

HMODULE ModuleOfAddress(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info) || !info.dli_fbase) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// Found once and kept. The reference can be dropped at once, because the main program stays mapped
// until the process ends.
HMODULE MainModule() {
  static HMODULE main = [] {
    void* self = dlopen(nullptr, RTLD_NOW);
    HMODULE base = BaseOfHandle(self);
    if (self) dlclose(self);
    return base;
  }();
  return main;
}

HMODULE ShellFolderModule() { return reinterpret_cast<HMODULE>(&g_shell_folder_module); }

}  // namespace platform

using platform::ShellFolderModule;

extern "C" PLATFORM_API HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The built-in module is answered before dlopen, so no such file has to exist on the host, and
  // it has no entry in the table.
  if (platform::IsShellFolderName(lpLibFileName)) return ShellFolderModule();
  std::string path;
  platform::PathToHost(lpLibFileName, path);
  // No platform lock is held here: the library's load-time code may itself load libraries.
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    // dlerror describes the latest dl failure and is cleared by reading, so it is fetched before
    // anything else can call into the loader.
    const char* why = dlerror();
    OutputDebugStringA(("LoadLibraryW: " + std::string(why ? why : path) + "\n").c_str());
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  HMODULE module = platform::BaseOfHandle(dl);
  // Without a base there is no handle to give out, so the new reference is returned here.
  if (!module) {
    dlclose(dl);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  platform::Remember(module, dl);
  return module;
}

// Gives back one reference recorded by LoadLibraryW or GetModuleHandleExW. A module without an
// entry, such as one known only through GetModuleHandleW, is refused with ERROR_INVALID_HANDLE.
extern "C" PLATFORM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  if (hLibModule == ShellFolderModule()) return TRUE;
  void* dl = nullptr;
  {
    std::lock_guard<std::mutex> lock(platform::g_modules_mutex);
    auto it = platform::Loaded().find(hLibModule);
    if (it == platform::Loaded().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Copied first, because erasing the entry destroys it.
    dl = it->second.dl;
    if (--it->second.references == 0) platform::Loaded().erase(it);
  }
  dlclose(dl);  // outside the lock: unload-time code may call back
  return TRUE;
}

extern "C" PLATFORM_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // An ordinal is a small number in place of a pointer, so it must be turned away before strcmp or
  // dlsym reads it as text.
  if (!hModule || !lpProcName || IS_INTRESOURCE(lpProcName)) {
    SetLastError(hModule ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (hModule == ShellFolderModule()) {
    if (std::strcmp(lpProcName, "SHGetFolderPathW") == 0) return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&SHGetFolderPathW));
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // A temporary reference that keeps the module mapped during the search; the dlclose below
  // returns it. The address found stays valid only while other references hold the module.
  void* dl = platform::OpenLoaded(hModule, 0);
  if (!dl) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* symbol = dlsym(dl, lpProcName);
  // dlsym also searches the module's dependencies; only the module's own symbols count.
  if (symbol && platform::ModuleOfAddress(symbol) != hModule) symbol = nullptr;
  dlclose(dl);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

// Returns the length without the zero, or nSize when the name was cut. A name of 10 characters
// needs nSize 11; with nSize 10 the caller gets 9 characters and a zero, and the result is 10.
extern "C" PLATFORM_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::u16string name;
  if (hModule == ShellFolderModule()) {
    name = u"SHFolder.dll";
  } else {
    std::string file = platform::HostFileName(hModule ? hModule : platform::MainModule());
    if (file.empty()) {
      lpFilename[0] = 0;
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    name = host::Utf16(file);
  }
  if (name.size() + 1 > nSize) {
    // Cut and terminated, as the real call does.
    std::memcpy(lpFilename, name.data(), (nSize - 1) * sizeof(WCHAR));
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  // Clears an earlier error, so that GetLastError after the call tells a whole name from a cut
  // one.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(name.size());
}

namespace {

struct FindByName {
  std::string wanted;
  HMODULE found = nullptr;
};

// Called by dl_iterate_phdr for each mapped module: 0 goes on to the next, 1 stops the search.
// Modules without a name, as the main program is listed, are skipped.
int MatchName(dl_phdr_info* info, size_t, void* data) {
  auto* find = static_cast<FindByName*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  std::string name = info->dlpi_name;
  std::size_t cut = name.rfind('/');
  std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  // `wanted` is already folded. Either the bare file name or the full path may match, so
  // "libfoo.so" finds "/usr/lib/libFoo.so".
  if (platform::FoldCase(base) != find->wanted && platform::FoldCase(name) != find->wanted) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_LOAD) {
      // Program headers hold linked addresses, so the load offset is added. ModuleOfAddress then
      // turns the segment's address into the base used as handle everywhere else.
      find->found = platform::ModuleOfAddress(reinterpret_cast<void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr));
      return 1;
    }
  }
  return 0;
}

}  // namespace

// Takes no reference, so the result must not be passed to FreeLibrary on its own account.
extern "C" PLATFORM_API HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) return platform::MainModule();
  if (platform::IsShellFolderName(lpModuleName)) return ShellFolderModule();
  std::string path;
  platform::PathToHost(lpModuleName, path);
  FindByName find{platform::FoldCase(path)};
  dl_iterate_phdr(MatchName, &find);
  if (!find.found) SetLastError(ERROR_MOD_NOT_FOUND);
  return find.found;
}

// With the FROM_ADDRESS flag the name parameter is not text but an address inside the wanted
// module.
extern "C" PLATFORM_API BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
  if (!phModule) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HMODULE module = (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
                       ? platform::ModuleOfAddress(reinterpret_cast<const void*>(lpModuleName))
                       : GetModuleHandleW(lpModuleName);
  *phModule = module;
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // By default the caller receives a reference of its own, recorded so that FreeLibrary can return
  // it. The built-in module and the main program are not counted.
  if (module != ShellFolderModule() && module != platform::MainModule() &&
      !(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
    // RTLD_NODELETE keeps the library mapped even after all references have been given back.
    int pin = (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) ? RTLD_NODELETE : 0;
    if (void* dl = platform::OpenLoaded(module, pin)) platform::Remember(module, dl);
  }
  return TRUE;
}

extern "C" PLATFORM_API BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) {
  if (!hLibModule) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;  // the platform never calls libraries at thread start and end
}
