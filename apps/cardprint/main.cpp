// cardprint: prints card documents through the whole print system and reaches the printer.
#include <CLI/CLI.hpp>

#include <map>

#include "commands.h"
#include "host/clock.h"
#include "sheet_changes.h"

namespace {

using namespace cardprint;

void AddJobOptions(CLI::App* command, JobOptions& job, bool& portrait, bool& landscape) {
  command->add_option("--printer", job.printer, "printer name (default: the default printer)");
  command->add_option("--set", job.settings, "FIELD=VALUE of the settings record, for this job")
      ->type_name("FIELD=VALUE")
      ->allow_extra_args(false);  // one FIELD=VALUE per --set, so documents are not taken for settings
  command->add_option("--copies", job.copies, "copies of each card")->check(CLI::Range(1, 32767));
  auto* p = command->add_flag("--portrait", portrait, "portrait pages (640 x 1024 dots)");
  auto* l = command->add_flag("--landscape", landscape, "landscape pages (1024 x 640 dots)");
  p->excludes(l);
  command->add_option("--data", job.dataFile, "CSV file: one card per row, {{column}} fields filled")
      ->type_name("FILE.csv");
  command->add_option("DOC", job.documents, "card documents (JSON) or pictures (PNG/JPEG), one per page");
}

CLI::Option* AddOnErrorOption(CLI::App* command, std::string& onError) {
  return command
      ->add_option("--on-error", onError,
                   "without a terminal, answer printer errors: cancel, or wait SECONDS for the printer")
      ->type_name("cancel|wait SECONDS")
      ->expected(1, 2);
}

// --on-error's words into the answers; "" when they are fine, else what is wrong.
std::string TakeOnError(const CLI::Option* option, JobOptions& job, ErrorAnswers& answers) {
  if (option->count() == 0) return "";
  answers.onErrorGiven = true;
  const std::vector<std::string> words = option->as<std::vector<std::string>>();
  if (!words.empty() && words[0] == "cancel") {
    // "cancel" takes no number: a second word was the first document.
    if (words.size() == 2) job.documents.insert(job.documents.begin(), words[1]);
    answers.onError = OnError::Cancel;
    return "";
  }
  if (words.size() == 2 && words[0] == "wait") {
    char* end = nullptr;
    const long seconds = std::strtol(words[1].c_str(), &end, 10);
    if (words[1].empty() || *end != 0 || seconds < 0 || seconds > 86400)
      return "--on-error wait needs a number of seconds from 0 to 86400";
    answers.onError = OnError::Wait;
    answers.waitSeconds = static_cast<int>(seconds);
    return "";
  }
  return "--on-error takes \"cancel\" or \"wait SECONDS\"";
}

void TakeOrientation(JobOptions& job, bool portrait, bool landscape) {
  if (portrait) job.orientation = 1;
  if (landscape) job.orientation = 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"cardprint: print card documents on the card printer and reach the printer"};
  app.require_subcommand(1);
  CommonOptions common;
  app.add_option("--root", common.root,
                 "system root (default: $CARDPRINT_ROOT, else the per-user state directory)")
      ->type_name("DIR");
  double clockScale = 1;
  app.add_option("--clock-scale", clockScale, "run the platform clock this many times as fast (demos and tests)")
      ->check(CLI::PositiveNumber)
      ->group("");

  PrintOptions print;
  bool printPortrait = false, printLandscape = false;
  std::string printOnError;
  auto* printCmd = app.add_subcommand("print", "print documents and wait until the job has left the printer");
  AddJobOptions(printCmd, print.job, printPortrait, printLandscape);
  const CLI::Option* printOnErrorOpt = AddOnErrorOption(printCmd, printOnError);
  printCmd->add_flag("--quiet,-q", print.quiet, "no progress line");

  StreamOptions stream;
  bool streamPortrait = false, streamLandscape = false;
  auto* streamCmd = app.add_subcommand("stream", "write the job stream as the renderer spooled it, print nothing");
  AddJobOptions(streamCmd, stream.job, streamPortrait, streamLandscape);
  streamCmd->add_option("-o,--output", stream.output, "file for the job stream")->required();
  std::string streamOnError;
  const CLI::Option* streamOnErrorOpt = AddOnErrorOption(streamCmd, streamOnError);

  DecodeOptions decode;
  auto* decodeCmd = app.add_subcommand("decode", "the virtual printer's reading of a job stream file");
  decodeCmd->add_option("FILE", decode.stream, "job stream file")->required()->check(CLI::ExistingFile);
  decodeCmd->add_option("--out", decode.outDir, "folder for card pictures, panels, magnetic data, transcript")
      ->required();

  RequestOptions request;
  auto* requestCmd = app.add_subcommand("request", "send one printer request and show the answer");
  requestCmd->add_option("--printer", request.printer, "printer name (default: the default printer)");
  requestCmd->add_option("TEXT", request.text, "request, with C escapes \\e \\r \\xNN")->required();

  SettingsOptions settings;
  auto* settingsCmd = app.add_subcommand("settings", "the printer's stored default settings record");
  settingsCmd->add_option("--printer", settings.printer, "printer name (default: the default printer)");
  settingsCmd->add_option("ACTION", settings.action, "show, set FIELD=VALUE..., reset")
      ->required()
      ->check(CLI::IsMember({"show", "set", "reset"}));
  settingsCmd->add_option("FIELD=VALUE", settings.assignments, "fields to set");

  SheetOptions sheet;
  auto* propertiesCmd = app.add_subcommand("properties", "a printer's property sheet, shown as text and changed");
  propertiesCmd->require_subcommand(1);
  auto* documentCmd = propertiesCmd->add_subcommand(
      "document", "the document sheet: show it, make the changes in the order given, --apply stores the result");
  documentCmd->add_option("--printer", sheet.printer, "printer name (default: the default printer)");
  std::vector<std::string> selects, pushes, exts;  // read back in command-line order below
  auto* selectOpt = documentCmd->add_option("--select", selects, "choose an option: its text or position; a number for Copies")
                        ->type_name("ITEM=OPTION")
                        ->allow_extra_args(false);
  auto* pushOpt = documentCmd->add_option("--push", pushes, "press a push button item (its dialog opens)")
                      ->type_name("ITEM")
                      ->allow_extra_args(false);
  auto* extOpt = documentCmd->add_option("--ext", exts, "press the button beside an item, e.g. --ext Ribbon for \"Ribbon Info\"")
                     ->type_name("ITEM")
                     ->allow_extra_args(false);
  documentCmd->add_flag("--apply", sheet.apply, "store the result as the printer's default settings");

  JobsOptions jobs;
  std::vector<std::string> jobsArgs;
  auto* jobsCmd = app.add_subcommand("jobs", "list the print queue, or delete a job: jobs delete ID");
  jobsCmd->add_option("--printer", jobs.printer, "printer name (default: every printer)");
  jobsCmd->add_option("ACTION", jobsArgs, "delete ID")->expected(0, 2);

  PrintersOptions printers;
  std::vector<std::string> printersArgs;
  auto* printersCmd = app.add_subcommand("printers", "list printers, or add one: printers add NAME --port PORT --device URI");
  printersCmd->add_option("ACTION", printersArgs, "add NAME")->expected(0, 2);
  printersCmd->add_option("--port", printers.port, "port name, e.g. USB002");
  printersCmd->add_option("--device", printers.device,
                          "device of the port: sim:, sim:unix:PATH, usblp:/dev/usb/lpN, file:PATH");

  PrinterOptions printer;
  std::vector<std::string> printerArgs;
  auto* printerCmd = app.add_subcommand(
      "printer", "the virtual printer: state, set KEY=VALUE, fault CODE, button [--printer NAME | --socket PATH], serve --socket PATH");
  printerCmd->add_option("ACTION", printerArgs, "state | set KEY=VALUE | fault CODE | button | serve")->required()->expected(1, 2);
  auto* printerSocket = printerCmd->add_option(
      "--socket", printer.socket, "serve: the socket to serve on; otherwise the served printer to reach");
  printerCmd->add_option("--printer", printer.printer, "the virtual printer behind this printer's port")
      ->excludes(printerSocket);
  printerCmd->add_option("--after", printer.faultAfter, "fault: raise it when the printer takes a card after N more")
      ->check(CLI::NonNegativeNumber);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }

  host::SetClockScale(clockScale);

  auto usage = [](const std::string& message) {
    std::fprintf(stderr, "cardprint: %s\n", message.c_str());
    return kExitUsage;
  };

  if (*printCmd) {
    TakeOrientation(print.job, printPortrait, printLandscape);
    if (const std::string bad = TakeOnError(printOnErrorOpt, print.job, print.answers); !bad.empty()) return usage(bad);
    if (print.job.documents.empty()) return usage("print needs DOC");
    return RunPrint(common, print);
  }
  if (*streamCmd) {
    TakeOrientation(stream.job, streamPortrait, streamLandscape);
    if (const std::string bad = TakeOnError(streamOnErrorOpt, stream.job, stream.answers); !bad.empty()) return usage(bad);
    if (stream.job.documents.empty()) return usage("stream needs DOC");
    return RunStream(common, stream);
  }
  if (*decodeCmd) return RunDecode(common, decode);
  if (*requestCmd) return RunRequest(common, request);
  if (*settingsCmd) {
    if (settings.action == "set" && settings.assignments.empty()) return usage("settings set needs FIELD=VALUE");
    if (settings.action != "set" && !settings.assignments.empty())
      return usage("settings " + settings.action + " takes no FIELD=VALUE");
    return RunSettings(common, settings);
  }
  if (*documentCmd) {
    // The changes act in the order they were given, whichever option gave them.
    std::map<const CLI::Option*, std::size_t> used;
    for (const CLI::Option* option : documentCmd->parse_order()) {
      SheetAction action;
      if (option == selectOpt) {
        action = SheetAction::Select;
      } else if (option == pushOpt) {
        action = SheetAction::Push;
      } else if (option == extOpt) {
        action = SheetAction::Ext;
      } else {
        continue;
      }
      const std::size_t index = used[option]++;
      if (index >= option->results().size()) continue;
      std::string change, error;
      if (!SheetChangeText(action, option->results()[index], &change, &error)) return usage(error);
      sheet.changes.push_back(change);
    }
    return RunDocumentProperties(common, sheet);
  }
  if (*jobsCmd) {
    if (!jobsArgs.empty()) {
      if (jobsArgs.size() != 2 || jobsArgs[0] != "delete") return usage("jobs takes nothing or \"delete ID\"");
      char* end = nullptr;
      const unsigned long id = std::strtoul(jobsArgs[1].c_str(), &end, 10);
      if (jobsArgs[1].empty() || *end != 0 || id == 0 || id > 0xFFFFFFFFul)
        return usage("job ID must be a positive number");
      jobs.deleteId = static_cast<unsigned>(id);
    }
    return RunJobs(common, jobs);
  }
  if (*printersCmd) {
    if (!printersArgs.empty()) {
      if (printersArgs.size() != 2 || printersArgs[0] != "add") return usage("printers takes nothing or \"add NAME\"");
      printers.add = true;
      printers.name = printersArgs[1];
      if (printers.port.empty() || printers.device.empty()) return usage("printers add needs --port and --device");
    } else if (!printers.port.empty() || !printers.device.empty()) {
      return usage("--port and --device belong to \"printers add NAME\"");
    }
    return RunPrinters(common, printers);
  }
  if (*printerCmd) {
    printer.action = printerArgs[0];
    if (printer.action == "fault") {
      if (printerArgs.size() != 2) return usage("printer fault needs CODE");
      printer.faultCode = printerArgs[1];
    } else if (printer.action == "set") {
      if (printerArgs.size() != 2 || printerArgs[1].find('=') == std::string::npos) return usage("printer set needs KEY=VALUE");
      printer.assignment = printerArgs[1];
    } else if (printer.action == "state" || printer.action == "button" || printer.action == "serve") {
      if (printerArgs.size() != 1) return usage("printer " + printer.action + " takes no further argument");
      if (printer.action == "serve" && printer.socket.empty()) return usage("printer serve needs --socket PATH");
      if (printer.action == "serve" && !printer.printer.empty())
        return usage("printer serve serves the root's own virtual printer; it takes no --printer");
    } else {
      return usage("printer takes state, set KEY=VALUE, fault CODE, button or serve");
    }
    return RunPrinter(common, printer);
  }
  return kExitUsage;
}
