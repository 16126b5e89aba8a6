/*
 * Feeds the driver from memory and records what it would print. The fakes reach one static
 * Captured, shared by all fixtures, which a new JobFixture empties; so tests keep one fixture
 * alive at a time. The constructor puts the fakes in before it builds a zeroed record and two
 * all-white surfaces; tests then draw on these and compare the stream with the expected blocks.
 */
#include "job_fixture.h"

#include <cstdio>

namespace render_test {

Captured& Platform() {
  static Captured captured;
  return captured;
}

namespace {

BOOL CaptureWrite(HANDLE, LPVOID bytes, DWORD count, LPDWORD written) {
  Captured& c = Platform();
  if (c.failNextWrites > 0) {
    // Each failed call uses up one failure: a count of 2 fails two calls and lets the third
    // through.
    --c.failNextWrites;
    *written = 0;
    return FALSE;
  }
  // The count is needed because image data holds zero bytes.
  c.stream.append(static_cast<const char*>(bytes), count);
  *written = count;
  return TRUE;
}

render::RibbonInfo CaptureRibbon() {
  ++Platform().ribbonReads;
  return Platform().ribbon;
}

void CaptureError(DWORD error) { Platform().lastError = error; }

}  // namespace

void InstallFakePlatform() {
  render::PlatformSeams& seams = render::Seams();
  seams.writePrinter = CaptureWrite;
  seams.readRibbon = CaptureRibbon;
  seams.enterImageLock = nullptr;
  seams.leaveImageLock = nullptr;
  seams.setLastError = CaptureError;
  seams.allocateZeroed = nullptr;
}

JobFixture::JobFixture(bool portrait) {
  InstallFakePlatform();
  // Resets before the ribbon is set, which it would otherwise wipe.
  Platform() = Captured{};
  Platform().ribbon = TwoSidedYmcko();
  render::SetRandomState(1);
  pdev_ = static_cast<render::CardPdev*>(std::calloc(1, sizeof(render::CardPdev)));
  for (char*& slot : pdev_->commandSlots) slot = static_cast<char*>(std::calloc(1, render::kCommandSlotSize));
  pdev_->replayBuffer = static_cast<char*>(std::calloc(1, render::kReplayBufferSize));
  pdev_->replayCapacity = render::kReplayBufferSize;
  pdev_->devmode.dmSize = 212;
  pdev_->devmode.dmOrientation = portrait ? 1 : 2;
  pdev_->devmode.dmCopies = 1;
  pdev_->settings.signature = card::kSettingsSignature;
  const int w = render::SurfaceWidth(portrait), h = render::SurfaceHeight(portrait);
  color_.assign(static_cast<std::size_t>(w) * 3 * h, 0xFF);
  black_.assign(static_cast<std::size_t>(w) / 8 * h, 0xFF);
  canvas_ = {color_.data(), w * 3, black_.data(), w / 8, w, h};
}

JobFixture::~JobFixture() {
  for (char* slot : pdev_->commandSlots) std::free(slot);
  std::free(pdev_->replayBuffer);
  // Still null if no document allocated it, which free accepts.
  std::free(pdev_->outputBuffer);
  std::free(pdev_);
}

void JobFixture::SetColor(int x, int y, BYTE b, BYTE g, BYTE r) {
  BYTE* p = color_.data() + static_cast<std::size_t>(y) * canvas_.colorDelta + x * 3;
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

void JobFixture::SetBlack(int x, int y) {
  // A cleared bit is black, highest bit leftmost: x = 1023 clears 0x01 in byte 127 of the row.
  black_[static_cast<std::size_t>(y) * canvas_.blackDelta + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
}

void JobFixture::FillColor(BYTE b, BYTE g, BYTE r) {
  for (int y = 0; y < canvas_.height; ++y)
    for (int x = 0; x < canvas_.width; ++x) SetColor(x, y, b, g, r);
}

render::RibbonInfo TwoSidedYmcko() { return {2, "Tessel 5600 V1.07 0iD"}; }

void UseExampleSettings(card::CardSettings& s) {
  s.head = card::HeadSettings{3, 3, 5, 4, 7, 7, 5, 5, 5, 5, 5};
  s.frontOverlay.type = card::kOverlayFull;
  s.backOverlay.type = card::kOverlayFull;
  s.blackPanel = card::kBlackPanelTextOnly;
  s.monoConversion = card::kMonoEnhanced;
}

std::string Show(const std::string& bytes) {
  std::string out;
  std::size_t binary = 0;
  auto flush = [&] {
    if (binary) out.append("<").append(std::to_string(binary)).append(" bytes>");
    binary = 0;
  };
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      flush();
      out += "\\e";
    } else if (c == '\r') {
      flush();
      // After one unprintable byte, printable ones count as data too, until an ESC or CR.
      out += "\\r";
    } else if (c >= 0x20 && c < 0x7F && binary == 0) {
      out += static_cast<char>(c);
    } else {
      ++binary;
    }
  }
  flush();
  return out;
}

// 5160 runs of 127 and one of 40 (0xA8 - 0x80) make 655360 values, 1024 x 640.
std::string WhiteDyeBlock() {
  std::string out;
  for (int i = 0; i < 5160; ++i) out += "\xFF\x01";
  out += "\xA8\x01\r";
  return out;
}

std::string CornerDotBlack12() {
  // One literal byte 0x80, then 81919 white bytes as 645 runs of 127 and one of 4.
  std::string out("\x01\x80", 2);
  // The explicit lengths keep the zero bytes, at which a plain literal would end.
  for (int i = 0; i < 645; ++i) out += std::string("\xFF\x00", 2);
  out += std::string("\x84\x00\r", 3);
  return out;
}

}  // namespace render_test
