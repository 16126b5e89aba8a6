// The directory that holds the stand-in system: registry, shared folders, printers, spool, driver files.
#pragma once

#include <string>

#include "win/types.h"

namespace host {

// Chooses the root (created on first use). An empty path forgets the choice.
PLATFORM_API void SetSystemRoot(const std::string& utf8Path);
// The chosen root, or "" when none is chosen yet.
PLATFORM_API std::string SystemRoot();
// The root to use when the host chooses none: $XDG_STATE_HOME/cardprinter or ~/.local/state/cardprinter.
PLATFORM_API std::string DefaultSystemRoot();
// Makes sure the chosen root (or the default one) exists with its registry, folders and driver files.
// Creates only what is missing; returns false (and says why on stderr) when the root cannot be made.
PLATFORM_API bool EnsureSystemRoot();

enum class RootFolder {
  Registry,
  CommonDocuments,  // CSIDL_COMMON_DOCUMENTS
  CommonAppData,    // CSIDL_COMMON_APPDATA
  Printers,
  Spool,
  Driver,
};
// Path of a folder of the current root (the root is ensured first).
PLATFORM_API std::string RootFolderPath(RootFolder folder);

// Sets "CurrentVersion" under SOFTWARE\Microsoft\Windows NT\CurrentVersion, e.g. "5.0" or "6.1".
PLATFORM_API bool SetSystemVersionString(const std::u16string& version);

}  // namespace host
