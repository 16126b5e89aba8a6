#include "monitor_reasons.h"

#include <mutex>

#include "common/text_encoding.h"
#include "host/resources.h"
#include "host/spooler.h"
#include "message_text.h"
#include "win/module.h"

namespace cardipp {
namespace {

struct MessageReason {
  UINT id;
  pappl_preason_t reason;
};

// Message ids of the monitor's string table.
constexpr MessageReason kReasons[] = {
    {4, PAPPL_PREASON_MARKER_SUPPLY_EMPTY},   // out of ribbon, or the ribbon broke
    {6, PAPPL_PREASON_MEDIA_JAM},             // mechanical error, card jam
    {8, PAPPL_PREASON_DOOR_OPEN},             // print head open
    {9, PAPPL_PREASON_COVER_OPEN},            // cover open
    {31, PAPPL_PREASON_MEDIA_EMPTY},          // out of cards
    {54, PAPPL_PREASON_MARKER_SUPPLY_EMPTY},  // no ribbon or an unknown one
    {57, PAPPL_PREASON_OFFLINE},              // the printer cannot be read or written
    {59, PAPPL_PREASON_OFFLINE},              // printer offline, job deleted
    {2206, PAPPL_PREASON_MARKER_SUPPLY_LOW},  // low ribbon alert
};

const host::ResourceTable* MonitorStrings() {
  static std::once_flag once;
  static const host::ResourceTable* table = nullptr;
  std::call_once(once, [] {
    std::u16string path;
    card::Utf8ToUtf16(host::DefaultMonitorPath(), &path);
    // Kept loaded: the spooler loads the same library for every port.
    if (HMODULE module = LoadLibraryW(path.c_str()); module != nullptr) table = host::FindResourceTable(module);
  });
  return table;
}

}  // namespace

pappl_preason_t ReasonOfMessageId(UINT id) {
  for (const MessageReason& row : kReasons)
    if (row.id == id) return row.reason;
  return PAPPL_PREASON_OTHER;
}

UINT MessageIdOfText(const std::u16string& text) {
  const host::ResourceTable* table = MonitorStrings();
  if (table == nullptr) return 0;
  UINT prefixId = 0;
  std::size_t prefixLength = 0;
  for (std::size_t i = 0; i < table->stringCount; ++i) {
    const host::StringResource& s = table->strings[i];
    const std::u16string_view candidate(s.text, s.length);
    if (candidate.empty()) continue;
    if (text == candidate) return s.id;
    if (text.size() > candidate.size() && std::u16string_view(text).substr(0, candidate.size()) == candidate &&
        candidate.size() > prefixLength) {
      prefixId = s.id;
      prefixLength = candidate.size();
    }
  }
  return prefixId;
}

std::string OneLine(const std::u16string& text) { return cardprint::OneLine(card::Utf16ToUtf8(text)); }

}  // namespace cardipp
