/*
 * Answers a printer data request from the registry if a value of that name is stored, and
 * otherwise asks the monitor through WithPort and stores what it delivers. GetPrinterData checks
 * the handle and the name, loads the printer record and then tries StoredAnswer, which settles the
 * request without touching the port. An answer kept by StoreAnswer is therefore what later
 * requests of the same name receive for as long as the value exists.
 */
#include "platform/spooler/printer_data.h"

#include <algorithm>

#include "platform/spooler/info_packing.h"
#include "platform/spooler/port_links.h"
#include "platform/spooler/printer_handles.h"
#include "platform/spooler/printer_store.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/registry.h"

namespace spooler {
namespace {

constexpr std::size_t kLongestValueName = 16383;

// Closes the key on every way out of a function; a key that was never opened stays null and is
// skipped.
struct KeyCloser {
  HKEY key = nullptr;
  ~KeyCloser() {
    if (key) RegCloseKey(key);
  }
};

// Looks for a stored answer; true when one of the name exists (result then holds the outcome).
bool StoredAnswer(const std::string& printer, const std::u16string& name, DWORD* type, BYTE* data, DWORD size,
                  DWORD* needed, DWORD* result) {
  KeyCloser key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(printer).c_str(), 0, KEY_READ, &key.key) != ERROR_SUCCESS)
    return false;
  DWORD storedType = REG_NONE;
  DWORD storedSize = 0;
  if (RegQueryValueExW(key.key, name.c_str(), nullptr, &storedType, nullptr, &storedSize) != ERROR_SUCCESS)
    return false;
  *needed = storedSize;
  if (type) *type = storedType;
  // A stored value of 6 bytes asked for with a 4-byte buffer gives ERROR_MORE_DATA with `needed`
  // at 6. This still counts as found, so the monitor is not asked merely because the buffer was
  // short.
  if (size < storedSize || (!data && storedSize)) {
    *result = ERROR_MORE_DATA;
    return true;
  }
  DWORD got = size;
  *result = RegQueryValueExW(key.key, name.c_str(), nullptr, &storedType, data, &got);
  *needed = got;
  return true;
}

void StoreAnswer(const std::string& printer, const std::u16string& name, const BYTE* data, DWORD size) {
  KeyCloser key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(printer).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key.key, nullptr) != ERROR_SUCCESS)
    return;
  // Gives the registry call a valid pointer when the answer is empty. The outcome is not reported:
  // the client already has its data, and an answer that was not kept is asked for again.
  static const BYTE kNothing = 0;
  RegSetValueExW(key.key, name.c_str(), 0, REG_BINARY, size ? data : &kNothing, size);
}

}  // namespace

std::u16string PrinterDataKeyPath(const std::string& printer) {
  return u"System\\CurrentControlSet\\control\\Print\\Printers\\" + Wide(printer) + u"\\PrinterDriverData";
}

bool CopyValueName(const WCHAR* name, std::u16string* out) {
  out->clear();
  // The zero unit may stand at index 16383 at the latest, so a name of 16383 units passes and one
  // of 16384 fails. After a failure `out` holds the part copied so far.
  for (std::size_t i = 0; i <= kLongestValueName; ++i) {
    if (name[i] == 0) return true;
    out->push_back(name[i]);
  }
  return false;
}

DWORD GetPrinterData(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* data, DWORD size, DWORD* needed,
                     Identity client) {
  PrinterHandle* h = LookupHandle(printer);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!valueName || !needed) return ERROR_INVALID_PARAMETER;
  *needed = 0;
  std::u16string name;
  if (!CopyValueName(valueName, &name)) return ERROR_INVALID_PARAMETER;
  PrinterRecord record;
  if (!LoadPrinter(h->printer, &record)) return ERROR_INVALID_PRINTER_NAME;

  DWORD result = 0;
  if (StoredAnswer(record.name, name, type, data, size, needed, &result)) return result;

  // The request goes to the monitor with two zero units behind it: four zero bytes, so a byte
  // request of odd or even length is always followed by the three its reader relies on.
  std::u16string request = name;
  request.push_back(0);
  request.push_back(0);
  BOOL ok = FALSE;
  DWORD returned = 0;
  DWORD error = 0;
  DWORD openError = WithPort(record, [&](const MONITOR& table, HANDLE port) {
    // An absent entry is reported through `error`, since the lambda returns nothing; `ok` stays
    // FALSE and the failure path below picks it up.
    if (!table.pfnGetPrinterDataFromPort) {
      error = ERROR_NOT_SUPPORTED;
      return;
    }
    AsClient onBehalf(client);
    SetLastError(0);
    ok = table.pfnGetPrinterDataFromPort(port, 0, request.data(), nullptr, 0, reinterpret_cast<LPWSTR>(data), size,
                                         &returned);
    // Read at once, while `onBehalf` is still in scope, so that nothing done on leaving the block
    // can replace the monitor's error.
    error = ok ? 0 : GetLastError();
  });
  if (openError) return openError;
  // The monitor's count is capped at the buffer: 100 reported for a 64-byte buffer becomes 64, so
  // StoreAnswer cannot read past the end of `data`.
  returned = std::min(returned, data ? size : 0u);
  *needed = returned;
  // A monitor that fails without setting an error must not look like success, which is 0.
  if (!ok) return error ? error : ERROR_GEN_FAILURE;
  if (type) *type = REG_BINARY;
  // Without a buffer nothing was delivered, so there is no answer to keep.
  if (data) StoreAnswer(record.name, name, data, returned);
  return ERROR_SUCCESS;
}

}  // namespace spooler
