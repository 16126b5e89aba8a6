// Printer requests through the spooler and the language monitor: the command bytes are the value name
// of GetPrinterDataW and the printer's answer comes back as the value's data.
#pragma once

#include <string>

#include "printer_connection.h"

namespace cardprint {

// Why a question to a printer on a file port has no answer.
inline constexpr const char* kFileAnswersNothing = "a file port answers no questions";

// Sends the request and removes the spooler's stored copy of the answer, so the next identical request
// reaches the printer again. false with a reason when the printer did not answer or refused.
bool SendRequest(const PrinterConnection& printer, const std::string& command, std::string* answer,
                 std::string* error);

// The request value name: the command bytes followed by zero bytes, so that read as UTF-16 text it
// ends right after the command.
std::u16string RequestValueName(const std::string& command);

// The printer's model string ("\eV\r"), without its ACK; nullopt-like false when it does not answer.
bool AskModel(const PrinterConnection& printer, std::string* model);

}  // namespace cardprint
