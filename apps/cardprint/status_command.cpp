// cardprint status: what the printer says of itself, as lines or as one JSON object.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "commands.h"
#include "common/printer_commands.h"
#include "common/ribbon_tables.h"
#include "host/spooler.h"
#include "printer_connection.h"
#include "printer_requests.h"
#include "system_root_choice.h"
#include "virtual_printer_access.h"

namespace cardprint {
namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "cardprint: %s\n", message.c_str());
  return kExitFailure;
}

// A question's answer: its text without the ACK; nullopt with why when the printer did not answer it
// (its error text when it is in an error).
struct Answer {
  std::optional<std::string> text;
  std::string why;
};

// Sorts the outcome into three cases: the request failed and why holds its error, the reply ends
// in ACK and the rest becomes text, or the reply lacks ACK and is taken as the printer's error
// text. A bare ACK gives an empty text that still counts as an answer, so callers test text itself
// and not its length.
Answer Ask(const PrinterConnection& printer, std::string_view command) {
  Answer a;
  std::string answer, error;
  if (!SendRequest(printer, std::string(command), &answer, &error)) {
    a.why = error;
    return a;
  }
  if (!answer.empty() && answer.back() == card::kAck) {
    answer.pop_back();
    a.text = answer;
    return a;
  }
  // Control characters are left out so that why prints on one line. The cast keeps bytes from 0x80
  // up, which would be negative where char is signed and so fail the test.
  for (const char c : answer)
    if (static_cast<unsigned char>(c) >= 0x20) a.why += c;
  if (a.why.empty()) a.why = "no answer";
  return a;
}

// Reads up to the first character that is not a digit, so "12 left" gives 12; text without a
// leading number gives 0.
long LeadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

// Each early return comes before the spooler has started, so none leaves it running. All questions
// are asked between StartSpooler and StopSpooler, and both output forms are built from the same
// answers. The exit code follows the state answer alone: an unanswered ribbon or model question
// does not make the command fail.
int RunStatus(const CommonOptions& common, const StatusOptions& options) {
  std::string error;
  if (!OpenSystemRoot(common.root, &error)) return Fail(error);
  PrinterConnection printer;
  if (!printer.Open(options.printer, &error)) return Fail(error);
  PrinterDevice device;
  if (!FindPrinterDevice(printer, &device, &error)) return Fail(error);
  if (!host::StartSpooler()) return Fail("the print spooler could not start");
  const auto ask = [&](std::string_view command) {
    return device.IsFile() ? Answer{std::nullopt, "a file port answers no questions"} : Ask(printer, command);
  };
  const Answer state = ask(card::cmd::kStatusQuery);
  const Answer ribbon = ask(card::cmd::kRibbonQuery);
  const Answer remaining = ask(card::cmd::kRemainingRibbonQuery);
  const Answer model = ask(card::cmd::kModelQuery);
  const Answer encoder = ask(card::cmd::kEncoderQuery);
  host::StopSpooler();
  // A virtual printer numbers its cards: the next one's number less one were printed.
  long cards = -1;
  std::string reply;
  // 10 is the length of "next-card=": "next-card=8" gives 7 cards printed. A value without digits
  // reads as 0 and gives -1, which again means not known.
  if (device.IsVirtual() && ControlPrinter(device, "state", &reply))
    if (const std::size_t at = reply.find("next-card="); at != std::string::npos)
      cards = LeadingNumber(reply.substr(at + 10)) - 1;

  // The ordered variant keeps the keys in the order they are set here. Facts that could not be
  // learned are set to null rather than left out, so a reader finds the same top-level keys each
  // time.
  nlohmann::ordered_json out;
  out["printer"] = printer.name();
  out["port"] = device.port;
  out["device"] = device.device;
  out["ready"] = state.text.has_value();
  out["error"] = state.text ? nullptr : nlohmann::ordered_json(state.why);
  if (ribbon.text) {
    const WORD code = static_cast<WORD>(LeadingNumber(*ribbon.text));
    out["ribbon"] = {{"code", code}, {"type", std::string(card::RibbonTypeName(card::RibbonTypeOfCode(code)))}};
    out["ribbon"]["remaining"] = remaining.text ? nlohmann::ordered_json(LeadingNumber(*remaining.text)) : nullptr;
  } else {
    out["ribbon"] = nullptr;
  }
  out["model"] = model.text ? nlohmann::ordered_json(*model.text) : nullptr;
  // An answer starting with '1' means there is an encoder; an empty one counts as no. The length
  // is tested before the first character is read.
  out["encoder"] = encoder.text ? nlohmann::ordered_json(!encoder.text->empty() && (*encoder.text)[0] == '1') : nullptr;
  out["cardsPrinted"] = cards >= 0 ? nlohmann::ordered_json(cards) : nullptr;
  if (options.json) {
    std::printf("%s\n", out.dump().c_str());
    // The object is printed even when the printer is not ready, so the reader still gets the
    // reason in "error" along with the failing exit code.
    return state.text ? kExitOk : kExitFailure;
  }
  const auto unknown = [](const Answer& a) { return "not known (" + a.why + ")"; };
  std::printf("printer: %s (port %s, %s)\n", printer.name().c_str(), device.port.c_str(), device.device.c_str());
  std::printf("state: %s\n", state.text ? "ready" : (device.IsFile() ? unknown(state) : "error: " + state.why).c_str());
  if (ribbon.text) {
    std::printf("ribbon: %s (code %ld)", out["ribbon"]["type"].get<std::string>().c_str(), LeadingNumber(*ribbon.text));
    if (remaining.text) std::printf(", %ld left", LeadingNumber(*remaining.text));
    std::printf("\n");
  } else {
    std::printf("ribbon: %s\n", unknown(ribbon).c_str());
  }
  std::printf("model: %s\n", model.text ? model.text->c_str() : unknown(model).c_str());
  // get<bool> is reached only when the encoder answered; otherwise the entry is null and reading
  // it as a bool would throw.
  std::printf("magnetic encoder: %s\n",
              encoder.text ? (out["encoder"].get<bool>() ? "yes" : "no") : unknown(encoder).c_str());
  if (cards >= 0) std::printf("cards printed: %ld\n", cards);
  return state.text ? kExitOk : kExitFailure;
}

}  // namespace cardprint
