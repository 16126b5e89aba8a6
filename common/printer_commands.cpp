/*
 * Builds the printer's commands as strings and sends nothing itself. Plain commands go through
 * FormatCommand, which ends them with a CR; image headers are put together by hand and end without
 * one, as the data follows directly. The caller appends that data and the closing CR.
 */
#include "printer_commands.h"

namespace card {

std::string FormatCommand(std::string_view mnemonic, std::initializer_list<long> arguments) {
  std::string out;
  // Two bytes for ESC and CR; eight per argument is an estimate, and longer numbers just grow the
  // string.
  out.reserve(2 + mnemonic.size() + 8 * arguments.size());
  out += kEsc;
  out += mnemonic;
  for (long argument : arguments) {
    out += ' ';
    out += std::to_string(argument);
  }
  out += kCr;
  return out;
}

namespace {

// A head setting field is printed as its unsigned 16-bit value (65535, never -1).
std::string FormatWordCommand(std::string_view mnemonicAndFixedArguments, WORD value) {
  return FormatCommand(mnemonicAndFixedArguments, {static_cast<long>(value)});
}

}  // namespace

namespace cmd {
namespace {

std::string ImageHeader(std::string_view prefix, long panel, long format) {
  // The dye image header has no CR: one blank separates it from the data.
  std::string out(prefix);
  out += "GS " + std::to_string(panel) + " " + std::to_string(format) + " 0 0 1024 640 ";
  return out;
}

}  // namespace

std::string ColorContrast(int panel, WORD value) { return FormatCommand("+$C", {panel, long{value}}); }
std::string ColorIntensity(int panel, WORD value) { return FormatCommand("+$L", {panel, long{value}}); }
std::string ResinContrast(WORD value) { return FormatWordCommand("+C", value); }
std::string HologramContrast(WORD value) { return FormatWordCommand("+CH", value); }
std::string OverlayContrast(WORD value) { return FormatWordCommand("+CV", value); }

// The prefix ends in a second ESC, which ImageHeader's GS completes: ESC $F CR, then ESC GS 0 and
// the rest.
std::string YellowImageHeader(long format) { return ImageHeader("\x1b$F\r\x1b", 0, format); }
std::string MagentaImageHeader(long format) { return ImageHeader("\x1b", 1, format); }
std::string CyanImageHeader(long format) { return ImageHeader("\x1b", 2, format); }
std::string DyeBlackImageHeader(long format) { return ImageHeader("\x1b$F\r\x1b", 3, format); }
std::string PrintDyePanel(int panel) { return FormatCommand("IS", {panel}); }

std::string BlackImageHeader(long format) {
  // The literal is split after \x1b because F is a hex digit and would be taken into the escape.
  return "\x1b" "F\r\x1bG 0 0 " + std::to_string(format) + " 640 1024 1\r\x1bZ";
}

std::string OverlayArea(long x, long y, long width, long height, long mode) {
  return FormatCommand("vL", {x, y, width, height, mode});
}

std::string OverlayImageHeader(long format) { return "\x1bvG 0 0 " + std::to_string(format) + " 640 1024 1\r\x1bZ"; }

std::string MagneticTrack(int track, std::string_view data) {
  // Track 1 with the data AB becomes ESC, &B 1 AB and a CR.
  std::string out = "\x1b&B " + std::to_string(track) + " ";
  out += data;
  out += kCr;
  return out;
}

}  // namespace cmd
}  // namespace card
