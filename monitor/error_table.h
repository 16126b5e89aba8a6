// The printer's error codes: the message shown for each and the status word a request answers with.
#pragma once

#include <cstddef>
#include <string_view>

#include "win/types.h"

namespace cardmonitor {

struct PrinterErrorRow {
  int code;
  UINT messageId;
  const char* statusWord;
};

inline constexpr std::size_t kPrinterErrorRows = 40;
extern const PrinterErrorRow PrinterErrorTable[kPrinterErrorRows];

// Null when the code has no row.
const PrinterErrorRow* FindPrinterError(int code);

// The number of an answer NAK, decimal digits, EOT: its leading digits within the first 31 bytes after the NAK.
// False when there are none (or absurdly many).
bool ErrorAnswerNumber(const BYTE* answer, DWORD length, long* number);
// An error answer is NAK, two decimal digits, EOT. Sets the error message id from it: the general message
// unless the number up to the EOT (at most 31 bytes) has a row.
void ParseErrorAnswer(const BYTE* answer, DWORD length);
// The status word for an error answer, from its second and third bytes, or "Unknown Error Code".
const char* StatusWordForAnswer(const BYTE* answer, DWORD length);

}  // namespace cardmonitor
