/*
 * Builds the printer application's PAPPL system and runs it until shutdown. CreateCardSystem goes
 * from the state folder through the card platform to the PAPPL system, then hooks in the drivers,
 * picture filters and sheet pages around loading the saved state. PAPPL calls back into
 * PrinterCreated for new printers and SaveState when its state is to be written. RunServer takes
 * everything down afterwards, sheets before the PAPPL system and the spooler after it.
 */
#include "server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "card_driver.h"
#include "card_job.h"
#include "device_schemes.h"
#include "held_jobs.h"
#include "host/clock.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "host/user.h"
#include "picture_filter.h"
#include "picture_loading.h"
#include "platform_printers.h"
#include "sheet_pages.h"
#include "style_sheet.h"
#include "unprintable_formats.h"

namespace cardipp {
namespace {


// An empty value counts as not given, so "-o log-level=" keeps the fallback.
const char* Option(const char* name, int count, cups_option_t* options, const char* fallback) {
  const char* value = cupsGetOption(name, count, options);
  return value != nullptr && *value != 0 ? value : fallback;
}

pappl_loglevel_t LogLevel(const std::string& name) {
  if (name == "debug") return PAPPL_LOGLEVEL_DEBUG;
  if (name == "warn") return PAPPL_LOGLEVEL_WARN;
  if (name == "error") return PAPPL_LOGLEVEL_ERROR;
  if (name == "fatal") return PAPPL_LOGLEVEL_FATAL;
  return PAPPL_LOGLEVEL_INFO;
}

bool SaveState(pappl_system_t* system, void* path) {
  return papplSystemSaveState(system, static_cast<const char*>(path));
}

// The sheet links are added even when the platform printer cannot be set up; opening a sheet tries
// the setup again.
void PrinterCreated(pappl_printer_t* printer, void*) {
  std::string error;
  if (!EnsurePlatformPrinter(printer, &error))
    papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "The printer cannot be set up: %s", error.c_str());
  else
    RefreshPrinterStatus(printer);  // its ribbon is shown from the start
  AddSheetLinks(printer);
}

// The platform for the whole process: its root beside PAPPL's state, the spooler, the message answers.
bool StartPlatform(const std::string& root, double clockScale) {
  // Static because the sheet router keeps its address after this function returns.
  static HeldJobs held;
  host::SetSystemRoot(root);
  if (!host::EnsureSystemRoot()) return false;
  if (clockScale != 1 && !host::SetClockScale(clockScale)) return false;
  // The sheet router comes first and passes on to the held jobs whatever does not come from the
  // open sheet's thread.
  host::InstallUser(SheetPagesUser(&held));
  UseHeldJobs(&held);
  return host::StartSpooler();
}

// The user id keeps the sockets of several users apart in one folder: user 1000 gets
// cardprint-ipp1000.sock.
std::string DefaultDomainSocket() {
  if (getuid() == 0) return "/run/" + std::string(kBaseName) + ".sock";
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/" + kBaseName + std::to_string(getuid()) +
         ".sock";
}

}  // namespace

std::string StateDirectory(int numOptions, cups_option_t* options) {
  if (const char* value = cupsGetOption("state-directory", numOptions, options); value != nullptr && *value != 0)
    return value;
  // An empty value falls through to the next source; with no HOME either, the folder is
  // /tmp/.local/state/cardprint-ipp.
  if (const char* value = std::getenv(kStateVariable); value != nullptr && *value != 0) return value;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && *xdg != 0)
    return std::string(xdg) + "/" + kBaseName;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && *home != 0 ? home : "/tmp") + "/.local/state/" + kBaseName;
}

pappl_system_t* CreateCardSystem(int numOptions, cups_option_t* options, void*) {
  const std::filesystem::path state = StateDirectory(numOptions, options);
  std::error_code ec;
  // Makes the state folder along with the spool folder; folders that exist already are no error.
  std::filesystem::create_directories(state / "spool", ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot make the state folder %s: %s\n", kBaseName, state.c_str(), ec.message().c_str());
    return nullptr;
  }
  const double clockScale = std::strtod(Option("clock-scale", numOptions, options, "1"), nullptr);
  // Started before PAPPL's system because PrinterCreated sets printers up on the spooler, those
  // loaded with the state included.
  if (!StartPlatform((state / "root").string(), clockScale)) {
    std::fprintf(stderr, "%s: the print system in %s cannot start\n", kBaseName, (state / "root").c_str());
    return nullptr;
  }

  const int port = std::atoi(Option("server-port", numOptions, options, "8631"));
  const std::string logFile = Option("log-file", numOptions, options, (state / "cardprint-ipp.log").c_str());
  // Only the exact word "true" turns encryption on; any other value runs without it.
  const bool tls = std::string(Option("tls", numOptions, options, "false")) == "true";
  pappl_soptions_t soptions = PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_WEB_LOG;
  if (!tls) soptions |= PAPPL_SOPTIONS_NO_TLS;
  pappl_system_t* system = papplSystemCreate(soptions, "Quilo Tessel Card Printers", port, nullptr,
                                             (state / "spool").c_str(), logFile.c_str(),
                                             LogLevel(Option("log-level", numOptions, options, "info")), nullptr, false);
  if (system == nullptr) {
    std::fprintf(stderr, "%s: the printer system cannot be made\n", kBaseName);
    return nullptr;
  }
  papplSystemSetHostName(system, Option("server-name", numOptions, options, "localhost"));
  if (!papplSystemAddListeners(system, Option("listen-hostname", numOptions, options, "localhost"))) {
    std::fprintf(stderr, "%s: cannot listen on port %d\n", kBaseName, port);
    papplSystemDelete(system);
    return nullptr;
  }
  const std::string socket = Option("domain-socket", numOptions, options, DefaultDomainSocket().c_str());
  // Unlike the network listener above, this one may fail without ending the start.
  if (socket != "none") papplSystemAddListeners(system, socket.c_str());

  pappl_version_t version{};
  std::snprintf(version.name, sizeof version.name, "%s", kBaseName);
  std::snprintf(version.sversion, sizeof version.sversion, "%s", kVersion);
  version.version[0] = 1;
  papplSystemSetVersions(system, 1, &version);
  papplSystemSetFooterHTML(system, "Quilo Tessel card printers");
  papplSystemSetPrinterDrivers(system, kCardDriverCount, CardDrivers(), nullptr, PrinterCreated, DriverCallback, nullptr);
  // Pictures are shrunk to the card while they are read: every size the reader takes is offered.
  papplSystemSetMaxImageSize(system, 64 * 1024 * 1024, cardprint::kLargestPictureSide, cardprint::kLargestPictureSide);
  AddPictureFilters(system, kDriverFormat);
  ExplainUnprintableJobs(system);

  // Static because PAPPL holds the bare pointer for SaveState as long as the system lives.
  static std::string statePath;
  statePath = (state / "cardprint-ipp.state").string();
  // Loaded after the drivers are registered, which saved printers need, and before AddSheetPages,
  // which links the printers it finds.
  papplSystemLoadState(system, statePath.c_str());
  papplSystemSetSaveCallback(system, SaveState, statePath.data());
  AddSheetPages(system);
  AddStyleSheet(system);
  return system;
}

int RunServer(int numOptions, cups_option_t* options) {
  RegisterDeviceSchemes();
  pappl_system_t* system = CreateCardSystem(numOptions, options, nullptr);
  if (system == nullptr) return 1;
  papplSystemRun(system);
  StopExplainingUnprintableJobs();
  // The open sheet is closed while its printer still exists and the spooler runs, since its thread
  // may use both.
  CloseSheetPages();
  papplSystemDelete(system);
  host::StopSpooler();
  // Uninstalled last, so that a message raised while the spooler stops still finds a user.
  host::InstallUser(nullptr);
  return 0;
}

}  // namespace cardipp
