// The control language of the printer's front panel and test hooks, one line at a time.
#pragma once

#include <string>

#include "virtual_printer/printer.h"

namespace vprinter {

// Runs one control line (see printer/README.md) and returns its reply; *ok is false when the
// line was refused, and the reply then says why.
std::string RunControl(VirtualPrinter& printer, const std::string& line, bool* ok);

}  // namespace vprinter
