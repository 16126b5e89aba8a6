#include "render/image_encoders.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {
namespace {

inline constexpr BYTE kEmpty = card::kRleEmpty;
inline constexpr BYTE kPending = card::kRlePending;
inline constexpr BYTE kRun = card::kRleRun;
inline constexpr BYTE kMaxRun = card::kRleMaxRun;
inline constexpr std::size_t kChangeChunk = 1024;

inline void Put(OutputSink& out, BYTE b) { card::PutByte(out, b); }

// Every index is stored and the count moves on only for a change, so there is no branch on the data.
std::size_t ListChangesPortable(const BYTE* chunk, std::size_t from, std::size_t n, BYTE before, std::uint16_t* changes,
                                std::size_t found) {
  for (std::size_t i = from; i < n; ++i) {
    changes[found] = static_cast<std::uint16_t>(i);
    found += chunk[i] != before;
    before = chunk[i];
  }
  return found;
}

#if defined(__SSE2__)
// For each pattern of eight change bits: the positions of the set bits, and how many there are.
struct ChangeBits {
  BYTE positions[256][8];
  BYTE count[256];
};
constexpr ChangeBits MakeChangeBits() {
  ChangeBits t{};
  for (int bits = 0; bits < 256; ++bits) {
    int c = 0;
    for (int b = 0; b < 8; ++b)
      if (bits & (1 << b)) t.positions[bits][c++] = static_cast<BYTE>(b);
    t.count[bits] = static_cast<BYTE>(c);
  }
  return t;
}
inline constexpr ChangeBits kChangeBits = MakeChangeBits();

// Sixteen values against the sixteen before them at once; the change bits of each half pick their
// positions from the table, and all eight are stored while the count moves on by the real ones.
std::size_t ListChangesSse2(const BYTE* chunk, std::size_t n, std::uint16_t* changes, std::size_t found,
                            std::size_t* next) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 1;
  for (; i + 16 <= n; i += 16) {
    const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + i - 1)));
    const unsigned bits = ~static_cast<unsigned>(_mm_movemask_epi8(same)) & 0xFFFFu;
    for (unsigned half = 0; half < 2; ++half) {
      const unsigned eight = (bits >> (8 * half)) & 0xFFu;
      const __m128i at = _mm_add_epi16(
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kChangeBits.positions[eight])), zero),
          _mm_set1_epi16(static_cast<short>(i + 8 * half)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(changes + found), at);
      found += kChangeBits.count[eight];
    }
  }
  *next = i;
  return found;
}
#endif

}  // namespace

std::size_t ListChanges(const BYTE* chunk, std::size_t n, BYTE beforeFirst, std::uint16_t* changes, bool vector) {
  if (n == 0) return 0;
#if defined(__SSE2__)
  if (vector) {
    // The first value is held against the one before the chunk, the rest against their neighbours.
    changes[0] = 0;
    std::size_t next = 1;
    const std::size_t found = ListChangesSse2(chunk, n, changes, chunk[0] != beforeFirst, &next);
    return ListChangesPortable(chunk, next, n, chunk[next - 1], changes, found);
  }
#else
  (void)vector;
#endif
  return ListChangesPortable(chunk, 0, n, beforeFirst, changes, 0);
}

namespace {

// Sends a stretch of n >= 1 copies of v that has ended. A remainder of exactly 127 goes out as the
// remainder group 0x80 + 127, which is the full pair's bytes. The group's count is stored first and the
// value after it, at o[0] for a single value (over the count) and at o[1] otherwise, so the common case
// has neither a branch nor a select on the data.
inline BYTE* SendStretch(BYTE* o, BYTE v, std::size_t n) {
  for (; n > kMaxRun; n -= kMaxRun) {
    *o++ = 0x80 + kMaxRun;
    *o++ = v;
  }
  const std::size_t pair = n > 1;
  o[0] = static_cast<BYTE>(0x80 + n);
  o[pair] = v;
  return o + 1 + pair;
}

}  // namespace

void AppendRaw(OutputSink& out, BYTE value) { Put(out, value); }

// The encoder as its output depends on it: a stretch of equal values of length n sends a pair 0xFF
// and the value for every full 127, then for the remainder r = n mod 127 nothing (0), the value (1),
// or 0x80 + r and the value. Only r is carried between calls, so the values can be walked as
// stretches rather than one state step per value.
void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count) {
  BYTE last = rle.last;
  unsigned r = rle.state == kEmpty ? 0 : rle.state == kPending ? 1 : rle.count;
  // A stretch of n values sends at most n bytes, and the one carried in at most two more; the
  // stored second byte of the last group needs one beyond that.
  if (count > 0 && out.capacity - out.length >= count + 4) {
    BYTE* o = out.data + out.length;
    // The open stretch is of value last and began at index start (before 0 when carried in). The
    // places where a value differs from the one before it are listed first, a chunk at a time, so that
    // sending the stretches is a loop without branches on the data.
    std::ptrdiff_t start = -static_cast<std::ptrdiff_t>(r);
    // With nothing open the value left behind means nothing; taking the first one as it keeps every
    // stretch sent at least one long.
    if (r == 0) last = values[0];
    std::uint16_t changes[kChangeChunk + 8];
    for (std::size_t from = 0; from < count; from += kChangeChunk) {
      const std::size_t n = std::min(count - from, kChangeChunk);
      const BYTE* chunk = values + from;
      const std::size_t found = ListChanges(chunk, n, from == 0 ? last : chunk[-1], changes, kVectorChanges);
      for (std::size_t k = 0; k < found; ++k) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(from + changes[k]);
        o = SendStretch(o, last, static_cast<std::size_t>(at - start));
        last = values[at];
        start = at;
      }
    }
    // The open stretch goes on in the next call; its full 127s are sent now, as they were reached.
    std::size_t open = count - static_cast<std::size_t>(start);
    for (; open >= kMaxRun; open -= kMaxRun) {
      *o++ = 0x80 + kMaxRun;
      *o++ = last;
    }
    r = static_cast<unsigned>(open);
    out.length = static_cast<std::size_t>(o - out.data);
  } else {
    // Near the end of the sink: one value at a time, every byte through the bounded Put.
    for (std::size_t i = 0; i < count; ++i) {
      const BYTE v = values[i];
      if (v == last) {
        if (++r == kMaxRun) {
          Put(out, 0x80 + kMaxRun);
          Put(out, last);
          r = 0;
        }
      } else {
        if (r == 1) Put(out, last);
        if (r >= 2) {
          Put(out, static_cast<BYTE>(0x80 + r));
          Put(out, last);
        }
        r = 1;
      }
      last = v;
    }
  }
  rle.last = last;
  rle.state = r == 0 ? kEmpty : r == 1 ? kPending : kRun;
  rle.count = static_cast<BYTE>(r >= 2 ? r : 0);
}

void ColorRleEnd(RleState& rle, OutputSink& out) {
  if (rle.state == kPending) {
    Put(out, rle.last);
  } else if (rle.state == kRun) {
    Put(out, static_cast<BYTE>(0x80 + rle.count));
    Put(out, rle.last);
  }
  rle.state = kEmpty;
}

void ColorPackedLine(OutputSink& out, const BYTE* values) {
  int i = 0;
  for (; i + 3 <= kLineDots; i += 3) {
    const unsigned word = (values[i] & 31u) << 10 | (values[i + 1] & 31u) << 5 | (values[i + 2] & 31u);
    Put(out, static_cast<BYTE>(word >> 8));
    Put(out, static_cast<BYTE>(word));
  }
  const unsigned word = (values[i] & 31u) << 10;
  Put(out, static_cast<BYTE>(word >> 8));
  Put(out, static_cast<BYTE>(word));
  for (int k = 0; k < 4; ++k) Put(out, 0);
}

}  // namespace render
