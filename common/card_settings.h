// The document settings record that travels with every job: the public device mode followed by the
// driver's private part. Every byte position here is part of the contract between the libraries.
#pragma once

#include <cstddef>

#include "win/devmode.h"
#include "win/types.h"

namespace card {

inline constexpr WORD kSettingsSignature = 0x5A45;
// The sum of PublicDevmode's fields: 64 bytes of device name, 8 of WORDs, 4 of dmFields, 26 of
// SHORTs, 64 of form name, 2 of dmLogPixels and 44 of DWORDs. As a multiple of 4 it also lets the
// private part, which holds DWORDs, follow without padding.
inline constexpr WORD kPublicSize = 212;
inline constexpr WORD kPrivateSize = 2224;
inline constexpr DWORD kRecordSize = kPublicSize + kPrivateSize;  // 2436

inline constexpr std::size_t kBitmapPathChars = 256;
inline constexpr std::size_t kSentinelBytes = 10;  // at most 9 characters and the NUL

struct TrackSettings {
  WORD mode;           // 0 ISO1, 1 ISO2, 2 ISO3, 3..7 = 3-bit..7-bit characters
  WORD density;        // 0 = 75 bpi, 1 = 210 bpi
  WORD startChar;
  WORD stopChar;
  WORD startPosition;  // millimetres
  WORD charParity;     // 0 none, 1 even, 2 odd
  WORD lrcParity;
  WORD reserved;
};
static_assert(sizeof(TrackSettings) == 16);
static_assert(offsetof(TrackSettings, startPosition) == 8);
static_assert(offsetof(TrackSettings, lrcParity) == 12);

// Both sentinel arrays have an even size, so the WORDs after them need no padding: 4 + 10 + 10 =
// 24 for coercivity, 32 for the first track, and three tracks of 16 bytes end at 80.
struct EncoderSettings {
  WORD present;
  WORD macroProcessing;
  char startOfData[kSentinelBytes];
  char endOfData[kSentinelBytes];
  WORD coercivity;    // 0 high, 1 low, 2 no change
  WORD position;      // 0 reversed, 1 normal
  WORD type;          // 0 ISO/JIS, 1 JIS2, 2 AAMVA
  // Index into track below, so a value above 2 would reach past the array.
  WORD currentTrack;  // 0..2
  TrackSettings track[3];
};
static_assert(sizeof(EncoderSettings) == 80);
static_assert(offsetof(EncoderSettings, macroProcessing) == 2);
static_assert(offsetof(EncoderSettings, startOfData) == 4);
static_assert(offsetof(EncoderSettings, endOfData) == 14);
static_assert(offsetof(EncoderSettings, coercivity) == 24);
static_assert(offsetof(EncoderSettings, position) == 26);
static_assert(offsetof(EncoderSettings, type) == 28);
static_assert(offsetof(EncoderSettings, currentTrack) == 30);
static_assert(offsetof(EncoderSettings, track) == 32);

// The numbers are stored in records, so an existing value must keep its meaning. The fields that
// hold them are plain WORDs: a record can carry a number outside the list, and a switch has to
// cope with that.
enum OverlayType : WORD {
  kOverlayFull = 0,
  kOverlayNone = 1,
  kOverlaySelectedArea = 2,
  kOverlaySelectedBlank = 3,
  kOverlayBitmap = 4,
  kOverlaySmartCardIso = 5,
  kOverlaySmartCardAfnor = 6,
  kOverlayMagneticStripe = 7,
};

// The four reserved bytes put the path at 24, where HologramArea has it at 20. The two records
// look alike but cannot be copied or cast into each other.
struct OverlayArea {
  WORD type;  // OverlayType
  WORD rotate180;
  DWORD left;  // card dots, x 0..1024, y 0..639
  DWORD top;
  DWORD right;
  DWORD bottom;
  BYTE reserved[4];
  WCHAR bitmapPath[kBitmapPathChars];
};
static_assert(sizeof(OverlayArea) == 536);
static_assert(offsetof(OverlayArea, rotate180) == 2);
static_assert(offsetof(OverlayArea, left) == 4);
static_assert(offsetof(OverlayArea, top) == 8);
static_assert(offsetof(OverlayArea, right) == 12);
static_assert(offsetof(OverlayArea, bottom) == 16);
static_assert(offsetof(OverlayArea, bitmapPath) == 24);

// Numbered apart from OverlayType: 1 is a selected area here but no overlay there, and 3 is a
// bitmap here but a selected blank there. There is no value for none; CardSettings has a separate
// hologramEnabled word.
enum HologramType : WORD {
  kHologramFull = 0,
  kHologramSelectedArea = 1,
  kHologramSelectedBlank = 2,
  kHologramBitmap = 3,
};

struct HologramArea {
  WORD type;  // HologramType
  WORD rotate180;
  DWORD left;
  DWORD top;
  DWORD right;
  DWORD bottom;
  WCHAR bitmapPath[kBitmapPathChars];
};
static_assert(sizeof(HologramArea) == 532);
static_assert(offsetof(HologramArea, left) == 4);
static_assert(offsetof(HologramArea, bottom) == 16);
static_assert(offsetof(HologramArea, bitmapPath) == 20);

// Intensities come before contrasts, each group in the order yellow, magenta, cyan, dye black,
// which is also the panel order 0..3 of the dye image headers in the command set.
struct HeadSettings {
  WORD overlayContrast;
  WORD resinContrast;
  WORD hologramContrast;
  WORD yellowIntensity;
  WORD magentaIntensity;
  WORD cyanIntensity;
  WORD dyeBlackIntensity;
  WORD yellowContrast;
  WORD magentaContrast;
  WORD cyanContrast;
  WORD dyeBlackContrast;
};
static_assert(sizeof(HeadSettings) == 22);
static_assert(offsetof(HeadSettings, yellowIntensity) == 6);
static_assert(offsetof(HeadSettings, yellowContrast) == 14);
static_assert(offsetof(HeadSettings, dyeBlackContrast) == 20);

// The fields must be read as signed: -1 is stored as 0xFFFF and would come out as 65535 through a
// WORD. The type does not enforce the range.
struct ColorCorrection {  // each -100..100
  SHORT blackIntensity;
  SHORT redIntensity;
  SHORT greenIntensity;
  SHORT blueIntensity;
  SHORT blackContrast;
  SHORT redContrast;
  SHORT greenContrast;
  SHORT blueContrast;
};
static_assert(sizeof(ColorCorrection) == 16);
static_assert(offsetof(ColorCorrection, blackContrast) == 8);

inline constexpr std::size_t kTrack1Chars = 79;
inline constexpr std::size_t kTrack2Chars = 39;
inline constexpr std::size_t kTrack3Chars = 109;

// The reserved tail. The user interface carries it unchanged; the rendering library keeps the
// magnetic data it captures from a page here, in its own copy of the record.
struct CaptureTail {
  BYTE reserved0[4];
  WORD track1Captured;
  WORD track2Captured;
  WORD track3Captured;
  // Places track1Data at 10 + 160 = 170 in the tail, which is 1760 + 170 = 1930 in CardSettings.
  BYTE reserved1[160];
  char track1Data[kTrack1Chars + 1];
  char track2Data[kTrack2Chars + 1];
  char track3Data[kTrack3Chars + 1];
  BYTE reserved2[64];
};
static_assert(sizeof(CaptureTail) == 464);

enum RibbonType : WORD {
  kRibbonYMCKO = 0,
  kRibbonKResin = 1,
  kRibbonKdO = 2,
  kRibbonKrO = 3,
  kRibbonHologram = 4,
  kRibbonYMC = 5,
  kRibbonYMCK = 6,
  kRibbonYMCKK = 7,
  kRibbonYMCKOK = 8,
  kRibbonClearVarnish = 9,
  kRibbonScratchOff = 10,
  kRibbonYMCKUv = 11,
  kRibbonYMCUvK = 12,
  kRibbonKd = 13,
  kRibbonMono = 14,
  kRibbonNone = 15,
};

// Has its own numbering: K resin is 0 here and 1 in RibbonType, scratch-off 1 against 10, varnish
// 2 against 9, hologram 3 against 4. Convert by name, never by casting the number.
enum MonoRibbonKind : WORD {
  kMonoKResin = 0,
  kMonoScratchOff = 1,
  kMonoClearVarnish = 2,
  kMonoHologram = 3,
};

enum BlackPanelUse : WORD {
  kBlackPanelNotUsed = 0,
  kBlackPanelAlways = 1,
  kBlackPanelTextOnly = 2,
  kBlackPanelExceptColorPicture = 3,
};

enum MonoConversion : WORD {
  kMonoDiffusion = 0,
  kMonoHalftone = 1,
  kMonoBarcode = 2,
  kMonoEnhanced = 3,
};

// Not bit flags: kPrintAndEncode & kEncodeOnly is 0, so whether a job encodes must be tested by
// comparing with both values.
enum PrintingMode : WORD {
  kPrintOnly = 0,
  kEncodeOnly = 1,
  kPrintAndEncode = 2,
};

// A flat record without pointers, so its bytes can be copied as they stand. Each member starts
// where the one before it ends, with reserved bytes filling the gaps. A new setting has to take
// reserved bytes; inserting one moves everything behind it.
struct CardSettings {
  WORD signature;
  // Bit 0 stands for the front and bit 1 for the back, hence 3 for both.
  WORD rotate180;  // 0 none, 1 front, 2 back, 3 both
  WORD printBothSides;
  WORD ribbonType;
  WORD monoRibbonKind;
  WORD panelPlan;
  WORD blackBitmap;
  WORD monoConversion;
  WORD blackPanel;
  WORD printingMode;
  // Zero means detected here but is a ribbon in RibbonType, so the two numberings cannot be mixed.
  WORD manualRibbon;  // 0 detected, 1..10 chosen from the fixed list
  WORD modelClass;    // 0, 3 or 5
  WORD uncompressedData;
  // Thirteen WORDs take 26 bytes; these 6 bring the encoder to 32.
  BYTE reserved0[6];
  EncoderSettings encoder;
  OverlayArea frontOverlay;
  OverlayArea backOverlay;
  WORD hologramEnabled;
  WORD hologramCopies;
  HologramArea hologramOverlay;
  HeadSettings head;
  BYTE reserved1[2];
  ColorCorrection colorCorrection;
  CaptureTail tail;
};
static_assert(sizeof(CardSettings) == kPrivateSize);
static_assert(offsetof(CardSettings, rotate180) == 2);
static_assert(offsetof(CardSettings, printBothSides) == 4);
static_assert(offsetof(CardSettings, ribbonType) == 6);
static_assert(offsetof(CardSettings, monoRibbonKind) == 8);
static_assert(offsetof(CardSettings, panelPlan) == 10);
static_assert(offsetof(CardSettings, blackBitmap) == 12);
static_assert(offsetof(CardSettings, monoConversion) == 14);
static_assert(offsetof(CardSettings, blackPanel) == 16);
static_assert(offsetof(CardSettings, printingMode) == 18);
static_assert(offsetof(CardSettings, manualRibbon) == 20);
static_assert(offsetof(CardSettings, modelClass) == 22);
static_assert(offsetof(CardSettings, uncompressedData) == 24);
static_assert(offsetof(CardSettings, encoder) == 32);
static_assert(offsetof(CardSettings, encoder.startOfData) == 36);
static_assert(offsetof(CardSettings, encoder.endOfData) == 46);
static_assert(offsetof(CardSettings, encoder.coercivity) == 56);
static_assert(offsetof(CardSettings, encoder.position) == 58);
static_assert(offsetof(CardSettings, encoder.type) == 60);
static_assert(offsetof(CardSettings, encoder.currentTrack) == 62);
static_assert(offsetof(CardSettings, encoder.track[0]) == 64);
static_assert(offsetof(CardSettings, encoder.track[1]) == 80);
static_assert(offsetof(CardSettings, encoder.track[2]) == 96);
static_assert(offsetof(CardSettings, frontOverlay) == 112);
static_assert(offsetof(CardSettings, backOverlay) == 648);
static_assert(offsetof(CardSettings, hologramEnabled) == 1184);
static_assert(offsetof(CardSettings, hologramCopies) == 1186);
static_assert(offsetof(CardSettings, hologramOverlay) == 1188);
static_assert(offsetof(CardSettings, head) == 1720);
static_assert(offsetof(CardSettings, colorCorrection) == 1744);
static_assert(offsetof(CardSettings, tail) == 1760);
static_assert(offsetof(CardSettings, tail.track1Captured) == 1764);
static_assert(offsetof(CardSettings, tail.track2Captured) == 1766);
static_assert(offsetof(CardSettings, tail.track3Captured) == 1768);
static_assert(offsetof(CardSettings, tail.track1Data) == 1930);
static_assert(offsetof(CardSettings, tail.track2Data) == 2010);
static_assert(offsetof(CardSettings, tail.track3Data) == 2050);

// The public part of the record: the platform's DEVMODEW up to and including dmReserved2, without the two
// panning fields that follow there. A record of its own, so the private part sits at 212 in every build.
struct PublicDevmode {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  // By the platform's convention the private part begins dmSize bytes into the record and is
  // dmDriverExtra bytes long, so for this layout the two are 212 and 2224.
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  SHORT dmOrientation;
  SHORT dmPaperSize;
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
};
static_assert(sizeof(PublicDevmode) == kPublicSize);
// The first field left out begins exactly where the public part ends. Seen as a DEVMODEW,
// dmPanningWidth therefore covers signature and rotate180 of CardSettings, so no code may write
// the panning fields or copy a whole DEVMODEW over the record.
static_assert(offsetof(DEVMODEW, dmPanningWidth) == kPublicSize);
// Ties each field by name to the platform's position, so a changed type or a missing field on
// either side stops the build. The size check alone would miss two differences that cancel out.
#define CARD_SAME_PLACE(field) static_assert(offsetof(PublicDevmode, field) == offsetof(DEVMODEW, field))
CARD_SAME_PLACE(dmSpecVersion);
CARD_SAME_PLACE(dmDriverVersion);
CARD_SAME_PLACE(dmSize);
CARD_SAME_PLACE(dmDriverExtra);
CARD_SAME_PLACE(dmFields);
CARD_SAME_PLACE(dmOrientation);
CARD_SAME_PLACE(dmPaperSize);
CARD_SAME_PLACE(dmPaperLength);
CARD_SAME_PLACE(dmPaperWidth);
CARD_SAME_PLACE(dmScale);
CARD_SAME_PLACE(dmCopies);
CARD_SAME_PLACE(dmDefaultSource);
CARD_SAME_PLACE(dmPrintQuality);
CARD_SAME_PLACE(dmColor);
CARD_SAME_PLACE(dmDuplex);
CARD_SAME_PLACE(dmYResolution);
CARD_SAME_PLACE(dmTTOption);
CARD_SAME_PLACE(dmCollate);
CARD_SAME_PLACE(dmFormName);
CARD_SAME_PLACE(dmLogPixels);
CARD_SAME_PLACE(dmBitsPerPel);
CARD_SAME_PLACE(dmPelsWidth);
CARD_SAME_PLACE(dmPelsHeight);
CARD_SAME_PLACE(dmDisplayFlags);
CARD_SAME_PLACE(dmDisplayFrequency);
CARD_SAME_PLACE(dmICMMethod);
CARD_SAME_PLACE(dmICMIntent);
CARD_SAME_PLACE(dmMediaType);
CARD_SAME_PLACE(dmDitherType);
CARD_SAME_PLACE(dmReserved1);
CARD_SAME_PLACE(dmReserved2);
#undef CARD_SAME_PLACE

// The platform hands the record around as a DEVMODEW; its first 212 bytes are the public part.
inline DEVMODEW* AsDevmode(PublicDevmode* dm) { return reinterpret_cast<DEVMODEW*>(dm); }
inline const DEVMODEW* AsDevmode(const PublicDevmode* dm) { return reinterpret_cast<const DEVMODEW*>(dm); }
// Only the pointer type changes: nothing is checked or copied. The caller must know that at least
// 212 bytes are there; a null pointer stays null.
inline PublicDevmode* PublicPart(DEVMODEW* dm) { return reinterpret_cast<PublicDevmode*>(dm); }
inline const PublicDevmode* PublicPart(const DEVMODEW* dm) { return reinterpret_cast<const PublicDevmode*>(dm); }

struct CardDevmode {
  PublicDevmode dm;
  CardSettings settings;
};
static_assert(sizeof(CardDevmode) == kRecordSize);
static_assert(offsetof(CardDevmode, settings) == kPublicSize);
static_assert(offsetof(CardDevmode, settings.head) == 212 + 1720);

}  // namespace card
