/*
 * Supplies complete default records, built from constants on each call and returned by value, so
 * callers may change their copy freely.
 */
#include "settings_defaults.h"

#include <cstring>

namespace card {
namespace {

// Cuts text that is too long so that a terminating zero fits, and clears the rest of the field.
// With N = 4, "ABCDE" is stored as "ABC" and a zero.
template <std::size_t N>
void CopyWide(WCHAR (&field)[N], const WCHAR* text) {
  std::size_t i = 0;
  for (; text[i] != 0 && i + 1 < N; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = 0;
}

}  // namespace

EncoderSettings FallbackEncoderSettings() {
  EncoderSettings e{};
  e.macroProcessing = 1;
  // Three bytes: the two characters and the terminating zero.
  std::memcpy(e.startOfData, "${", 3);
  std::memcpy(e.endOfData, "}$", 3);
  e.coercivity = 2;
  e.position = 1;
  e.type = 0;
  e.currentTrack = 0;
  static constexpr WORD kModes[3] = {0, 1, 2};
  static constexpr WORD kDensities[3] = {1, 0, 1};
  for (int t = 0; t < 3; ++t) {
    e.track[t].mode = kModes[t];
    e.track[t].density = kDensities[t];
    e.track[t].startChar = 65;
    e.track[t].stopChar = 90;
    e.track[t].startPosition = 7;
    e.track[t].charParity = 0;
    e.track[t].lrcParity = 0;
  }
  return e;
}

// The values follow the member order of HeadSettings, so a reordered member would silently take
// another one's default.
HeadSettings FallbackHeadSettings() { return HeadSettings{3, 3, 5, 4, 7, 7, 5, 5, 5, 5, 5}; }

ColorCorrection FallbackColorCorrection() { return ColorCorrection{}; }

PublicDevmode DefaultPublicDevmode() {
  PublicDevmode dm{};
  CopyWide(dm.dmDeviceName, WSTR("Quilo Tessel Card Printer"));
  dm.dmSpecVersion = 0x0401;
  dm.dmDriverVersion = 1;
  dm.dmSize = kPublicSize;
  dm.dmDriverExtra = kPrivateSize;
  dm.dmFields = 0x07805F03;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPaperSize = 258;
  // DEVMODE lengths are in tenths of a millimetre: 541 is 54.1 mm and 866 is 86.6 mm.
  dm.dmPaperLength = 541;
  dm.dmPaperWidth = 866;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = 256;
  dm.dmPrintQuality = 300;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmYResolution = 300;
  dm.dmTTOption = 1;
  dm.dmCollate = 1;
  CopyWide(dm.dmFormName, WSTR("86mmx54mm Card"));
  dm.dmLogPixels = 300;
  dm.dmBitsPerPel = 24;
  dm.dmPelsWidth = 640;
  dm.dmPelsHeight = 1024;
  dm.dmICMMethod = 1;
  dm.dmICMIntent = 2;
  dm.dmMediaType = 3;
  dm.dmDitherType = 0;
  return dm;
}

}  // namespace card
