// The printer command language: ESC, a mnemonic, arguments each after one blank, CR.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "win/types.h"

namespace card {

inline constexpr char kEsc = '\x1b';
inline constexpr char kCr = '\r';
inline constexpr char kAck = '\x06';
inline constexpr char kNak = '\x15';
inline constexpr char kEot = '\x04';

// ESC, mnemonic, " arg" for each argument, CR.
std::string FormatCommand(std::string_view mnemonic, std::initializer_list<long> arguments = {});

namespace cmd {

// Job framing and head settings.
inline constexpr std::string_view kMaster = "\x1bMASTER\r";
inline constexpr std::string_view kJobOneSided = "\x1bJOB 0\r";
inline constexpr std::string_view kJobTwoSidedOther = "\x1bJOB 1\r";
inline constexpr std::string_view kJobTwoSidedYmckoPlan0 = "\x1bJOB 2\r";
inline constexpr std::string_view kSxy = "\x1bSXY 1\r";
std::string ColorContrast(int panel, WORD value);   // "\e+$C %d %d\r", panels 0..3
std::string ColorIntensity(int panel, WORD value);  // "\e+$L %d %d\r"
std::string ResinContrast(WORD value);              // "\e+C %d\r"
std::string HologramContrast(WORD value);           // "\e+CH %d\r"
std::string OverlayContrast(WORD value);            // "\e+CV %d\r"

// Dye images: the header is followed by one blank, then the data, then CR.
std::string YellowImageHeader(long format);    // "\e$F\r\eGS 0 %ld 0 0 1024 640" and a blank
std::string MagentaImageHeader(long format);   // "\eGS 1 %ld 0 0 1024 640" and a blank
std::string CyanImageHeader(long format);      // "\eGS 2 %ld 0 0 1024 640" and a blank
std::string DyeBlackImageHeader(long format);  // "\e$F\r\eGS 3 %ld 0 0 1024 640" and a blank
inline constexpr std::string_view kPrintYellow = "\x1bIS 0\r";
inline constexpr std::string_view kPrintMagenta = "\x1bIS 1\r";
inline constexpr std::string_view kPrintCyan = "\x1bIS 2\r";
inline constexpr std::string_view kPrintDyeBlack = "\x1bIS 3\r";
std::string PrintDyePanel(int panel);  // "\eIS %d\r"

// Black image: the data follows "\eZ" at once, then CR.
std::string BlackImageHeader(long format);  // "\eF\r\eG 0 0 %ld 640 1024 1\r\eZ"
inline constexpr std::string_view kPrintBlackYmcko = "\x1bI 10\r";
inline constexpr std::string_view kPrintBlackKrO = "\x1bI 20\r";
inline constexpr std::string_view kPrintBlackMono = "\x1bI 30\r";
inline constexpr std::string_view kPrintHologramClass = "\x1bIH 31\r";
inline constexpr std::string_view kSkipBlackPanel = "\x1b" "F\r\x1b!FF 1\r";
inline constexpr std::string_view kPrintBlackMonoEmpty = "\x1b" "F\r\x1bI 30\r";
inline constexpr std::string_view kFeedPanel = "\x1b!FF 1\r";
inline constexpr std::string_view kOverlayNoAreasYmckok = "\x1bvF\r\x1bIV 31\r";
inline constexpr std::string_view kBlackImageReset = "\x1b" "F\r";

// Overlay varnish.
inline constexpr std::string_view kOverlayStart = "\x1bvF\r";
std::string OverlayArea(long x, long y, long width, long height, long mode);  // "\evL %d %d %d %d %d\r"
inline constexpr std::string_view kOverlayWholeCard = "\x1bvL 0 0 1023 639 1\r";
std::string OverlayImageHeader(long format);  // "\evG 0 0 %ld 640 1024 1\r\eZ"
inline constexpr std::string_view kPrintOverlayFull = "\x1bIV 30\r";
inline constexpr std::string_view kPrintOverlayAreas = "\x1bIV 31\r";

// Card moves.
inline constexpr std::string_view kTurnCard = "\x1bMF\r";
inline constexpr std::string_view kEjectCard = "\x1bMO\r";

// Magnetic block.
inline constexpr std::string_view kMagneticOpen = "\x1b&R\r";
std::string MagneticTrack(int track, std::string_view data);  // "\e&B %d %s\r"
inline constexpr std::string_view kMagneticClose = "\x1b&E*\r";

// Status and resets the monitor and the tools use.
inline constexpr std::string_view kStatusQuery = "\x1b" "E 2\r";
inline constexpr std::string_view kReset = "\x1bR\r";
inline constexpr std::string_view kRibbonQuery = "\x1b!RIBBON\r";
inline constexpr std::string_view kRemainingRibbonQuery = "\x1b!RIBLEN\r";
inline constexpr std::string_view kModelQuery = "\x1bV\r";
inline constexpr std::string_view kEncoderQuery = "\x1b!V 20\r";

}  // namespace cmd
}  // namespace card
