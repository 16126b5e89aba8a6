/*
 * Turns one-bit image bytes into groups: a count of 1 to 31 followed by that many literal bytes,
 * or 0x80 plus a count of 2 to 127 followed by the repeated byte. A small state machine holds back
 * the latest byte until the next one shows whether it repeats, and collects groups in the scratch,
 * from which they move to the sink. The state lasts between calls, so data may arrive in pieces,
 * and FlushMono must close it. The raw form skips state and scratch; both forms double
 * kDoubledByte.
 */
#include "common/mono_rle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace card {
namespace {

constexpr BYTE kEmpty = kRleEmpty;
constexpr BYTE kPending = kRlePending;
constexpr BYTE kRun = kRleRun;
constexpr BYTE kLiteral = kRleLiteral;
constexpr BYTE kMaxRun = kRleMaxRun;
constexpr BYTE kMaxLiteral = kRleMaxLiteral;

inline void PutMonoWire(OutputSink& out, BYTE b) {
  PutByte(out, b);
  if (b == kDoubledByte) PutByte(out, b);
}

void MoveScratch(const RleState& rle, const BYTE* scratch, OutputSink& out) {
  const WORD n = rle.pos;
  // Room for the worst case, every byte doubled, is checked once and the loop then runs unchecked;
  // otherwise PutByte tests each byte. Group counts are 1..31 or 0x82..0xFF, so only data bytes
  // can equal 0x5B.
  if (out.length + 2u * n <= out.capacity) {
    BYTE* o = out.data + out.length;
    for (WORD i = 0; i < n; ++i) {
      *o++ = scratch[i];
      if (scratch[i] == kDoubledByte) *o++ = kDoubledByte;
    }
    out.length = static_cast<std::size_t>(o - out.data);
    return;
  }
  for (WORD i = 0; i < n; ++i) PutMonoWire(out, scratch[i]);
}

}  // namespace

std::size_t LeadingSame(const BYTE* bytes, std::size_t count, BYTE value, bool vector) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if (vector) {
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    for (; i + 16 <= count; i += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, v))) & 0xFFFFu;
      if (differ) return i + static_cast<std::size_t>(__builtin_ctz(differ));
    }
  }
#else
  (void)vector;
#endif
  // All eight bytes are alike, so the comparison does not depend on byte order.
  const std::uint64_t eight = 0x0101010101010101ull * value;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    if (word != eight) break;
  }
  while (i < count && bytes[i] == value) ++i;
  return i;
}

void EncodeMonoByte(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12, BYTE v) {
  EncodeMonoBytes(rle, scratch, out, rle12, &v, 1);
}

void EncodeMonoBytes(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12, const BYTE* bytes,
                     std::size_t count) {
  if (!rle12) {
    for (std::size_t i = 0; i < count; ++i) PutMonoWire(out, bytes[i]);
    return;
  }
  // The state lives in locals while the bytes go by; the scratch would otherwise alias it.
  RleState r = rle;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE v = bytes[i];
    switch (r.state) {
      case kEmpty:
        r.last = v;
        r.count = 0;
        r.mark = r.pos;
        r.state = kPending;
        break;
      case kPending:
        if (v == r.last) {
          r.count = 2;
          r.state = kRun;
        } else {
          r.mark = r.pos;
          // The count already includes v, which is held in last and not yet written. A B B gives 2
          // A here, then becomes 1 A followed by the run 0x82 B.
          scratch[r.mark] = 2;
          scratch[r.mark + 1] = r.last;
          r.pos += 2;
          r.last = v;
          r.state = kLiteral;
        }
        break;
      case kLiteral:
        if (v == r.last) {
          --scratch[r.mark];  // the pending byte starts a run instead
          r.count = 2;
          r.state = kRun;
        } else {
          scratch[r.pos++] = r.last;
          const BYTE literals = ++scratch[r.mark];
          r.last = v;
          // The count includes v, so it is written at once and the group closes with nothing held
          // back.
          if (literals == kMaxLiteral) {
            scratch[r.pos++] = v;
            MoveScratch(r, scratch, out);
            r.pos = 0;
            r.mark = 0;
            r.count = 0;
            r.state = kEmpty;
          }
        }
        break;
      default:  // kRun
        if (v == r.last) {
          // A run takes every equal byte that follows at once, up to its longest (most of a side is
          // white).
          const std::size_t same = LeadingSame(bytes + i, std::min<std::size_t>(kMaxRun - r.count, count - i), v);
          r.count = static_cast<BYTE>(r.count + same);
          // The loop's own step covers one byte. same is at least 1, because v matches and a full
          // run never stays open.
          i += same - 1;
          if (r.count == kMaxRun) {
            // 300 equal bytes give groups headed 0xFF, 0xFF and 0xAE: 127 + 127 + 46.
            scratch[r.pos++] = 0x80 + kMaxRun;
            scratch[r.pos++] = r.last;
            r.state = kEmpty;
            if (r.pos >= kScratchFlushMark) {
              MoveScratch(r, scratch, out);
              r.pos = 0;
            }
          }
        } else {
          scratch[r.pos++] = static_cast<BYTE>(0x80 + r.count);
          scratch[r.pos++] = r.last;
          if (r.pos >= kScratchFlushMark) {
            MoveScratch(r, scratch, out);
            r.pos = 0;
          }
          r.last = v;
          r.state = kPending;
        }
        break;
    }
  }
  rle = r;
}

void FlushMono(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12) {
  if (!rle12) return;
  switch (rle.state) {
    case kPending:
      scratch[rle.pos++] = 1;
      scratch[rle.pos++] = rle.last;
      break;
    case kRun:
      scratch[rle.pos++] = static_cast<BYTE>(0x80 + rle.count);
      scratch[rle.pos++] = rle.last;
      break;
    // The count was raised when this byte was held, so only the byte is missing.
    case kLiteral:
      scratch[rle.pos++] = rle.last;
      break;
    default:
      break;
  }
  MoveScratch(rle, scratch, out);
  rle.pos = 0;
  rle.mark = 0;
  rle.state = kEmpty;
}

}  // namespace card
