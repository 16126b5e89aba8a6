// The rendering device record: one per device context, created by DrvEnablePDEV.
#pragma once

#include <cstddef>

#include "common/card_settings.h"
#include "win/ddi.h"
#include "win/devmode.h"
#include "win/types.h"

namespace render {

// Fixes the memory layout of the rendering state and derives card geometry from its settings. The
// static asserts pin offsets and total size, so moving or resizing a field, or building with
// 4-byte pointers, stops compilation. The orientation test yields the flag that both surface size
// helpers take.
inline constexpr DWORD kPdevSignature = 0x44444444;
inline constexpr int kCommandSlots = 6;
inline constexpr std::size_t kCommandSlotSize = 512;
inline constexpr std::size_t kReplayBufferSize = 2048;

struct CardPdev {
  DWORD startSignature;
  DWORD docStarted;
  DWORD pageStarted;
  LONG pageCount;
  HSURF colorSurface;
  HSURF blackSurface;
  HDEV hdev;
  HANDLE hPrinter;
  HPALETTE palette;
  card::PublicDevmode devmode;
  card::CardSettings settings;
  // Sits at 2492, directly after the settings, so the fields below lie outside the span between
  // the two signatures.
  DWORD endSignature;
  WORD rlePos;
  WORD rleMark;
  BYTE* outputBuffer;
  LONG outputLength;
  BYTE rleLast;
  BYTE rleCount;
  BYTE rleState;
  // Holds only pointers, 6 x 8 = 48 bytes, which puts replayBuffer at 2520 + 48 = 2568.
  char* commandSlots[kCommandSlots];
  char* replayBuffer;
  // Size of replayBuffer: it starts at 2048 bytes and grows so the copies of a card are never cut.
  DWORD replayCapacity;
};
static_assert(offsetof(CardPdev, docStarted) == 4);
static_assert(offsetof(CardPdev, pageStarted) == 8);
static_assert(offsetof(CardPdev, pageCount) == 12);
static_assert(offsetof(CardPdev, colorSurface) == 16);
static_assert(offsetof(CardPdev, blackSurface) == 24);
static_assert(offsetof(CardPdev, hdev) == 32);
static_assert(offsetof(CardPdev, hPrinter) == 40);
static_assert(offsetof(CardPdev, palette) == 48);
static_assert(offsetof(CardPdev, devmode) == 56);
// 212 is the space devmode takes; if that structure changes size, every later offset moves.
static_assert(offsetof(CardPdev, settings) == 56 + 212);
static_assert(offsetof(CardPdev, endSignature) == 56 + 212 + 2224);
static_assert(offsetof(CardPdev, rlePos) == 2496);
static_assert(offsetof(CardPdev, rleMark) == 2498);
// rleMark ends at 2500; the pointer needs 8-byte alignment, so four padding bytes precede it.
static_assert(offsetof(CardPdev, outputBuffer) == 2504);
static_assert(offsetof(CardPdev, outputLength) == 2512);
static_assert(offsetof(CardPdev, rleLast) == 2516);
static_assert(offsetof(CardPdev, rleCount) == 2517);
static_assert(offsetof(CardPdev, rleState) == 2518);
static_assert(offsetof(CardPdev, commandSlots) == 2520);
static_assert(offsetof(CardPdev, replayBuffer) == 2568);
static_assert(offsetof(CardPdev, replayCapacity) == 2576);
// The last field ends at 2580, and alignment rounds the size up to 2584.
static_assert(sizeof(CardPdev) == 2584);

// Card geometry follows the record's orientation: portrait is dmOrientation 1, all else landscape.
inline bool IsPortrait(const card::PublicDevmode& dm) { return dm.dmOrientation == 1; }
// Pass the same flag to SurfaceHeight; mixed flags would give a square, such as 640 by 640.
inline int SurfaceWidth(bool portrait) { return portrait ? 640 : 1024; }
inline int SurfaceHeight(bool portrait) { return portrait ? 1024 : 640; }

// Any nonzero setting counts as two-sided, not just 1.
inline bool TwoSided(const CardPdev& pdev) { return pdev.settings.printBothSides != 0; }

}  // namespace render
