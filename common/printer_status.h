// What the printer reports outside its answers: the status byte the port gives, and the codes of its
// error answers (NAK, the code in decimal, EOT). The virtual printer keeps its own reading of both.
#pragma once

#include "win/types.h"

namespace card {

// Bits of the port's status byte.
inline constexpr BYTE kStatusNoError = 0x08;
inline constexpr BYTE kStatusSelected = 0x10;  // on line
inline constexpr BYTE kStatusPaperEmpty = 0x20;
// Ready: no error, selected and not out of paper.
inline constexpr BYTE kStatusReadyMask = kStatusNoError | kStatusSelected | kStatusPaperEmpty;
inline constexpr BYTE kStatusReady = kStatusNoError | kStatusSelected;
// The error has gone: no error and not out of paper, whatever the selection says.
inline constexpr BYTE kStatusErrorMask = kStatusNoError | kStatusPaperEmpty;

// Error answer codes the driver tells apart.
enum PrinterErrorCode : int {
  kErrorOutOfRibbon = 1,
  kErrorOutOfCards = 4,
  kErrorCommand = 10,
  kErrorParameters = 40,
  kErrorEncoding = 41,
  kErrorMagnetic = 44,
  kErrorBlankTrack = 45,
  kErrorFlash = 60,
};

}  // namespace card
