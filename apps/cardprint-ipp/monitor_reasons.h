// The language monitor's messages as IPP printer-state-reasons: which printer error or ribbon state each
// message tells, found from the message's text in the monitor's own string table.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "win/types.h"

namespace cardipp {

// The reason for a monitor message id; "other" for a message without one of its own.
pappl_preason_t ReasonOfMessageId(UINT id);

// The id of the monitor string whose text the message shows (a message may add to its string, as the
// invalid-answer warning adds the answer); 0 when none matches or the monitor library is not there.
UINT MessageIdOfText(const std::u16string& text);

// The message on one line, for job-state-message and the log.
std::string OneLine(const std::u16string& text);

}  // namespace cardipp
