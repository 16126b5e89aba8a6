#include "render/image_encoders.h"

namespace render {
namespace {

enum : BYTE { kEmpty = 0, kPending = 1, kRun = 2, kLiteral = 3 };
inline constexpr BYTE kMaxRun = 127;
inline constexpr BYTE kMaxLiteral = 31;

// The buffer is sized for the largest block of every format; a full sink drops bytes rather than
// writing past its end.
inline void Put(OutputSink& out, BYTE b) {
  if (out.length < out.capacity) out.data[out.length++] = b;
}

inline void PutMonoWire(OutputSink& out, BYTE b) {
  Put(out, b);
  if (b == kDoubledByte) Put(out, b);
}

void MoveScratch(const RleState& rle, const BYTE* scratch, OutputSink& out) {
  const WORD n = rle.pos;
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

void AppendRaw(OutputSink& out, BYTE value) { Put(out, value); }

// The encoder as its output depends on it: within a stretch of equal values every 127th sends
// 0xFF and the value; when the stretch ends its remainder r (length mod 127) sends nothing (0), the
// value (1), or 0x80 + r and the value. Only r is carried from value to value, which keeps the loop
// free of branches on the data.
void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count) {
  unsigned last = rle.last;
  unsigned r = rle.state == kEmpty ? 0 : rle.state == kPending ? 1 : rle.count;
  if (out.capacity - out.length >= count + 2) {
    // Two bytes are stored for every value and the length moves on by what was really sent; at most
    // one byte per value is sent, so the room checked above is enough.
    BYTE* o = out.data + out.length;
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned v = values[i];
      const unsigned same = v == last;
      const unsigned full = same & (r == kMaxRun - 1u);
      const unsigned isRun = r >= 2;
      const unsigned first = isRun ? 0x80 + r : last;
      o[0] = static_cast<BYTE>(full ? 0x80 + kMaxRun : first);
      o[1] = static_cast<BYTE>(last);
      o += 2 * full + (same ^ 1u) * ((r != 0) + isRun);
      unsigned next = r + 1;
      next = next == kMaxRun ? 0 : next;
      r = same ? next : 1;
      last = v;
    }
    out.length = static_cast<std::size_t>(o - out.data);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned v = values[i];
      if (v == last) {
        if (++r == kMaxRun) {
          Put(out, 0x80 + kMaxRun);
          Put(out, static_cast<BYTE>(last));
          r = 0;
        }
      } else {
        if (r == 1) Put(out, static_cast<BYTE>(last));
        if (r >= 2) {
          Put(out, static_cast<BYTE>(0x80 + r));
          Put(out, static_cast<BYTE>(last));
        }
        r = 1;
      }
      last = v;
    }
  }
  rle.last = static_cast<BYTE>(last);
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
          if (++r.count == kMaxRun) {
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

}  // namespace render
