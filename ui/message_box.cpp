/*
 * Turns string-table ids into texts and shows them in message boxes, or opens the help file they
 * name. The strings are loaded from the module handle in the process state, so the library start
 * must have set it first.
 */
#include "ui/message_box.h"

#include <map>
#include <mutex>
#include <vector>

#include "ui/process_state.h"
#include "win/dialog.h"
#include "win/htmlhelp.h"
#include "win/strings.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {

card::WideString LoadText(UINT id, int maxChars) {
  // LoadStringW counts the terminator in the buffer size, hence the extra character; a longer
  // string is cut.
  std::vector<WCHAR> buffer(static_cast<std::size_t>(maxChars) + 1, 0);
  int length = LoadStringW(State().module, id, buffer.data(), maxChars + 1);
  return card::WideString(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

const WCHAR* KeptText(UINT id) {
  static std::mutex mutex;
  static std::map<UINT, card::WideString> kept;
  // Map nodes do not move when others are added, so the returned pointer stays valid after the
  // lock is released.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = kept.find(id);
  if (it == kept.end()) it = kept.emplace(id, LoadText(id, 255)).first;
  return it->second.c_str();
}

card::WideString FormatText(UINT id, const card::WideString& value) {
  card::WideString format = LoadText(id, 255);
  std::size_t at = format.find(WSTR("%s"));
  // Only the first "%s" is replaced, and percent signs inside the value are not interpreted.
  if (at != card::WideString::npos) format.replace(at, 2, value);
  return format;
}

int ShowMessage(UINT captionId, UINT textId, UINT type) {
  return ShowMessageText(captionId, LoadText(textId, 255), type);
}

int ShowMessageText(UINT captionId, const card::WideString& text, UINT type) {
  card::WideString caption = LoadText(captionId, 31);
  return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), type);
}

void ShowHelp(HWND owner) {
  card::WideString file = LoadText(kStringHelpFile, 1023);
  if (file.empty()) return;
  HtmlHelpW(owner, file.c_str(), HH_DISPLAY_TOPIC, 0);
}

}  // namespace cardprops
