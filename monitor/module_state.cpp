/*
 * Holds the state the monitor's threads share. The module handle and the locks are set up on first
 * use, so no caller depends on an earlier setup call, and the error message id is a plain atomic.
 */
#include "monitor/module_state.h"

#include <atomic>
#include <map>
#include <memory>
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
    // The address of gModule lies inside this module, so the lookup finds the module that contains
    // this code; no reference is added, so none has to be released.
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

std::mutex& PortExchangeLock(const void* port) {
  static std::mutex tableLock;
  static std::map<const void*, std::unique_ptr<std::mutex>> locks;
  std::lock_guard<std::mutex> hold(tableLock);
  // A new port gets an empty pointer here, filled on the next line. The mutex lives on the heap
  // and its entry is never erased, so the reference stays valid after tableLock is released.
  std::unique_ptr<std::mutex>& lock = locks[port];
  if (!lock) lock = std::make_unique<std::mutex>();
  return *lock;
}

UINT ErrorMessageId() { return gErrorMessageId.load(std::memory_order_relaxed); }
void SetErrorMessageId(UINT id) { gErrorMessageId.store(id, std::memory_order_relaxed); }

}  // namespace cardmonitor
