// cardprint properties document|device: a printer's property sheet and the dialogs it opens, put in front of
// the person through the window system's front-end, worked by commands from the command line, a script or
// the terminal; the transcript goes to standard output.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "commands.h"
#include "host/front_end.h"
#include "host/spooler.h"
#include "host/user.h"
#include "host/window.h"
#include "printer_connection.h"
#include "settings_editing.h"
#include "sheet_commands.h"
#include "stored_settings.h"
#include "system_root_choice.h"

namespace cardprint {
namespace {

int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "cardprint: %s\n", message.c_str());
  return status;
}

// Opening the document sheet brings the stored record up to date with the ribbon, encoder and model the
// printer reports, whether or not the changes are stored; say what the stored record now differs in.
void ReportStored(const PrinterConnection& printer, bool haveBefore, const card::CardDevmode& before, bool stored) {
  std::vector<std::string> changes;
  card::CardDevmode after{};
  std::string error;
  if (haveBefore && ReadStoredDefault(printer, &after, &error)) changes = DescribeChanges(before, after);
  if (stored) {
    std::printf("stored as the default settings of \"%s\"\n", printer.name().c_str());
  } else if (!changes.empty()) {
    std::printf("the sheet updated the stored settings from what the printer reports:\n");
  }
  for (const std::string& change : changes) std::printf("%s\n", change.c_str());
  if (stored && haveBefore && changes.empty()) std::printf("nothing changed\n");
}

// The device sheet's encoder settings are stored as they are applied, whatever becomes of the sheet.
void ReportToolsStored(const PrinterConnection& printer, bool haveBefore, const card::CardDevmode& before) {
  card::CardDevmode after{};
  std::string error;
  if (!haveBefore || !ReadStoredDefault(printer, &after, &error)) return;
  const std::vector<std::string> changes = DescribeChanges(before, after);
  if (!changes.empty()) std::printf("the tools stored in the default settings of \"%s\":\n", printer.name().c_str());
  for (const std::string& change : changes) std::printf("%s\n", change.c_str());
}

bool Pressed(const std::vector<std::string>& commands) {
  return std::any_of(commands.begin(), commands.end(), [](const std::string& c) {
    return c.rfind("push", 0) == 0 || c.rfind("ext", 0) == 0;
  });
}

std::set<DWORD> JobIds() {
  std::set<DWORD> ids;
  for (const host::JobEntry& job : host::ListJobs()) ids.insert(job.id);
  return ids;
}

// Jobs the dialogs sent (hologram test cards, tool commands) are printed before the spooler stops with the
// program; one cut short by the stop would wait in the queue for the next run instead.
void WaitForJobsSent(const std::set<DWORD>& before) {
  constexpr unsigned kLeaveWaitMs = 120000;
  std::vector<host::JobEntry> sent;
  for (const host::JobEntry& job : host::ListJobs()) {
    if (before.count(job.id) == 0 && job.state != "printed") sent.push_back(job);
  }
  if (sent.empty()) return;
  std::printf("waiting for the %zu job%s the dialogs sent to leave the printer\n", sent.size(),
              sent.size() == 1 ? "" : "s");
  for (const host::JobEntry& job : sent) {
    if (!host::WaitForJob(job.id, kLeaveWaitMs)) {
      std::printf("job %lu \"%s\" on \"%s\" has not left the printer; it stays in the queue (cardprint jobs)\n",
                  static_cast<unsigned long>(job.id), job.document.c_str(), job.printer.c_str());
    }
  }
}

}  // namespace

int RunProperties(const CommonOptions& common, const SheetOptions& options) {
  const std::string what = options.device ? "properties device" : "properties document";
  std::string error;
  if (!OpenSystemRoot(common.root, &error)) return Fail(error);
  PrinterConnection printer;
  if (!printer.Open(options.printer, &error)) return Fail(error);
  std::unique_ptr<host::PictureOutput> pictures;
  if (!options.pictures.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.pictures, ec);
    if (ec) return Fail(what + ": the picture folder \"" + options.pictures + "\" cannot be made: " + ec.message());
    pictures = std::make_unique<host::PictureOutput>(options.pictures);
  }
  // The sheets ask the printer through the language monitor on the port.
  struct SpoolerRun {
    bool started = host::StartSpooler();
    ~SpoolerRun() { host::StopSpooler(); }
  } spooler;
  if (!spooler.started) return Fail("the print spooler could not start");

  card::CardDevmode storedBefore{};
  const bool haveBefore = ReadStoredDefault(printer, &storedBefore, &error);

  const bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  const bool interactive = options.interactive || (options.commands.empty() && terminal);
  SheetCommands source(options.commands, options.shortFormsOnly, interactive);
  host::FrontEnd front(&source);
  host::TextOutput text(stdout);
  front.AddOutput(&text);
  if (pictures) front.AddOutput(pictures.get());
  if (interactive) std::printf("type help for the commands, quit (or Ctrl-D) to cancel and leave\n");

  const std::set<DWORD> jobsBefore = JobIds();
  host::User* previous = host::InstallUser(&front);
  host::PrinterSheetRun run;
  const bool ok = host::ShowPrinterSheet(printer.name(), options.device ? host::SheetKind::Device : host::SheetKind::Document,
                                         options.apply, &run, &error);
  host::InstallUser(previous);
  WaitForJobsSent(jobsBefore);

  if (pictures) {
    std::printf("%zu picture%s in %s\n", pictures->Saved().size(), pictures->Saved().size() == 1 ? "" : "s",
                options.pictures.c_str());
    if (!pictures->Error().empty()) Fail(what + ": " + pictures->Error());
  }
  if (run.missing) return Fail(what + ": the " + (options.device ? "device" : "document") +
                               " property sheet is not there: " + error);
  if (!options.device) ReportStored(printer, haveBefore, storedBefore, ok && run.saved);
  if (options.device) ReportToolsStored(printer, haveBefore, storedBefore);
  if (front.Refused()) {
    // The device sheet's tools act at once: what they did is not taken back by its Cancel.
    return Fail(what + ": " + front.RefusalReason() +
                    (options.device ? "; the sheet was cancelled; what its tools sent to the printer or stored stays"
                                    : "; the sheet was cancelled: none of the changes was made"),
                kExitUsage);
  }
  if (!ok) return Fail(what + ": " + error);
  if (Pressed(options.commands) && front.DialogsShown() == 0) std::printf("note: the buttons pressed opened no dialog\n");
  if (front.Quit() && !run.ok && !interactive && !options.commands.empty()) {
    std::printf("note: the commands ended with the sheet open, so it was cancelled (end them with \"ok\" to keep "
                "the changes)\n");
  }
  if (options.apply && !run.saved) return Fail(what + ": the sheet did not close with OK; nothing was stored");
  if (!options.device && !options.apply && run.ok && !options.commands.empty())
    std::printf("not stored: --apply makes these the printer's default settings\n");
  return kExitOk;
}

}  // namespace cardprint
