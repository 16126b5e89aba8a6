// Module identity shared by module loading and the string tables.
#pragma once

#include "win/types.h"

namespace platform {

// The module that contains an address: its load address, as HMODULE values are.
HMODULE ModuleOfAddress(const void* address);
HMODULE MainModule();
// The built-in "SHFolder.dll".
HMODULE ShellFolderModule();

}  // namespace platform
