#include "monitor/module_state.h"

#include <atomic>
#include <mutex>

#include "win/module.h"

namespace cardmonitor {
namespace {

std::atomic<HMODULE> gModule{nullptr};
CRITICAL_SECTION gLock;
std::once_flag gLockOnce;
// Read by message threads while job threads write it; the later writer decides the text.
std::atomic<UINT> gErrorMessageId{kGeneralErrorMessage};

}  // namespace

HMODULE ModuleHandle() {
  HMODULE module = gModule.load();
  if (module == nullptr) {
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&gModule), &module);
    gModule.store(module);
  }
  return module;
}

void SetModuleHandle(HMODULE module) { gModule.store(module); }

void InitializeMonitorLock() {
  std::call_once(gLockOnce, [] { InitializeCriticalSection(&gLock); });
}

CRITICAL_SECTION* MonitorLock() {
  InitializeMonitorLock();
  return &gLock;
}

UINT ErrorMessageId() { return gErrorMessageId.load(std::memory_order_relaxed); }
void SetErrorMessageId(UINT id) { gErrorMessageId.store(id, std::memory_order_relaxed); }

}  // namespace cardmonitor
