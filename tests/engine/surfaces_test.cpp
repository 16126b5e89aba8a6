/*
 * Creates bitmaps through the engine's surface calls and checks the layout they report, the
 * requests they refuse and how long their handles live. A surface is created as a handle, locked
 * to reach its SURFOBJ, unlocked and then deleted; one test deletes before unlocking on purpose.
 * Palettes get the same treatment of create, delete and refused second delete. Refusals are
 * checked with a marker in the last error, which the failing call must replace.
 */
#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

TEST(Surfaces, TopDownColourBitmapHasBgrRowsFromTheTop) {
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{1024, 640}, 0, BMF_24BPP, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr));
  ASSERT_NE(h, nullptr);
  SURFOBJ* so = EngLockSurface(h);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->iBitmapFormat, static_cast<ULONG>(BMF_24BPP));
  // 1024 dots of three bytes make 3072, already a multiple of four, so the row needs no padding.
  EXPECT_EQ(so->lDelta, 3072);
  EXPECT_EQ(so->pvBits, so->pvScan0);
  EXPECT_EQ(so->sizlBitmap.cx, 1024);
  EXPECT_EQ(so->sizlBitmap.cy, 640);
  EXPECT_EQ(so->cjBits, 3072u * 640u);
  EXPECT_EQ(so->iType, STYPE_BITMAP);
  EXPECT_EQ(so->hsurf, h);
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(h));
}

// Rows are rounded up to 32 bits: one dot still takes 4 bytes, and 33 dots need a second word, so
// 8.
TEST(Surfaces, OneBitRowsAreWholeWords) {
  struct Case {
    LONG width;
    LONG delta;
  } cases[] = {{640, 80}, {1024, 128}, {1, 4}, {33, 8}};
  for (const Case& c : cases) {
    HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{c.width, 10}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
    ASSERT_NE(h, nullptr);
    SURFOBJ* so = EngLockSurface(h);
    EXPECT_EQ(so->lDelta, c.delta) << c.width;
    EXPECT_EQ(so->iBitmapFormat, static_cast<ULONG>(BMF_1BPP));
    EngUnlockSurface(so);
    EngDeleteSurface(h);
  }
}

TEST(Surfaces, BottomUpBitmapOverCallerMemory) {
  std::vector<BYTE> bits(12 * 3, 0);
  // Without BMF_TOPDOWN the rows run upwards in memory. Each row is 4 dots of 3 bytes, so 12
  // bytes.
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{4, 3}, 12, BMF_24BPP, 0, bits.data()));
  ASSERT_NE(h, nullptr);
  SURFOBJ* so = EngLockSurface(h);
  EXPECT_EQ(so->pvBits, bits.data());
  EXPECT_EQ(so->pvScan0, bits.data() + 24);  // the top row is the last in memory
  // A negative step leads from the top row at offset 24 down the picture to offset 0.
  EXPECT_EQ(so->lDelta, -12);
  EngUnlockSurface(so);
  EngDeleteSurface(h);
}

TEST(Surfaces, BadRequestsAreRefused) {
  // In turn: no width, a negative height, a format that is not supported and a width beyond what
  // is accepted.
  struct Case {
    SIZEL size;
    ULONG format;
  } cases[] = {{{0, 10}, BMF_24BPP}, {{10, -1}, BMF_1BPP}, {{10, 10}, BMF_8BPP}, {{100000, 10}, BMF_24BPP}};
  for (const Case& c : cases) {
    SetLastError(12345);
    EXPECT_EQ(EngCreateBitmap(c.size, 0, c.format, BMF_TOPDOWN, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // Caller memory whose rows are too short for the width.
  std::vector<BYTE> bits(100);
  // Ten dots need 30 bytes a row but 20 are given. The buffer itself is large enough, so the row
  // length is what gets refused.
  EXPECT_EQ(EngCreateBitmap(SIZEL{10, 2}, 20, BMF_24BPP, BMF_TOPDOWN, bits.data()), nullptr);
}

TEST(Surfaces, StaleHandlesAreRefused) {
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
  ASSERT_TRUE(EngDeleteSurface(h));
  SetLastError(12345);
  // A second delete has to fail with an error, which means the engine recognises a handle that is
  // no longer live.
  EXPECT_FALSE(EngDeleteSurface(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(EngLockSurface(h), nullptr);
  EXPECT_FALSE(EngAssociateSurface(h, nullptr, HOOK_BITBLT));
  EngUnlockSurface(nullptr);  // harmless
}

// Deleting ends the handle at once, so a new lock fails, but the memory stays until the lock
// already held is released. After that unlock the pointer must not be used.
TEST(Surfaces, DeletedWhileLockedStaysUsableUntilUnlocked) {
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* so = EngLockSurface(h);
  ASSERT_TRUE(EngDeleteSurface(h));
  static_cast<BYTE*>(so->pvScan0)[0] = 7;  // still valid memory
  EXPECT_EQ(EngLockSurface(h), nullptr);
  EngUnlockSurface(so);
}

TEST(Surfaces, AssociationRecordsHooks) {
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  // A made-up device handle: the test just compares it, and the engine must store it without
  // taking it for one of its own.
  HDEV fake = reinterpret_cast<HDEV>(0x1234);
  EXPECT_TRUE(EngAssociateSurface(h, fake, 0x5FB));
  SURFOBJ* so = EngLockSurface(h);
  EXPECT_EQ(so->hdev, fake);
  EXPECT_EQ(so->dhpdev, nullptr);  // not one of the engine's devices
  EngUnlockSurface(so);
  EngDeleteSurface(h);
}

TEST(Surfaces, Palettes) {
  // A BGR palette needs no colour table, so a count of zero is fine here, while an indexed palette
  // without entries is refused below.
  HPALETTE p = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(EngDeletePalette(p));
  EXPECT_FALSE(EngDeletePalette(p));
  ULONG colors[2] = {0, 0xFFFFFF};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  ASSERT_NE(indexed, nullptr);
  EXPECT_TRUE(EngDeletePalette(indexed));
  SetLastError(12345);
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace enginetest
