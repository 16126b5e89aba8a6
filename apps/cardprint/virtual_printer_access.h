// The virtual printer behind a printer's port, reached the way the port reaches it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "printer_connection.h"

namespace cardprint {

struct PrinterDevice {
  std::string port;
  std::string device;    // "sim:", "sim:unix:PATH", "usblp:...", "file:..."
  std::string stateDir;  // "sim:": where the printer keeps its state and card pictures
};

bool FindPrinterDevice(const PrinterConnection& printer, PrinterDevice* out, std::string* error);

// <root>/virtual-printer: the state of the printer that "sim:" ports use.
std::string VirtualPrinterStateDir();

// Numbers of the cards whose folders the printer has written (cards/NNNN).
std::set<unsigned> CardFolders(const std::string& stateDir);

struct CardResult {
  unsigned finished = 0;
  unsigned rejected = 0;
  std::vector<std::string> pictures;  // front.png and back.png of the finished cards
};
// The cards written since `before` was taken.
CardResult NewCards(const std::string& stateDir, const std::set<unsigned>& before);

// One control line on the printer this process's "sim:" ports use (see host/port.h).
bool ControlPrinter(const std::string& line, std::string* reply);

}  // namespace cardprint
