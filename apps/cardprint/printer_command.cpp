// cardprint printer: the root's virtual printer (state and its fields, faults, button) and serving it on a socket.
#include <csignal>
#include <cstdio>

#include "commands.h"
#include "host/spooler.h"
#include "system_root_choice.h"
#include "virtual_printer/printer.h"
#include "virtual_printer/server.h"
#include "virtual_printer_access.h"

namespace cardprint {
namespace {

int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "cardprint: %s\n", message.c_str());
  return status;
}

// A signal handler receives only the signal number, so it finds the server through this pointer.
// It refers to a local of Serve and is non-null only from a successful Listen until Run returns.
vprinter::SocketServer* g_server = nullptr;

// The handlers stay installed after Run returns, so a late signal can find the pointer already
// cleared; the null check covers that.
void StopServing(int) {
  if (g_server != nullptr) g_server->Stop();
}

// The control line for a fault name or error code.
bool FaultControl(const std::string& code, int after, std::string* line) {
  if (code == "silent" || code == "garbled" || code == "status-unreadable") {
    *line = code + " on";
    return true;
  }
  char* end = nullptr;
  const long number = std::strtol(code.c_str(), &end, 10);
  // Checking *end refuses trailing text: "7x" stops at the x, while "0" and "100" fail the range.
  // The line is rebuilt from the number, so "007" is sent as "error 7".
  if (code.empty() || *end != 0 || number < 1 || number > 99) return false;
  *line = "error " + std::to_string(number);
  // Code 7 with after 3 gives "error 7 after 3"; zero or less leaves the suffix out. The named
  // faults returned earlier, so they ignore it.
  if (after > 0) *line += " after " + std::to_string(after);
  return true;
}

// Blocks in Run until SIGTERM or SIGINT calls Stop. Listen comes first, so a failure returns
// before the pointer or any handler is set.
int Serve(const std::shared_ptr<vprinter::VirtualPrinter>& printer, const std::string& socket) {
  vprinter::SocketServer server(printer);
  std::string error;
  if (!server.Listen(socket, &error)) return Fail("printer serve: " + error);
  g_server = &server;
  struct sigaction action {};
  action.sa_handler = StopServing;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // With SIGPIPE ignored, writing to a client that has hung up fails with an error instead of
  // ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("serving the virtual printer of %s on %s (stop with Ctrl-C)\n", printer->StateDir().c_str(),
              socket.c_str());
  // Run blocks, and stdout into a pipe is buffered, so without the flush a program waiting for
  // this line would not see it.
  std::fflush(stdout);
  server.Run();
  g_server = nullptr;
  return kExitOk;
}

// A job of another live process is being printed through a "sim:" port: that process has its own
// instance of the root's virtual printer.
bool PrintingOnOwnPrinterElsewhere() {
  for (const host::JobEntry& job : host::ListJobs()) {
    if (job.state != "printing" || job.owner == 0) continue;
    PrinterConnection printer;
    PrinterDevice device;
    std::string error;
    // The order matters: the device is looked up only on an opened printer. A job whose printer
    // cannot be opened or resolved is passed over.
    if (printer.Open(job.printer, &error) && FindPrinterDevice(printer, &device, &error) && !device.stateDir.empty())
      return true;
  }
  return false;
}

}  // namespace

// Serving returns early; every other action becomes one control line for one device. A socket
// takes precedence over a printer name, and with neither the root's own virtual printer is used.
int RunPrinter(const CommonOptions& common, const PrinterOptions& options) {
  std::string error;
  if (!OpenSystemRoot(common.root, &error)) return Fail(error);
  if (options.action == "serve") {
    // Served from this process alone: nothing else here prints on this printer meanwhile.
    return Serve(vprinter::SharedPrinter(VirtualPrinterStateDir()), options.socket);
  }
  PrinterDevice device = RootVirtualPrinter();
  if (!options.socket.empty()) {
    device = DeviceOfAddress("", "sim:unix:" + options.socket);
  } else if (!options.printer.empty()) {
    PrinterConnection printer;
    if (!printer.Open(options.printer, &error) || !FindPrinterDevice(printer, &device, &error)) return Fail(error);
    if (!device.IsVirtual())
      return Fail("printer \"" + printer.name() + "\" is on port " + device.port + " (" +
                  (device.device.empty() ? "no device" : device.device) + "), not on the virtual printer");
  }
  std::string line;
  if (options.action == "state") {
    line = "state";
  } else if (options.action == "set") {
    const std::size_t equals = options.assignment.find('=');
    // Splits at the first '=', so the value may hold more of them: "a=b=c" becomes "set a b=c".
    line = "set " + options.assignment.substr(0, equals) + " " + options.assignment.substr(equals + 1);
  } else if (options.action == "button") {
    line = "button";
  } else if (!FaultControl(options.faultCode, options.faultAfter, &line)) {
    return Fail("printer fault: CODE is an error number 1..99, silent, garbled or status-unreadable", kExitUsage);
  }
  std::string reply;
  // Worked out before anything is sent, because a button press then takes another route. Reading
  // the state changes nothing, so it skips the look through the queue.
  const bool elsewhere = !device.stateDir.empty() && options.action != "state" && PrintingOnOwnPrinterElsewhere();
  // The printer of a job another process prints is that process's: the button is left for it.
  if (elsewhere && options.action == "button") {
    if (!vprinter::PressButtonElsewhere(device.stateDir)) return Fail("printer button: cannot reach the printer");
    std::printf("button pressed on the printer of the job another process prints\n");
    return kExitOk;
  }
  if (!ControlPrinter(device, line, &reply)) {
    // rfind from position 0 is a prefix test; on failure the reply holds the error text.
    if (reply.rfind("unknown state field", 0) == 0) reply += " (\"cardprint printer state\" lists them)";
    return Fail("printer " + options.action + ": " + reply);
  }
  if (elsewhere)
    std::fprintf(stderr,
                 "cardprint: note: a job is printing on the virtual printer of another cardprint process, which "
                 "does not see this; press the button at that program's prompt, or serve the printer "
                 "(printer serve) and print on a sim:unix: port to reach it from here\n");
  // The empty check must precede back(), which is undefined on an empty string; an empty reply
  // prints a bare newline.
  std::printf("%s%s", reply.c_str(), !reply.empty() && reply.back() == '\n' ? "" : "\n");
  return kExitOk;
}

}  // namespace cardprint
