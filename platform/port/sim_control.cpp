/*
 * Runs one control line on the in-process printer; the result is false when there is no printer or
 * when RunControl reports failure.
 */
#include "host/port.h"

#include "platform/port/sim_access.h"
#include "virtual_printer/control.h"
#include "virtual_printer/printer.h"

namespace host {

bool ControlVirtualPrinter(const std::string& line, std::string* reply) {
  const auto printer = port::InProcessPrinter();
  if (!printer) {
    *reply = "no system root for the virtual printer";
    return false;
  }
  bool ok = false;
  *reply = vprinter::RunControl(*printer, line, &ok);
  return ok;
}

}  // namespace host
