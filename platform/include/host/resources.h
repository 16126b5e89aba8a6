// Resource tables compiled into a module from its .rc file (see tools/rc2table).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace host {

struct StringResource {
  UINT id;
  const char16_t* text;
  std::size_t length;
};

// One control of a dialog template. Styles are kept as written (symbolic names joined by "|"); `style` holds the
// value when the text was a plain number, else 0.
struct DialogControlResource {
  const char* kind;         // "CONTROL", "PUSHBUTTON", "LTEXT", "EDITTEXT", ...
  const char16_t* text;     // caption or "" (EDITTEXT, LISTBOX, ...)
  int id;
  const char16_t* className;  // for CONTROL, e.g. "msctls_trackbar32"; else ""
  const char* styleText;
  const char* exStyleText;
  int x, y, cx, cy;
};

struct DialogResource {
  int id;
  int x, y, cx, cy;
  const char* styleText;
  const char* exStyleText;
  const char16_t* caption;
  const char16_t* fontName;
  int fontSize;
  const DialogControlResource* controls;
  std::size_t controlCount;
};

struct ResourceTable {
  const StringResource* strings;  // sorted by id
  std::size_t stringCount;
  const DialogResource* dialogs;  // sorted by id
  std::size_t dialogCount;
};

// Called by the generated code when its module loads and unloads; the module is found from the table's address.
PLATFORM_API void RegisterResourceTable(const ResourceTable* table);
PLATFORM_API void UnregisterResourceTable(const ResourceTable* table);
// The table of a module (as LoadLibraryW or GetModuleHandleExW give it), or nullptr.
PLATFORM_API const ResourceTable* FindResourceTable(HMODULE module);
PLATFORM_API const StringResource* FindString(const ResourceTable* table, UINT id);
PLATFORM_API const DialogResource* FindDialog(const ResourceTable* table, int id);

}  // namespace host
