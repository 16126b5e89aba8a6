// A small rendering library for the engine tests: it records every call the engine makes with the
// objects it receives, and draws by punting to the engine.
#pragma once

#include <string>
#include <vector>

#include "win/ddi.h"

namespace testdriver {

inline constexpr ULONG kNoBrush = 0xDEADBEEF;
// Sequence entries beyond the table indexes.
inline constexpr ULONG kEnableDriver = 1000;
inline constexpr ULONG kDisableDriver = 1001;

struct PathPiece {
  FLONG flags = 0;
  std::vector<POINTFIX> points;
};

struct HookRecord {
  ULONG index = 0;
  BOOL result = FALSE;
  ULONG brush = kNoBrush;   // the drawing brush (stroke brush, text foreground)
  ULONG brush2 = kNoBrush;  // the fill brush, text opaque brush
  BYTE clipComplexity = 0xFF;
  RECTL clipBounds{};
  std::vector<RECTL> clipRects;
  ROP4 rop4 = 0;
  MIX mix = 0;
  ULONG mode = 0;
  FLONG lineFlags = 0;
  FLOAT_LONG lineWidth{};
  std::vector<PathPiece> path;
  FLONG pathFlags = 0;
  LONG line[4] = {};
  // Blits
  ULONG sourceFormat = 0;
  SIZEL sourceSize{};
  std::vector<ULONG> xlate;
  RECTL dest{};
  RECTL source{};
  POINTL sourcePoint{};
  // Text
  ULONG cGlyphs = 0;
  FLONG flAccel = 0;
  std::u16string chars;
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> positions;
  WCHAR firstRunLow = 0;
  std::u16string charsFromGlyphs;  // the glyph handles mapped back through the font's first run
  bool opaque = false;
  // Escapes
  ULONG escape = 0;
  std::string escapeInput;
};

struct State {
  FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS;
  ULONG format = BMF_24BPP;
  SIZEL size{200, 100};
  bool refuseStartPage = false;
  bool writePages = false;  // DrvSendPage writes "page N\n" to the printer
  bool paintClipBeforeCopy = false;  // DrvCopyBits first paints its clip region black
  std::vector<HookRecord> calls;
  std::vector<ULONG> sequence;
  HANDLE printer = nullptr;
  std::vector<BYTE> devmode;  // the first dmSize + dmDriverExtra bytes DrvEnablePDEV received
  std::u16string deviceName;
  std::u16string docName;
  DWORD jobId = 0;
  FLONG endDocFlags = 0;
  HSURF surface = nullptr;
  int pages = 0;
};

using StateFn = State* (*)();

}  // namespace testdriver
