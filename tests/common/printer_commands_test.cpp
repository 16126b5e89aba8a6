/*
 * Compares the printer command constants and formatters with the exact bytes expected on the wire.
 * The expected side is written in a readable notation, which Wire turns into real escape and
 * carriage return bytes before the comparison. One table holds both the fixed commands and those
 * built from arguments. Two smaller tests cover numbers at the edges: 16-bit values with the top
 * bit set, negatives and zero.
 */
#include "common/printer_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes a command as the protocol documents show it: \e for ESC, \r for CR.
std::string Wire(std::string text) {
  // The C++ literals double each backslash, so "\\eR\\r" arrives here as five characters and
  // leaves as three bytes: ESC, R, CR.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test of i + 1 keeps a backslash at the very end from being paired with a character past
    // the text. Such a backslash, or one before another letter, is copied unchanged by the last
    // branch.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'e') {
      out += '\x1b';
      // Moves onto the letter, so the loop's own increment leaves the pair behind; without it the
      // 'e' would be sent as well.
      ++i;
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST(PrinterCommands, LiteralsMatchTheProtocolByteForByte) {
  using namespace card::cmd;
  struct Case {
    std::string actual;
    const char* documented;
  } cases[] = {
      {std::string(kMaster), "\\eMASTER\\r"},
      {std::string(kJobOneSided), "\\eJOB 0\\r"},
      {std::string(kJobTwoSidedOther), "\\eJOB 1\\r"},
      {std::string(kJobTwoSidedYmckoPlan0), "\\eJOB 2\\r"},
      {std::string(kSxy), "\\eSXY 1\\r"},
      {ColorContrast(2, 5), "\\e+$C 2 5\\r"},
      {ColorIntensity(0, 4), "\\e+$L 0 4\\r"},
      {ColorContrast(3, 5), "\\e+$C 3 5\\r"},
      {ResinContrast(3), "\\e+C 3\\r"},
      {HologramContrast(5), "\\e+CH 5\\r"},
      {OverlayContrast(3), "\\e+CV 3\\r"},
      {YellowImageHeader(30), "\\e$F\\r\\eGS 0 30 0 0 1024 640 "},
      {MagentaImageHeader(30), "\\eGS 1 30 0 0 1024 640 "},
      {CyanImageHeader(32), "\\eGS 2 32 0 0 1024 640 "},
      {DyeBlackImageHeader(30), "\\e$F\\r\\eGS 3 30 0 0 1024 640 "},
      {std::string(kPrintYellow), "\\eIS 0\\r"},
      {PrintDyePanel(3), "\\eIS 3\\r"},
      {BlackImageHeader(12), "\\eF\\r\\eG 0 0 12 640 1024 1\\r\\eZ"},
      {std::string(kPrintBlackYmcko), "\\eI 10\\r"},
      {std::string(kPrintBlackKrO), "\\eI 20\\r"},
      {std::string(kPrintBlackMono), "\\eI 30\\r"},
      {std::string(kPrintHologramClass), "\\eIH 31\\r"},
      {std::string(kSkipBlackPanel), "\\eF\\r\\e!FF 1\\r"},
      {std::string(kPrintBlackMonoEmpty), "\\eF\\r\\eI 30\\r"},
      {std::string(kFeedPanel), "\\e!FF 1\\r"},
      {std::string(kOverlayNoAreasYmckok), "\\evF\\r\\eIV 31\\r"},
      {std::string(kBlackImageReset), "\\eF\\r"},
      {std::string(kOverlayStart), "\\evF\\r"},
      {OverlayArea(10, 20, 300, 400, 1), "\\evL 10 20 300 400 1\\r"},
      {std::string(kOverlayWholeCard), "\\evL 0 0 1023 639 1\\r"},
      {OverlayImageHeader(10), "\\evG 0 0 10 640 1024 1\\r\\eZ"},
      {std::string(kPrintOverlayFull), "\\eIV 30\\r"},
      {std::string(kPrintOverlayAreas), "\\eIV 31\\r"},
      {std::string(kTurnCard), "\\eMF\\r"},
      {std::string(kEjectCard), "\\eMO\\r"},
      {std::string(kMagneticOpen), "\\e&R\\r"},
      {MagneticTrack(1, "ABC"), "\\e&B 1 ABC\\r"},
      {std::string(kMagneticClose), "\\e&E*\\r"},
      {std::string(kStatusQuery), "\\eE 2\\r"},
      {std::string(kReset), "\\eR\\r"},
  };
  // The readable form is added so that a failure names its row.
  for (const Case& c : cases) EXPECT_EQ(c.actual, Wire(c.documented)) << c.documented;
}

TEST(PrinterCommands, SixteenBitFieldsPrintUnsigned) {
  // The value has all 16 bits set: it must print as 65535, and a formatter that took it as signed
  // would print -1.
  const WORD minusOne = static_cast<WORD>(-1);
  EXPECT_EQ(card::cmd::ResinContrast(minusOne), Wire("\\e+C 65535\\r"));
  EXPECT_EQ(card::cmd::ColorIntensity(1, minusOne), Wire("\\e+$L 1 65535\\r"));
}

// Arguments follow the name as decimal numbers, each after one space. Without arguments the
// carriage return comes straight after the name, with no space left over.
TEST(PrinterCommands, FormatsNegativeAndZeroArguments) {
  EXPECT_EQ(card::FormatCommand("+O", {-12, 0}), Wire("\\e+O -12 0\\r"));
  EXPECT_EQ(card::FormatCommand("A"), Wire("\\eA\\r"));
}

}  // namespace
