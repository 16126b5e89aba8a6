// Subcommands whose platform pieces are not wired yet.
#include <cstdio>

#include "commands.h"

namespace cardprint {
namespace {
// Names the subcommand on stderr and returns the failure code, so that a caller does not take a
// command that did nothing for one that worked.
int NotYet(const char* name) {
  std::fprintf(stderr, "cardprint %s: not available in this build\n", name);
  return kExitFailure;
}
}  // namespace

// From here on each entry point leaves its parameters unnamed because it ignores them: no system
// root is opened and no printer is touched before the message appears.
int RunPrint(const CommonOptions&, const PrintOptions&) { return NotYet("print"); }
int RunStream(const CommonOptions&, const StreamOptions&) { return NotYet("stream"); }
int RunDecode(const CommonOptions&, const DecodeOptions&) { return NotYet("decode"); }
int RunRequest(const CommonOptions&, const RequestOptions&) { return NotYet("request"); }
int RunSettings(const CommonOptions&, const SettingsOptions&) { return NotYet("settings"); }
int RunProperties(const CommonOptions&, const SheetOptions&) { return NotYet("properties"); }
int RunJobs(const CommonOptions&, const JobsOptions&) { return NotYet("jobs"); }
int RunPrinters(const CommonOptions&, const PrintersOptions&) { return NotYet("printers"); }
int RunPrinter(const CommonOptions&, const PrinterOptions&) { return NotYet("printer"); }

}  // namespace cardprint
