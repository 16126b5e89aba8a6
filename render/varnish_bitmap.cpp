#include "render/varnish_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/printer_commands.h"
#include "render/image_encoders.h"
#include "render/mono_conversion.h"
#include "render/platform_seams.h"
#include "render/scan_order.h"
#include "render/stream_writer.h"

namespace render {
namespace {

// Dots [lo, hi) of the source that fall on destination dot i; at least one.
void SourceSpan(std::int64_t i, std::int64_t source, std::int64_t destination, std::int64_t* lo, std::int64_t* hi) {
  *lo = i * source / destination;
  *hi = std::max(*lo + 1, (i + 1) * source / destination);
}

// Whether any dot of [lo, hi) of a row is black, whole bytes at a time between the partial ends.
bool AnyBlackDot(const BYTE* bits, std::int64_t lo, std::int64_t hi) {
  for (; lo < hi && (lo & 7) != 0; ++lo)
    if ((bits[lo >> 3] & (0x80 >> (lo & 7))) == 0) return true;
  for (; hi - lo >= 8; lo += 8)
    if (bits[lo >> 3] != 0xFF) return true;
  for (; lo < hi; ++lo)
    if ((bits[lo >> 3] & (0x80 >> (lo & 7))) == 0) return true;
  return false;
}

}  // namespace

// Each source row is read once, and only over the spans of card dots not yet black; card rows that fall on
// the same source rows are copied. So the cost is the card's plus one pass over the file, whatever its shape.
std::vector<BYTE> ScaleToCard(const OneBitPicture& p) {
  std::vector<BYTE> card(static_cast<std::size_t>(kCardRowBytes) * kCardHeight, 0xFF);
  std::int64_t xLo[kCardWidth], xHi[kCardWidth];
  for (int x = 0; x < kCardWidth; ++x) SourceSpan(x, p.width, kCardWidth, &xLo[x], &xHi[x]);
  std::int64_t previousLo = -1;
  for (int y = 0; y < kCardHeight; ++y) {
    std::int64_t yLo, yHi;
    SourceSpan(y, p.height, kCardHeight, &yLo, &yHi);
    BYTE* out = card.data() + static_cast<std::size_t>(y) * kCardRowBytes;
    if (yLo == previousLo) {
      std::copy(out - kCardRowBytes, out, out);
      continue;
    }
    previousLo = yLo;
    for (std::int64_t sy = yLo; sy < yHi; ++sy) {
      const std::int64_t row = p.topDown ? sy : p.height - 1 - sy;
      const BYTE* bits = p.bits + static_cast<std::size_t>(row) * p.stride;
      for (int x = 0; x < kCardWidth; ++x) {
        const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
        if ((out[x >> 3] & mask) != 0 && AnyBlackDot(bits, xLo[x], xHi[x])) out[x >> 3] &= static_cast<BYTE>(~mask);
      }
    }
  }
  return card;
}

namespace {

// Encodes the varnish image of a card picture into outputBuffer (format 12, or 10 for
// uncompressedData), with its closing CR. Mirrored sends the card turned by 180 degrees.
bool EncodeVarnishImage(CardPdev& p, const std::vector<BYTE>& card, bool mirrored) {
  if (!p.outputBuffer || card.size() < static_cast<std::size_t>(kCardRowBytes) * kCardHeight) return false;
  const RleScratch scratch = AllocateRleScratch();
  if (!scratch) return false;
  const bool rle12 = !p.settings.uncompressedData;
  RleState rle{};
  OutputSink out{p.outputBuffer, kOutputBufferSize, 0};
  // Lines as a landscape black image: not mirrored line k is card column 1023 - k from the top down,
  // mirrored it is column k from the bottom up.
  const MonoSide side{const_cast<BYTE*>(card.data()), kCardRowBytes, kCardWidth, kCardHeight};
  BYTE line[kMonoLineBytes];
  for (int k = 0; k < kImageLines; ++k) {
    MonoLine(side, true, mirrored, k, line);
    EncodeMonoBytes(rle, scratch.get(), out, rle12, line, kMonoLineBytes);
  }
  FlushMono(rle, scratch.get(), out, rle12);
  AppendRaw(out, card::kCr);
  p.rleLast = rle.last;
  p.rleCount = rle.count;
  p.rleState = rle.state;
  p.rlePos = rle.pos;
  p.rleMark = rle.mark;
  p.outputLength = static_cast<LONG>(out.length);
  return true;
}

}  // namespace

void OutputVarnishBitmap(CardPdev& p, const card::OverlayArea& area) {
  // The record's path may fill its field without a terminator.
  WCHAR path[card::kBitmapPathChars + 1] = {};
  std::copy(std::begin(area.bitmapPath), std::end(area.bitmapPath), path);
  if (path[0] == 0 || !Seams().readFile) return;
  bool encoded = false;
  {
    ImageLockScope lock;
    std::vector<BYTE> file;
    OneBitPicture picture{};
    // A file that cannot be read and one that is not a one-bit bitmap are treated alike.
    if (Seams().readFile(path, kMaxBitmapFileBytes, &file) && ParseOneBitBitmap(file.data(), file.size(), &picture))
      encoded = EncodeVarnishImage(p, ScaleToCard(picture), area.rotate180 != 0);
  }
  if (!encoded) return;
  WriteDirect(p, card::cmd::OverlayImageHeader(p.settings.uncompressedData ? kFormatMonoRaw : kFormatMonoRle));
  WriteOutputBuffer(p);
}

}  // namespace render
