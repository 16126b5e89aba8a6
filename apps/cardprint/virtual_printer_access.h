// The virtual printer behind a printer's port, when there is one in this process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "printer_connection.h"
#include "virtual_printer/printer.h"

namespace cardprint {

struct PrinterDevice {
  std::string port;
  std::string device;  // "sim:", "sim:unix:PATH", "usblp:...", "file:..."
  std::string stateDir;  // for "sim:": where the printer keeps its state and card pictures
};

bool FindPrinterDevice(const PrinterConnection& printer, PrinterDevice* out, std::string* error);

// The virtual printer of this process for the root (state in <root>/virtual-printer).
std::string VirtualPrinterStateDir();
std::shared_ptr<vprinter::VirtualPrinter> VirtualPrinterOfRoot();

// Paths of the card pictures (front.png, back.png) of the cards numbered first .. end-1, as the
// printer wrote them; *rejected counts those of them that were dropped instead of finished.
std::vector<std::string> CardPicturePaths(const vprinter::VirtualPrinter& printer, unsigned first, unsigned end,
                                          unsigned* rejected);

}  // namespace cardprint
