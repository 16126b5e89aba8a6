// The display and printer driver interface: the records the graphics engine hands a driver, the
// driver's entry table, and the engine services a driver calls back. Our own declarations.
#pragma once

#include <cstddef>

#include "win/devmode.h"
#include "win/gdi.h"
#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#include <winddi.h>
#else

// ---------------------------------------------------------------------------------------------
// Handles and scalar types
// ---------------------------------------------------------------------------------------------

CARD_DECLARE_HANDLE(DHPDEV);  // the driver's device record
// The driver's own value: the engine hands it back in SURFOBJ::dhsurf without looking inside.
CARD_DECLARE_HANDLE(DHSURF);  // the driver's surface record
// Names a surface without giving access to it; EngLockSurface turns it into a SURFOBJ.
CARD_DECLARE_HANDLE(HSURF);   // an engine surface
CARD_DECLARE_HANDLE(HDEV);    // the engine's device
CARD_DECLARE_HANDLE(HSEMAPHORE);

using FIX = LONG;  // 28.4 fixed point
using PFIX = FIX*;
using LDECI4 = LONG;
using FLOATL = float;
using MIX = ULONG;   // foreground ROP2 in the low byte, background ROP2 in the next byte
using ROP4 = ULONG;  // foreground ROP3 in the low byte, background ROP3 in the next byte
using HGLYPH = ULONG;
using PFN = LONG_PTR(APIENTRY*)();

// Whole dots to sixteenths: LTOFX(3) is 48. Four bits go to the fraction, so dots outside -2^27 to
// 2^27-1 do not fit.
#define LTOFX(x) ((FIX)((x) << 4))
// Rounds down, not towards zero: 40 (2.5 dots) gives 2, but -8 (-0.5 dots) gives -1.
#define FXTOL(x) ((LONG)((x) >> 4))

// A position in sixteenths of a dot: x = 24, y = -8 is the point (1.5, -0.5).
struct POINTFIX {
  FIX x;
  FIX y;
};
using PPOINTFIX = POINTFIX*;

// Bounds in sixteenths, as PATHOBJ_vGetBounds fills them. To cover whole dots, round the left and
// top down and the right and bottom up: 24 to 40 becomes 1 to 3.
struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};
using PRECTFX = RECTFX*;

// The same 32 bits read in two ways, with no conversion: storing 1.0f in e and reading l gives
// 1065353216. The record that holds the union must say which member is valid.
union FLOAT_LONG {
  FLOATL e;
  LONG l;
};
using PFLOAT_LONG = FLOAT_LONG*;


// ---------------------------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------------------------

// iBitmapFormat
#define BMF_1BPP 1L
// Format numbers, not bit depths: 24 bits per dot is 5, so row sizes need a lookup.
#define BMF_4BPP 2L
#define BMF_8BPP 3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L
// From here on the formats are compressed, so rows cannot be reached by a fixed step.
#define BMF_4RLE 7L
#define BMF_8RLE 8L
#define BMF_JPEG 9L
#define BMF_PNG 10L

// fjBitmap / EngCreateBitmap flags
#define BMF_TOPDOWN 0x0001
// The new bitmap's memory is left uncleared, so the caller has to write every dot before relying
// on it.
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020

// iType
#define STYPE_BITMAP 0
// Plain values, with 2 left out. A device surface has no bitmap memory to go through, so check
// iType before using pvScan0.
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

// Row y starts at pvScan0 + y * lDelta in both orientations. A bottom-up bitmap of 10 rows of 300
// bytes has lDelta = -300 and pvScan0 = pvBits + 2700, which puts row 9 at pvBits itself.
struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;   // the first scan in memory (the top row of a top-down bitmap)
  PVOID pvScan0;  // the top row
  LONG lDelta;    // bytes from one row to the row below; negative for bottom-up bitmaps
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};
using PSURFOBJ = SURFOBJ*;

// Hooks a driver asks for in EngAssociateSurface.
#define HOOK_BITBLT 0x00000001
// Bits for flHooks. A driver that sets one must also supply the matching DRVFN entry, since the
// engine then sends that call to the driver rather than drawing it.
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZEACCESS 0x00004000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000
// Not the union of the bits above, which would be 0x0003FDFF: HOOK_MOVEPANNING (0x0800) and
// HOOK_SYNCHRONIZEACCESS (0x4000) are left out.
#define HOOK_FLAGS 0x0003B5FF

// ---------------------------------------------------------------------------------------------
// Palettes and colour translation
// ---------------------------------------------------------------------------------------------

#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008
#define PAL_CMYK 0x00000010

// flXlate
#define XO_TRIVIAL 0x00000001
// Allows a direct lookup in pulXlate. With XO_TRIVIAL colours pass unchanged; with neither bit,
// ask XLATEOBJ_iXlate for the colour.
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020

// Maps source colours to destination colours for a blit. cEntries bounds the table, so an index
// taken from the source bits has to stay below it.
struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;  // with XO_TABLE: source index -> device colour 0x00BBGGRR
};

// ---------------------------------------------------------------------------------------------
// Brushes, clipping, lines, paths
// ---------------------------------------------------------------------------------------------

struct BRUSHOBJ {
  // Red is in the low byte: 0x000000FF is red and 0x00FF0000 blue. Test for 0xFFFFFFFF first, or a
  // pattern brush would be painted as a colour.
  ULONG iSolidColor;  // 0x00BBGGRR, or 0xFFFFFFFF for a pattern brush
  PVOID pvRbrush;
  FLONG flColorType;
};
using PBRUSHOBJ = BRUSHOBJ*;

#define BR_DEVICE_ICM 0x01
#define BR_HOST_ICM 0x02
#define BR_CMYKCOLOR 0x04

// iDComplexity
#define DC_TRIVIAL 0
// Values to compare, not bits: DC_COMPLEX (3) would also pass a bit test for DC_RECT (1). With
// DC_RECT, rclBounds is the whole region; DC_COMPLEX needs CLIPOBJ_cEnumStart and CLIPOBJ_bEnum.
#define DC_RECT 1
#define DC_COMPLEX 3
// iFComplexity
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
// iMode
#define TC_RECTANGLES 0
#define TC_PATHOBJ 2
// CLIPOBJ_cEnumStart directions
#define CD_RIGHTDOWN 0x00000000
// Bit 0 means leftwards and bit 1 upwards, so CD_LEFTUP is 3. The order matters when a copy
// overlaps itself: source rows must be read before they are overwritten.
#define CD_LEFTDOWN 0x00000001
#define CD_RIGHTUP 0x00000002
#define CD_LEFTUP 0x00000003
#define CD_ANY 0x00000004
#define CT_RECTANGLES 0L

// The engine's clip objects always bound the call they come with: for DC_TRIVIAL too, rclBounds
// holds every dot the call can touch, and painting the clip region covers just that.
struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;  // every dot the clip region allows lies inside
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
using PCLIPOBJ = CLIPOBJ*;

// What CLIPOBJ_bEnum fills: a count and that many rectangles (right and bottom exclusive).
struct ENUMRECTS {
  ULONG c;
  // Stands for c rectangles, so sizeof(ENUMRECTS) covers just one. A buffer for 20 needs 4 + 20 *
  // 16 = 324 bytes.
  RECTL arcl[1];
};

// LINEATTRS.fl
#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008
// The JOIN and ENDCAP numbers go in iJoin and iEndCap, not in fl, and shape geometric lines;
// cosmetic lines ignore them.
#define JOIN_ROUND 0L
#define JOIN_BEVEL 1L
#define JOIN_MITER 2L
#define ENDCAP_ROUND 0L
#define ENDCAP_SQUARE 1L
#define ENDCAP_BUTT 2L

// fl must be read first, because LA_GEOMETRIC decides which union member is valid. Taking a
// geometric width of 1.0 as an integer would give a line of 1065353216 dots.
struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;  // LA_GEOMETRIC: width in device dots as a float; otherwise a cosmetic width in dots
  FLOATL eMiterLimit;
  ULONG cstyle;
  // cstyle dash and gap lengths in turn, read through the same union member as elWidth.
  PFLOAT_LONG pstyle;
  FLOAT_LONG elStyleState;
};
using PLINEATTRS = LINEATTRS*;

// PATHOBJ.fl
#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008
// PATHDATA.flags
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

// Holds no points: they come in batches from PATHOBJ_bEnum after PATHOBJ_vEnumStart. Test
// PO_BEZIERS in fl to learn whether curves are among them.
struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};
using PPATHOBJ = PATHOBJ*;

// One batch of a path. With PD_BEGINSUBPATH the first point is the start, so 4 points make 3
// lines, or with PD_BEZIERS one curve. Without it the batch continues from the last point of the
// previous one, which the reader must therefore remember. PD_CLOSEFIGURE adds a line back to the
// start that is not among the points.
struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};
using PPATHDATA = PATHDATA*;

// EngFillPath flOptions
#define FP_ALTERNATEMODE 1L
// Differs from alternate mode where outlines nest: of two nested squares drawn in the same
// direction, winding fills the inner one too, while alternate leaves it as a hole.
#define FP_WINDINGMODE 2L

// A stroke's transform; our engine strokes in device space only.
struct XFORMOBJ {
  ULONG ulReserved;
};

// Colour corrections for a halftone stretch. The gammas count in ten-thousandths, so 10000 leaves
// a colour as it is.
struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};

// Stretch modes (BLACKONWHITE ... HALFTONE) and ROP2 values (R2_*) come with win/gdi.h.

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

struct GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  // First byte of the image; the remainder runs on past the declared end, so sizeof(GLYPHBITS)
  // does not give a glyph's size.
  BYTE aj[1];
};

// Bitmap or outline of a glyph. The union carries no tag, so its user must know from the font or
// call which one it holds.
union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};

// Positions are absolute, so drawing needs no adding up of widths. hg is not a character code;
// FONTOBJ_pfdg gives the table that relates the two.
struct GLYPHPOS {
  HGLYPH hg;        // the font's glyph index
  GLYPHDEF* pgdf;   // not filled by our engine: drivers that need bits ask the engine to draw
  POINTL ptl;       // the glyph origin on the baseline, in device dots
};
using PGLYPHPOS = GLYPHPOS*;

// STROBJ.flAccel
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000

// A text run. Read pgp[0] to pgp[cGlyphs - 1] directly, or fetch the glyphs in batches with
// STROBJ_vEnumStart and STROBJ_bEnum.
struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;  // the text's background box, right and bottom exclusive
  GLYPHPOS* pgp;      // all glyphs of the run
  LPWSTR pwszOrg;     // the application's characters; with SO_GLYPHINDEX_TEXTOUT its glyph indices
};
using PSTROBJ = STROBJ*;

// FONTOBJ.flFontType
#define FO_TYPE_RASTER 0x00000001
// Kinds of font and simulations share one word, so test bits instead of comparing the whole. A
// driver that draws from the font file has to apply FO_SIM_BOLD and FO_SIM_ITALIC itself.
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000

// The font of a text call. pvConsumer is the slot for the driver's own per-font data, while
// pvProducer belongs to the font's provider and must be left alone.
struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
};
using PFONTOBJ = FONTOBJ*;

// One run of consecutive characters and their glyph handles.
struct WCRUN {
  // Character wcLow + i has the handle phg[i]. A run with wcLow = 0x41 and cGlyphs = 26 covers A
  // to Z, and C is phg[2].
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
};

// The handles are the character codes themselves, widened to 32 bits.
#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004

// The font's characters as sorted runs, which allows a binary search; a character between two runs
// has no glyph. Going from glyph to character means searching the phg arrays instead.
struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];  // cRuns runs, ascending by wcLow
};

// ---------------------------------------------------------------------------------------------
// Device capabilities
// ---------------------------------------------------------------------------------------------

struct CIECHROMA {
  // LDECI4 counts in ten-thousandths: 0.3127 is stored as 3127.
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
};

struct COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
};

// The driver fills this through pdevcaps in DrvEnablePDEV and must not write past cjCaps bytes.
// Sizes, dots and resolution have to agree: 4800 dots at 600 per inch are 8 inches, so ulHorzSize
// is 203.
struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;  // millimetres
  ULONG ulVertSize;
  ULONG ulHorzRes;  // dots
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  // The diagonal of the two values before it: 600 and 600 give about 849.
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  // Where the printable area starts on the paper, in dots; szlPhysSize is the whole sheet. Letter
  // at 600 dpi is 5100 by 6600, and with an offset of 150 on both axes and equal far margins, 4800
  // by 6300 remain for ulHorzRes and ulVertRes.
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};

// ulTechnology
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4

// ulPrimaryOrder
#define PRIMARY_ORDER_ABC 0
#define PRIMARY_ORDER_ACB 1
#define PRIMARY_ORDER_BAC 2
#define PRIMARY_ORDER_BCA 3
#define PRIMARY_ORDER_CBA 4
#define PRIMARY_ORDER_CAB 5

// ulHTOutputFormat
#define HT_FORMAT_1BPP 0
// Not the BMF_ numbering, though 4BPP is 2 in both: 8 bits is 4 here and 3 there, so a BMF_ value
// put in ulHTOutputFormat can select another depth.
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7

// flHTFlags
#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
// For devices that mix light, as RGB surfaces do; without it the primaries are taken as inks.
#define HT_FLAG_ADDITIVE_PRIMS 0x00000004
#define HT_FLAG_OUTPUT_CMY 0x00000100

// flGraphicsCaps
#define GCAPS_BEZIERS 0x00000001
// Tells the engine what the driver's drawing functions can take as it stands, so a bit set here is
// a promise those functions must keep.
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400

// Second record that DrvEnablePDEV fills, limited by cjDevInfo. hpalDefault comes from
// EngCreatePalette and stays the driver's to delete when the device is disabled. iDitherFormat
// takes a BMF_ number.
struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};

// ---------------------------------------------------------------------------------------------
// The driver's entry table
// ---------------------------------------------------------------------------------------------

#define DDI_DRIVER_VERSION_NT4 0x00020000
// The numbers rise with the interface, so versions can be compared with < and >=.
#define DDI_DRIVER_VERSION_SP3 0x00020003
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DDI_DRIVER_VERSION_NT5_01 0x00030100

#define DRVQUERY_USERMODE 1

// A pair in the driver's table. iFunc identifies the function, so entries may come in whatever
// order and unsupported ones are left out.
struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};

// Filled by DrvEnableDriver. The engine keeps using the table at pdrvfn after that call, so it
// must not live on the stack.
struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};

// The numbers are fixed by the binary interface, gaps included, so they must not be renumbered. A
// print job runs EnablePDEV, CompletePDEV, EnableSurface, StartDoc, then StartPage and SendPage
// for each page, then EndDoc, DisableSurface and DisablePDEV.
#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvAssertMode 5L
#define INDEX_DrvOffset 6L
// Comes when an application changes settings within a document: the driver carries what must
// survive from the old device record to the new one before the old is disabled.
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvCreateDeviceBitmap 10L
#define INDEX_DrvDeleteDeviceBitmap 11L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvDitherColor 13L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvPaint 17L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvSetPalette 22L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvDrawEscape 25L
#define INDEX_DrvQueryFont 26L
#define INDEX_DrvQueryFontTree 27L
#define INDEX_DrvQueryFontData 28L
#define INDEX_DrvSetPointerShape 29L
#define INDEX_DrvMovePointer 30L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvGetGlyphMode 37L
#define INDEX_DrvSynchronize 38L
#define INDEX_DrvSaveScreenBits 40L
#define INDEX_DrvGetModes 41L
#define INDEX_DrvFree 42L
#define INDEX_DrvDestroyFont 43L
#define INDEX_DrvQueryFontCaps 44L
#define INDEX_DrvLoadFontFile 45L
#define INDEX_DrvUnloadFontFile 46L
#define INDEX_DrvFontManagement 47L
#define INDEX_DrvQueryTrueTypeTable 48L
#define INDEX_DrvQueryTrueTypeOutline 49L
#define INDEX_DrvGetTrueTypeFile 50L
#define INDEX_DrvQueryFontFile 51L
#define INDEX_DrvMovePanning 52L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_DrvQuerySpoolType 62L
#define INDEX_DrvGradientFill 68L
#define INDEX_DrvStretchBltROP 69L
#define INDEX_DrvPlgBlt 70L
#define INDEX_DrvAlphaBlend 71L
#define INDEX_DrvTransparentBlt 74L
#define INDEX_LAST 93L  // the count the platform declares for the versions built for

// Table entries to and from the typed functions; the detour through void (*)() keeps compilers from
// warning about the deliberate cast between function types.
template <class Fn>
inline PFN AsPfn(Fn fn) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(fn));
}
// Fn cannot be deduced and is written out, as in FromPfn<PFN_DrvTextOut>(entry.pfn). Nothing
// checks it against iFunc, and calling through the wrong type is undefined. A null entry stays
// null, so test for it before the call.
template <class Fn>
inline Fn FromPfn(PFN pfn) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(pfn));
}

// DrvEndDoc fl
#define ED_ABORTDOC 0x00000001

// DrvEscape / ExtEscape numbers
#define QUERYESCSUPPORT 8
// Raw printer data: the input starts with a 16-bit byte count, and the data follows it.
#define PASSTHROUGH 19

// The driver's functions, as the engine calls them through the table.
using PFN_DrvEnableDriver = BOOL(APIENTRY*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvQueryDriverInfo = BOOL(APIENTRY*)(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
using PFN_DrvDisableDriver = void(APIENTRY*)();
using PFN_DrvEnablePDEV = DHPDEV(APIENTRY*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                            ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                            LPWSTR pwszDeviceName, HANDLE hDriver);
using PFN_DrvCompletePDEV = void(APIENTRY*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvResetPDEV = BOOL(APIENTRY*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvDisablePDEV = void(APIENTRY*)(DHPDEV dhpdev);
using PFN_DrvEnableSurface = HSURF(APIENTRY*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void(APIENTRY*)(DHPDEV dhpdev);
using PFN_DrvStrokePath = BOOL(APIENTRY*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                          POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
using PFN_DrvFillPath = BOOL(APIENTRY*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                        MIX mix, FLONG flOptions);
using PFN_DrvStrokeAndFillPath = BOOL(APIENTRY*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                                 BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                                 POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
using PFN_DrvLineTo = BOOL(APIENTRY*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                                      RECTL* prclBounds, MIX mix);
using PFN_DrvPaint = BOOL(APIENTRY*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
using PFN_DrvBitBlt = BOOL(APIENTRY*)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                      XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask,
                                      BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
using PFN_DrvCopyBits = BOOL(APIENTRY*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                        RECTL* prclDest, POINTL* pptlSrc);
using PFN_DrvStretchBlt = BOOL(APIENTRY*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                          XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                          RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
using PFN_DrvTextOut = BOOL(APIENTRY*)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                       RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                       MIX mix);
using PFN_DrvEscape = ULONG(APIENTRY*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
using PFN_DrvStartDoc = BOOL(APIENTRY*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL(APIENTRY*)(SURFOBJ* pso, FLONG fl);
using PFN_DrvStartPage = BOOL(APIENTRY*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL(APIENTRY*)(SURFOBJ* pso);

// ---------------------------------------------------------------------------------------------
// Engine services (libplatform_engine.so)
// ---------------------------------------------------------------------------------------------

extern "C" {
// Surfaces. A null pvBits makes the engine allocate rows of lWidth bytes (rounded to 4-byte rows
// when lWidth is 0 or too small). Returns null with the last error set on failure.
PLATFORM_API HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Ties a surface to its device and hooks. It needs the HDEV that DrvCompletePDEV delivers, so a
// driver saves that handle for DrvEnableSurface.
PLATFORM_API BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
PLATFORM_API BOOL APIENTRY EngDeleteSurface(HSURF hsurf);
// The SURFOBJ is valid until the matching EngUnlockSurface. Check for null, and unlock before
// deleting the surface.
PLATFORM_API SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf);
PLATFORM_API void APIENTRY EngUnlockSurface(SURFOBJ* pso);

// iMode decides which arguments count: PAL_INDEXED reads cColors entries from pulColors,
// PAL_BITFIELDS takes the three colour masks.
PLATFORM_API HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                                                FLONG flGreen, FLONG flBlue);
PLATFORM_API BOOL APIENTRY EngDeletePalette(HPALETTE hpal);

// Drawing, each with the same arguments as the driver hook it stands in for.
PLATFORM_API BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                         POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
PLATFORM_API BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                       MIX mix, FLONG flOptions);
PLATFORM_API BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                                BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                                POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
// The end point x2, y2 is not drawn, so joined lines do not touch their shared dot twice, which
// would show with an XOR mix.
PLATFORM_API BOOL APIENTRY EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                                     RECTL* prclBounds, MIX mix);
// Fills the clip region with the brush. mix holds two ROP2 codes: plain copying (R2_COPYPEN, 13)
// is 0x0D0D.
PLATFORM_API BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
// Where the mask is 1 the low byte of rop4 applies, where it is 0 the high byte: 0xAACC copies the
// source through the mask and leaves other dots alone. 0xCCCC is a plain copy. pptlSrc matches the
// top left corner of prclTrg.
PLATFORM_API BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                     XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask,
                                     BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
// The same as a blit with rop4 0xCCCC, without mask or brush.
PLATFORM_API BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                       RECTL* prclDest, POINTL* pptlSrc);
// Takes a source rectangle rather than a point, since the two sizes give the scale. The target's
// corners may be swapped, which asks for a mirrored picture, so order them before computing a
// width.
PLATFORM_API BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                         XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                         RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
// The opaque rectangle is painted before the glyphs, or it would cover them; a null prclOpaque
// leaves the background as it is.
PLATFORM_API BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                      RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                      MIX mix);

// Objects the engine hands to drivers.
PLATFORM_API FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo);
// Sets the direction and restarts the enumeration, so call it before the CLIPOBJ_bEnum loop.
PLATFORM_API ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection,
                                               ULONG cLimit);
// Fills an ENUMRECTS of at most cj bytes. TRUE means more follow, so the last batch arrives with
// FALSE and must still be used: 50 rectangles through a 324-byte buffer come as 20, 20 and 10.
PLATFORM_API BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv);
PLATFORM_API void APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo);
// Also returns FALSE together with the last batch, so handle ppd before testing the result.
PLATFORM_API BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
PLATFORM_API void APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx);
PLATFORM_API void APIENTRY STROBJ_vEnumStart(STROBJ* pstro);
PLATFORM_API BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
// Translates one colour at a time; for whole bitmaps the XO_TABLE lookup avoids a call per dot.
PLATFORM_API ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
}
#endif  // _WIN32

// These checks also run against the system's own header on Windows, so both sets of records must
// agree byte for byte.
static_assert(sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16 && sizeof(FLOAT_LONG) == 4);
// With 8-byte pointers the four handles take 32 bytes; the size and cjBits reach 44, and padding
// puts pvBits at 48.
static_assert(offsetof(SURFOBJ, sizlBitmap) == 4 * sizeof(void*));
static_assert(offsetof(SURFOBJ, pvBits) == 4 * sizeof(void*) + 16);
static_assert(offsetof(SURFOBJ, lDelta) == 6 * sizeof(void*) + 16);
static_assert(offsetof(SURFOBJ, iBitmapFormat) == 6 * sizeof(void*) + 24);
static_assert(offsetof(SURFOBJ, fjBitmap) == 6 * sizeof(void*) + 30);
static_assert(offsetof(XLATEOBJ, cEntries) == 12 && offsetof(XLATEOBJ, pulXlate) == 16);
static_assert(offsetof(BRUSHOBJ, pvRbrush) == 8 && sizeof(BRUSHOBJ) == 24);
static_assert(offsetof(CLIPOBJ, rclBounds) == 4 && offsetof(CLIPOBJ, iDComplexity) == 20 && sizeof(CLIPOBJ) == 24);
// Six 4-byte members put pstyle at 24; elStyleState ends at 36, and the record is padded to 40.
static_assert(offsetof(LINEATTRS, pstyle) == 24 && sizeof(LINEATTRS) == 40);
static_assert(offsetof(PATHDATA, pptfx) == 8);
static_assert(sizeof(COLORADJUSTMENT) == 24);
static_assert(offsetof(GLYPHPOS, pgdf) == 8 && offsetof(GLYPHPOS, ptl) == 16 && sizeof(GLYPHPOS) == 24);
// rclBkGround ends at 28, so four bytes of padding precede pgp.
static_assert(offsetof(STROBJ, rclBkGround) == 12 && offsetof(STROBJ, pgp) == 32 && offsetof(STROBJ, pwszOrg) == 40);
static_assert(offsetof(FONTOBJ, iTTUniq) == 16 && offsetof(FONTOBJ, sizLogResPpi) == 32 &&
              offsetof(FONTOBJ, pvConsumer) == 48);
static_assert(offsetof(WCRUN, phg) == 8 && sizeof(WCRUN) == 16);
static_assert(offsetof(FD_GLYPHSET, awcrun) == 16);
static_assert(sizeof(CIECHROMA) == 12 && sizeof(COLORINFO) == 120);
// Seven chromaticities of 12 bytes put the gammas at 84, and three gammas put the dye values at
// 96.
static_assert(offsetof(COLORINFO, RedGamma) == 84 && offsetof(COLORINFO, MagentaInCyanDye) == 96 &&
              offsetof(COLORINFO, MagentaInYellowDye) == 116);
static_assert(offsetof(GDIINFO, ulTechnology) == 4);
static_assert(offsetof(GDIINFO, ulHorzSize) == 8);
static_assert(offsetof(GDIINFO, ulVertSize) == 12);
static_assert(offsetof(GDIINFO, ulHorzRes) == 16);
static_assert(offsetof(GDIINFO, ulVertRes) == 20);
static_assert(offsetof(GDIINFO, cBitsPixel) == 24);
static_assert(offsetof(GDIINFO, cPlanes) == 28);
static_assert(offsetof(GDIINFO, ulNumColors) == 32);
static_assert(offsetof(GDIINFO, flRaster) == 36);
static_assert(offsetof(GDIINFO, ulLogPixelsX) == 40);
static_assert(offsetof(GDIINFO, ulLogPixelsY) == 44);
static_assert(offsetof(GDIINFO, flTextCaps) == 48);
static_assert(offsetof(GDIINFO, ulAspectX) == 64);
static_assert(offsetof(GDIINFO, ulAspectY) == 68);
static_assert(offsetof(GDIINFO, ulAspectXY) == 72);
static_assert(offsetof(GDIINFO, xStyleStep) == 76);
static_assert(offsetof(GDIINFO, yStyleStep) == 80);
static_assert(offsetof(GDIINFO, denStyleStep) == 84);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88);
static_assert(offsetof(GDIINFO, szlPhysSize) == 96);
static_assert(offsetof(GDIINFO, ulNumPalReg) == 104);
static_assert(offsetof(GDIINFO, ciDevice) == 108);
// ciDevice starts at 108 and takes 120 bytes, so a change to COLORINFO moves everything from here
// on.
static_assert(offsetof(GDIINFO, ulDevicePelsDPI) == 228);
static_assert(offsetof(GDIINFO, ulPrimaryOrder) == 232);
static_assert(offsetof(GDIINFO, ulHTPatternSize) == 236);
static_assert(offsetof(GDIINFO, ulHTOutputFormat) == 240);
static_assert(offsetof(GDIINFO, flHTFlags) == 244);
static_assert(offsetof(GDIINFO, ulVRefresh) == 248);
static_assert(offsetof(GDIINFO, cxHTPat) == 272);
// The three pattern pointers fill 280 to 304. They are the pointers in this record, so it is here
// that a 32-bit layout would part from this one.
static_assert(offsetof(GDIINFO, pHTPatA) == 280);
static_assert(offsetof(GDIINFO, flShadeBlend) == 304);
static_assert(offsetof(GDIINFO, ulPhysicalPixelGamma) == 312);
static_assert(sizeof(GDIINFO) == 320);
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4);
// A LOGFONTW takes 92 bytes, which gives 4, 96 and 188 for the fonts and 280 for cFonts.
static_assert(offsetof(DEVINFO, lfAnsiVarFont) == 96);
static_assert(offsetof(DEVINFO, lfAnsiFixFont) == 188);
static_assert(offsetof(DEVINFO, cFonts) == 280);
static_assert(offsetof(DEVINFO, iDitherFormat) == 284);
static_assert(offsetof(DEVINFO, cxDither) == 288);
static_assert(offsetof(DEVINFO, cyDither) == 290);
static_assert(offsetof(DEVINFO, hpalDefault) == 296);
static_assert(offsetof(DEVINFO, flGraphicsCaps2) == 304);
static_assert(sizeof(DEVINFO) == 312);
static_assert(offsetof(DRVFN, pfn) == 8 && sizeof(DRVFN) == 16);
static_assert(offsetof(DRVENABLEDATA, pdrvfn) == 8 && sizeof(DRVENABLEDATA) == 16);
