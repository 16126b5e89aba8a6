// The resource tables of the loaded modules, and LoadStringW over them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "host/resources.h"
#include "modules.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/strings.h"

namespace host {
namespace {

std::mutex g_tables_mutex;
std::map<HMODULE, const ResourceTable*>& Tables() {
  // Never freed, so a table can still be unregistered while static objects are destroyed. Callers
  // hold g_tables_mutex.
  static auto* tables = new std::map<HMODULE, const ResourceTable*>();
  return *tables;
}

}  // namespace

// The module is the one whose memory holds the table itself. Only the pointer is stored, so the
// table must stay in place until it is unregistered.
void RegisterResourceTable(const ResourceTable* table) {
  HMODULE module = platform::ModuleOfAddress(table);
  if (!module) return;
  std::lock_guard<std::mutex> lock(g_tables_mutex);
  // emplace does not replace an entry, so the first table wins, and registering the same one again
  // is silent.
  auto [it, inserted] = Tables().emplace(module, table);
  if (!inserted && it->second != table)
    std::fprintf(stderr, "resources: a module has two resource tables; the first one is used\n");
}

void UnregisterResourceTable(const ResourceTable* table) {
  std::lock_guard<std::mutex> lock(g_tables_mutex);
  // Searched by table and not by module, so unregistering a table that lost to an earlier one
  // leaves the earlier one in place.
  for (auto it = Tables().begin(); it != Tables().end(); ++it) {
    if (it->second == table) {
      Tables().erase(it);
      return;
    }
  }
}

const ResourceTable* FindResourceTable(HMODULE module) {
  if (!module) module = platform::MainModule();
  std::lock_guard<std::mutex> lock(g_tables_mutex);
  auto it = Tables().find(module);
  return it == Tables().end() ? nullptr : it->second;
}

// A binary search, so the strings must be sorted by ascending id. With ids 10, 20 and 30, a search
// for 25 stops at 30, which does not match and gives null.
const StringResource* FindString(const ResourceTable* table, UINT id) {
  if (!table) return nullptr;
  const StringResource* end = table->strings + table->stringCount;
  const StringResource* it =
      std::lower_bound(table->strings, end, id, [](const StringResource& s, UINT wanted) { return s.id < wanted; });
  return it != end && it->id == id ? it : nullptr;
}

// Dialogs must be sorted by id as well.
const DialogResource* FindDialog(const ResourceTable* table, int id) {
  if (!table) return nullptr;
  const DialogResource* end = table->dialogs + table->dialogCount;
  const DialogResource* it =
      std::lower_bound(table->dialogs, end, id, [](const DialogResource& d, int wanted) { return d.id < wanted; });
  return it != end && it->id == id ? it : nullptr;
}

}  // namespace host

extern "C" PLATFORM_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  // A negative size must be refused here, as it would turn into a huge count in the conversion
  // below.
  if (!lpBuffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const host::StringResource* entry = host::FindString(host::FindResourceTable(hInstance), uID);
  if (!entry || entry->length == 0) {
    // Leaves an empty string for callers that ignore the result; a buffer of size zero is not
    // touched.
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (cchBufferMax == 0) {
    // The caller receives the text in place.
    *reinterpret_cast<const WCHAR**>(lpBuffer) = entry->text;
    return static_cast<int>(entry->length);
  }
  // One place is kept for the terminator: a text of 5 characters in a buffer of 4 is cut to 3, and
  // 3 is returned.
  std::size_t count = std::min<std::size_t>(entry->length, static_cast<std::size_t>(cchBufferMax) - 1);
  std::memcpy(lpBuffer, entry->text, count * sizeof(WCHAR));
  lpBuffer[count] = 0;
  return static_cast<int>(count);
}
