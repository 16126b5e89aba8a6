// Ports of the stand-in port monitor and the devices behind them, for hosts and tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win/monitor.h"
#include "win/types.h"

namespace host {

// Device addresses a port can be bound to:
//   "usblp:/dev/usb/lpN"  the Linux usblp driver (write, read with a time-out, LPGETSTATUS)
//   "file:PATH"           every byte written goes to the file; reads give nothing; always ready. A job is
//                         written to PATH.part and moved over PATH when it ends whole
//   "sim:"                the virtual printer of this process (state in <root>/virtual-printer)
//   "sim:unix:PATH"       the virtual printer server listening on a Unix socket
// Ports whose name begins with "USB" need a device that can answer, so "file:" is refused for them.
// Port names compare without regard to case. The binding lives in the system root.
PLATFORM_API bool BindPort(const std::string& port, const std::string& deviceUri, std::string* error = nullptr);
PLATFORM_API bool UnbindPort(const std::string& port);
// The device address of a port, or "" when the port is not bound.
PLATFORM_API std::string PortDevice(const std::string& port);
// Port names compare without regard to case: usb001 is USB001.
PLATFORM_API bool SamePortName(const std::string& a, const std::string& b);
PLATFORM_API std::vector<std::pair<std::string, std::string>> ListPorts();

// The port monitor's table (all 17 entries), as the spooler hands it to a language monitor.
PLATFORM_API const MONITOR* PortMonitorTable();

// Platform milliseconds a ReadPort waits for the first answer byte (then usblp fails the read as
// interrupted, ERROR_OPERATION_ABORTED, and the virtual printer gives a successful read of nothing) and
// a WritePort waits for the device to take a byte (then ERROR_TIMEOUT). 5000 unless changed; a port's
// SetPortTimeOuts changes its own.
PLATFORM_API void SetPortTimeouts(DWORD readMs, DWORD writeMs);

// The spooler's word, asked at a job's EndDocPort, whether it offered the job whole: every byte taken,
// neither deleted nor put back to be printed again. A "file:" port keeps a job's output only then, and
// otherwise leaves the file as it was before the job. Without it every job counts as whole.
using JobOfferedWhole = bool (*)(DWORD jobId);
PLATFORM_API void SetJobOfferedWhole(JobOfferedWhole ask);
// Where a job on the "file:" port of `path` is written until it ends whole and is moved to `path`.
PLATFORM_API std::string FileInProgressPath(const std::string& path);

// Runs one control line ("button", "error 4", "state", ...) on the virtual printer that this process's
// "sim:" ports use (state in <root>/virtual-printer), so a host reaches the same printer its jobs print
// on. false with the refusal in *reply, or when the build has no virtual printer.
PLATFORM_API bool ControlVirtualPrinter(const std::string& line, std::string* reply);

}  // namespace host
