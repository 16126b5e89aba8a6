// Printer data: stored answers under the printer's "PrinterDriverData" key, and requests that reach
// the monitor when no answer of that name is stored.
#pragma once

#include <string>

#include "platform/spooler/impersonation.h"
#include "win/types.h"

namespace spooler {

// The value name as the client placed it: UTF-16 units up to the first zero unit, copied unit by unit
// so that command bytes standing where the text stands arrive unchanged. false when no terminator is
// found within the longest name accepted.
bool CopyValueName(const WCHAR* name, std::u16string* out);

// Runs as the spooler; the monitor is asked on behalf of `client`.
DWORD GetPrinterData(HANDLE printer, const WCHAR* valueName, DWORD* type, BYTE* data, DWORD size, DWORD* needed,
                     Identity client);

std::u16string PrinterDataKeyPath(const std::string& printer);

}  // namespace spooler
