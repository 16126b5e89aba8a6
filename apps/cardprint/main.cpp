// cardprint: prints card documents through the whole print system and reaches the printer.
#include <cmath>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "host/clock.h"
#include "properties_options.h"

namespace {

using namespace cardprint;

// Shared by print, stream and preview. The parser keeps references to job, portrait and landscape
// and writes to them during parsing, so they must still exist then.
void AddJobOptions(CLI::App* command, JobOptions& job, bool& portrait, bool& landscape) {
  command->add_option("--printer", job.printer, "printer name (default: the default printer)");
  command->add_option("--set", job.settings, "FIELD=VALUE of the settings record, for this job")
      ->type_name("FIELD=VALUE")
      ->allow_extra_args(false);  // one FIELD=VALUE per --set, so documents are not taken for settings
  // The upper limit is the largest value of the signed 16-bit dmCopies, into which BuildJob
  // narrows the number.
  command->add_option("--copies", job.copies, "copies of each card")->check(CLI::Range(1, 32767));
  auto* p = command->add_flag("--portrait", portrait, "portrait pages (640 x 1024 dots)");
  auto* l = command->add_flag("--landscape", landscape, "landscape pages (1024 x 640 dots)");
  // Giving both flags is a parse error, so TakeOrientation sees at most one of them set.
  p->excludes(l);
  command->add_option("--data", job.dataFile, "CSV file: one card per row, {{column}} fields filled")
      ->type_name("FILE.csv");
  // The help text's choices are joined from the same table that defines the names, so a new fit
  // shows up here by itself.
  std::string fitNames;
  for (const PictureFitName& entry : kPictureFitNames) fitNames += (fitNames.empty() ? "" : "|") + std::string(entry.name);
  // A callback rather than a plain variable, because two things are stored: the fit, and that it
  // was given at all. BuildJob needs the second to refuse --fit when no document is a picture.
  command
      ->add_option_function<std::string>(
          "--fit",
          [&job](const std::string& name) { job.pictureFitGiven = ParsePictureFit(name, &job.pictureFit); },
          "how a picture given as a page takes it: whole in shape (contain, the default), filling it in shape and "
          "cut centred (cover), or pulled to its shape (stretch)")
      ->type_name(fitNames)
      ->check(CLI::Validator(
          [](std::string& name) {
            // A scratch value: the validator only asks whether the name parses. By the parser's
            // convention an empty string accepts the word and other text is the error shown.
            PictureFit fit;
            return ParsePictureFit(name, &fit) ? std::string() : "\"" + name + "\" is not " + PictureFitChoices();
          },
          ""));
  command->add_option("DOC", job.documents, "card documents (JSON) or pictures (PNG/JPEG), one per page");
}

// Takes one or two words, as "wait" needs a number and "cancel" does not. The parser cannot tell
// the two apart, so "--on-error cancel a.json" also takes a.json; TakeOnError hands it back.
CLI::Option* AddOnErrorOption(CLI::App* command, std::string& onError) {
  return command
      ->add_option("--on-error", onError,
                   "without a terminal, answer printer errors: cancel, or wait SECONDS (real time) for the printer")
      ->type_name("cancel|wait SECONDS")
      ->expected(1, 2);
}

// --on-error's words into the answers; "" when they are fine, else what is wrong.
std::string TakeOnError(const CLI::Option* option, JobOptions& job, ErrorAnswers& answers) {
  // Without the option the answers keep their defaults and onErrorGiven is left as it was.
  if (option->count() == 0) return "";
  answers.onErrorGiven = true;
  // Read from the option as a list, which keeps the words apart; the string bound to the option is
  // not consulted.
  const std::vector<std::string> words = option->as<std::vector<std::string>>();
  if (!words.empty() && words[0] == "cancel") {
    // "cancel" takes no number: a second word was the first document.
    if (words.size() == 2) job.documents.insert(job.documents.begin(), words[1]);
    // For "--on-error cancel a.json b.json" the words are cancel and a.json while documents holds
    // b.json; putting a.json in front restores the order a.json, b.json.
    answers.onError = OnError::Cancel;
    return "";
  }
  if (words.size() == 2 && words[0] == "wait") {
    // The end pointer must reach the end of the word, so "30s" is refused. An empty word would
    // pass that test, hence its own check. A number too large for long comes back as the largest
    // long and fails the upper limit.
    char* end = nullptr;
    const long seconds = std::strtol(words[1].c_str(), &end, 10);
    if (words[1].empty() || *end != 0 || seconds < 0 || seconds > 86400)
      return "--on-error wait needs a number of seconds from 0 to 86400";
    answers.onError = OnError::Wait;
    answers.waitSeconds = static_cast<int>(seconds);
    return "";
  }
  // Also reached by "wait" without a number and by "wait" in any other spelling.
  return "--on-error takes \"cancel\" or \"wait SECONDS\"";
}

// The values are those of dmOrientation, where 1 is portrait and 2 landscape. Without either flag
// the orientation stays unset, and BuildJob then leaves what the documents or settings chose.
void TakeOrientation(JobOptions& job, bool portrait, bool landscape) {
  if (portrait) job.orientation = 1;
  if (landscape) job.orientation = 2;
}

// The words of print and stream that are not plain options.
struct JobWords {
  // Both flags are targets for the parser; TakeOrientation turns them into the job's one optional
  // value.
  bool portrait = false;
  bool landscape = false;
  std::string onError;
  // Owned by the parser and set when the commands are added; TakeOnError dereferences it, so a
  // command using JobWords must have added --on-error.
  const CLI::Option* onErrorOption = nullptr;
};

// "" when the job's words are fine, else what is wrong.
std::string TakeJobWords(const char* command, const JobWords& words, JobOptions& job, ErrorAnswers& answers) {
  TakeOrientation(job, words.portrait, words.landscape);
  // Must come before the test for documents: in "print --on-error cancel a.json" the only document
  // is among the option's words until TakeOnError moves it.
  if (std::string bad = TakeOnError(words.onErrorOption, job, answers); !bad.empty()) return bad;
  if (job.documents.empty()) return std::string(command) + " needs DOC";
  return "";
}

// Everything the command line can say, and the subcommands that say it.
struct CommandLine {
  // The parser holds references to the members of this struct, so the object must stay where it is
  // from adding the options until the command has run.
  CommonOptions common;
  double clockScale = 1;

  // The CLI::App and CLI::Option pointers are owned by the app, are null until the Add functions
  // run, and serve afterwards to ask what was given.
  CLI::App* print = nullptr;
  PrintOptions printOptions;
  JobWords printWords;

  CLI::App* stream = nullptr;
  StreamOptions streamOptions;
  JobWords streamWords;

  CLI::App* decode = nullptr;
  DecodeOptions decodeOptions;

  CLI::App* preview = nullptr;
  PreviewOptions previewOptions;
  JobWords previewWords;
  // Kept to tell an explicit --rows from the default, which the number alone would not show.
  CLI::Option* previewRows = nullptr;

  CLI::App* request = nullptr;
  RequestOptions requestOptions;

  CLI::App* status = nullptr;
  StatusOptions statusOptions;

  CLI::App* settings = nullptr;
  SettingsOptions settingsOptions;

  PropertiesCommand properties;
  SheetOptions sheetOptions;

  CLI::App* jobs = nullptr;
  JobsOptions jobsOptions;
  // The free words as typed. Which of them fit together depends on the first one, so TakeJobsWords
  // checks them after parsing; printers and printer work the same way.
  std::vector<std::string> jobsWords;

  CLI::App* printers = nullptr;
  PrintersOptions printersOptions;
  std::vector<std::string> printersWords;

  CLI::App* printer = nullptr;
  PrinterOptions printerOptions;
  std::vector<std::string> printerWords;
  CLI::Option* printerAfter = nullptr;
};

// These options belong to the app itself, not to a subcommand, and reach it from behind a
// subcommand through the fallthrough set in main.
void AddCommonOptions(CLI::App& app, CommandLine& c) {
  app.add_option("--root", c.common.root,
                 "system root (default: $CARDPRINT_ROOT, else the per-user state directory)")
      ->type_name("DIR");
  app.add_option("--clock-scale", c.clockScale,
                 "run the clock this many times as fast; a virtual printer gets 200 unless told, a real printer 1 "
                 "(real time); --clock-scale 1 runs a virtual printer in real time")
      ->check(CLI::Validator(
          [](std::string& text) {
            // The text is checked before it becomes a number. strtod also reads "inf" and "nan":
            // isfinite refuses the first, and the second fails the comparison with 0. "200x" fails
            // because the end is not reached.
            char* end = nullptr;
            const double factor = std::strtod(text.c_str(), &end);
            return !text.empty() && *end == 0 && factor > 0 && std::isfinite(factor)
                       ? std::string()
                       : "\"" + text + "\" is no factor above 0 (1: real time, 200: a virtual printer's pace)";
          },
          ""))
      ->type_name("FACTOR");
}

// The three commands that build a job share the same options and the same --on-error handling,
// each with its own JobWords, so one command's flags cannot show up in another.
void AddJobCommands(CLI::App& app, CommandLine& c) {
  c.print = app.add_subcommand("print", "print documents and wait until the job has left the printer");
  AddJobOptions(c.print, c.printOptions.job, c.printWords.portrait, c.printWords.landscape);
  c.printWords.onErrorOption = AddOnErrorOption(c.print, c.printWords.onError);
  c.print->add_flag("--quiet,-q", c.printOptions.quiet, "no progress line");
  c.print->add_flag("--json", c.printOptions.json, "one JSON object a line per card printed, with its pictures");

  c.stream = app.add_subcommand("stream", "write the job stream as the renderer spooled it, print nothing");
  AddJobOptions(c.stream, c.streamOptions.job, c.streamWords.portrait, c.streamWords.landscape);
  c.stream->add_option("-o,--output", c.streamOptions.output, "file for the job stream (- for standard output)")->required();
  c.streamWords.onErrorOption = AddOnErrorOption(c.stream, c.streamWords.onError);

  c.decode = app.add_subcommand("decode", "the virtual printer's reading of a job stream file");
  // The name for standard input is let through first, because the check for an existing file would
  // look for a file called "-".
  c.decode->add_option("FILE", c.decodeOptions.stream, "job stream file (- for standard input)")
      ->required()
      ->check(CLI::Validator([](std::string& path) { return NamesStandardStream(path) ? std::string() : CLI::ExistingFile(path); },
                             "FILE"));
  c.decode->add_option("--out", c.decodeOptions.outDir, "folder for card pictures, panels, magnetic data, transcript")
      ->required();
  c.decode->add_flag("--force", c.decodeOptions.force, "decode into a folder that is not empty, replacing its cards");

  c.preview = app.add_subcommand(
      "preview", "the card pictures the printer would print, through the driver and the virtual printer's reading of "
                 "the stream; prints nothing, uses no ribbon");
  AddJobOptions(c.preview, c.previewOptions.job, c.previewWords.portrait, c.previewWords.landscape);
  c.preview->add_option("--out", c.previewOptions.outDir, "folder for the card pictures")->required();
  c.preview->add_flag("--force", c.previewOptions.force, "preview into a folder that is not empty, replacing its cards");
  // Only preview has this option; print and stream leave the limit unset and so take all rows. The
  // range starts at 1, so a limit cannot empty a batch.
  c.previewRows = c.preview
                      ->add_option("--rows", c.previewOptions.job.rows,
                                   "with --data: the first N rows (default " + std::to_string(kPreviewRows) + ")")
                      ->check(CLI::Range(1, 100000));
  c.previewWords.onErrorOption = AddOnErrorOption(c.preview, c.previewWords.onError);
}

void AddSettingsCommands(CLI::App& app, CommandLine& c) {
  c.request = app.add_subcommand("request", "send one printer request and show the answer");
  c.request->add_option("--printer", c.requestOptions.printer, "printer name (default: the default printer)");
  c.request->add_option("TEXT", c.requestOptions.text, "request, with C escapes \\e \\r \\xNN")->required();

  c.status = app.add_subcommand("status", "what the printer says of itself: ready or its error, ribbon, encoder");
  c.status->add_option("--printer", c.statusOptions.printer, "printer name (default: the default printer)");
  c.status->add_flag("--json", c.statusOptions.json, "one JSON object, for scripts");

  c.settings = app.add_subcommand("settings", "the printer's stored default settings record");
  c.settings->add_option("--printer", c.settingsOptions.printer, "printer name (default: the default printer)");
  // Positional words are filled in the order they are added, so the first goes to ACTION and the
  // rest to the assignments. Adding them the other way round would change what the command line
  // means.
  c.settings->add_option("ACTION", c.settingsOptions.action, "show, set FIELD=VALUE..., reset")
      ->required()
      ->check(CLI::IsMember({"show", "set", "reset"}));
  c.settings->add_option("FIELD=VALUE", c.settingsOptions.assignments, "fields to set");

  // This command is put together elsewhere; RunChosen asks the returned object whether it was
  // chosen instead of testing an app pointer.
  c.properties = AddPropertiesCommand(app, c.sheetOptions);
}

void AddSystemCommands(CLI::App& app, CommandLine& c) {
  c.jobs = app.add_subcommand("jobs", "list the print queue, or delete a job: jobs delete ID");
  c.jobs->add_option("--printer", c.jobsOptions.printer, "printer name (default: every printer)");
  // One list for the action and its argument, left optional because jobs without words lists the
  // queue.
  c.jobs->add_option("ACTION", c.jobsWords, "delete ID");
  c.jobs->add_flag("--json", c.jobsOptions.json, "the queue as one JSON object, for scripts");

  c.printers = app.add_subcommand("printers", "list printers, add one: printers add NAME --port PORT --device URI, "
                                  "remove one: printers remove NAME, or choose the default: printers default NAME");
  c.printers->add_option("ACTION", c.printersWords, "add NAME | remove NAME | default NAME");
  c.printers->add_flag("--json", c.printersOptions.json, "the printers as one JSON object, for scripts");
  c.printers->add_option("--port", c.printersOptions.port, "port name, e.g. USB002");
  c.printers->add_option("--device", c.printersOptions.device,
                         "device of the port: sim:, sim:unix:PATH, usblp:/dev/usb/lpN, file:PATH");

  c.printer = app.add_subcommand(
      "printer", "the virtual printer: state, set KEY=VALUE, fault CODE, button [--printer NAME | --socket PATH], serve --socket PATH");
  c.printer->add_option("ACTION", c.printerWords, "state | set KEY=VALUE | fault CODE | button | serve")->required();
  // Held in a variable so that --printer below can exclude it: a virtual printer is reached either
  // by its socket or through a printer's port.
  auto* socket = c.printer->add_option(
      "--socket", c.printerOptions.socket, "serve: the socket to serve on; otherwise the served printer to reach");
  c.printer->add_option("--printer", c.printerOptions.printer, "the virtual printer behind this printer's port")
      ->excludes(socket);
  // Kept because TakePrinterWords must know whether --after was given, which a count of 0 would
  // not tell.
  c.printerAfter = c.printer
                       ->add_option("--after", c.printerOptions.faultAfter,
                                    "fault: raise it when the printer takes a card after N more")
                       ->check(CLI::NonNegativeNumber);
}

// The parser has already limited the action to show, set or reset, so only the fit between action
// and assignments is left to check. "show" and "reset" refuse assignments rather than ignoring
// them.
std::string CheckSettingsWords(const SettingsOptions& settings) {
  if (settings.action == "set" && settings.assignments.empty()) return "settings set needs FIELD=VALUE";
  if (settings.action != "set" && !settings.assignments.empty())
    return "settings " + settings.action + " takes no FIELD=VALUE";
  return "";
}

std::string TakeJobsWords(const std::vector<std::string>& words, JobsOptions& jobs) {
  // No words means listing, and deleteId keeps its default.
  if (words.empty()) return "";
  if (words.size() != 2 || words[0] != "delete") return "jobs takes nothing or \"delete ID\"";
  char* end = nullptr;
  const unsigned long id = std::strtoul(words[1].c_str(), &end, 10);
  // The whole word must be a number, so "12x" is refused, as is 0. The upper limit of 4294967295
  // keeps the cast to a 32-bit unsigned from changing the ID.
  if (words[1].empty() || *end != 0 || id == 0 || id > 0xFFFFFFFFul) return "job ID must be a positive number";
  jobs.deleteId = static_cast<unsigned>(id);
  return "";
}

// Sorts the words into three cases: none lists, remove and default need just a name, and add needs
// a port and a device as well. Options that do not belong to the case are an error, so a forgotten
// "add" does not quietly turn into a listing.
std::string TakePrintersWords(const std::vector<std::string>& words, PrintersOptions& printers) {
  if (words.empty()) {
    if (!printers.port.empty() || !printers.device.empty()) return "--port and --device belong to \"printers add NAME\"";
    return "";
  }
  if (words.size() != 2 || (words[0] != "add" && words[0] != "remove" && words[0] != "default"))
    return "printers takes nothing, \"add NAME\", \"remove NAME\" or \"default NAME\"";
  printers.name = words[1];
  if (words[0] == "remove" || words[0] == "default") {
    // Each flag is assigned from the same word, so exactly one of the two is true here.
    printers.remove = words[0] == "remove";
    printers.makeDefault = words[0] == "default";
    if (!printers.port.empty() || !printers.device.empty()) return "printers " + words[0] + " takes no --port or --device";
    return "";
  }
  printers.add = true;
  if (printers.port.empty() || printers.device.empty()) return "printers add needs --port and --device";
  return "";
}

std::string TakePrinterWords(const std::vector<std::string>& words, bool afterGiven, PrinterOptions& printer) {
  // ACTION is required by the parser, so there is at least one word and words[0] exists.
  printer.action = words[0];
  if (afterGiven && printer.action != "fault") return "--after belongs to \"printer fault CODE\"";
  if (printer.action == "fault") {
    if (words.size() != 2) return "printer fault needs CODE";
    printer.faultCode = words[1];
    // These three faults take effect immediately, so a number of cards to wait for would have no
    // meaning.
    if (afterGiven && (printer.faultCode == "silent" || printer.faultCode == "garbled" ||
                       printer.faultCode == "status-unreadable"))
      return "--after goes with an error number; " + printer.faultCode + " starts at once";
  } else if (printer.action == "set") {
    // Only the presence of "=" is checked here; the key and value are passed on as one string.
    if (words.size() != 2 || words[1].find('=') == std::string::npos) return "printer set needs KEY=VALUE";
    printer.assignment = words[1];
  } else if (printer.action == "state" || printer.action == "button" || printer.action == "serve") {
    // The three actions without an argument share this check; the two tests after it concern serve
    // alone, which must be given a socket to open and cannot be pointed at another printer.
    if (words.size() != 1) return "printer " + printer.action + " takes no further argument";
    if (printer.action == "serve" && printer.socket.empty()) return "printer serve needs --socket PATH";
    if (printer.action == "serve" && !printer.printer.empty())
      return "printer serve serves the root's own virtual printer; it takes no --printer";
  } else {
    return "printer takes state, set KEY=VALUE, fault CODE, button or serve";
  }
  return "";
}

// Returns the exit code so that callers can report and leave in one statement.
int Usage(const std::string& message) {
  std::fprintf(stderr, "cardprint: %s\n", message.c_str());
  return kExitUsage;
}

// The chosen subcommand, once the words the parser leaves to us are checked.
int RunChosen(CommandLine& c) {
  // The Take and Check functions return an empty string for success, so a command runs only while
  // this is empty. They also fill in the options, so they must be called before the Run function.
  std::string bad;
  // An app converts to true when it was named on the command line; main requires exactly one
  // command, so the order of these tests does not matter.
  if (*c.print) {
    bad = TakeJobWords("print", c.printWords, c.printOptions.job, c.printOptions.answers);
    return bad.empty() ? RunPrint(c.common, c.printOptions) : Usage(bad);
  }
  if (*c.stream) {
    bad = TakeJobWords("stream", c.streamWords, c.streamOptions.job, c.streamOptions.answers);
    return bad.empty() ? RunStream(c.common, c.streamOptions) : Usage(bad);
  }
  if (*c.decode) return RunDecode(c.common, c.decodeOptions);
  if (*c.preview) {
    bad = TakeJobWords("preview", c.previewWords, c.previewOptions.job, c.previewOptions.answers);
    if (bad.empty() && c.previewRows->count() > 0 && c.previewOptions.job.dataFile.empty())
      bad = "--rows belongs to --data FILE";
    // Set here and not as the option's initial value, so that the check above can still tell
    // whether --rows was typed. Without a data file the limit has no effect, as there are no rows
    // to cut.
    if (c.previewRows->count() == 0) c.previewOptions.job.rows = kPreviewRows;
    return bad.empty() ? RunPreview(c.common, c.previewOptions) : Usage(bad);
  }
  if (*c.request) return RunRequest(c.common, c.requestOptions);
  if (*c.status) return RunStatus(c.common, c.statusOptions);
  if (*c.settings) {
    bad = CheckSettingsWords(c.settingsOptions);
    return bad.empty() ? RunSettings(c.common, c.settingsOptions) : Usage(bad);
  }
  if (c.properties.Chosen()) {
    // This one reports through a bool and fills the message itself, unlike the Take functions
    // above.
    return TakeSheetCommands(c.properties, c.sheetOptions, &bad) ? RunProperties(c.common, c.sheetOptions) : Usage(bad);
  }
  if (*c.jobs) {
    bad = TakeJobsWords(c.jobsWords, c.jobsOptions);
    return bad.empty() ? RunJobs(c.common, c.jobsOptions) : Usage(bad);
  }
  if (*c.printers) {
    bad = TakePrintersWords(c.printersWords, c.printersOptions);
    return bad.empty() ? RunPrinters(c.common, c.printersOptions) : Usage(bad);
  }
  if (*c.printer) {
    bad = TakePrinterWords(c.printerWords, c.printerAfter->count() > 0, c.printerOptions);
    return bad.empty() ? RunPrinter(c.common, c.printerOptions) : Usage(bad);
  }
  // Reached only if a command was added to the parser without a branch here.
  return kExitUsage;
}

constexpr const char* kVersionText = "cardprint 1.0";

// Called without a filter, get_subcommands gives only the commands that were parsed; a filter
// accepting everything gives all that were added.
std::vector<CLI::App*> Commands(CLI::App& app) {
  return app.get_subcommands([](CLI::App*) { return true; });
}

// Built from the registered commands, so the message for an unknown command follows when one is
// added.
std::string CommandNames(CLI::App& app) {
  std::string names;
  for (CLI::App* command : Commands(app)) names += (names.empty() ? "" : ", ") + command->get_name();
  return names;
}

// The first word that stands where the command belongs and names none; "" when there is none.
std::string UnknownCommand(CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // With a separate value, as in "--root DIR prnt a.json", DIR must be stepped over or it would
    // be reported as the unknown command; here the result is "prnt".
    if (word == "--root" || word == "--clock-scale") {
      ++i;  // its value
      continue;
    }
    // Other options are passed over as single words. This includes "--root=DIR", which carries its
    // value with it.
    if (word.rfind("-", 0) == 0) continue;
    for (CLI::App* command : Commands(app))
      if (command->get_name() == word) return "";
    // The first plain word decides: if it names a command the search ends with "", so document
    // names after it are never mistaken for commands.
    return word;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"cardprint: print card documents on the card printer and reach the printer"};
  // Exactly one command must be given; none or two is a parse error.
  app.require_subcommand(1);
  // --root and --clock-scale after the command too ("cardprint print --root DIR ..."): the subcommands made
  // below hand the options they do not know to the program.
  app.fallthrough();
  // Declared before the options are added and kept to the end of main, because the parser writes
  // into it.
  CommandLine commandLine;
  AddCommonOptions(app, commandLine);
  AddJobCommands(app, commandLine);
  AddSettingsCommands(app, commandLine);
  AddSystemCommands(app, commandLine);
  app.set_version_flag("--version", kVersionText);
  try {
    // Help and version requests also leave parse as a ParseError, so the handler below covers both
    // them and real mistakes.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Looked for first, because a mistyped command can make the parser complain about something
    // else, such as a missing subcommand or an unexpected argument.
    if (const std::string word = UnknownCommand(app, argc, argv); !word.empty())
      return Usage("unknown command \"" + word + "\"; the commands are " + CommandNames(app) +
                   " (cardprint --help tells more)");
    // exit prints the help, version or error text. Its result is 0 for help and version; all its
    // other codes are folded into kExitUsage.
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  // Separates an explicit "--clock-scale 1" from the default of 1, since a virtual printer runs
  // faster unless a scale was given.
  commandLine.common.clockScaleGiven = app.get_option("--clock-scale")->count() > 0;
  // Set before the command starts, so the command runs with the chosen pace from its beginning.
  host::SetClockScale(commandLine.clockScale);
  return RunChosen(commandLine);
}
