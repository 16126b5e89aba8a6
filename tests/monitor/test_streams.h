// Job streams and panel data blocks as the rendering library writes them.
#pragma once

#include <string>
#include <vector>

namespace monitortest {

// Data of a compressed colour panel (all values 1), ended by CR.
std::string ColourDataCompressed();
// 1024 lines of 432 bytes and the CR; the data holds CR and '[' bytes too.
std::string ColourDataRaw();
// A compressed one-bit panel with literal groups and runs, '[' doubled wherever it is data; ended by CR.
std::string MonoDataCompressed();
// An uncompressed one-bit panel, '[' doubled; ended by CR.
std::string MonoDataRaw();

// The one-sided YMCKO card, compressed, as the pieces the monitor passes one by one (commands, headers and
// whole data blocks).
std::vector<std::string> YmckoCardPieces();
std::string Join(const std::vector<std::string>& pieces);

}  // namespace monitortest
