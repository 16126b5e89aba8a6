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

void MoveScratch(RleState& rle, const BYTE* scratch, OutputSink& out) {
  for (WORD i = 0; i < rle.pos; ++i) PutMonoWire(out, scratch[i]);
}

}  // namespace

void AppendRaw(OutputSink& out, BYTE value) { Put(out, value); }

void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count) {
  BYTE last = rle.last, run = rle.count, state = rle.state;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE v = values[i];
    switch (state) {
      case kEmpty:
        last = v;
        run = 0;
        state = kPending;
        break;
      case kPending:
        if (v == last) {
          run = 2;
          state = kRun;
        } else {
          Put(out, last);
          last = v;
        }
        break;
      default:  // kRun
        if (v == last) {
          if (++run == kMaxRun) {
            Put(out, 0x80 + kMaxRun);
            Put(out, last);
            state = kEmpty;
          }
        } else {
          Put(out, static_cast<BYTE>(0x80 + run));
          Put(out, last);
          last = v;
          state = kPending;
        }
        break;
    }
  }
  rle.last = last;
  rle.count = run;
  rle.state = state;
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
  if (!rle12) {
    PutMonoWire(out, v);
    return;
  }
  switch (rle.state) {
    case kEmpty:
      rle.last = v;
      rle.count = 0;
      rle.mark = rle.pos;
      rle.state = kPending;
      break;
    case kPending:
      if (v == rle.last) {
        rle.count = 2;
        rle.state = kRun;
      } else {
        rle.mark = rle.pos;
        scratch[rle.mark] = 2;
        scratch[rle.mark + 1] = rle.last;
        rle.pos += 2;
        rle.last = v;
        rle.state = kLiteral;
      }
      break;
    case kLiteral:
      if (v == rle.last) {
        --scratch[rle.mark];  // the pending byte starts a run instead
        rle.count = 2;
        rle.state = kRun;
      } else {
        scratch[rle.pos++] = rle.last;
        ++scratch[rle.mark];
        rle.last = v;
        if (scratch[rle.mark] == kMaxLiteral) {
          scratch[rle.pos++] = v;
          MoveScratch(rle, scratch, out);
          rle.pos = 0;
          rle.mark = 0;
          rle.count = 0;
          rle.state = kEmpty;
        }
      }
      break;
    default:  // kRun
      if (v == rle.last) {
        if (++rle.count == kMaxRun) {
          scratch[rle.pos++] = 0x80 + kMaxRun;
          scratch[rle.pos++] = rle.last;
          rle.state = kEmpty;
          if (rle.pos >= kScratchFlushMark) {
            MoveScratch(rle, scratch, out);
            rle.pos = 0;
          }
        }
      } else {
        scratch[rle.pos++] = static_cast<BYTE>(0x80 + rle.count);
        scratch[rle.pos++] = rle.last;
        if (rle.pos >= kScratchFlushMark) {
          MoveScratch(rle, scratch, out);
          rle.pos = 0;
        }
        rle.last = v;
        rle.state = kPending;
      }
      break;
  }
}

void EncodeMonoBytes(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12, const BYTE* bytes,
                     std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) EncodeMonoByte(rle, scratch, out, rle12, bytes[i]);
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
