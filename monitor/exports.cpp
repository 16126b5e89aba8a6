// The one export of the language monitor.
#include "monitor/module_state.h"
#include "monitor/monitor_table.h"
#include "win/module.h"

namespace {

// Stands in for the process attach of the library's entry: keep our module, no thread notifications.
__attribute__((constructor)) void AttachMonitorModule() {
  HMODULE module = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&AttachMonitorModule), &module)) {
    cardmonitor::SetModuleHandle(module);
    DisableThreadLibraryCalls(module);
  }
}

}  // namespace

CARD_EXPORT BOOL WINAPI InitializeMonitorEx(LPWSTR pRegistryRoot, LPMONITOR pMonitor) {
  return cardmonitor::InitializeMonitor(pRegistryRoot, pMonitor);
}
