// virtual-card-printer --socket PATH --state DIR [options]: one virtual card printer on a socket.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "virtual_printer/printer.h"
#include "virtual_printer/server.h"

namespace {

// Lets the signal handler reach the server in main. Set before the handlers are installed and
// cleared after Run returns, while the server still exists.
vprinter::SocketServer* g_server = nullptr;

void OnSignal(int) {
  if (g_server) g_server->Stop();
}

int Usage(const char* why) {
  if (why) std::fprintf(stderr, "virtual-card-printer: %s\n", why);
  std::fprintf(stderr,
               "usage: virtual-card-printer --socket PATH --state DIR [--strict] [--no-card-files]\n"
               "                            [--panel-time-ms MS]\n");
  return 2;
}

// The whole text must be a number: "" and "12x" fail. "-1" fails too, because strtoul wraps it to
// a huge value above the limit. *value changes only on success.
bool ParseCount(const char* text, unsigned* value) {
  char* end = nullptr;
  const unsigned long number = std::strtoul(text, &end, 10);
  if (!*text || *end || number > 60000) return false;
  *value = static_cast<unsigned>(number);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string socketPath;
  vprinter::PrinterOptions options;
  bool strict = false;
  bool timed = false;
  unsigned panelMs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that lacks its value as the last argument matches no branch and ends in the error
    // at the bottom.
    const bool hasValue = i + 1 < argc;
    if (arg == "--socket" && hasValue) {
      socketPath = argv[++i];
    } else if (arg == "--state" && hasValue) {
      options.stateDir = argv[++i];
    } else if (arg == "--strict") {
      strict = true;
    } else if (arg == "--no-card-files") {
      options.writeCardFiles = false;
    } else if (arg == "--panel-time-ms" && hasValue) {
      if (!ParseCount(argv[++i], &panelMs)) return Usage("--panel-time-ms expects 0..60000");
      timed = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage(nullptr);
      return 0;
    } else {
      return Usage(("unknown or incomplete option " + arg).c_str());
    }
  }
  if (socketPath.empty() || options.stateDir.empty()) return Usage("--socket and --state are required");
  options.sleep = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

  auto printer = std::make_shared<vprinter::VirtualPrinter>(options);
  for (const std::string& problem : printer->FileErrors()) std::fprintf(stderr, "virtual-card-printer: %s\n", problem.c_str());
  // Applied after the state file was read, so the command line wins. Without the option the saved
  // setting stays.
  if (strict) printer->SetStrict(true);
  // A flag of its own, because 0 is a valid time and cannot mean "not given".
  if (timed) {
    std::string error;
    printer->SetField("panel-time-ms", std::to_string(panelMs), &error);
  }
  vprinter::SocketServer server(printer);
  std::string error;
  if (!server.Listen(socketPath, &error)) {
    std::fprintf(stderr, "virtual-card-printer: %s\n", error.c_str());
    return 1;
  }
  g_server = &server;
  // Zeroed flags leave out SA_RESTART, so a signal can break off a blocking call instead of having
  // it resumed.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Otherwise writing to a client that has gone would end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::printf("virtual-card-printer: serving %s on %s\n", options.stateDir.c_str(), socketPath.c_str());
  // Output to a pipe is buffered and would stay unseen while Run blocks.
  std::fflush(stdout);
  server.Run();
  g_server = nullptr;
  return 0;
}
