// The one export of the language monitor.
#include "monitor/module_state.h"
#include "monitor/monitor_table.h"
#include "win/module.h"

namespace {

// The process attach of the library: keep our module, no thread notifications.
void AttachMonitorModule(HMODULE module) {
  cardmonitor::SetModuleHandle(module);
  DisableThreadLibraryCalls(module);
}

}  // namespace

#ifdef _WIN32
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) AttachMonitorModule(instance);
  return TRUE;
}
#else
namespace {
// Stands in for the library entry's process attach.
__attribute__((constructor)) void MonitorLoaded() {
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&MonitorLoaded), &module)) {
    AttachMonitorModule(module);
  }
}
}  // namespace
#endif

CARD_EXPORT BOOL WINAPI InitializeMonitorEx(LPWSTR pRegistryRoot, LPMONITOR pMonitor) {
  return cardmonitor::InitializeMonitor(pRegistryRoot, pMonitor);
}
