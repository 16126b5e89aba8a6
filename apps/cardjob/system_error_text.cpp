/*
 * Turns error numbers into short phrases that fit inside a longer message, with the number kept in
 * brackets. SystemErrorText looks a system code up in a fixed table, where a code that is not
 * listed still gets a general phrase, while ErrnoText takes its words from the C library.
 */
#include "system_error_text.h"

#include <cctype>
#include <cstring>
#include <iterator>

#include "win/errors.h"

namespace cardprint {
namespace {

// One row of the table. Different codes may share words, as ERROR_MORE_DATA and
// ERROR_INSUFFICIENT_BUFFER do, so the number is what tells them apart.
struct ErrorWords {
  DWORD code;
  const char* words;
};

// The codes the print system hands back to cardprint, in the words a person reads.
constexpr ErrorWords kErrorWords[] = {
    {ERROR_INVALID_FUNCTION, "the call is not possible now"},
    {ERROR_FILE_NOT_FOUND, "a file was not found"},
    {ERROR_PATH_NOT_FOUND, "a folder was not found"},
    {ERROR_ACCESS_DENIED, "access was denied"},
    {ERROR_INVALID_HANDLE, "the printer connection is not open"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_OUTOFMEMORY, "not enough memory"},
    {ERROR_INVALID_DATA, "the data is not valid"},
    {ERROR_NOT_READY, "the device is not ready"},
    {ERROR_OUT_OF_PAPER, "the printer is not ready (out of cards, or its status could not be read)"},
    {ERROR_WRITE_FAULT, "the device could not be written to"},
    {ERROR_READ_FAULT, "the device could not be read from"},
    {ERROR_GEN_FAILURE, "the device failed"},
    {ERROR_NOT_SUPPORTED, "the device does not support it"},
    {ERROR_PRINT_CANCELLED, "the job was cancelled"},
    {ERROR_INVALID_PARAMETER, "a value given is not valid"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_INSUFFICIENT_BUFFER, "the answer does not fit"},
    {ERROR_INVALID_NAME, "the name is not valid"},
    {ERROR_BUSY, "the port is busy"},
    {ERROR_MORE_DATA, "the answer does not fit"},
    {ERROR_CANTOPEN, "the system root could not be opened"},
    {ERROR_CANTREAD, "the system root could not be read"},
    {ERROR_CANTWRITE, "the system root could not be written (is it read-only or full?)"},
    {ERROR_DEVICE_NOT_CONNECTED, "the device is not connected"},
    {ERROR_CANCELLED, "it was cancelled"},
    {ERROR_TIMEOUT, "the printer did not answer in time"},
    {ERROR_UNKNOWN_PORT, "the port is not known"},
    {ERROR_INVALID_PRINTER_NAME, "no printer has that name"},
    {ERROR_PRINTER_ALREADY_EXISTS, "a printer of that name exists"},
    {ERROR_INVALID_DATATYPE, "the data type is not known"},
    {ERROR_INVALID_PRINTER_STATE, "the printer cannot take it in its state"},
    {ERROR_SPL_NO_STARTDOC, "no document was started"},
};

}  // namespace

// The table is searched from the top and the first match wins. ERROR_BUSY gives "the port is busy
// (error 170)"; 9999, which has no row, gives "a system call failed (error 9999)".
std::string SystemErrorText(DWORD code) {
  const std::string number = "(error " + std::to_string(code) + ")";
  for (const ErrorWords& entry : kErrorWords)
    if (entry.code == code) return std::string(entry.words) + " " + number;
  return "a system call failed " + number;
}

std::string ErrnoText(int err) {
  // Copied at once, because a later strerror call may overwrite the text it returned.
  std::string words = std::strerror(err);
  // Only the first letter goes small; the cast matters because tolower is not defined for negative
  // char values other than EOF.
  if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words + " (error " + std::to_string(err) + ")";
}

}  // namespace cardprint
