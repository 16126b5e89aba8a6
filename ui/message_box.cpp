#include "ui/message_box.h"

#include <map>
#include <mutex>
#include <vector>

#include "ui/process_state.h"
#include "win/dialog.h"
#include "win/htmlhelp.h"
#include "win/strings.h"
#include "win/user.h"

namespace cardprops {

std::u16string LoadText(UINT id, int maxChars) {
  std::vector<WCHAR> buffer(static_cast<std::size_t>(maxChars) + 1, 0);
  int length = LoadStringW(State().module, id, buffer.data(), maxChars + 1);
  return std::u16string(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

const char16_t* KeptText(UINT id) {
  static std::mutex mutex;
  static std::map<UINT, std::u16string> kept;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = kept.find(id);
  if (it == kept.end()) it = kept.emplace(id, LoadText(id, 255)).first;
  return it->second.c_str();
}

std::u16string FormatText(UINT id, const std::u16string& value) {
  std::u16string format = LoadText(id, 255);
  std::size_t at = format.find(WSTR("%s"));
  if (at != std::u16string::npos) format.replace(at, 2, value);
  return format;
}

int ShowMessage(UINT captionId, UINT textId, UINT type) {
  return ShowMessageText(captionId, LoadText(textId, 255), type);
}

int ShowMessageText(UINT captionId, const std::u16string& text, UINT type) {
  std::u16string caption = LoadText(captionId, 31);
  return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), type);
}

void ShowHelp(HWND owner) {
  std::u16string file = LoadText(kStringHelpFile, 1023);
  if (file.empty()) return;
  HtmlHelpW(owner, file.c_str(), HH_DISPLAY_TOPIC, 0);
}

}  // namespace cardprops
