// Requests that reach the monitor through the spooler's printer data (GetPrinterDataFromPort).
#pragma once

#include <string_view>

#include "monitor/port_record.h"
#include "win/errors.h"
#include "win/types.h"

namespace cardmonitor {

// The entry as the spooler calls it. Value names other than the file requests are byte strings placed where
// UTF-16 text would stand.
BOOL GetPrinterDataFromPortImpl(PortRecord* record, DWORD controlCode, const WCHAR* valueName, WCHAR* inBuffer,
                                DWORD inSize, WCHAR* outBuffer, DWORD outSize, DWORD* returned);

// A printer command request with a byte-string name, as the job start asks the printer.
bool RequestPrinterCommand(PortRecord* record, std::string_view command, BYTE* answer, DWORD answerSize,
                           DWORD* returned);

// Reads an answer: interrupted reads are repeated twice at most, empty reads until the printer has been silent
// for kSilentPrinterMs of platform time; then FALSE with ERROR_TIMEOUT, so a silent printer cannot hold the
// spooler thread that serves the request. A FILE port has nothing to say: FALSE at once with kFileAnswersNothing.
bool ReadAnswer(PortRecord* record, BYTE* answer, DWORD size, DWORD* returned);
inline constexpr DWORD kFileAnswersNothing = ERROR_NOT_SUPPORTED;
inline constexpr DWORD kSilentPrinterMs = 5000;
inline constexpr DWORD kEmptyReadWaitMs = 100;

}  // namespace cardmonitor
