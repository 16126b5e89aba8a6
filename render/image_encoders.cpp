#include "render/image_encoders.h"

#include <algorithm>
#include <cstdint>

namespace render {
namespace {

inline constexpr BYTE kEmpty = card::kRleEmpty;
inline constexpr BYTE kPending = card::kRlePending;
inline constexpr BYTE kRun = card::kRleRun;
inline constexpr BYTE kMaxRun = card::kRleMaxRun;
inline constexpr std::size_t kChangeChunk = 1024;

inline void Put(OutputSink& out, BYTE b) { card::PutByte(out, b); }

// Lists the i (0 <= i < n) where chunk[i] differs from the value before it (beforeFirst for i = 0).
// Every index is stored and the count moves on only for a change, so there is no branch on the data.
std::size_t ListChanges(const BYTE* chunk, std::size_t n, BYTE beforeFirst, std::uint32_t* changes) {
  std::size_t found = 0;
  BYTE before = beforeFirst;
  for (std::size_t i = 0; i < n; ++i) {
    changes[found] = static_cast<std::uint32_t>(i);
    found += chunk[i] != before;
    before = chunk[i];
  }
  return found;
}

// Sends a stretch of n copies of v that has ended. Both bytes of the remainder's group are stored and
// the position moves on by the bytes really sent, which keeps the common case free of branches.
inline BYTE* SendStretch(BYTE* o, BYTE v, std::size_t n) {
  for (; n >= kMaxRun; n -= kMaxRun) {
    *o++ = 0x80 + kMaxRun;
    *o++ = v;
  }
  // Chosen without a branch: as one it would follow the data, short stretches at random.
  const unsigned sent = static_cast<unsigned>(std::min<std::size_t>(n, 2));  // bytes of the group
  const unsigned group = 0u - (sent >> 1);
  o[0] = static_cast<BYTE>(((0x80 + n) & group) | (v & ~group));
  o[1] = v;
  return o + sent;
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
    std::uint32_t changes[kChangeChunk];
    for (std::size_t from = 0; from < count; from += kChangeChunk) {
      const std::size_t n = std::min(count - from, kChangeChunk);
      const BYTE* chunk = values + from;
      const std::size_t found = ListChanges(chunk, n, from == 0 ? last : chunk[-1], changes);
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
