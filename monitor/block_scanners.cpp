#include "monitor/block_scanners.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build functions for AVX2 and BMI2 on its own, the scanners may use them when the
// processor has them: the colour stretches 32 bytes at a time, the one-bit group walk their byte compares and
// bit deposit.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CARD_WIDE_SCANS 1
#include <immintrin.h>
#endif

namespace cardmonitor {
namespace {

constexpr BYTE kEscapeByte = 0x5B;  // '[' is written twice inside one-bit data
constexpr DWORD kEscapeCut = 128;   // added to literalPending while the second byte of a pair is due

// Once the block's units are complete, the block ends after the next CR.
DWORD EndAtCr(StreamState& s, DWORD& counter, const BYTE* bytes, DWORD i, DWORD length) {
  if (i >= length) return length;
  const void* cr = std::memchr(bytes + i, '\r', length - i);
  if (cr == nullptr) return length;
  s.dataMode = kCommandMode;
  counter = 0;
  s.splitPending = 0;
  s.literalPending = 0;
  return static_cast<DWORD>(static_cast<const BYTE*>(cr) - bytes) + 1;
}

// ---- Whole stretches. Each helper counts a stretch exactly as the unit by unit walk further down would, or
// declines; the walk then takes that stretch. The walks stay the reference (the tests compare the two).

// Compressed colour: values are below 0x80, so a byte with the high bit set is a run header and the byte after
// it its value. A stretch is then worth 1 dot per byte, plus per header its run less the 2 bytes it takes; that
// holds when no header is followed by another high byte and the stretch does not end on a header. Headers of
// runs of 0 and 1 dots (0x80, 0x81: extras below zero) are rare and left to the walk, so every extra is a
// saturating subtraction, which the loop does in vector registers on bytes. Stretches are whole blocks of 64
// bytes, so that every vector form takes any of them.

bool CountColourStretchPortable(const BYTE* p, DWORD length, DWORD* dots) {
  auto extra = [](BYTE b) { return b >= 0x82 ? DWORD{b} - 0x82 : DWORD{0}; };
  auto rare = [](BYTE b) { return b == 0x80 || b == 0x81; };
  DWORD extras = extra(p[length - 1]);
  BYTE highPairs = p[length - 1];  // ending on a header leaves its value outside
  bool declined = rare(p[length - 1]);
  for (DWORD k = 0; k + 1 < length; ++k) {
    extras += extra(p[k]);
    highPairs = static_cast<BYTE>(highPairs | (p[k] & p[k + 1]));
    declined = declined || rare(p[k]);
  }
  if ((highPairs & 0x80) != 0 || declined) return false;
  *dots = length + extras;
  return true;
}

// Uncompressed one-bit data: a '[' and the byte after it are one data byte. From a unit boundary, where every '['
// of a stretch has exactly one '[' next to it inside the stretch, the '[' bytes are whole pairs "[[" and the
// stretch holds its length in bytes less one per pair. Two data '[' in a row ("[[[["), or a pair cut by the
// stretch's end, are left to the walk. A plain loop over bytes, so the compiler does it in vector registers.

bool CountMonoRawStretchPortable(const BYTE* p, DWORD* units) {
  auto is = [](BYTE b) { return static_cast<BYTE>(b == kEscapeByte); };
  constexpr DWORD n = kMonoRawStretch;
  BYTE alone = static_cast<BYTE>((is(p[0]) & ~is(p[1])) | (is(p[n - 1]) & ~is(p[n - 2])));
  std::uint16_t escapes = static_cast<std::uint16_t>(is(p[0]) + is(p[n - 1]));
  for (DWORD k = 1; k + 1 < n; ++k) {
    BYTE e = is(p[k]);
    alone = static_cast<BYTE>(alone | (e & ~(is(p[k - 1]) ^ is(p[k + 1]))));  // none or two beside it
    escapes = static_cast<std::uint16_t>(escapes + e);
  }
  if ((alone & 1) != 0) return false;
  *units = n - escapes / 2u;
  return true;
}

#if defined(__SSE2__)
inline __m128i Load16(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// The sum of the bytes of v's two halves.
inline DWORD SumOfSums(__m128i sums) {
  return static_cast<DWORD>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// The same count sixteen bytes at a time. A header b of at least 0x82 is worth b - 0x82 extra, which a
// saturating subtraction gives while it leaves the values at 0; headers 0x80 and 0x81 (worth -2 and -1) are
// rare and left to the walk. A byte b & (next | (b + 0x7E)) has its high bit set exactly where a header is
// followed by another or is 0x80 or 0x81. The sums build up in 64-bit lanes; the pairs are
// checked against a load one byte on, two blocks a turn, the last block's pairs against a load one byte back,
// so that no byte past the stretch is read.
struct ColourLanes {
  __m128i declined, sums;
};

inline void CountColourBlock(ColourLanes& lanes, __m128i bytes, __m128i neighbours) {
  const __m128i rare = _mm_add_epi8(bytes, _mm_set1_epi8(0x7E));
  lanes.declined = _mm_or_si128(lanes.declined, _mm_and_si128(bytes, _mm_or_si128(neighbours, rare)));
  lanes.sums = _mm_add_epi64(lanes.sums, _mm_sad_epu8(_mm_subs_epu8(bytes, _mm_set1_epi8(static_cast<char>(0x82))),
                                                      _mm_setzero_si128()));
}

bool CountColourStretchSse2(const BYTE* p, DWORD length, DWORD* dots) {
  const __m128i zero = _mm_setzero_si128();
  ColourLanes a{_mm_cvtsi32_si128(p[length - 1]), zero}, b{zero, zero};
  DWORD k = 0;
  for (; k + 32 < length; k += 32) {
    CountColourBlock(a, Load16(p + k), Load16(p + k + 1));
    CountColourBlock(b, Load16(p + k + 16), Load16(p + k + 17));
  }
  CountColourBlock(a, Load16(p + k), Load16(p + k + 1));
  const __m128i last = Load16(p + k + 16);
  CountColourBlock(b, last, zero);
  b.declined = _mm_or_si128(b.declined, _mm_and_si128(Load16(p + k + 15), last));
  if (_mm_movemask_epi8(_mm_or_si128(a.declined, b.declined)) != 0) return false;
  *dots = length + SumOfSums(_mm_add_epi64(a.sums, b.sums));
  return true;
}

#if defined(CARD_WIDE_SCANS)
// The same with 32 bytes to a block (AVX2). No lambdas: they would not take the function's instruction set.
__attribute__((target("avx2"), always_inline)) inline __m256i Load32(const BYTE* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"), always_inline)) inline void CountColourBlock32(__m256i& declined, __m256i& sums,
                                                                             __m256i bytes, __m256i neighbours) {
  const __m256i rare = _mm256_add_epi8(bytes, _mm256_set1_epi8(0x7E));
  declined = _mm256_or_si256(declined, _mm256_and_si256(bytes, _mm256_or_si256(neighbours, rare)));
  sums = _mm256_add_epi64(
      sums, _mm256_sad_epu8(_mm256_subs_epu8(bytes, _mm256_set1_epi8(static_cast<char>(0x82))), _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) bool CountColourStretchAvx2(const BYTE* p, DWORD length, DWORD* dots) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i declinedA = _mm256_setr_epi32(p[length - 1], 0, 0, 0, 0, 0, 0, 0), declinedB = zero;
  __m256i sumsA = zero, sumsB = zero;
  DWORD k = 0;
  for (; k + 64 < length; k += 64) {
    CountColourBlock32(declinedA, sumsA, Load32(p + k), Load32(p + k + 1));
    CountColourBlock32(declinedB, sumsB, Load32(p + k + 32), Load32(p + k + 33));
  }
  CountColourBlock32(declinedA, sumsA, Load32(p + k), Load32(p + k + 1));
  const __m256i last = Load32(p + k + 32);
  CountColourBlock32(declinedB, sumsB, last, zero);
  declinedB = _mm256_or_si256(declinedB, _mm256_and_si256(Load32(p + k + 31), last));
  if (_mm256_movemask_epi8(_mm256_or_si256(declinedA, declinedB)) != 0) return false;
  const __m256i sums = _mm256_add_epi64(sumsA, sumsB);
  *dots = length + SumOfSums(_mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1)));
  return true;
}

// The same with 64 bytes to a block (AVX-512 BW). One ternary logic op takes a block's pairs and rare headers
// into the declined lanes; the last block reads its neighbours with the byte past the stretch masked off.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void CountColourBlock64(__m512i& declined,
                                                                                         __m512i& sums, __m512i bytes,
                                                                                         __m512i neighbours) {
  constexpr int kOrOfAnd = 0xF8;  // a | (b & c)
  const __m512i rare = _mm512_add_epi8(bytes, _mm512_set1_epi8(0x7E));
  declined = _mm512_ternarylogic_epi32(declined, bytes, _mm512_or_si512(neighbours, rare), kOrOfAnd);
  sums = _mm512_add_epi64(
      sums, _mm512_sad_epu8(_mm512_subs_epu8(bytes, _mm512_set1_epi8(static_cast<char>(0x82))), _mm512_setzero_si512()));
}

__attribute__((target("avx512f,avx512bw"))) bool CountColourStretchAvx512(const BYTE* p, DWORD length, DWORD* dots) {
  __m512i declined = _mm512_zextsi128_si512(_mm_cvtsi32_si128(p[length - 1])), sums = _mm512_setzero_si512();
  DWORD k = 0;
  for (; k + 64 < length; k += 64) CountColourBlock64(declined, sums, _mm512_loadu_si512(p + k), _mm512_loadu_si512(p + k + 1));
  CountColourBlock64(declined, sums, _mm512_loadu_si512(p + k), _mm512_maskz_loadu_epi8(~0ull >> 1, p + k + 1));
  if (_mm512_movepi8_mask(declined) != 0) return false;
  using Lanes = std::uint64_t __attribute__((vector_size(64)));  // the eight sums, without GCC's undefined halves
  const Lanes lanes = reinterpret_cast<Lanes>(sums);
  *dots = length + static_cast<DWORD>(lanes[0] + lanes[1] + lanes[2] + lanes[3] + lanes[4] + lanes[5] + lanes[6] +
                                      lanes[7]);
  return true;
}
#endif

// The same, sixteen bytes at a time, with the middle checked by loads one byte back and one on; the last
// block overlaps the one before it so that nothing outside the stretch is read.
bool CountMonoRawStretchSse2(const BYTE* p, DWORD* units) {
  constexpr DWORD n = kMonoRawStretch;
  const __m128i escape = _mm_set1_epi8(static_cast<char>(kEscapeByte));
  const auto is = [&escape](const BYTE* at) { return _mm_cmpeq_epi8(Load16(at), escape); };
  const BYTE e0 = p[0] == kEscapeByte, e1 = p[1] == kEscapeByte;
  const BYTE eLast = p[n - 1] == kEscapeByte, eBefore = p[n - 2] == kEscapeByte;
  if (((e0 & ~e1) | (eLast & ~eBefore)) & 1) return false;
  __m128i alone = _mm_setzero_si128();
  __m128i escapeCounts = _mm_setzero_si128();  // at most 16 a lane
  for (DWORD k = 0; k < n; k += 16) {
    escapeCounts = _mm_sub_epi8(escapeCounts, is(p + k));
    const DWORD at = k + 1 + 17 <= n ? k + 1 : n - 17;  // the middle k of 1 .. n - 2, with k - 1 and k + 1
    alone = _mm_or_si128(alone, _mm_andnot_si128(_mm_xor_si128(is(p + at - 1), is(p + at + 1)), is(p + at)));
  }
  if (_mm_movemask_epi8(alone) != 0) return false;
  *units = n - SumOfSums(_mm_sad_epu8(escapeCounts, _mm_setzero_si128())) / 2u;
  return true;
}
#endif

// ---- Unit by unit.

// One data byte of a one-bit block at bytes[i]: a plain byte or an escape pair. Returns false when the pair
// was cut by the end of the write (i then points past its first byte).
bool TakeMonoDataByte(const BYTE* bytes, DWORD& i, DWORD length) {
  if (bytes[i] == kEscapeByte) {
    if (i + 1 >= length) {
      ++i;
      return false;
    }
    i += 2;
    return true;
  }
  ++i;
  return true;
}

// Continues a literal group of `due` data bytes; leaves what is still due in literalPending.
void TakeLiteral(StreamState& s, const BYTE* bytes, DWORD& position, DWORD length, DWORD due) {
  DWORD i = position;
  while (due > 0 && i < length) {
    if (bytes[i] == kEscapeByte) {
      if (i + 1 >= length) {
        position = i + 1;
        s.literalPending = due + kEscapeCut;  // the cut pair still counts as due
        return;
      }
      i += 2;
    } else {
      i += 1;
    }
    --due;
  }
  position = i;
  s.literalPending = due;
}

// One group of compressed one-bit data from its control byte at bytes[i]: a run (one data byte) or a literal
// group of up to 31. Returns false when the write ended inside it; the pending state then says what is due.
bool TakeGroup(StreamState& s, const BYTE* bytes, DWORD& i, DWORD length, DWORD& count) {
  BYTE control = bytes[i++];
  if (control & 0x80) {
    count += control & 0x7F;
    if (i >= length) {
      s.splitPending = 1;
      return false;
    }
    if (!TakeMonoDataByte(bytes, i, length)) {
      s.splitPending = 2;
      return false;
    }
    return true;
  }
  DWORD n = control & 0x1F;  // 0 is an empty group
  count += n;
  TakeLiteral(s, bytes, i, length, n);
  return s.literalPending == 0;
}

// ---- Compressed one-bit data on a bitmap. Walking a literal group byte by byte puts every byte on the chain
// from one group to the next; here one pass over a piece of the write marks the bytes that begin a data byte
// or a group ("units": every byte but the second of a pair), and a literal group of n then ends where the
// n-th marked bit after its control byte lies.
//
// The pairs are counted from the first '[' of each run of '[': from a group start that is not itself '[',
// the walk meets every later run of '[' at its first byte as data and pairs it from there, so both agree on
// every byte after that group start. A control byte that is '[' (0x5B is a literal group of 27) breaks
// that, so such a group is walked; so are groups too long for the bit window and the write's last bytes.

#if defined(CARD_WIDE_SCANS)
constexpr DWORD kBitmapPiece = kMaxBytesPerWrite;  // bytes marked at a time
constexpr DWORD kBitmapMargin = 64;   // no group that starts this far before the piece's end leaves it
constexpr DWORD kBitmapWords = kBitmapPiece / 64 + 1;  // and a word of zeros, so windows may read past the end

// Bit k set where p[k] is '[', for the 64 bytes from p.
__attribute__((target("avx2"), always_inline)) inline std::uint64_t EscapeBits(const BYTE* p) {
  const __m256i escape = _mm256_set1_epi8(static_cast<char>(kEscapeByte));
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, escape))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, escape))))
             << 32;
}

// The first bytes of pairs among the '[' bits e of a word, each run of '[' paired from its first byte.
std::uint64_t PairFirsts(std::uint64_t e) {
  constexpr std::uint64_t kEven = 0x5555555555555555u;
  const std::uint64_t starts = e & ~(e << 1);
  // Adding each even start carries through its run, so the runs that begin on even bits are those cleared;
  // they pair on even bits, the others on odd ones.
  const std::uint64_t evenRuns = e & ~(e + (starts & kEven));
  return e & ~(evenRuns ^ kEven);
}

// The unit bits of a word with '[' bits escapes, given whether the word before ended on the first byte of a
// pair (opened); returns whether this one does.
inline std::uint64_t UnitsOfWord(std::uint64_t escapes, std::uint64_t& opened) {
  // A pair opened at the word's end takes the word's first byte, and the run of '[' there, if any, pairs
  // from its second byte: its firsts and seconds swap. Only that choice waits for the word before.
  const std::uint64_t leadingRun = escapes & ~(escapes + 1), firstsClosed = PairFirsts(escapes);
  const std::uint64_t firsts = firstsClosed ^ (leadingRun & (0 - opened));
  const std::uint64_t units = ~((firsts << 1) | opened);
  opened = (firstsClosed >> 63) ^ (opened & (leadingRun >> 63));  // firsts >> 63, with less to wait for
  return units;
}

// The same unit bits by another way: a run of '[' that starts on an odd bit, added to the '[' bits, carries
// through its run and leaves the bit after it set exactly when the run is odd (and the carry out of the word
// opens a pair in the next one). Fewer steps than UnitsOfWord, but each word waits for the one before: the
// better form where other work fills the wait, as the gathering's compress does.
__attribute__((always_inline)) inline std::uint64_t UnitsOfWordCarried(std::uint64_t escapes, std::uint64_t& opened) {
  constexpr std::uint64_t kEven = 0x5555555555555555u;
  const std::uint64_t own = escapes & ~opened;  // a '[' that closes the pair opened before is not a first
  const std::uint64_t seconds = (own << 1) | opened;  // where a second may be: after a '[', or the first byte
  std::uint64_t evenStarts;
  opened = __builtin_add_overflow(own & ~kEven & ~seconds, own, &evenStarts);
  return ~((kEven ^ (evenStarts << 1)) & seconds);
}

// What the marking leaves to the end: the part word at the end, and the words of zeros after it.
__attribute__((target("avx2"))) void MarkLastUnits(const BYTE* bytes, DWORD size, std::uint64_t* units,
                                                   std::uint64_t opened) {
  DWORD w = size / 64;
  if (size % 64 != 0) {
    BYTE tail[64] = {};
    std::memcpy(tail, bytes + w * 64, size % 64);
    units[w++] = UnitsOfWord(EscapeBits(tail), opened) & ((std::uint64_t{1} << (size % 64)) - 1);
  }
  for (; w < kBitmapWords; ++w) units[w] = 0;
}

// The unit bits of bytes[0..size), size at most kBitmapPiece, as if a group started at bytes[0]; bits at and
// past size are clear.
__attribute__((target("avx2"))) void MarkUnits(const BYTE* bytes, DWORD size, std::uint64_t* units) {
  std::uint64_t opened = 0;  // 1 when the last byte of the word before opened a pair
  const DWORD whole = size / 64;
  for (DWORD w = 0; w < whole; ++w) units[w] = UnitsOfWord(EscapeBits(bytes + w * 64), opened);
  MarkLastUnits(bytes, size, units, opened);
}

// MarkUnits eight words at a time where the processor has AVX-512: each word's pairs worked out in a lane of
// one register as UnitsOfWord does, then the pairs opened at the words' ends carried on in eight bits.
__attribute__((target("avx512f,avx512bw,avx2"))) void MarkUnitsAvx512(const BYTE* bytes, DWORD size,
                                                                     std::uint64_t* units) {
  using Lanes = std::uint64_t __attribute__((vector_size(64)));  // eight words, worked on as one
  constexpr std::uint64_t kEven = 0x5555555555555555u;
  const __m512i escape = _mm512_set1_epi8(static_cast<char>(kEscapeByte));
  const __m512i one = _mm512_set1_epi64(1), top = _mm512_set1_epi64(static_cast<long long>(1ull << 63));
  std::uint64_t opened = 0;
  const DWORD whole = size / 64;
  DWORD w = 0;
  for (; w + 8 <= whole; w += 8) {
    alignas(64) std::uint64_t words[8];
    for (DWORD k = 0; k < 8; ++k)
      words[k] = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(bytes + (w + k) * 64), escape));
    Lanes e;
    std::memcpy(&e, words, sizeof e);
    // PairFirsts and the leading run of UnitsOfWord, lane by lane.
    const Lanes starts = e & ~(e << 1);
    const Lanes evenRuns = e & ~(e + (starts & kEven));
    const __m512i closed = reinterpret_cast<__m512i>(e & ~(evenRuns ^ kEven));
    const __m512i leading = reinterpret_cast<__m512i>(e & ~(e + 1));
    const unsigned closedTop = _mm512_test_epi64_mask(closed, top), leadingTop = _mm512_test_epi64_mask(leading, top);
    // Bit k: a pair was opened at the end of the word before word k. Only a word of '[' alone passes on what
    // came into it; otherwise each word's own last pair decides.
    unsigned into = 0;
    if (leadingTop == 0) {
      into = ((closedTop << 1) | static_cast<unsigned>(opened)) & 0xFF;
      opened = closedTop >> 7;
    } else {
      for (unsigned k = 0; k < 8; ++k) {
        into |= static_cast<unsigned>(opened) << k;
        opened = ((closedTop >> k) & 1) ^ (opened & ((leadingTop >> k) & 1));
      }
    }
    const __mmask8 from = static_cast<__mmask8>(into);
    const __m512i firsts = _mm512_mask_xor_epi64(closed, from, closed, leading);
    const Lanes seconds = (reinterpret_cast<Lanes>(firsts) << 1) | reinterpret_cast<Lanes>(_mm512_maskz_mov_epi64(from, one));
    const Lanes bits = ~seconds;
    std::memcpy(units + w, &bits, sizeof bits);
  }
  for (; w < whole; ++w) units[w] = UnitsOfWord(EscapeBits(bytes + w * 64), opened);
  MarkLastUnits(bytes, size, units, opened);
}


// One group from bytes[i], at least kBitmapMargin before the end of the unit bits of bytes[base..): placed on
// the bits, or walked byte by byte where they cannot place it (a control byte '[', a literal group longer
// than the window).
__attribute__((target("bmi,bmi2"), always_inline)) inline void StepOnUnits(const BYTE* bytes, DWORD base,
                                                                          const BYTE* unitBytes, DWORD& i,
                                                                          DWORD& count) {
  const BYTE control = bytes[i];
  if (control & 0x80) {
    count += control & 0x7F;
    i += 2 + (bytes[i + 1] == kEscapeByte);
    return;
  }
  const DWORD n = control & 0x1F;
  if (control != kEscapeByte) {
    // The 57 or more bits from the byte after the control byte; the n-th set one is the next group's start.
    const DWORD from = i + 1 - base;
    std::uint64_t window;
    std::memcpy(&window, unitBytes + from / 8, sizeof window);
    window >>= from % 8;
    const std::uint64_t next = _pdep_u64(std::uint64_t{1} << n, window);
    if (next != 0) {
      count += n;
      i += 1 + static_cast<DWORD>(_tzcnt_u64(next));
      return;
    }
  }
  count += n;
  ++i;
  for (DWORD k = 0; k < n; ++k) i += bytes[i] == kEscapeByte ? 2 : 1;  // whole: the margin is longer
}

// A second walk starts halfway when this much is left; what it notes fits in these.
constexpr DWORD kSecondWalkFrom = 256;
constexpr DWORD kSecondWalkSpan = kBitmapPiece / 2 + kBitmapMargin + 1;

// Walks groups from bytes[i] on the unit bits of bytes[base..end) while each starts kBitmapMargin or more
// before end and the block is not complete. Returns where it stopped.
//
// Each group waits for the one before, so two walks go side by side: the true one from i and another from
// halfway, as if a group started there, noting where it went and what it had counted. Both are exact from
// where they start, so once the true walk lands where the other has been, the rest is the other's. (It mostly
// does within a few groups; where it does not, the true walk simply goes on.) No lambdas: they would not take
// the function's instruction set.
__attribute__((target("bmi,bmi2"))) DWORD WalkGroupsOnUnits(const BYTE* bytes, DWORD base, DWORD i, DWORD end,
                                                            const std::uint64_t* units, DWORD& counted) {
  const BYTE* unitBytes = reinterpret_cast<const BYTE*>(units);
  const DWORD last = end - kBitmapMargin;  // the last group start taken here
  DWORD a = i, countA = counted;
  DWORD start = end;  // where the second walk began; end while there is none
  DWORD b = 0, countB = 0;
  bool second = false;  // the second walk is going
  std::uint64_t seen[kSecondWalkSpan / 64 + 1];
  DWORD countAt[kSecondWalkSpan];
  if (a <= last && last - a >= kSecondWalkFrom) {
    start = b = a + (last - a) / 2;
    for (DWORD w = 0; w <= (end - start) / 64; ++w) seen[w] = 0;
    seen[0] = 1;
    countAt[0] = 0;
    second = true;
  }
  while (countA < kMonoBytes && a <= last) {
    if (a >= start && ((seen[(a - start) / 64] >> ((a - start) % 64)) & 1) != 0) {
      while (second && b <= last) {
        StepOnUnits(bytes, base, unitBytes, b, countB);
        countAt[b - start] = countB;
      }
      const DWORD total = countA + countB - countAt[a - start];
      if (total < kMonoBytes) {
        counted = total;
        return b;
      }
      start = end;  // the block ends on the way: the true walk finds where
      second = false;
    }
    StepOnUnits(bytes, base, unitBytes, a, countA);
    if (second && b <= last) {
      StepOnUnits(bytes, base, unitBytes, b, countB);
      seen[(b - start) / 64] |= std::uint64_t{1} << ((b - start) % 64);
      countAt[b - start] = countB;
    }
  }
  counted = countA;
  return a;
}

// The same with three walks (more no longer fit the registers): the true one from i and two more from a third
// and two thirds of the way, each as if a group started there. A side walk notes only its first landings; the
// true walk, once it passes where a side walk began, takes over that walk's end as soon as it lands on one of
// those (mostly within a group or two), and walks on alone where it meets none of them. Defined at the end of
// the file, and not inlined, so that the code around the byte by byte walk stays as it was.
constexpr DWORD kWalks = 3;
constexpr DWORD kPartLeast = 128;  // a walk has at least this much to go
constexpr DWORD kLandingsNoted = 16;

__attribute__((target("bmi,bmi2"), noinline)) DWORD WalkGroupsOnUnitsThreeWays(const BYTE* bytes, DWORD base,
                                                                               DWORD i, DWORD end,
                                                                               const std::uint64_t* units,
                                                                               DWORD& counted);

// ---- Compressed one-bit data on its units gathered. With the unit bytes of a piece gathered side by side (AVX-512
// VBMI2 compresses each word's bytes by its unit bits), a group at unit u ends at unit u + 2 if it is a run
// and u + 1 + n if it is a literal group of n: the step from group to group is one load and an add, and the
// pairs never enter it. Four walks go side by side as the three-walk form's do, on unit numbers. A control
// byte '[' is where the unit bits break, so there the true walk goes back to the bytes.
constexpr DWORD kGatheredWalks = 4;  // the true one and side[1..3]
constexpr DWORD kGatheredPartLeast = 96;  // units a walk has at least to go
// A side walk starts this far before its part, so that it has mostly met the true walk's path where the true
// walk comes to the part (from a place that is no group start, a walk meets it within a few groups).
constexpr DWORD kGatheredLeadIn = 128;
// Units past the last group start taken: the longest group has 32, and the last unit may be a pair the write cut.
constexpr DWORD kGatheredMargin = 34;

struct GatheredUnits {
  BYTE unit[kBitmapPiece + 64];  // each word's units are stored 64 bytes wide
  DWORD before[kBitmapWords + 1];  // the units of the words before word w
  DWORD words;
};

// The '[' bits of a word, in a general register: the bits are worked on there, not in mask registers, whose
// moves are slow.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline std::uint64_t EscapesOf(__m512i word) {
  std::uint64_t escapes = _cvtmask64_u64(_mm512_cmpeq_epi8_mask(word, _mm512_set1_epi8(static_cast<char>(kEscapeByte))));
  asm("" : "+r"(escapes));
  return escapes;
}

// Notes the unit bits of word w and gathers its units beside the last word's.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"), always_inline)) inline void GatherUnitsOf(
    __m512i word, std::uint64_t bits, DWORD w, std::uint64_t* units, GatheredUnits& g, DWORD& at) {
  units[w] = bits;
  g.before[w] = at;
  _mm512_storeu_si512(g.unit + at, _mm512_maskz_compress_epi8(_cvtu64_mask64(bits), word));
  at += static_cast<DWORD>(_mm_popcnt_u64(bits));
}

// Word w of bytes, given the pair opened before it: marked (bits past `present` clear) and gathered. Nothing
// that is not present is read.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,popcnt"), always_inline)) inline void GatherWord(
    const BYTE* bytes, DWORD w, std::uint64_t present, std::uint64_t& opened, std::uint64_t* units,
    GatheredUnits& g, DWORD& at) {
  const BYTE* p = bytes + w * 64;
  const __m512i word = present == ~std::uint64_t{0} ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi8(present, p);
  GatherUnitsOf(word, UnitsOfWordCarried(EscapesOf(word), opened) & present, w, units, g, at);
}

// Marks the unit bits of bytes[0..size) as MarkUnits does, and gathers each word's units beside the last
// word's. Each word's marks wait for the word before, so words go two at a time: the second is marked both
// ways, as if a pair was opened before it and as if not, while the first is, and the first's end then picks.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,popcnt"))) void MarkAndGatherUnits(const BYTE* bytes,
                                                                                         DWORD size,
                                                                                         std::uint64_t* units,
                                                                                         GatheredUnits& g) {
  const DWORD whole = size / 64;
  std::uint64_t opened = 0;
  DWORD at = 0, w = 0;
  for (; w + 2 <= whole; w += 2) {
    const __m512i first = _mm512_loadu_si512(bytes + w * 64), second = _mm512_loadu_si512(bytes + w * 64 + 64);
    const std::uint64_t firstEscapes = EscapesOf(first), secondEscapes = EscapesOf(second);
    std::uint64_t closedAfter = 0, openedAfter = 1;
    const std::uint64_t secondIfClosed = UnitsOfWordCarried(secondEscapes, closedAfter);
    const std::uint64_t secondIfOpened = UnitsOfWordCarried(secondEscapes, openedAfter);
    const std::uint64_t firstBits = UnitsOfWordCarried(firstEscapes, opened);
    const std::uint64_t secondBits = opened != 0 ? secondIfOpened : secondIfClosed;
    opened = opened != 0 ? openedAfter : closedAfter;
    GatherUnitsOf(first, firstBits, w, units, g, at);
    GatherUnitsOf(second, secondBits, w + 1, units, g, at);
  }
  if (w < whole) GatherWord(bytes, w++, ~std::uint64_t{0}, opened, units, g, at);
  if (size % 64 != 0) GatherWord(bytes, w++, (std::uint64_t{1} << (size % 64)) - 1, opened, units, g, at);
  g.words = w;
  g.before[w] = at;
  for (; w < kBitmapWords; ++w) units[w] = 0;
}

// The byte of unit u, and the unit of byte p (which must be a unit).
__attribute__((target("bmi,bmi2"))) DWORD ByteOfUnit(const GatheredUnits& g, const std::uint64_t* units, DWORD u) {
  DWORD w = u / 64;  // the words before hold at most 64 units each
  while (g.before[w + 1] <= u) ++w;
  return w * 64 + static_cast<DWORD>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << (u - g.before[w]), units[w])));
}
__attribute__((target("popcnt"))) DWORD UnitOfByte(const GatheredUnits& g, const std::uint64_t* units, DWORD p) {
  return g.before[p / 64] +
         static_cast<DWORD>(__builtin_popcountll(units[p / 64] & ((std::uint64_t{1} << (p % 64)) - 1)));
}

// Where a walk on the gathered units is, in one word: the unit of its next group start in the low half, what
// it has counted in the high half, so that one add steps both.
using WalkState = std::uint64_t;
constexpr DWORD UnitOf(WalkState w) { return static_cast<DWORD>(w); }
constexpr DWORD CountOf(WalkState w) { return static_cast<DWORD>(w >> 32); }
constexpr WalkState StateAt(DWORD u, DWORD count) { return std::uint64_t{count} << 32 | u; }

// Whether the walk may go back to the gathered units at bytes[i]: a unit, and no control byte '['.
inline bool BackOnUnits(const BYTE* bytes, DWORD base, const std::uint64_t* units, DWORD i) {
  return bytes[i] != kEscapeByte && ((units[(i - base) / 64] >> ((i - base) % 64)) & 1) != 0;
}

// For each control byte, what its group adds to the walk's state: the units the group takes, the data bytes it
// counts.
constexpr auto kGatheredSteps = [] {
  std::array<WalkState, 256> steps{};
  for (DWORD c = 0; c < 256; ++c) steps[c] = c & 0x80 ? StateAt(2, c & 0x7F) : StateAt(1 + (c & 0x1F), c & 0x1F);
  return steps;
}();

// A walk on the gathered units from a unit taken as a group start. It steps over a control byte '[' as if it
// were a literal group of 27, which is not where the bytes go, so it notes its first landings anew after
// each: from a noted landing to where it ends it made only the steps the true walk makes from there.
struct SideWalk {
  WalkState state;
  DWORD noted;
};
struct Landings {
  WalkState at[kLandingsNoted + 1];  // and one written past the last
};

__attribute__((always_inline)) inline void StepSideWalk(SideWalk& walk, Landings& landings, const BYTE* unit) {
  const DWORD control = unit[UnitOf(walk.state)];
  const DWORD n = control == kEscapeByte ? 0 : walk.noted;
  walk.state += kGatheredSteps[control];
  landings.at[n] = walk.state;
  walk.noted = n + (n < kLandingsNoted);
}

// Walks groups from the group start bytes[base] on the gathered units of bytes[base..end) while each starts
// kGatheredMargin units or more before their end and the block is not complete. Returns where it stopped.
__attribute__((target("bmi,bmi2,popcnt"), noinline)) DWORD WalkGathered(const BYTE* bytes, DWORD base, DWORD end,
                                                                       const std::uint64_t* units,
                                                                       const GatheredUnits& g, DWORD& counted) {
  constexpr DWORD K = kGatheredWalks;
  static_assert(K == 4, "the walks side by side below are the true one and w1, w2, w3");
  const BYTE* unit = g.unit;
  const BYTE* unitBytes = reinterpret_cast<const BYTE*>(units);
  const DWORD total = g.before[g.words];
  if (total < kGatheredMargin + K * (kGatheredPartLeast + kGatheredLeadIn)) {  // too short: the bitmap's walk
    DWORD i = base;
    while (counted < kMonoBytes && i + kBitmapMargin <= end) StepOnUnits(bytes, base, unitBytes, i, counted);
    return i;
  }
  const DWORD last = total - kGatheredMargin;  // the last group start taken here
  // Walk k goes from its lead-in before from[k] to its first landing at or past from[k + 1]; all go as far.
  DWORD from[K + 1];
  const DWORD part = (last + 1 + (K - 1) * kGatheredLeadIn) / K;
  for (DWORD k = 0; k < K; ++k) from[k] = k * (part - kGatheredLeadIn) + (k > 0 ? kGatheredLeadIn : 0);
  from[K] = last + 1;
  Landings landings[K];
  SideWalk side[K];
  for (DWORD k = 1; k < K; ++k) {
    side[k] = {StateAt(from[k] - kGatheredLeadIn, 0), 1};
    landings[k].at[0] = side[k].state;
  }
  // The true walk's state; the block is complete once it reaches this.
  WalkState a = StateAt(0, counted);
  const WalkState complete = StateAt(0, kMonoBytes);
  {
    SideWalk w1 = side[1], w2 = side[2], w3 = side[3];  // in registers: the landings cannot overwrite them
    while (a < complete && UnitOf(a) < from[1] && unit[UnitOf(a)] != kEscapeByte && UnitOf(w1.state) < from[2] &&
           UnitOf(w2.state) < from[3] && UnitOf(w3.state) < from[4]) {
      a += kGatheredSteps[unit[UnitOf(a)]];
      StepSideWalk(w1, landings[1], unit);
      StepSideWalk(w2, landings[2], unit);
      StepSideWalk(w3, landings[3], unit);
    }
    side[1] = w1, side[2] = w2, side[3] = w3;
  }
  for (DWORD k = 1; k < K; ++k) {
    while (UnitOf(side[k].state) < from[k + 1]) StepSideWalk(side[k], landings[k], unit);
  }
  // The true walk, taking over each side walk's end where it lands on one of its noted landings.
  DWORD next = 1, r = 0;
  while (a < complete && UnitOf(a) <= last) {
    if (next < K && UnitOf(a) >= from[next]) {
      while (r < side[next].noted && UnitOf(landings[next].at[r]) < UnitOf(a)) ++r;
      if (r == side[next].noted) {  // it met none of them
        ++next;
        r = 0;
        continue;
      }
      if (UnitOf(landings[next].at[r]) == UnitOf(a)) {
        const WalkState taken = a + (side[next].state - landings[next].at[r]);
        if (taken >= complete) {  // the block ends on the way: the true walk finds where
          next = K;
          continue;
        }
        a = taken;
        ++next;
        r = 0;
        continue;
      }
    }
    if (unit[UnitOf(a)] != kEscapeByte) {
      a += kGatheredSteps[unit[UnitOf(a)]];
      continue;
    }
    // A control byte '[': the bytes from here until a group start that is a unit again and not '['.
    DWORD i = base + ByteOfUnit(g, units, UnitOf(a)), count = CountOf(a);
    while (count < kMonoBytes && i + kBitmapMargin <= end) {
      StepOnUnits(bytes, base, unitBytes, i, count);
      if (BackOnUnits(bytes, base, units, i)) break;
    }
    if (count >= kMonoBytes || i + kBitmapMargin > end || !BackOnUnits(bytes, base, units, i)) {
      counted = count;
      return i;  // the caller goes on from here
    }
    a = StateAt(UnitOfByte(g, units, i - base), count);
  }
  counted = CountOf(a);
  return base + ByteOfUnit(g, units, UnitOf(a));
}

bool UnitBitmapUsable(GroupWalk form) {
  __builtin_cpu_init();
  const bool bitmap =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  const bool avx512 = bitmap && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  if (form == GroupWalk::kBitmapAvx512 || form == GroupWalk::kBitmapAvx512ThreeWalks) return avx512;
  if (form == GroupWalk::kGathered)
    return avx512 && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
  return form == GroupWalk::kByteByByte || bitmap;
}
#endif

}  // namespace

bool GroupWalkAvailable(GroupWalk form) {
#if defined(CARD_WIDE_SCANS)
  static const bool usable[] = {true, UnitBitmapUsable(GroupWalk::kBitmap), UnitBitmapUsable(GroupWalk::kBitmapAvx512),
                                UnitBitmapUsable(GroupWalk::kBitmapThreeWalks),
                                UnitBitmapUsable(GroupWalk::kBitmapAvx512ThreeWalks),
                                UnitBitmapUsable(GroupWalk::kGathered)};
  return usable[static_cast<int>(form)];
#else
  return form == GroupWalk::kByteByByte;
#endif
}

GroupWalk BestGroupWalk() {
  static const GroupWalk best =
      GroupWalkAvailable(GroupWalk::kGathered)                ? GroupWalk::kGathered
      : GroupWalkAvailable(GroupWalk::kBitmapAvx512ThreeWalks) ? GroupWalk::kBitmapAvx512ThreeWalks
      : GroupWalkAvailable(GroupWalk::kBitmapThreeWalks)     ? GroupWalk::kBitmapThreeWalks
                                                             : GroupWalk::kByteByByte;
  return best;
}

bool StretchFormAvailable(StretchForm form) {
  switch (form) {
    case StretchForm::kPortable: return true;
    case StretchForm::kSse2: return kVectorStretches;
#if defined(CARD_WIDE_SCANS)
    case StretchForm::kAvx2: {
      static const bool usable = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
      return usable;
    }
    case StretchForm::kAvx512: {
      static const bool usable =
          (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0);
      return usable;
    }
#endif
    default: return false;
  }
}

StretchForm WidestStretchForm() {
  static const StretchForm widest = StretchFormAvailable(StretchForm::kAvx512) ? StretchForm::kAvx512
                                    : StretchFormAvailable(StretchForm::kAvx2) ? StretchForm::kAvx2
                                    : kVectorStretches                         ? StretchForm::kSse2
                                                                               : StretchForm::kPortable;
  return widest;
}

bool CountColourStretchAs(StretchForm form, const BYTE* p, DWORD length, DWORD* dots) {
  switch (form) {
#if defined(CARD_WIDE_SCANS)
    case StretchForm::kAvx512: return CountColourStretchAvx512(p, length, dots);
    case StretchForm::kAvx2: return CountColourStretchAvx2(p, length, dots);
#endif
#if defined(__SSE2__)
    case StretchForm::kSse2: return CountColourStretchSse2(p, length, dots);
#endif
    default: return CountColourStretchPortable(p, length, dots);
  }
}

bool CountColourStretchWide(const BYTE* p, DWORD* dots) {
  return CountColourStretchAs(WidestStretchForm(), p, kColourStretch, dots);
}

bool CountColourStretch(const BYTE* p, DWORD* dots, bool vector) {
  return CountColourStretchAs(vector && kVectorStretches ? StretchForm::kSse2 : StretchForm::kPortable, p,
                              kColourStretch, dots);
}

bool CountMonoRawStretch(const BYTE* p, DWORD* units, bool vector) {
#if defined(__SSE2__)
  if (vector) return CountMonoRawStretchSse2(p, units);
#else
  (void)vector;
#endif
  return CountMonoRawStretchPortable(p, units);
}

DWORD ScanColourCompressed(StreamState& s, const BYTE* bytes, DWORD length) {
  DWORD i = 0;
  if (s.splitPending != 0 && i < length) {
    ++i;  // the value of a run header that ended the last write
    s.splitPending = 0;
  }
  // Locals, since the data bytes may alias the state for the compiler.
  DWORD count = s.colourCount;
  const StretchForm form = WidestStretchForm();
  DWORD longFrom = 0;  // after a declined long stretch, the next is tried behind it
  while (i < length && count < kColourDots) {
    // A stretch is taken whole only while it cannot reach the block's end (a run of 0 dots may stand there):
    // long ones while they are taken, else the usual ones, and shorter ones towards the block's end and the
    // write's. A declined stretch is walked.
    DWORD dots = 0;
    if (i >= longFrom && length - i >= kColourLongStretch) {
      if (CountColourStretchAs(form, bytes + i, kColourLongStretch, &dots) && count + dots < kColourDots) {
        count += dots;
        i += kColourLongStretch;
        continue;
      }
      longFrom = i + kColourLongStretch;
    }
    DWORD span = kColourStretch;
    while (span > kColourShortStretch && length - i < span) span /= 2;
    bool taken = false;
    while (length - i >= span) {
      if (!CountColourStretchAs(form, bytes + i, span, &dots)) break;
      if (count + dots < kColourDots) {
        count += dots;
        i += span;
        taken = true;
        break;
      }
      if (span == kColourShortStretch) break;
      span /= 2;
    }
    if (taken) continue;
    const DWORD walkTo = length - i < span ? length : i + span;
    while (i < walkTo && count < kColourDots) {
      BYTE b = bytes[i];
      if (b & 0x80) {
        count += b & 0x7F;
        i += 2;  // header and value
      } else {
        count += 1;
        i += 1;
      }
    }
  }
  if (i > length) {  // the header was the last byte present: its value comes first in the next write
    i = length;
    s.splitPending = 1;
  }
  s.colourCount = count;
  if (count < kColourDots || s.splitPending != 0) return i;
  return EndAtCr(s, s.colourCount, bytes, i, length);
}

DWORD ScanColourRaw(StreamState& s, const BYTE* bytes, DWORD length) {
  DWORD i = 0;
  if (s.colourCount < kColourRawBytes) {
    DWORD take = kColourRawBytes - s.colourCount;
    if (take > length) take = length;
    s.colourCount += take;
    i = take;
  }
  if (s.colourCount < kColourRawBytes) return i;
  return EndAtCr(s, s.colourCount, bytes, i, length);
}

DWORD ScanMonoCompressed(StreamState& s, const BYTE* bytes, DWORD length) {
  return ScanMonoCompressed(s, bytes, length, BestGroupWalk());
}

DWORD ScanMonoCompressed(StreamState& s, const BYTE* bytes, DWORD length, GroupWalk form) {
  DWORD i = 0;
  // What the last write left open: a run value, the second byte of its pair, or a literal group.
  if (s.splitPending == 1 && i < length) {
    s.splitPending = TakeMonoDataByte(bytes, i, length) ? 0 : 2;
    if (s.splitPending != 0) return i;
  } else if (s.splitPending == 2 && i < length) {
    ++i;
    s.splitPending = 0;
  }
  if (s.literalPending != 0 && i < length) {
    DWORD due = s.literalPending;
    if (due >= kEscapeCut) {
      due -= kEscapeCut;
      ++i;  // completes the pair, which was one of the due bytes
      if (due > 0) --due;
    }
    TakeLiteral(s, bytes, i, length, due);
    if (s.literalPending != 0) return i;
  }
  // Group by group: where a group ends depends on its control byte and on the pairs inside it, so no stretch
  // can be counted without walking it; the bitmap only finds the ends sooner.
  DWORD count = s.monoCount;
#if defined(CARD_WIDE_SCANS)
  if (form != GroupWalk::kByteByByte && GroupWalkAvailable(form)) {
    std::uint64_t units[kBitmapWords];
    GatheredUnits gathered;
    while (count < kMonoBytes && length - i >= 2 * kBitmapMargin) {
      const DWORD base = i, end = length - i < kBitmapPiece ? length : i + kBitmapPiece;
      if (form == GroupWalk::kGathered) {
        MarkAndGatherUnits(bytes + base, end - base, units, gathered);
        i = WalkGathered(bytes, base, end, units, gathered, count);
        continue;
      }
      if (form == GroupWalk::kBitmapAvx512 || form == GroupWalk::kBitmapAvx512ThreeWalks) {
        MarkUnitsAvx512(bytes + base, end - base, units);
      } else {
        MarkUnits(bytes + base, end - base, units);
      }
      if (form == GroupWalk::kBitmapThreeWalks || form == GroupWalk::kBitmapAvx512ThreeWalks) {
        i = WalkGroupsOnUnitsThreeWays(bytes, base, i, end, units, count);
      } else {
        i = WalkGroupsOnUnits(bytes, base, i, end, units, count);
      }
    }
  }
#else
  (void)form;
#endif
  while (i < length && count < kMonoBytes) {
    if (!TakeGroup(s, bytes, i, length, count)) break;
  }
  s.monoCount = count;
  if (s.splitPending != 0 || s.literalPending != 0) return i;
  if (s.monoCount < kMonoBytes) return i;
  return EndAtCr(s, s.monoCount, bytes, i, length);
}

DWORD ScanMonoRaw(StreamState& s, const BYTE* bytes, DWORD length) {
  DWORD i = 0;
  if (s.splitPending != 0 && i < length) {
    ++i;  // second byte of a pair cut by the last write
    s.splitPending = 0;
  }
  DWORD count = s.monoCount;
  while (i < length && count < kMonoBytes) {
    DWORD units = 0;
    if (length - i >= kMonoRawStretch && CountMonoRawStretch(bytes + i, &units, kVectorStretches) &&
        count + units <= kMonoBytes) {
      count += units;
      i += kMonoRawStretch;
      continue;
    }
    DWORD walkTo = length - i < kMonoRawStretch ? length : i + kMonoRawStretch;
    while (i < walkTo && count < kMonoBytes) {
      count += 1;
      if (!TakeMonoDataByte(bytes, i, length)) {
        s.monoCount = count;
        s.splitPending = 1;
        return i;
      }
    }
  }
  s.monoCount = count;
  if (s.monoCount < kMonoBytes) return i;
  return EndAtCr(s, s.monoCount, bytes, i, length);
}

DWORD ScanOverlongCommand(StreamState& s, const BYTE* bytes, DWORD length) {
  const void* cr = length == 0 ? nullptr : std::memchr(bytes, '\r', length);
  if (cr == nullptr) return length;
  s.dataMode = kCommandMode;
  return static_cast<DWORD>(static_cast<const BYTE*>(cr) - bytes) + 1;
}

DWORD ScanBlock(PortRecord* record, const BYTE* bytes, DWORD length) {
  StreamState& s = record->stream;
  switch (s.dataMode) {
    case kColourData:
      return record->rawData ? ScanColourRaw(s, bytes, length) : ScanColourCompressed(s, bytes, length);
    case kMonoData:
      return record->rawData ? ScanMonoRaw(s, bytes, length) : ScanMonoCompressed(s, bytes, length);
    case kOverlongCommand:
      return ScanOverlongCommand(s, bytes, length);
    default:
      return 0;
  }
}

#if defined(CARD_WIDE_SCANS)
namespace {

__attribute__((target("bmi,bmi2"), noinline)) DWORD WalkGroupsOnUnitsThreeWays(const BYTE* bytes, DWORD base,
                                                                               DWORD i, DWORD end,
                                                                               const std::uint64_t* units,
                                                                               DWORD& counted) {
  const BYTE* unitBytes = reinterpret_cast<const BYTE*>(units);
  const DWORD last = end - kBitmapMargin;  // the last group start taken here
  DWORD a = i, countA = counted;
  if (a > last || last - a < kWalks * kPartLeast) {
    while (countA < kMonoBytes && a <= last) StepOnUnits(bytes, base, unitBytes, a, countA);
    counted = countA;
    return a;
  }
  // Walk k goes from from[k] up to its first landing at or past from[k + 1] (the last one past last).
  DWORD from[kWalks + 1];
  for (DWORD k = 0; k < kWalks; ++k) from[k] = a + (last - a) / kWalks * k;
  from[kWalks] = last + 1;
  DWORD at[kWalks], count[kWalks];
  DWORD landings[kWalks][kLandingsNoted], countAt[kWalks][kLandingsNoted];
  for (DWORD k = 1; k < kWalks; ++k) {
    at[k] = landings[k][0] = from[k];
    count[k] = countAt[k][0] = 0;
  }
  // Side by side while every walk is inside its part.
  DWORD noted = 1;
  for (;;) {
    bool inside = countA < kMonoBytes && a < from[1];
#pragma GCC unroll 4
    for (DWORD k = 1; k < kWalks; ++k) inside &= at[k] < from[k + 1];
    if (!inside) break;
    StepOnUnits(bytes, base, unitBytes, a, countA);
#pragma GCC unroll 4
    for (DWORD k = 1; k < kWalks; ++k) StepOnUnits(bytes, base, unitBytes, at[k], count[k]);
    if (noted < kLandingsNoted) {
#pragma GCC unroll 4
      for (DWORD k = 1; k < kWalks; ++k) {
        landings[k][noted] = at[k];
        countAt[k][noted] = count[k];
      }
      ++noted;
    }
  }
  for (DWORD k = 1; k < kWalks; ++k) {
    while (at[k] < from[k + 1]) StepOnUnits(bytes, base, unitBytes, at[k], count[k]);
  }
  // The true walk, taking over each side walk's end where it lands on one of its noted landings.
  DWORD next = 1, r = 0;
  while (countA < kMonoBytes && a <= last) {
    if (next < kWalks && a >= from[next]) {
      while (r < noted && landings[next][r] < a) ++r;
      if (r == noted) {  // it met none of them
        ++next;
        r = 0;
        continue;
      }
      if (landings[next][r] == a) {
        const DWORD total = countA + count[next] - countAt[next][r];
        if (total >= kMonoBytes) {  // the block ends on the way: the true walk finds where
          next = kWalks;
          continue;
        }
        a = at[next];
        countA = total;
        ++next;
        r = 0;
        continue;
      }
    }
    StepOnUnits(bytes, base, unitBytes, a, countA);
  }
  counted = countA;
  return a;
}

}  // namespace
#endif

}  // namespace cardmonitor
