#include "monitor/block_scanners.h"

#include <cstdint>

namespace cardmonitor {
namespace {

constexpr BYTE kEscapeByte = 0x5B;  // '[' is written twice inside one-bit data
constexpr DWORD kEscapeCut = 128;   // added to literalPending while the second byte of a pair is due

// Once the block's units are complete, the block ends after the next CR.
DWORD EndAtCr(StreamState& s, DWORD& counter, const BYTE* bytes, DWORD i, DWORD length) {
  for (; i < length; ++i) {
    if (bytes[i] == '\r') {
      s.dataMode = kCommandMode;
      counter = 0;
      s.splitPending = 0;
      s.literalPending = 0;
      return i + 1;
    }
  }
  return length;
}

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

}  // namespace

DWORD ScanColourCompressed(StreamState& s, const BYTE* bytes, DWORD length) {
  DWORD i = 0;
  if (s.splitPending != 0 && i < length) {
    ++i;  // the value of a run header that ended the last write
    s.splitPending = 0;
  }
  // Locals, since the data bytes may alias the state for the compiler.
  DWORD count = s.colourCount;
  // Whole stretches at once while the block is far from full. Colour values are below 0x80, so a byte with
  // the high bit set is a run header and the byte after it its value; a stretch counts exactly as the byte
  // by byte walk would when no header is followed by another high byte and it does not end on a header.
  constexpr DWORD kStretch = 64;
  while (i + kStretch <= length && count + kStretch * 127 < kColourDots) {
    const BYTE* p = bytes + i;
    // 1 per dot; a header adds its run but takes back its own 1 and its value's. Plain loops over bytes, so
    // the compiler can do them in vector registers.
    std::uint16_t runs = 0;
    std::uint16_t headers = 0;
    for (DWORD k = 0; k < kStretch; ++k) {
      std::uint8_t b = p[k];
      std::uint8_t high = b >> 7;
      runs = static_cast<std::uint16_t>(runs + (b & 0x7F & static_cast<std::uint8_t>(-high)));
      headers = static_cast<std::uint16_t>(headers + high);
    }
    unsigned highPairs = p[kStretch - 1];  // ending on a header leaves its value outside
    for (DWORD k = 0; k + 1 < kStretch; ++k) highPairs |= p[k] & p[k + 1];
    if ((highPairs & 0x80) != 0) break;  // not certain: byte by byte from here
    unsigned sum = kStretch + runs - 2u * headers;
    count += sum;
    i += kStretch;
  }
  while (i < length && count < kColourDots) {
    BYTE b = bytes[i];
    if (b & 0x80) {
      count += b & 0x7F;
      i += 2;  // header and value
    } else {
      count += 1;
      i += 1;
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
  DWORD count = s.monoCount;
  while (i < length && count < kMonoBytes) {
    BYTE control = bytes[i++];
    if (control & 0x80) {
      count += control & 0x7F;
      if (i >= length) {
        s.splitPending = 1;
        break;
      }
      if (!TakeMonoDataByte(bytes, i, length)) {
        s.splitPending = 2;
        break;
      }
    } else {
      DWORD n = control & 0x1F;  // 0 is an empty group
      count += n;
      TakeLiteral(s, bytes, i, length, n);
      if (s.literalPending != 0) break;
    }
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
  while (i < length && s.monoCount < kMonoBytes) {
    if (!TakeMonoDataByte(bytes, i, length)) {
      s.monoCount += 1;
      s.splitPending = 1;
      return i;
    }
    s.monoCount += 1;
  }
  if (s.monoCount < kMonoBytes) return i;
  return EndAtCr(s, s.monoCount, bytes, i, length);
}

DWORD ScanOverlongCommand(StreamState& s, const BYTE* bytes, DWORD length) {
  for (DWORD i = 0; i < length; ++i) {
    if (bytes[i] == '\r') {
      s.dataMode = kCommandMode;
      return i + 1;
    }
  }
  return length;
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

}  // namespace cardmonitor
