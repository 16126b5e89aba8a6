// Each PAPPL printer prints through a printer of the platform's spooler of the same name, on a port of its
// own bound to the PAPPL printer's device; its ribbon is asked through that printer's language monitor.
#pragma once

#include <pappl/pappl.h>

#include <string>

namespace cardipp {

// Port of the platform printer for PAPPL printer `id`: "USB101" for the first, clear of the ports the
// platform's own printers use. USB ports are the bidirectional kind the monitor supervises.
std::string PortOfPrinter(int id);

// Makes sure the platform printer exists and its port is bound to the device URI. false with a reason.
bool EnsurePlatformPrinter(pappl_printer_t* printer, std::string* error);

// Asks the printer for its ribbon and remaining count (when no job is printing on it) and sets the supply,
// marker levels and the ribbon reasons; "offline" when it does not answer.
void RefreshPrinterStatus(pappl_printer_t* printer);

// Whether a job of this PAPPL printer is on the platform now (its port then answers no requests).
void SetPrinting(pappl_printer_t* printer, bool printing);

}  // namespace cardipp
