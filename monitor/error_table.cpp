/*
 * Turns the printer's error answers into a message id for the user or a status word for a reply,
 * both looked up by code in one table. The two paths read the number differently: ParseErrorAnswer
 * takes the whole run of digits through ErrorAnswerNumber, while StatusWordForAnswer takes exactly
 * two bytes. A code without a row falls back to a general message or word.
 */
#include "monitor/error_table.h"

#include "common/printer_commands.h"
#include "common/printer_status.h"
#include "monitor/module_state.h"

namespace cardmonitor {

// The row count must match kPrinterErrorRows: with fewer rows the rest would be zeroed, giving
// code 0 a row with a null statusWord.
const PrinterErrorRow PrinterErrorTable[kPrinterErrorRows] = {
    {card::kErrorOutOfRibbon, 4, "OUT OF RIBBON"},
    {2, 6, "TEMPERATURE"},
    {3, 6, "MECHANICAL ERROR"},
    {card::kErrorOutOfCards, 31, "OUT OF CARD"},
    {5, 32, "CARD_IN_ENCODER"},
    {6, 33, "CARD_NOT_IN_ENCODER"},
    {7, 8, "HEAD OPEN"},
    {8, 8, "HEAD OPEN"},
    {9, 53, "REMOVE RIBBON"},
    {card::kErrorCommand, 34, "COMMAND ERROR"},
    {11, 34, "COMMAND ERROR"},
    {12, 34, "COMMAND ERROR"},
    {13, 34, "COMMAND ERROR"},
    {14, 34, "COMMAND ERROR"},
    {16, 61, "INSERT CARD"},
    {20, 34, "COMMAND ERROR"},
    {21, 34, "COMMAND ERROR"},
    {22, 34, "COMMAND ERROR"},
    {30, 34, "COMMAND ERROR"},
    {31, 34, "COMMAND ERROR"},
    {32, 34, "COMMAND ERROR"},
    {33, 34, "COMMAND ERROR"},
    {34, 34, "COMMAND ERROR"},
    {35, 2208, "CHECK RIBBON"},
    {card::kErrorParameters, 47, "PARAMETERS ERROR"},
    {card::kErrorEncoding, 56, "ENCODING ERROR"},
    {42, 13, "READING ERROR"},
    {43, 6, "MECHANICAL ERROR"},
    {card::kErrorMagnetic, 51, "MAGNETIC ERROR"},
    {card::kErrorBlankTrack, 15, "BLANK TRACK"},
    {47, 2207, "ROTATION ERROR"},
    {49, 12, "ENCODING ERROR"},
    {50, 14, "MAGNETIC ERROR"},
    {51, 9, "COVER OPEN"},
    {53, 17, "NO ACCESS"},
    {54, 62, "SEQUENCE_ERROR"},
    {55, 63, "ERROR PROX"},
    {56, 64, "ERROR CONTACT DATA"},
    {57, 65, "ERROR PROX DATA"},
    {card::kErrorFlash, 16, "FLASH ERROR"},
};

const PrinterErrorRow* FindPrinterError(int code) {
  for (const PrinterErrorRow& row : PrinterErrorTable) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

bool ErrorAnswerNumber(const BYTE* answer, DWORD length, long* number) {
  *number = 0;
  if (answer == nullptr || length < 2) return false;
  // The leading decimal digits of the bytes up to the EOT.
  long value = 0;
  bool digits = false;
  for (DWORD i = 1; i < length && i <= 31; ++i) {
    BYTE b = answer[i];
    if (b < '0' || b > '9') break;
    digits = true;
    value = value * 10 + (b - '0');
    // The limit keeps value far from overflow and makes the later cast to int lossless.
    if (value > 1000000) return false;
  }
  if (!digits) return false;
  *number = value;
  return true;
}

void ParseErrorAnswer(const BYTE* answer, DWORD length) {
  // Set before parsing, so an unreadable answer or unknown code cannot leave the id of an earlier
  // error in place.
  SetErrorMessageId(kGeneralErrorMessage);
  long code = 0;
  if (!ErrorAnswerNumber(answer, length, &code)) return;
  if (const PrinterErrorRow* row = FindPrinterError(static_cast<int>(code))) SetErrorMessageId(row->messageId);
}

const char* StatusWordForAnswer(const BYTE* answer, DWORD length) {
  if (answer == nullptr || length < 3) return "Unknown Error Code";
  // The low four bits of an ASCII digit are its value: '4' (0x34) and '2' (0x32) give 42, "READING
  // ERROR".
  int code = (answer[1] & 0x0F) * 10 + (answer[2] & 0x0F);
  const PrinterErrorRow* row = FindPrinterError(code);
  return row != nullptr ? row->statusWord : "Unknown Error Code";
}

}  // namespace cardmonitor
