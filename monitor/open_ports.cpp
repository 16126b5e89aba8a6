#include "monitor/open_ports.h"

#include <cstdlib>
#include <cstring>

#include "monitor/module_state.h"
#include "monitor/wide_text.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace cardmonitor {
namespace {

PortRecord* gOpenPorts = nullptr;

BYTE PortKindOf(const WCHAR* portName) {
  if (WideBeginsWith(portName, "USB", false)) return kUsbPort;
  if (WideBeginsWith(portName, "FILE", false)) return kFilePort;
  return kOtherPort;
}

}  // namespace

namespace {

// Under the monitor lock.
PortRecord* FindOpenPort(const WCHAR* portName) {
  for (PortRecord* r = gOpenPorts; r != nullptr; r = r->next) {
    if (WideEqualsNoCase(r->portName, portName)) return r;
  }
  return nullptr;
}

// Zero-filled record with the port name inside the allocation; appended to the list. Null without memory.
PortRecord* CreatePortRecord(const WCHAR* portName, const WCHAR* printerName) {
  std::size_t nameLength = WideLength(portName);
  void* block = std::calloc(1, sizeof(PortRecord) + (nameLength + 1) * sizeof(WCHAR));
  if (block == nullptr) return nullptr;
  auto* record = static_cast<PortRecord*>(block);
  record->portName = reinterpret_cast<WCHAR*>(static_cast<BYTE*>(block) + sizeof(PortRecord));
  if (nameLength != 0) std::memcpy(record->portName, portName, nameLength * sizeof(WCHAR));
  record->portKind = PortKindOf(record->portName);
  if (printerName != nullptr) {
    record->printerName = CopyWideString(printerName);
    if (record->printerName == nullptr) {
      std::free(block);
      return nullptr;
    }
  }
  PortRecord** tail = &gOpenPorts;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = record;
  return record;
}

bool IsOpenPort(const PortRecord* record) {
  for (PortRecord* r = gOpenPorts; r != nullptr; r = r->next) {
    if (r == record) return true;
  }
  return false;
}

// Unlinks and frees the record and its printer name copy; a record that is not in the list is left alone.
void UnlinkAndFreePortRecord(PortRecord* record) {
  if (record == nullptr) return;
  for (PortRecord** link = &gOpenPorts; *link != nullptr; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      FreeAllocation(record->printerName);
      std::free(record);
      return;
    }
  }
}

}  // namespace

BOOL OpenPort(const WCHAR* portName, const WCHAR* printerName, HANDLE* handle, const MONITOR* portMonitor) {
  if (handle == nullptr || portMonitor == nullptr || portMonitor->pfnOpenPort == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MonitorLockHold hold;
  if (FindOpenPort(portName) != nullptr) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  PortRecord* record = CreatePortRecord(portName, printerName);
  if (record == nullptr) {
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  if (!portMonitor->pfnOpenPort(record->portName, &record->lowerPort)) {
    // Unlinked here, since a record only in creation is not yet visible to anyone else.
    UnlinkAndFreePortRecord(record);
    return FALSE;
  }
  record->lowerMonitor = *portMonitor;
  *handle = record;
  return TRUE;
}

BOOL ClosePort(PortRecord* record) {
  {
    // A handle that is not one of ours is left alone rather than freed.
    MonitorLockHold hold;
    if (!IsOpenPort(record)) return TRUE;
  }
  if (record->lowerMonitor.pfnClosePort != nullptr) record->lowerMonitor.pfnClosePort(record->lowerPort);
  MonitorLockHold hold;
  UnlinkAndFreePortRecord(record);
  return TRUE;
}

std::size_t OpenPortCount() {
  MonitorLockHold hold;
  std::size_t n = 0;
  for (PortRecord* r = gOpenPorts; r != nullptr; r = r->next) ++n;
  return n;
}

PortRecord* OpenPortAt(std::size_t index) {
  MonitorLockHold hold;
  PortRecord* r = gOpenPorts;
  while (r != nullptr && index-- > 0) r = r->next;
  return r;
}

}  // namespace cardmonitor
