// cardprint decode, request, settings, jobs and printers.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "common/text_encoding.h"
#include "host/front_end.h"
#include "host/port.h"
#include "host/spooler.h"
#include "printer_connection.h"
#include "printer_requests.h"
#include "request_text.h"
#include "settings_editing.h"
#include "stored_settings.h"
#include "stream_decoding.h"
#include "system_root_choice.h"
#include "virtual_printer_access.h"
#include "win/user.h"

namespace cardprint {
namespace {

int Fail(const std::string& message, int status = kExitFailure) {
  std::fprintf(stderr, "cardprint: %s\n", message.c_str());
  return status;
}

int OpenRootAndPrinter(const CommonOptions& common, const std::string& name, PrinterConnection* printer,
                       bool changesRoot = false) {
  std::string error;
  if (!(changesRoot ? OpenSystemRootToWrite(common.root, &error) : OpenSystemRoot(common.root, &error)))
    return Fail(error);
  if (!printer->Open(name, &error)) return Fail(error);
  return kExitOk;
}

// The person in front of a request's prompts; remembers a Cancel, which ends what the request started.
struct PromptsAnswered : host::FrontEnd {
  using host::FrontEnd::FrontEnd;
  int ShowMessageBox(const host::MessageBoxShown& box) override {
    const int answer = host::FrontEnd::ShowMessageBox(box);
    if (answer == IDCANCEL) cancelled = true;
    return answer;
  }
  std::atomic<bool> cancelled{false};
};

// The printer as the spooler keeps it, found as every command finds one (without regard to case: "far" is the
// printer "Far"). false when there is none.
struct StoredPrinter {
  std::string name;
  std::string port;  // "" when none is stored
};
bool FindStoredPrinter(const std::string& name, StoredPrinter* out) {
  PrinterConnection printer;
  std::string error;
  if (name.empty() || !printer.Open(name, &error)) return false;
  DWORD needed = 0;
  GetPrinterW(printer.handle(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterW(printer.handle(), 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  out->name = info->pPrinterName != nullptr ? card::Utf16ToUtf8(info->pPrinterName) : name;
  out->port = info->pPortName != nullptr ? card::Utf16ToUtf8(info->pPortName) : "";
  return true;
}

// The port a printer prints on; "" when it cannot be read.
std::string PortOf(const std::string& name) {
  StoredPrinter printer;
  return FindStoredPrinter(name, &printer) ? printer.port : "";
}

}  // namespace

int RunDecode(const CommonOptions&, const DecodeOptions& options) {
  // "-" reads the stream from standard input, as stream -o - writes it to standard output.
  std::ifstream file;
  const bool fromStdin = NamesStandardStream(options.stream);
  if (!fromStdin) file.open(options.stream, std::ios::binary);
  std::istream& in = fromStdin ? std::cin : file;
  if (!in) return Fail(options.stream + ": cannot open the job stream");
  std::string error;
  if (!DecodeFolderUsable(options.outDir, options.force, &error)) return Fail(error);
  // Read a piece at a time: a batch's stream may be far larger than memory should hold.
  const vprinter::StreamSource source = [&in](std::uint8_t* buffer, std::size_t capacity) {
    in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(capacity));
    return static_cast<std::size_t>(in.gcount());
  };
  DecodedCards decoded;
  bool clean = DecodeIntoFolder(source, options.outDir, &decoded, &error);
  if (in.bad()) {
    clean = false;
    error = "cannot read the whole job stream" + (error.empty() ? std::string() : "; " + error);
  }
  ShowDecoded("cards decoded", decoded);
  if (!clean) return Fail(options.stream + ": " + error);
  if (decoded.cards == 0) return Fail(options.stream + ": no card in the stream; is it a job stream?");
  return kExitOk;
}

int RunRequest(const CommonOptions& common, const RequestOptions& options) {
  std::string command, error;
  if (!UnescapeRequest(options.text, &command, &error)) return Fail("request: " + error, kExitUsage);
  if (command.empty()) return Fail("request: the request is empty", kExitUsage);
  PrinterConnection printer;
  if (const int status = OpenRootAndPrinter(common, options.printer, &printer); status != kExitOk) return status;
  PrinterDevice device;
  if (!FindPrinterDevice(printer, &device, &error)) return Fail(error);
  // Requests are served by the language monitor on the port, which the spooler opens.
  if (!host::StartSpooler()) return Fail("the print spooler could not start");
  // A request may put prompts in front of the person (the cleaning's "insert the cleaning card"): they are
  // asked at the terminal, or read from the commands piped in; none left answers as Cancel.
  host::TerminalSource source(stdin, stderr);
  PromptsAnswered front(&source);
  host::TextOutput text(stderr);
  front.AddOutput(&text);
  host::User* previous = host::InstallUser(&front);
  std::string answer;
  const bool ok = SendRequest(printer, command, &answer, &error);
  host::InstallUser(previous);
  host::StopSpooler();
  if (!ok) return Fail("request " + options.text + ": " + error);
  if (front.cancelled) {
    std::printf("%s\n", answer.empty() ? "(no answer)" : ShowAnswer(answer).c_str());
    return Fail("request " + options.text + ": cancelled at the printer's prompt", kExitCancelled);
  }
  // A file takes no question and gives no answer: the request was not done, and is not told as done.
  if (answer.empty() && device.IsFile())
    return Fail("request " + options.text + ": no answer (" + kFileAnswersNothing + ")");
  std::printf("%s\n", answer.empty() ? "(no answer)" : ShowAnswer(answer).c_str());
  if (!answer.empty() && answer[0] == '\x15') return kExitFailure;  // the printer's error answer
  return kExitOk;
}

int RunSettings(const CommonOptions& common, const SettingsOptions& options) {
  PrinterConnection printer;
  if (const int status = OpenRootAndPrinter(common, options.printer, &printer, options.action != "show");
      status != kExitOk)
    return status;
  std::string error;
  card::CardDevmode record{};
  if (options.action == "show") {
    if (!ReadStoredDefault(printer, &record, &error)) return Fail(error);
    for (const std::string& line : ShowRecord(record)) std::printf("%s\n", line.c_str());
    return kExitOk;
  }
  card::CardDevmode before{};
  if (options.action == "reset") {
    if (!ReadStoredDefault(printer, &before, &error)) before = record;
    if (!DriverDefaultRecord(printer, &record, &error)) return Fail(error);
  } else {
    if (!ReadStoredDefault(printer, &record, &error)) return Fail(error);
    before = record;
    std::vector<std::pair<std::string, std::string>> assignments;
    for (const std::string& text : options.assignments) {
      std::string field, value;
      if (!SplitAssignment(text, &field, &value)) return Fail(text + ": expected FIELD=VALUE", kExitUsage);
      assignments.emplace_back(field, value);
    }
    if (!ApplyAssignments(&record, assignments, "", &error)) return Fail(error, kExitUsage);
  }
  const card::CardDevmode asGiven = record;
  // The rules that depend on the model need the printer's model string; ask for it.
  std::string model;
  bool haveModel = false;
  if (record.settings.manualRibbon == 0 && host::StartSpooler()) {
    haveModel = AskModel(printer, &model);
    host::StopSpooler();
  }
  ApplyRules(&record, haveModel ? std::optional<std::string>(model) : std::nullopt);
  if (!haveModel && record.settings.manualRibbon == 0)
    std::printf("note: the printer did not tell its model; the rules for the model were not applied\n");
  for (const std::string& change : DescribeChanges(asGiven, record))
    std::printf("rules changed %s\n", change.c_str());
  if (!WriteStoredDefault(printer, record, &error)) return Fail(error);
  const std::vector<std::string> changes = DescribeChanges(before, record);
  for (const std::string& change : changes) std::printf("%s\n", change.c_str());
  if (changes.empty()) std::printf("nothing changed\n");
  return kExitOk;
}

int RunJobs(const CommonOptions& common, const JobsOptions& options) {
  std::string error;
  if (!(options.deleteId ? OpenSystemRootToWrite(common.root, &error) : OpenSystemRoot(common.root, &error)))
    return Fail(error);
  if (options.deleteId) {
    if (!host::DeleteJob(*options.deleteId)) return Fail("job " + std::to_string(*options.deleteId) + " is not in the queue");
    // A job being printed is ended by the process printing it, between two offers to the port.
    if (host::WaitForJob(*options.deleteId, 3000))
      std::printf("job %u deleted\n", *options.deleteId);
    else
      std::printf("job %u is being deleted: the program printing it ends it\n", *options.deleteId);
    return kExitOk;
  }
  StoredPrinter printer;
  if (!options.printer.empty() && !FindStoredPrinter(options.printer, &printer))
    return Fail("printer \"" + options.printer + "\" is not known; see \"cardprint printers\"");
  const std::vector<host::JobEntry> jobs = host::ListJobs(printer.name);
  if (options.json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const host::JobEntry& job : jobs)
      list.push_back({{"id", job.id}, {"state", (job.status & JOB_STATUS_DELETING) != 0 ? "deleting" : job.state},
                      {"pages", job.pages}, {"pagesPrinted", job.pagesPrinted}, {"bytes", job.size},
                      {"bytesPrinted", job.bytesPrinted}, {"printer", job.printer}, {"document", job.document}});
    std::printf("%s\n", nlohmann::ordered_json{{"jobs", list}}.dump().c_str());
    return kExitOk;
  }
  if (jobs.empty()) {
    std::printf("no jobs\n");
    return kExitOk;
  }
  std::printf("%-6s %-10s %-6s %-10s %-28s %s\n", "ID", "STATE", "PAGES", "BYTES", "PRINTER", "DOCUMENT");
  for (const host::JobEntry& job : jobs)
    std::printf("%-6u %-10s %-6u %-10llu %-28s %s\n", job.id,
                (job.status & JOB_STATUS_DELETING) != 0 ? "deleting" : job.state.c_str(), job.pages,
                static_cast<unsigned long long>(job.size), job.printer.c_str(), job.document.c_str());
  return kExitOk;
}

int RunPrinters(const CommonOptions& common, const PrintersOptions& options) {
  std::string error;
  const bool changes = options.add || options.remove || options.makeDefault;
  if (!(changes ? OpenSystemRootToWrite(common.root, &error) : OpenSystemRoot(common.root, &error)))
    return Fail(error);
  // The name as it is stored: the one the messages say and the built-in printer is told by.
  StoredPrinter named;
  const bool known = (options.remove || options.makeDefault) && FindStoredPrinter(options.name, &named);
  const std::string& stored = known ? named.name : options.name;
  if (options.remove) {
    if (stored == host::BuiltInPrinterName())
      return Fail("\"" + stored + "\" is the printer the root was made with and stays; remove the printers "
                  "you added");
    if (!known) return Fail("there is no printer \"" + stored + "\"; see \"cardprint printers\"");
    const bool wasDefault = stored == host::DefaultPrinterName();
    if (!host::DeletePrinter(stored)) return Fail("cannot remove printer \"" + stored + "\"");
    std::printf("printer \"%s\" removed\n", stored.c_str());
    if (wasDefault) std::printf("the default printer is now \"%s\"\n", host::DefaultPrinterName().c_str());
    return kExitOk;
  }
  if (options.makeDefault) {
    if (!known) return Fail("there is no printer \"" + stored + "\"; see \"cardprint printers\"");
    if (!host::SetDefaultPrinter(stored))
      return Fail("cannot make \"" + stored + "\" the default printer: the system root could not be written");
    std::printf("the default printer is now \"%s\"\n", stored.c_str());
    return kExitOk;
  }
  if (options.add) {
    // Binding the port again would silently move another printer's jobs to the new device.
    for (const std::string& name : host::ListPrinters())
      if (host::SamePortName(PortOf(name), options.port))
        return Fail("cannot add printer \"" + options.name + "\": port " + options.port + " is taken by printer \"" +
                    name + "\"; choose another port, or remove that printer first");
    // One device behind two ports would take two jobs at once: each port's lock keeps out only its own.
    for (const std::string& name : host::ListPrinters()) {
      const std::string port = PortOf(name);
      if (!port.empty() && host::PortDevice(port) == options.device)
        return Fail("cannot add printer \"" + options.name + "\": device " + options.device + " is on port " + port +
                    " of printer \"" + name + "\" already; print to that printer, or remove it first");
    }
    if (!host::AddPrinter(options.name, options.port, options.device, &error))
      return Fail("cannot add printer \"" + options.name + "\": " + error);
    std::printf("printer \"%s\" added on %s (%s)\n", options.name.c_str(), options.port.c_str(),
                options.device.c_str());
    return kExitOk;
  }
  const std::string defaultName = host::DefaultPrinterName();
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const std::string& name : host::ListPrinters()) {
    const std::string port = PortOf(name);
    const std::string device = port.empty() ? "" : host::PortDevice(port);
    if (options.json) {
      list.push_back({{"name", name}, {"default", name == defaultName}, {"port", port}, {"device", device}});
      continue;
    }
    std::printf("%s%s  port %s  device %s\n", name.c_str(), name == defaultName ? " (default)" : "",
                port.empty() ? "-" : port.c_str(), device.empty() ? "-" : device.c_str());
  }
  if (options.json) std::printf("%s\n", nlohmann::ordered_json{{"printers", list}}.dump().c_str());
  return kExitOk;
}

}  // namespace cardprint
