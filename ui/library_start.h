// What happens when cardprops is loaded into a process.
#pragma once

#include "win/types.h"

namespace cardprops {

// Finds the library's own module, loads it once more so it stays for the life of the process, and clears the
// process-wide state. Only the first load in a process does this; later ones keep the state.
bool StartLibrary(const void* addressInLibrary);

}  // namespace cardprops
