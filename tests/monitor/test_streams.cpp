/*
 * Builds the byte streams that the parser tests offer to the port. Each data block ends with a CR,
 * but some also hold CR among their data, so the end can only be found by counting decoded bytes.
 * A whole card is a list of pieces, one per command or block, which Join turns into one stream.
 */
#include "tests/monitor/test_streams.h"

#include "common/printer_commands.h"

namespace monitortest {

std::string ColourDataCompressed() {
  std::string data;
  // The low seven bits of a run header are its length: 5160 * 127 = 655320, and 0xA8 adds 40,
  // which makes 655360 = 1024 * 640.
  for (int i = 0; i < 5160; ++i) data += "\xFF\x01";
  data += "\xA8\x01";
  data += '\r';
  return data;
}

std::string ColourDataRaw() {
  std::string data;
  data.reserve(1024 * 432 + 1);
  // The mask keeps bytes below 0x80 but lets CR through: i = 75 gives 525 & 0x7F = 13.
  for (int i = 0; i < 1024 * 432; ++i) data.push_back(static_cast<char>((i * 7) & 0x7F));
  data += '\r';
  return data;
}

std::string MonoDataCompressed() {
  std::string data;
  int count = 0;
  for (int cycle = 0; cycle < 518; ++cycle) {
    data.push_back(31);  // literal group of 31 bytes, every fifth one '['
    for (int k = 0; k < 31; ++k) data += (k % 5 == 0) ? std::string("[[") : std::string(1, static_cast<char>(k));
    data += "\xFF[[";  // run of 127 '['
    // Counts decoded bytes, a doubled '[' as one: 518 * (31 + 127) = 81844, and the last 76 make
    // 81920.
    count += 158;
  }
  data += "\xCC";  // the last 76 bytes as a run
  data.push_back('\0');
  count += 76;
  data += '\r';
  return count == 81920 ? data : std::string();
}

std::string MonoDataRaw() {
  std::string data;
  for (int i = 0; i < 81920; ++i) {
    // A single 0x5B would read as the first half of an escape pair, so 0x5A replaces it.
    char plain = static_cast<char>((i & 0x7F) == 0x5B ? 0x5A : (i & 0x7F));
    data += (i % 9 == 0) ? std::string("[[") : std::string(1, plain);
  }
  data += '\r';
  return data;
}

std::vector<std::string> YmckoCardPieces() {
  using namespace card::cmd;
  std::vector<std::string> p = {
      std::string(kMaster), std::string(kJobOneSided), std::string(kSxy),
      ColorContrast(0, 50), ColorContrast(1, 50), ColorContrast(2, 50),
      ColorIntensity(0, 50), ColorIntensity(1, 50), ColorIntensity(2, 50),
      ResinContrast(50), OverlayContrast(50)};
  std::string yellow = YellowImageHeader(30);  // "\e$F\r" then the header and its blank
  p.push_back(yellow.substr(0, 4));
  p.push_back(yellow.substr(4));
  p.push_back(ColourDataCompressed());
  p.push_back(std::string(kPrintYellow));
  p.push_back(MagentaImageHeader(30));
  p.push_back(ColourDataCompressed());
  p.push_back(std::string(kPrintMagenta));
  p.push_back(CyanImageHeader(30));
  p.push_back(ColourDataCompressed());
  p.push_back(std::string(kPrintCyan));
  std::string black = BlackImageHeader(12);  // "\eF\r" "\eG ...\r" "\eZ"
  p.push_back(black.substr(0, 3));
  // The 5 is the 3 bytes before this piece plus the 2 after it.
  p.push_back(black.substr(3, black.size() - 5));
  p.push_back(black.substr(black.size() - 2));
  p.push_back(MonoDataCompressed());
  p.push_back(std::string(kPrintBlackYmcko));
  p.push_back(std::string(kOverlayStart));
  p.push_back(std::string(kPrintOverlayFull));
  p.push_back(std::string(kEjectCard));
  return p;
}

std::string Join(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  return all;
}

}  // namespace monitortest
