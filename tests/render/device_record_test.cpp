// The device record: settings intake, capabilities, carrying a document over to a new record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/device_caps.h"
#include "render/devmode_intake.h"
#include "render/pdev_lifecycle.h"

namespace {

using namespace render;

// A settings record in a buffer of exactly dmSize + extra bytes, so that a read past its end
// leaves the allocation. dm() lays the structure over the buffer, which may be shorter than the
// structure itself.
struct Record {
  explicit Record(WORD dmSize, WORD extra) : bytes(dmSize + extra, 0) {
    dm()->dmSize = dmSize;
    dm()->dmDriverExtra = extra;
    dm()->dmOrientation = 2;
  }
  DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  // memcpy writes the word at any byte offset without relying on alignment; at counts from the
  // start of the record, not from the private part.
  void PutWord(std::size_t at, WORD v) { std::memcpy(&bytes[at], &v, 2); }
  std::vector<BYTE> bytes;
};

// Owns one device record and destroys it at the end of the test, also when an assertion ends the
// test early.
struct PdevHolder {
  PdevHolder() : pdev(CreatePdev()) {}
  ~PdevHolder() { DestroyPdev(pdev); }
  CardPdev* pdev;
};

TEST(DevmodeIntake, PrivatePartBehindA212ByteDevmode) {
  Record r(212, 2224);
  r.PutWord(212, 0x5A45);
  r.PutWord(212 + 6, 8);  // ribbonType
  PdevHolder h;
  TakeDevmode(*h.pdev, r.dm());
  EXPECT_EQ(h.pdev->settings.signature, 0x5A45);
  EXPECT_EQ(h.pdev->settings.ribbonType, 8);
  EXPECT_EQ(h.pdev->devmode.dmOrientation, 2);
}

TEST(DevmodeIntake, LongerDevmodeWithSignatureAtDmSize) {
  Record r(220, 2224);
  r.PutWord(220, 0x5A45);
  r.PutWord(220 + 6, 7);
  // Both possible places hold a ribbon type, 7 behind the 220 bytes and 3 at 212, so the value
  // that arrives tells which place was read.
  r.PutWord(212 + 6, 3);
  PdevHolder h;
  TakeDevmode(*h.pdev, r.dm());
  EXPECT_EQ(h.pdev->settings.ribbonType, 7);
  EXPECT_EQ(h.pdev->devmode.dmSize, 212);
  // The size is brought back to 212 in the caller's record as well as in the stored copy.
  EXPECT_EQ(r.dm()->dmSize, 212);
}

TEST(DevmodeIntake, LongerDevmodeWithoutSignatureReadsAt212) {
  Record r(220, 2224);
  // The word at dmSize is not the signature, so the private part is taken from offset 212 although
  // dmSize says 220.
  r.PutWord(220, 0x1234);
  r.PutWord(212 + 6, 3);
  PdevHolder h;
  TakeDevmode(*h.pdev, r.dm());
  EXPECT_EQ(h.pdev->settings.ribbonType, 3);
  EXPECT_EQ(r.dm()->dmSize, 212);
}

TEST(DevmodeIntake, CopiesAtMostDmDriverExtraAndNeverPastTheRecord) {
  Record small(212, 10);
  std::memset(small.bytes.data() + 212, 0xAB, 10);
  PdevHolder h;
  TakeDevmode(*h.pdev, small.dm());
  const BYTE* s = reinterpret_cast<const BYTE*>(&h.pdev->settings);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s[i], 0xAB);
  // What the record does not supply keeps the zeros of a new device record.
  for (std::size_t i = 10; i < sizeof(card::CardSettings); ++i) ASSERT_EQ(s[i], 0) << i;

  // A public part shorter than 212 bytes with the private part read "from 212": only what exists.
  Record shortRecord(200, 20);
  // The record holds 200 + 20 = 220 bytes, so from offset 212 there are 8 bytes to copy, not the
  // 20 that dmDriverExtra announces.
  PdevHolder h2;
  TakeDevmode(*h2.pdev, shortRecord.dm());  // under AddressSanitizer this proves the bound
  EXPECT_EQ(shortRecord.dm()->dmSize, 212);

  Record huge(212, 5000);
  PdevHolder h3;
  // Here the private part is far larger than the 2224 bytes used above. No value is compared; the
  // test is that the call returns.
  TakeDevmode(*h3.pdev, huge.dm());
  SUCCEED();
}

TEST(DeviceCaps, GeometryFollowsOrientation) {
  GDIINFO portrait, landscape;
  FillGdiInfo(portrait, true);
  FillGdiInfo(landscape, false);
  EXPECT_EQ(portrait.ulHorzSize, 54u);
  EXPECT_EQ(portrait.ulVertSize, 86u);
  EXPECT_EQ(portrait.ulHorzRes, 640u);
  EXPECT_EQ(portrait.ulVertRes, 1024u);
  EXPECT_EQ(portrait.szlPhysSize.cx, 640);
  EXPECT_EQ(landscape.ulHorzSize, 86u);
  EXPECT_EQ(landscape.ulVertSize, 54u);
  EXPECT_EQ(landscape.szlPhysSize.cy, 640);
  // These values do not depend on the orientation. ulAspectXY is the diagonal of 300 by 300 dots
  // per inch, 424.26, rounded up to 425.
  for (const GDIINFO& g : {portrait, landscape}) {
    EXPECT_EQ(g.ulVersion, 0x5001u);
    EXPECT_EQ(g.ulTechnology, 2u);
    EXPECT_EQ(g.cBitsPixel, 24u);
    EXPECT_EQ(g.cPlanes, 1u);
    EXPECT_EQ(g.ulNumColors, 3u);
    EXPECT_EQ(g.ulLogPixelsX, 300u);
    EXPECT_EQ(g.ulDevicePelsDPI, 300u);
    EXPECT_EQ(g.flTextCaps, 10000u);
    EXPECT_EQ(g.ulAspectXY, 425u);
    EXPECT_EQ(g.denStyleStep, 12);
    EXPECT_EQ(g.ciDevice.RedGamma, 12500);
    EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 5000);
    EXPECT_EQ(g.ciDevice.Red.x, 0);
    EXPECT_EQ(g.ulPrimaryOrder, 4u);
    EXPECT_EQ(g.ulHTPatternSize, 17u);
    EXPECT_EQ(g.ulHTOutputFormat, 6u);
    EXPECT_EQ(g.flHTFlags, 2u);
    EXPECT_EQ(g.flRaster, 0u);
  }
  DEVINFO d;
  FillDevInfo(d, reinterpret_cast<HPALETTE>(0x1234));
  EXPECT_EQ(d.flGraphicsCaps, 0x10u);
  EXPECT_EQ(d.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(d.cFonts, 0u);
  EXPECT_EQ(d.hpalDefault, reinterpret_cast<HPALETTE>(0x1234));
}

TEST(PdevLifecycle, NewRecordIsSignedWithItsBuffers) {
  PdevHolder h;
  EXPECT_EQ(h.pdev->startSignature, kPdevSignature);
  EXPECT_EQ(h.pdev->endSignature, kPdevSignature);
  for (char* slot : h.pdev->commandSlots) ASSERT_NE(slot, nullptr);
  ASSERT_NE(h.pdev->replayBuffer, nullptr);
  EXPECT_EQ(h.pdev->outputBuffer, nullptr);
}

TEST(PdevLifecycle, ResetCarriesTheDocumentAndHandsOverTheOutputBuffer) {
  // Both records are destroyed at the end of the test, so the output buffer may belong to just one
  // of them by then.
  PdevHolder oldRecord, newRecord;
  CardPdev& from = *oldRecord.pdev;
  from.docStarted = 1;
  from.pageStarted = 1;
  from.pageCount = 3;
  from.outputBuffer = static_cast<BYTE*>(std::calloc(1, 16));
  from.outputLength = 5;
  from.rleState = 2;
  from.rlePos = 7;
  std::strcpy(from.replayBuffer, "\x1bMO\r");
  from.settings.ribbonType = 8;
  from.settings.panelPlan = 2;
  from.settings.printBothSides = 1;
  from.settings.printingMode = 2;
  from.settings.rotate180 = 1;
  // The new record starts with a different value, so the final 1 can only come from the copy.
  newRecord.pdev->settings.rotate180 = 2;
  // The pointer is kept here because the hand-over clears it in the old record.
  BYTE* buffer = from.outputBuffer;
  CarryDocumentState(from, *newRecord.pdev);
  const CardPdev& to = *newRecord.pdev;
  EXPECT_EQ(to.docStarted, 1u);
  EXPECT_EQ(to.pageStarted, 1u);
  EXPECT_EQ(to.pageCount, 3);
  EXPECT_EQ(to.outputBuffer, buffer);
  EXPECT_EQ(to.outputLength, 5);
  EXPECT_EQ(from.outputBuffer, nullptr);  // freed once, by the new record
  EXPECT_EQ(to.rleState, 2);
  EXPECT_EQ(to.rlePos, 7);
  EXPECT_STREQ(to.replayBuffer, "\x1bMO\r");
  EXPECT_EQ(to.settings.ribbonType, 8);
  EXPECT_EQ(to.settings.panelPlan, 2);
  EXPECT_EQ(to.settings.printBothSides, 1);
  EXPECT_EQ(to.settings.printingMode, 2);
  EXPECT_EQ(to.settings.rotate180, 1);
}

}  // namespace
