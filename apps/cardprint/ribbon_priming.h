// The renderer settles the ribbon at a document's first page from the ribbon information file, which
// the language monitor writes whenever a job starts at the port. A root where no job has started yet
// has no such file, so the first document would find no ribbon: an empty job lets the monitor ask the
// printer first.
#pragma once

#include <string>

#include "printer_connection.h"

namespace cardprint {

bool RibbonFileExists();

// Sends an empty RAW job through the spooler (which must be running) and waits until it has left.
bool PrimeRibbonFile(const PrinterConnection& printer, std::string* error);

}  // namespace cardprint
