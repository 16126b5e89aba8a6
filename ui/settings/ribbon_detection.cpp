/*
 * Asks the printer short escape-command questions and turns the replies into ribbon, encoder and
 * model values and the text shown for them. Each query puts its own printer handle into the shared
 * channel for the length of the call, sends the request, and accepts the reply only when its last
 * byte is ACK. A ribbon code then goes two ways: through the ribbon tables to a type, and through
 * the names file beside the driver to a name.
 */
#include "ui/settings/ribbon_detection.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/printer_commands.h"
#include "common/ribbon_tables.h"
#include "ui/channel/printer_channel.h"
#include "ui/file_bytes.h"
#include "ui/message_box.h"
#include "ui/settings/printer_records.h"
#include "win/spooler.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

inline constexpr std::string_view kEncoderQuery = "\x1b!V 20\r";
inline constexpr std::string_view kModelQuery = "\x1bV\r";

bool EndsWithAck(const BYTE* answer, DWORD count) { return count > 0 && answer[count - 1] == card::kAck; }

// Opens the printer and makes it the channel's handle; the previous handle comes back at the end.
class ChannelOnPrinter {
 public:
  explicit ChannelOnPrinter(const card::WideString& name) {
    previous_ = ChannelPrinter();
    card::WideString copy = name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(copy.data(), &printer_, &defaults)) {
      SetChannelPrinter(printer_);
    } else {
      printer_ = nullptr;
    }
  }
  // Also runs when the open failed; the channel was not switched then, so setting previous_ again
  // changes nothing.
  ~ChannelOnPrinter() {
    if (printer_ != nullptr) ClosePrinter(printer_);
    SetChannelPrinter(previous_);
  }
  bool Opened() const { return printer_ != nullptr; }
  HANDLE Printer() const { return printer_; }

 private:
  HANDLE previous_ = nullptr;
  HANDLE printer_ = nullptr;
};

card::WideString Widen(std::string_view text) { return card::WideString(text.begin(), text.end()); }

// Cutting '\r' as well lets lines that end in "\r\n" match after a split at '\n'.
std::string Trim(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return "";
  std::size_t end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(start, end - start + 1));
}

// Folds A to Z only, by adding 32 ('R' 82 becomes 'r' 114), so the result does not depend on the
// locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void QueryRibbonAndEncoder(const card::WideString& printerName, RibbonAnswers* answers) {
  ChannelOnPrinter channel(printerName);
  if (!channel.Opened()) return;
  if (!printerName.empty()) SetDevicePrinterName(printerName);

  BYTE answer[kReplyBufferBytes + 1] = {};
  DWORD count = 0;
  Request encoder = CommandRequest(kEncoderQuery);
  bool ok = RequestFromPrinter(encoder, answer, kReplyBufferBytes, &count);
  // The clamp keeps answer[count - 1] inside the buffer whatever count was reported.
  count = std::min<DWORD>(count, kReplyBufferBytes);
  // Any reply other than '1' leaves the encoder absent, but the ribbon question is still asked as
  // long as something came back.
  if (ok && EndsWithAck(answer, count) && answer[0] == '1') {
    answers->encoderPresent = true;
    answers->answered = true;
  }
  if (count == 0) return;  // the printer is not reachable

  // Cleared so that no byte of the encoder reply can pass for ribbon data.
  std::memset(answer, 0, sizeof(answer));
  count = 0;
  Request ribbon = CommandRequest(card::cmd::kRibbonQuery);
  ok = RequestFromPrinter(ribbon, answer, kReplyBufferBytes, &count);
  count = std::min<DWORD>(count, kReplyBufferBytes);
  if (ok && count > 0 && answer[0] != 0 && EndsWithAck(answer, count)) {
    // The zero replaces the ACK and ends the digits for atoi: '4', ACK becomes "4" and code 4.
    // Text that does not start with a number gives code 0.
    answer[count - 1] = 0;
    auto code = static_cast<WORD>(std::atoi(reinterpret_cast<const char*>(answer)));
    answers->detectedRibbon = card::RibbonTypeOfCode(code);
    answers->ribbonName = RibbonNameOfCode(code, channel.Printer());
    answers->answered = true;
  }
}

bool QueryModel(const card::WideString& printerName, std::string* model, bool* opened) {
  ChannelOnPrinter channel(printerName);
  *opened = channel.Opened();
  if (!channel.Opened()) return false;
  BYTE answer[kReplyBufferBytes + 1] = {};
  DWORD count = 0;
  Request request = CommandRequest(kModelQuery);
  bool ok = RequestFromPrinter(request, answer, kReplyBufferBytes, &count);
  count = std::min<DWORD>(count, kReplyBufferBytes);
  if (!ok || !EndsWithAck(answer, count)) return false;
  // count is at least 1 here, or EndsWithAck would have refused the reply, so count - 1 cannot
  // wrap. It drops the ACK.
  std::size_t length = std::min<std::size_t>(count - 1, 255);
  model->assign(reinterpret_cast<const char*>(answer), length);
  std::size_t zero = model->find('\0');
  if (zero != std::string::npos) model->resize(zero);
  return true;
}

// Walks the text line by line and returns the first matching entry. For code 3, "[Ribbon Type]"
// followed by "3 = Color" gives "Color"; a key written "03" does not match, as keys are compared
// as text.
card::WideString RibbonNameFromFile(const std::string& fileText, WORD code) {
  std::string key = std::to_string(static_cast<unsigned long>(code));
  bool inSection = false;
  std::size_t start = 0;
  while (start <= fileText.size()) {
    std::size_t end = fileText.find('\n', start);
    std::string line = Trim(std::string_view(fileText).substr(start, end == std::string::npos ? std::string::npos : end - start));
    // After the last line start goes past size(), which ends the loop with or without a final
    // '\n'.
    start = end == std::string::npos ? fileText.size() + 1 : end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      std::size_t close = line.find(']');
      // For "[Ribbon Type]" close is 12, so the 11 characters between the brackets are compared.
      inSection = close != std::string::npos && EqualNoCase(Trim(std::string_view(line).substr(1, close - 1)), "Ribbon Type");
      continue;
    }
    if (!inSection) continue;
    std::size_t equals = line.find('=');
    if (equals == std::string::npos || !EqualNoCase(Trim(std::string_view(line).substr(0, equals)), key)) continue;
    std::string value = Trim(std::string_view(line).substr(equals + 1));
    if (value.size() > 31) value.resize(31);
    if (value.empty()) return WSTR("None");
    return Widen(value);
  }
  return WSTR("None");
}

// The first candidate with any text decides: if it lacks the code the answer is "None" and later
// candidates are not tried.
card::WideString RibbonNameOfCode(WORD code, HANDLE printer) {
  for (const card::WideString& path : DriverFileCandidates(printer, WSTR("qxribbon.ini"))) {
    // Ribbon names are a handful of lines; a runaway file is not read past 1 MiB.
    std::string text;
    if (ReadFileBytes(path, std::size_t{1} << 20, &text) && !text.empty()) return RibbonNameFromFile(text, code);
  }
  return WSTR("None");
}

card::WideString RibbonChangedText(WORD ribbonType) {
  std::string_view name = card::RibbonTypeName(ribbonType);
  if (EqualNoCase(name, "None")) return LoadText(text::kNoRibbon);
  return FormatText(ribbonType == card::kRibbonMono ? text::kRibbonChangedMono : text::kRibbonChanged, Widen(name));
}

void ShowRibbonChanged(WORD ribbonType) { ShowMessageText(kStringCaption, RibbonChangedText(ribbonType), MB_OK); }

}  // namespace cardprops
