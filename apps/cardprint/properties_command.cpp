// cardprint properties document: the document property sheet as text, changed from the command line.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "host/spooler.h"
#include "host/user.h"
#include "host/window.h"
#include "printer_connection.h"
#include "settings_editing.h"
#include "sheet_command_user.h"
#include "stored_settings.h"
#include "system_root_choice.h"

namespace cardprint {
namespace {

int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "cardprint: %s\n", message.c_str());
  return status;
}

}  // namespace

int RunDocumentProperties(const CommonOptions& common, const SheetOptions& options) {
  std::string error;
  if (!OpenSystemRoot(common.root, &error)) return Fail(error);
  PrinterConnection printer;
  if (!printer.Open(options.printer, &error)) return Fail(error);
  // The sheet asks the printer for its ribbon, encoder and model through the language monitor on the port.
  struct SpoolerRun {
    bool started = host::StartSpooler();
    ~SpoolerRun() { host::StopSpooler(); }
  } spooler;
  if (!spooler.started) return Fail("the print spooler could not start");

  card::CardDevmode storedBefore{};
  const bool haveBefore = ReadStoredDefault(printer, &storedBefore, &error);

  SheetCommandUser user(isatty(STDIN_FILENO) && isatty(STDERR_FILENO));
  host::User* previous = host::InstallUser(&user);
  host::DocumentSheetRun run;
  const bool ok = host::RunDocumentSheet(printer.name(), options.changes, options.apply, &run, &error);
  host::InstallUser(previous);

  if (!run.before.empty()) std::printf("%s", run.before.c_str());
  if (ok && !options.changes.empty()) std::printf("\nafter the changes:\n%s", run.after.c_str());

  // Opening the sheet brings the stored record up to date with the ribbon, encoder and model the printer
  // reports, whether or not the changes are stored; say what the stored record now differs in.
  std::vector<std::string> storedChanges;
  card::CardDevmode storedAfter{};
  std::string readError;
  if (haveBefore && ReadStoredDefault(printer, &storedAfter, &readError))
    storedChanges = DescribeChanges(storedBefore, storedAfter);
  const bool stored = ok && run.saved;
  if (stored) {
    std::printf("stored as the default settings of \"%s\"\n", printer.name().c_str());
  } else if (!storedChanges.empty()) {
    std::printf("the sheet updated the stored settings from what the printer reports:\n");
  }
  for (const std::string& change : storedChanges) std::printf("%s\n", change.c_str());
  if (stored && haveBefore && storedChanges.empty()) std::printf("nothing changed\n");

  if (!ok) {
    // A change the sheet would not take cancels it: none of the changes reaches the stored settings.
    if (!run.before.empty() && run.after.empty())
      return Fail("properties document: " + error + "; none of the changes was made", kExitUsage);
    return Fail("properties document: " + error);
  }
  const bool pressed = std::any_of(options.changes.begin(), options.changes.end(), [](const std::string& change) {
    return change.rfind("push:", 0) == 0 || change.rfind("ext:", 0) == 0;
  });
  if (pressed && user.DialogsShown() == 0) std::printf("note: the buttons pressed opened no dialog\n");
  if (options.apply && !run.saved) return Fail("properties document: the sheet did not close with OK; nothing was stored");
  if (!options.apply && !options.changes.empty())
    std::printf("not stored: --apply makes these the printer's default settings\n");
  return kExitOk;
}

}  // namespace cardprint
