/*
 * Turns string table ids into message boxes: the call that takes a text id loads the text and
 * hands it to the call that takes text, which loads the caption and shows the box without an owner
 * window. A separate helper makes raw bytes readable.
 */
#include "monitor/messages.h"

#include <vector>

#include "monitor/module_state.h"
#include "win/strings.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardmonitor {

card::WideString LoadMonitorString(UINT id, int maxLength) {
  // One element more than maxLength, because LoadStringW counts the terminating zero in the buffer
  // size but not in its result.
  std::vector<WCHAR> buffer(static_cast<std::size_t>(maxLength) + 1, 0);
  int n = LoadStringW(ModuleHandle(), id, buffer.data(), maxLength + 1);
  if (n <= 0) return {};
  return card::WideString(buffer.data(), static_cast<std::size_t>(n));
}

int ShowMonitorText(const card::WideString& text, UINT captionId, UINT type) {
  card::WideString caption = LoadMonitorString(captionId);
  return MessageBoxW(nullptr, text.c_str(), caption.c_str(), type);
}

int ShowMonitorMessage(UINT textId, UINT captionId, UINT type) {
  return ShowMonitorText(LoadMonitorString(textId), captionId, type);
}

card::WideString VisibleBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  card::WideString out;
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    // The backslash is escaped too, so a literal \x41 in the input cannot be mistaken for an
    // escaped byte.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.push_back(static_cast<WCHAR>(b));
    } else {
      out += WSTR("\\x");
      out.push_back(static_cast<WCHAR>(kHex[b >> 4]));
      out.push_back(static_cast<WCHAR>(kHex[b & 0xF]));
    }
  }
  return out;
}

}  // namespace cardmonitor
