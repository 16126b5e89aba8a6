// The style sheet of the web interface's pages, with no font or other part fetched from another host.
#pragma once

#include <pappl/pappl.h>

namespace cardipp {

inline constexpr const char* kStyleSheetPath = "/style.css";

// Serves it at kStyleSheetPath in place of PAPPL's own.
void AddStyleSheet(pappl_system_t* system);

}  // namespace cardipp
