// A test library that behaves like a driver library at load: it finds its own module handle and file name and
// loads itself once more so that it stays loaded.
#include "win/module.h"
#include "win/types.h"

namespace {

HMODULE g_self = nullptr;
int g_attaches = 0;

__attribute__((constructor)) void ProcessAttach() {
  ++g_attaches;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ProcessAttach), &g_self);
  DisableThreadLibraryCalls(g_self);
  WCHAR path[MAX_PATH];
  if (GetModuleFileNameW(g_self, path, MAX_PATH)) LoadLibraryW(path);
}

}  // namespace

CARD_EXPORT HMODULE TestModuleSelf() { return g_self; }
CARD_EXPORT int TestModuleAttaches() { return g_attaches; }
