/*
 * Keeps one shared slot for each port of a root and runs callers' work on the open port under that
 * slot's lock. WithPort finds or makes the slot, opens the port if needed, and then calls `use`
 * with the lock held shared; opening and closing hold it exclusively. g_mutex guards the two maps
 * and the loading of libraries. It may be taken while a port's lock is held, but a port's lock is
 * never taken while g_mutex is held, so the two cannot block each other.
 */
#include "platform/spooler/port_links.h"

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "host/port.h"
#include "host/system_root.h"
#include "platform/port/record_file.h"
#include "platform/spooler/impersonation.h"
#include "platform/spooler/info_packing.h"
#include "platform/spooler/port_ownership.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/module.h"

namespace spooler {
namespace {

// `table` and `handle` have meaning only while `open` is true; all are changed under the exclusive
// lock. The slot is held by shared_ptr, so a thread that has fetched it can still use it after
// CloseAllPorts has emptied the map.
struct OpenPort {
  std::shared_mutex inUse;
  bool open = false;
  MONITOR table{};        // what the spooler calls: the language monitor's, or the port monitor's
  MONITOR portMonitor{};  // handed to the language monitor, which keeps its own copy
  HANDLE handle = nullptr;
};

// Each language monitor library is loaded and initialised once, however many ports use it.
struct LoadedMonitor {
  HMODULE module = nullptr;
  MONITOR table{};
};

std::mutex g_mutex;
std::map<std::string, std::shared_ptr<OpenPort>>& Ports() {
  static auto* ports = new std::map<std::string, std::shared_ptr<OpenPort>>();
  return *ports;
}

std::map<std::string, LoadedMonitor>& Monitors() {
  static auto* monitors = new std::map<std::string, LoadedMonitor>();
  return *monitors;
}

// Called under g_mutex.
bool LoadMonitor(const std::string& path, MONITOR* table) {
  auto found = Monitors().find(path);
  if (found != Monitors().end()) {
    *table = found->second.table;
    return true;
  }
  HMODULE module = LoadLibraryW(Wide(path).c_str());
  auto initialize =
      module ? ProcAs<PFN_InitializeMonitorEx>(GetProcAddress(module, "InitializeMonitorEx")) : nullptr;
  LoadedMonitor loaded;
  std::u16string registryRoot = u"System\\CurrentControlSet\\control\\Print\\Monitors";
  // A library without OpenPortEx is refused here, because Open calls that entry without checking
  // it. A failure is not remembered, so the next use of the port tries the load again.
  if (!initialize || !initialize(registryRoot.data(), &loaded.table) || !loaded.table.pfnOpenPortEx) {
    if (module) FreeLibrary(module);
    return false;
  }
  loaded.module = module;
  Monitors()[path] = loaded;
  *table = loaded.table;
  return true;
}

// The root is part of the key, so equal port names under two roots get separate slots. Letter case
// is folded: "usb001" and "USB001" share one.
std::string Key(const std::string& port) {
  std::string key = host::SystemRoot() + "|";
  for (unsigned char c : port) key += static_cast<char>(std::toupper(c));
  return key;
}

// Callers of Open take 0 as success, so a monitor that fails without setting an error must still
// yield a nonzero code.
DWORD ErrorOr(DWORD fallback) {
  DWORD error = GetLastError();
  return error ? error : fallback;
}

// Called with the port's lock held exclusively.
DWORD Open(OpenPort* port, const PrinterRecord& printer) {
  port->portMonitor = *host::PortMonitorTable();
  std::u16string portName = Wide(printer.port);
  std::u16string printerName = Wide(printer.name);
  // Only an empty path or an absent file leads to the port monitor below. A library that exists
  // but does not load is an error, not a reason to bypass it.
  if (!printer.monitorPath.empty() && recfile::FileExists(printer.monitorPath)) {
    MONITOR table{};
    bool loaded;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      loaded = LoadMonitor(printer.monitorPath, &table);
    }
    if (!loaded) return ERROR_PROC_NOT_FOUND;
    SetLastError(0);
    HANDLE handle = nullptr;
    if (!table.pfnOpenPortEx(portName.data(), printerName.data(), &handle, &port->portMonitor))
      return ErrorOr(ERROR_CANTOPEN);
    port->table = table;
    port->handle = handle;
    // Set last and only on success: after a failed open the slot stays closed, and the next call
    // starts afresh.
    port->open = true;
    return 0;
  }
  SetLastError(0);
  HANDLE handle = nullptr;
  if (!port->portMonitor.pfnOpenPort(portName.data(), &handle)) return ErrorOr(ERROR_UNKNOWN_PORT);
  port->table = port->portMonitor;
  port->handle = handle;
  port->open = true;
  return 0;
}

}  // namespace

DWORD WithPort(const PrinterRecord& printer, const std::function<void(const MONITOR&, HANDLE)>& use) {
  // A job of another process owns the port: its requests are answered busy, as a job's are here.
  PortHold hold(printer.port);
  if (!hold.held()) return ERROR_BUSY;
  std::shared_ptr<OpenPort> port;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& slot = Ports()[Key(printer.port)];
    if (!slot) slot = std::make_shared<OpenPort>();
    port = slot;
  }
  // A shared_mutex cannot turn an exclusive lock into a shared one, so after opening, the loop
  // goes round to take the shared lock and checks `open` again, as the port may have been closed
  // in between. Of several threads that find the port closed, the first opens it and the others
  // see that under the exclusive lock.
  for (;;) {
    {
      std::shared_lock<std::shared_mutex> shared(port->inUse);
      if (port->open) {
        // Runs with the shared lock held, so `use` must not call CloseAllPorts, which would wait
        // for this very call to end.
        use(port->table, port->handle);
        return 0;
      }
    }
    std::unique_lock<std::shared_mutex> exclusive(port->inUse);
    AsSpooler self;
    if (!port->open)
      if (DWORD error = Open(port.get(), printer)) return error;
  }
}

void CloseAllPorts() {
  std::map<std::string, std::shared_ptr<OpenPort>> ports;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Taking the whole map first lets the ports be closed without g_mutex held, so waiting for a
    // busy port does not hold up the lookup of others.
    ports.swap(Ports());
  }
  for (auto& [key, port] : ports) {
    std::unique_lock<std::shared_mutex> exclusive(port->inUse);
    AsSpooler self;
    if (!port->open) continue;
    if (port->table.pfnClosePort) port->table.pfnClosePort(port->handle);
    port->open = false;
  }
  // The libraries go only after the ports are closed, since pfnClosePort is code inside them.
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& [path, monitor] : Monitors()) FreeLibrary(monitor.module);
  Monitors().clear();
}

}  // namespace spooler
