// The printer's property sheets as pages of the web interface: the document sheet (its result is the
// printer's defaults for new jobs), the device sheet and every dialog they open, worked in the browser
// through the window system's web front-end. One sheet is open at a time in the whole application.
#pragma once

#include <pappl/pappl.h>

#include "host/user.h"

namespace cardipp {

// The user to install for the process: the open sheet's thread is worked from its page, everything else
// (the jobs' messages) by `others`.
host::User* SheetPagesUser(host::User* others);

// Adds the pages to the system and the links to them to every printer it has now.
void AddSheetPages(pappl_system_t* system);
// The printer's links to its sheet pages (once per printer).
void AddSheetLinks(pappl_printer_t* printer);
// Ends the open sheet, as a person who walks away would, and waits for it (the server is stopping).
void CloseSheetPages();

}  // namespace cardipp
