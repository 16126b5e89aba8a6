#include "ui/library_start.h"

#include "ui/process_state.h"
#include "win/module.h"

namespace cardprops {

bool StartLibrary(const void* addressInLibrary) {
  static bool started = false;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCWSTR>(addressInLibrary), &module);
  if (started) return true;
  started = true;
  // One more reference of our own keeps the library, and with it the settings of this process, loaded
  // however often the callers unload it.
  WCHAR path[MAX_PATH] = {};
  if (module != nullptr && GetModuleFileNameW(module, path, MAX_PATH) != 0) LoadLibraryW(path);
  ResetProcessState(module);
  return true;
}

}  // namespace cardprops
