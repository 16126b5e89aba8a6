// The in-process virtual printer behind "sim:" ports. The printer library is linked into the port
// monitor, so a host or test that wants to press the printer's button or raise its faults must take
// the printer from here: a copy of the printer library of its own would hold a different printer.
#pragma once

#include <memory>

#include "win/types.h"

namespace vprinter {
class VirtualPrinter;
}

namespace port {

// The printer of <root>/virtual-printer for the current system root; null in a build without it.
PLATFORM_API std::shared_ptr<vprinter::VirtualPrinter> InProcessPrinter();

}  // namespace port
