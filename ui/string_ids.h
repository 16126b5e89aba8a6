// Numbers of the cardprops strings the code uses by name.
#pragma once

#include "win/types.h"

namespace cardprops::text {

inline constexpr UINT kHelpFile = 200;
// A constant that heads a block reserves the numbers after it too: here 1231 to 1238, with entry i
// at 1231 + i. Moving the number means moving the whole block in the string table.
inline constexpr UINT kOverlayTypes = 1231;  // eight entries, in the order of the types
// Reserves 1261 to 1264; the last entry is 1261 + 3.
inline constexpr UINT kHologramTypes = 1261;  // four entries
inline constexpr UINT kCaption = 2009;
inline constexpr UINT kSystemError = 2019;
inline constexpr UINT kBitmapNotMonochrome = 2100;
inline constexpr UINT kInvalidCoordinates = 2132;
inline constexpr UINT kBinName = 2400;
inline constexpr UINT kPaperName = 2401;
inline constexpr UINT kUnknown = 2402;
inline constexpr UINT kNone = 2403;
inline constexpr UINT kRibbonChanged = 2404;
inline constexpr UINT kRibbonChangedMono = 2405;
inline constexpr UINT kNoRibbon = 2406;
inline constexpr UINT kDocumentPropertiesText = 2407;
inline constexpr UINT kDocumentPropertiesCaption = 2408;
inline constexpr UINT kAdvancedText = 2409;
inline constexpr UINT kAdvancedCaption = 2410;
inline constexpr UINT kPrinterPropertiesText = 2411;
inline constexpr UINT kPrinterPropertiesCaption = 2412;
// Has three uses on the device page: it is the caller's name, the model line until the printer
// answers, and the text the firmware button compares the model line with to tell that no model
// came. A change to the string touches all three.
inline constexpr UINT kDefaultModel = 2413;

// The device page, its tools and the About dialog.
inline constexpr UINT kSingleFeed = 1325;
inline constexpr UINT kFeedEnabled = 1329;
inline constexpr UINT kFeedDisabled = 1330;
inline constexpr UINT kFeedUnknown = 2135;
// FillLists adds 0 to 7 to this number, so the strings fill 1631 to 1638 in the order of the
// stored mode values: mode 3 shows string 1634. Reordering the strings would give stored modes the
// wrong names. The mode list's control id is also 1631, but control and string numbers are
// separate.
inline constexpr UINT kEncoderModes = 1631;      // eight entries: ISO1 .. 7 bit
// Indexed by the stored density, 0 or 1, giving 1640 and 1641.
inline constexpr UINT kEncoderDensities = 1640;  // 75 bpi, 210 bpi
inline constexpr UINT kModelFirmware = 2000;
inline constexpr UINT kEncoderSettings = 2003;
inline constexpr UINT kTools = 2004;
inline constexpr UINT kPrinterParametersCard = 2059;
inline constexpr UINT kEncoderParametersCard = 2060;
inline constexpr UINT kOffsetWarning = 2063;
inline constexpr UINT kCleaningWarning = 2065;
inline constexpr UINT kStandardCard = 2066;
inline constexpr UINT kCardInFeeder = 2067;
inline constexpr UINT kAbout = 2069;
inline constexpr UINT kInvalidTrackCharacter = 2070;
inline constexpr UINT kTrackTooLong = 2071;
inline constexpr UINT kOffsetTooLarge = 2072;
inline constexpr UINT kPrinterOnlyCleaning = 2075;
inline constexpr UINT kNoDataToEncode = 2077;
inline constexpr UINT kFirmwareDownload = 2078;
inline constexpr UINT kDeviceInformation = 2106;
// Holds a bare file name; the About dialog puts the driver's folder in front of it.
inline constexpr UINT kLogoFile = 2107;
inline constexpr UINT kSentinelTooLong = 2108;
inline constexpr UINT kNoResponse = 2109;
inline constexpr UINT kFirmwareDone = 2079;
inline constexpr UINT kUpdatingMemory = 2080;
inline constexpr UINT kFirmwareDownloading = 2081;
inline constexpr UINT kFirmwareFailed = 2086;
inline constexpr UINT kErrorOpeningFile = 2087;
inline constexpr UINT kNoFileSize = 2088;
inline constexpr UINT kErrorReadingFile = 2089;
inline constexpr UINT kWrongFirmware = 2099;
inline constexpr UINT kPathTooLong = 2110;
inline constexpr UINT kNoMemory = 2112;
inline constexpr UINT kSendingFile = 2113;
inline constexpr UINT kFileSent = 2114;
inline constexpr UINT kFileNotSent = 2115;
inline constexpr UINT kErrorWritingPrinter = 2116;
inline constexpr UINT kCommandLineTooLong = 2117;
inline constexpr UINT kStatusLabel = 2118;
inline constexpr UINT kWaitForReset = 2133;

// Sheet items and options, in the order of the page.
inline constexpr UINT kPaperOutput = 2420;
inline constexpr UINT kOrientation = 2421;
inline constexpr UINT kPortrait = 2422;
inline constexpr UINT kLandscape = 2423;
inline constexpr UINT kRotation = 2424;
// Covers 2425 to 2428, and 2429 is already the next item's name, so a fifth rotation text does not
// fit here.
inline constexpr UINT kRotationNone = 2425;  // then Front, Back, Front & Back
inline constexpr UINT kColorAdjustment = 2429;
inline constexpr UINT kRibbon = 2430;
inline constexpr UINT kRibbonInfo = 2431;
inline constexpr UINT kBothSides = 2432;
inline constexpr UINT kNo = 2433;
inline constexpr UINT kYes = 2434;
inline constexpr UINT kFrontAndBack = 2435;
inline constexpr UINT kMonoConversion = 2436;
// Covers 2437 to 2439, right up to kBlackPanel at 2440.
inline constexpr UINT kDiffusion = 2437;  // then Halftone Regular, Barcode
inline constexpr UINT kBlackPanel = 2440;
// Covers 2441 to 2444; kBlackBitmap follows at 2445 without a gap.
inline constexpr UINT kDoNotUse = 2441;  // then Use Always, Text Only, Except in Color Picture
inline constexpr UINT kBlackBitmap = 2445;
inline constexpr UINT kOff = 2446;
inline constexpr UINT kOn = 2447;
inline constexpr UINT kFrontOverlay = 2448;
inline constexpr UINT kBackOverlay = 2449;
inline constexpr UINT kHologramVarnish = 2450;
inline constexpr UINT kHeadSettings = 2451;
inline constexpr UINT kPrintingMode = 2452;
// Covers 2453 to 2455; kCopies takes the next number.
inline constexpr UINT kPrint = 2453;  // then Encode Only, Print and Encode on same side
inline constexpr UINT kCopies = 2456;
// Covers 2460 to 2469, so an eleventh entry would run into kMonoKinds.
inline constexpr UINT kManualRibbons = 2460;  // ten entries
// Covers 2470 to 2473; the next number named here is 2480.
inline constexpr UINT kMonoKinds = 2470;      // four entries
inline constexpr UINT kBitmapPathTooLong = 2480;
inline constexpr UINT kTooManyHologramCopies = 2481;

}  // namespace cardprops::text
