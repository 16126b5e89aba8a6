#include "render/image_encoders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/byte_planes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build a function for SSSE3 on its own, the format 30 encoder may use its byte
// shuffle when the processor has it.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CARD_COMPACT_RLE 1
#include <tmmintrin.h>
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
// For each pattern of eight bits (where values change; which bytes are kept): the positions of the set
// bits, and how many there are.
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

namespace {

// One value through the encoder as its output depends on it: a stretch of equal values of length n
// sends a pair 0xFF and the value for every full 127, then for the remainder r = n mod 127 nothing (0),
// the value (1), or 0x80 + r and the value. Only r and the stretch's value are carried.
template <class Emit>
inline void StepValue(BYTE v, BYTE& last, unsigned& r, Emit emit) {
  if (v == last) {
    if (++r == kMaxRun) {
      emit(0x80 + kMaxRun);
      emit(last);
      r = 0;
    }
  } else {
    if (r >= 2) emit(static_cast<BYTE>(0x80 + r));
    if (r >= 1) emit(last);
    r = 1;
  }
  last = v;
}

// The values walked as stretches: the places where a value differs from the one before it are listed
// first, a chunk at a time, so that sending the stretches is a loop without branches on the data.
BYTE* AppendListed(const BYTE* values, std::size_t count, BYTE& lastIn, unsigned& rIn, BYTE* o) {
  // Held here, not behind the references, which the bytes sent could alias.
  BYTE last = lastIn;
  // The open stretch is of value last and began at index start (before 0 when carried in).
  std::ptrdiff_t start = -static_cast<std::ptrdiff_t>(rIn);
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
  rIn = static_cast<unsigned>(open);
  lastIn = last;
  return o;
}

#if defined(CARD_COMPACT_RLE)
// Positions within sixteen values are biased by this much, so that the start of a stretch carried in
// (up to kMaxCarried values back) is still a byte above zero.
inline constexpr int kBias = 127;
inline constexpr unsigned kMaxCarried = kBias - 15;

// Moves the bytes of the low half of `bytes` whose bits are set to o, in order; stores eight.
__attribute__((target("ssse3"), always_inline)) inline BYTE* StoreKept(BYTE* o, __m128i bytes, unsigned bits) {
  const __m128i pick = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kChangeBits.positions[bits]));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(bytes, pick));
  return o + kChangeBits.count[bits];
}

// Sixteen values (the first n of them real, the rest copies of the last real one) against the value
// before each. Where a stretch begins, the one before it ends: its length is the distance to the latest
// beginning before, a running maximum of the biased positions of beginnings; its group (0x80 + length
// and the value, or the value alone for one) goes out in place, all sixteen places' groups side by side,
// and the byte shuffle keeps the ones that are sent. Returns false, having done nothing, when a stretch
// ends here and the one carried in is empty or too long for the biased positions.
__attribute__((target("ssse3"), always_inline)) inline bool SendSixteen(__m128i cur, __m128i before, unsigned n,
                                                                       BYTE& last, unsigned& r, BYTE*& o) {
  const __m128i iota = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i prev = _mm_alignr_epi8(cur, before, 15);
  const __m128i begins = _mm_andnot_si128(_mm_cmpeq_epi8(cur, prev), _mm_set1_epi8(-1));
  const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(begins));
  if (bits == 0) {
    r += n;
    if (r >= kMaxRun) {
      o[0] = 0x80 + kMaxRun;
      o[1] = last;
      o += 2;
      r -= kMaxRun;
    }
    last = static_cast<BYTE>(_mm_cvtsi128_si32(_mm_srli_si128(cur, 15)));
    return true;
  }
  // With nothing open the first value would open a stretch and end none.
  if (r == 0 || r > kMaxCarried) return false;
  // The running maximum leaves the stretch carried in out until the last step, so that the next
  // sixteen need not wait for it: the open stretch begins at the last beginning here.
  __m128i from = _mm_and_si128(begins, _mm_add_epi8(iota, _mm_set1_epi8(kBias)));
  from = _mm_max_epu8(from, _mm_slli_si128(from, 1));
  from = _mm_max_epu8(from, _mm_slli_si128(from, 2));
  from = _mm_max_epu8(from, _mm_slli_si128(from, 4));
  from = _mm_max_epu8(from, _mm_slli_si128(from, 8));
  // The stretch the value before each place belongs to began at fromBefore; 0x80 + its length is
  // 0x80 + kBias + i - fromBefore.
  const __m128i carried = _mm_set1_epi8(static_cast<char>(kBias - static_cast<int>(r)));
  const __m128i fromBefore = _mm_max_epu8(_mm_slli_si128(from, 1), carried);
  const __m128i head = _mm_sub_epi8(_mm_add_epi8(iota, _mm_set1_epi8(static_cast<char>(0x80 + kBias))), fromBefore);
  const __m128i pairs = _mm_andnot_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8(static_cast<char>(0x81))), begins);
  const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_unpacklo_epi8(pairs, begins)));
  const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(_mm_unpackhi_epi8(pairs, begins)));
  const __m128i groupsLow = _mm_unpacklo_epi8(head, prev), groupsHigh = _mm_unpackhi_epi8(head, prev);
  o = StoreKept(o, groupsLow, low & 0xFFu);
  o = StoreKept(o, _mm_srli_si128(groupsLow, 8), low >> 8);
  o = StoreKept(o, groupsHigh, high & 0xFFu);
  o = StoreKept(o, _mm_srli_si128(groupsHigh, 8), high >> 8);
  r = n - static_cast<unsigned>(31 - __builtin_clz(bits));
  last = static_cast<BYTE>(_mm_cvtsi128_si32(_mm_srli_si128(cur, 15)));
  return true;
}

// The values sixteen at a time, every stretch's group sent in its place without a list between.
__attribute__((target("ssse3"))) BYTE* AppendCompacted(const BYTE* values, std::size_t count, BYTE& lastIn,
                                                      unsigned& rIn, BYTE* o) {
  // Held here, not behind the references, which the bytes sent could alias.
  BYTE last = lastIn;
  unsigned r = rIn;
  const auto send = [&o](BYTE b) { *o++ = b; };
  __m128i before = _mm_set1_epi8(static_cast<char>(last));
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
    if (!SendSixteen(cur, before, 16, last, r, o))
      for (std::size_t k = i; k < i + 16; ++k) StepValue(values[k], last, r, send);
    before = cur;
  }
  if (i < count) {
    // The tail is padded with its last value, which begins no stretch.
    BYTE tail[16];
    const std::size_t n = count - i;
    std::memcpy(tail, values + i, n);
    std::memset(tail + n, values[count - 1], 16 - n);
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail));
    if (!SendSixteen(cur, before, static_cast<unsigned>(n), last, r, o))
      for (std::size_t k = i; k < count; ++k) StepValue(values[k], last, r, send);
  }
  lastIn = last;
  rIn = r;
  return o;
}
#endif

}  // namespace

bool CompactedRleAvailable() {
#if defined(CARD_COMPACT_RLE)
  return __builtin_cpu_supports("ssse3");
#else
  return false;
#endif
}

void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count, ColorRleForm form) {
  BYTE last = rle.last;
  unsigned r = rle.state == kEmpty ? 0 : rle.state == kPending ? 1 : rle.count;
  // A stretch of n values sends at most n bytes, the one carried in at most two more; the compacted
  // form's last store of eight reaches up to seven beyond that.
  if (count > 0 && out.capacity - out.length >= count + 16) {
    // With nothing open the value left behind means nothing; taking the first one as it keeps every
    // stretch sent at least one long.
    if (r == 0) last = values[0];
    BYTE* o = out.data + out.length;
#if defined(CARD_COMPACT_RLE)
    if (form == ColorRleForm::kCompacted && CompactedRleAvailable())
      o = AppendCompacted(values, count, last, r, o);
    else
#endif
      o = AppendListed(values, count, last, r, o);
    out.length = static_cast<std::size_t>(o - out.data);
  } else {
    // Near the end of the sink: one value at a time, every byte through the bounded Put.
    for (std::size_t i = 0; i < count; ++i) StepValue(values[i], last, r, [&out](BYTE b) { Put(out, b); });
  }
  rle.last = last;
  rle.state = r == 0 ? kEmpty : r == 1 ? kPending : kRun;
  rle.count = static_cast<BYTE>(r >= 2 ? r : 0);
}

void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count) {
  static const ColorRleForm best = CompactedRleAvailable() ? ColorRleForm::kCompacted : ColorRleForm::kListed;
  ColorRleAppend(rle, out, values, count, best);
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

namespace {

// Three values to a big-endian word, five bits each from the top bit down; the 640th value alone in the
// last word, then four zero bytes. Starts at value `from`, a multiple of three.
template <class Emit>
inline void PackLine(const BYTE* values, int from, Emit emit) {
  int i = from;
  for (; i + 3 <= kLineDots; i += 3) {
    const unsigned word = (values[i] & 31u) << 10 | (values[i + 1] & 31u) << 5 | (values[i + 2] & 31u);
    emit(static_cast<BYTE>(word >> 8));
    emit(static_cast<BYTE>(word));
  }
  const unsigned word = (values[i] & 31u) << 10;
  emit(static_cast<BYTE>(word >> 8));
  emit(static_cast<BYTE>(word));
  for (int k = 0; k < 4; ++k) emit(0);
}

#if defined(__SSE2__)
inline constexpr int kPackedStep = 96;
// The 32 words of the 96 values from `values` to o: split as 32 dots of three bytes are, each plane holds
// one place of the 32 threes.
inline BYTE* PackWordsSse2(const BYTE* values, BYTE* o) {
  __m128i v[6];
  LoadPlanes32(values, v);
  const __m128i low5 = _mm_set1_epi8(31), zero = _mm_setzero_si128();
  const auto word = [](__m128i a, __m128i b, __m128i c) {
    const __m128i w = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(a, 10), _mm_slli_epi16(b, 5)), c);
    return _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));  // high byte first
  };
  for (int half = 0; half < 2; ++half) {
    const __m128i a = _mm_and_si128(v[half], low5), b = _mm_and_si128(v[2 + half], low5);
    const __m128i c = _mm_and_si128(v[4 + half], low5);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32 * half),
                     word(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32 * half + 16),
                     word(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero)));
  }
  return o + 64;
}
#endif

}  // namespace

void ColorPackedLine(OutputSink& out, const BYTE* values, bool vector) {
  // With room for the whole line the bytes go straight in; near the end of the sink each is bounded.
  if (out.capacity - out.length >= kPackedLineBytes) {
    BYTE* o = out.data + out.length;
    int from = 0;
#if defined(__SSE2__)
    if (vector)
      for (; from + kPackedStep <= kLineDots; from += kPackedStep) o = PackWordsSse2(values + from, o);
#else
    (void)vector;
#endif
    PackLine(values, from, [&o](BYTE b) { *o++ = b; });
    out.length += kPackedLineBytes;
  } else {
    PackLine(values, 0, [&out](BYTE b) { Put(out, b); });
  }
}

}  // namespace render
