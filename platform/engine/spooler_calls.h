// The spooler calls the engine makes for a printer DC.
#pragma once

#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/types.h"

namespace gdi::spooler {

HANDLE Open(LPCWSTR printerName);  // null with the last error set
void Close(HANDLE printer);
bool DriverPath(HANDLE printer, std::u16string* path);
// The printer's default settings record (empty when it has none).
std::vector<BYTE> DefaultDevmode(HANDLE printer);
DWORD StartDoc(HANDLE printer, LPCWSTR docName, LPCWSTR output, LPCWSTR datatype);  // the job id, 0 on failure
BOOL StartPage(HANDLE printer);
BOOL EndPage(HANDLE printer);
BOOL EndDoc(HANDLE printer);
BOOL Abort(HANDLE printer);

}  // namespace gdi::spooler
