/*
 * Forwards writes, reads and control requests to the port monitor below, through the table copied
 * into the record at open. The single calls zero their count first and return FALSE when the table
 * lacks the entry. The full write loops over single writes, and the status query builds on device
 * control.
 */
#include "monitor/port_io.h"

#include "win/monitor.h"

namespace cardmonitor {

BOOL WriteLowerOnce(PortRecord* record, const BYTE* bytes, DWORD length, DWORD* accepted) {
  *accepted = 0;
  if (record->lowerMonitor.pfnWritePort == nullptr) return FALSE;
  return record->lowerMonitor.pfnWritePort(record->lowerPort, const_cast<BYTE*>(bytes), length, accepted);
}

bool WriteLowerAll(PortRecord* record, const BYTE* bytes, DWORD length, DWORD* accepted) {
  *accepted = 0;
  while (*accepted < length) {
    DWORD taken = 0;
    // Offers just what is left: if the port takes 4 of 10 bytes, the next call offers 6 from
    // offset 4.
    if (!WriteLowerOnce(record, bytes + *accepted, length - *accepted, &taken)) return false;
    if (taken == 0) return false;
    // Keeps *accepted from passing length, so the caller is never told of more bytes than it
    // offered.
    if (taken > length - *accepted) taken = length - *accepted;
    *accepted += taken;
  }
  return true;
}

bool WriteLowerAll(PortRecord* record, std::string_view bytes) {
  DWORD accepted = 0;
  return WriteLowerAll(record, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                       &accepted);
}

BOOL ReadLower(PortRecord* record, BYTE* buffer, DWORD size, DWORD* read) {
  *read = 0;
  if (record->lowerMonitor.pfnReadPort == nullptr) return FALSE;
  return record->lowerMonitor.pfnReadPort(record->lowerPort, buffer, size, read);
}

BOOL DeviceControl(PortRecord* record, DWORD controlCode, BYTE* output, DWORD outputSize, DWORD* returned) {
  *returned = 0;
  if (record->lowerMonitor.pfnGetPrinterDataFromPort == nullptr) return FALSE;
  return record->lowerMonitor.pfnGetPrinterDataFromPort(record->lowerPort, controlCode, nullptr, nullptr, 0,
                                                         reinterpret_cast<LPWSTR>(output), outputSize, returned);
}

WORD ReadPortStatus(PortRecord* record) {
  if (IsFilePort(record)) return kStatusAsked | card::kStatusReady;
  DWORD code = IsUsbPort(record) ? IOCTL_USBPRINT_GET_LPT_STATUS : IOCTL_PAR_QUERY_INFORMATION;
  BYTE output[4] = {0, 0, 0, 0};
  DWORD returned = 0;
  BOOL ok = DeviceControl(record, code, output, sizeof output, &returned);
  // A failed request leaves 0x100 clear, so StatusReady says no whatever the byte holds. A byte of
  // 0x18 from a successful request gives 0x118.
  return static_cast<WORD>(output[0] | (ok ? kStatusAsked : 0));
}

}  // namespace cardmonitor
