// The four image formats of the job stream's panel blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace render {

enum ImageFormat : long {
  kFormatMonoRaw = 10,
  kFormatMonoRle = 12,
  kFormatColorRle = 30,
  kFormatColorPacked = 32,
};

inline constexpr int kImageLines = 1024;
inline constexpr int kLineDots = 640;
inline constexpr int kMonoLineBytes = kLineDots / 8;
inline constexpr std::size_t kOutputBufferSize = 0xA1000;
inline constexpr std::size_t kRleScratchSize = 64 * 1024;
// The format 12 encoder moves its groups out once a run group leaves this many bytes collected.
inline constexpr WORD kScratchFlushMark = 2000;
inline constexpr BYTE kDoubledByte = 0x5B;  // '[' is written twice inside one-bit data

// Run-length encoder state; lives in the device record between calls.
struct RleState {
  BYTE last;
  BYTE count;
  BYTE state;
  WORD pos;   // next free byte of the scratch
  WORD mark;  // open literal count byte in the scratch
};

// Where encoded bytes go: the job output buffer.
struct OutputSink {
  BYTE* data;
  std::size_t capacity;
  std::size_t length;
};

// Format 30. Values 0..31 in scan order, across line boundaries.
void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count);
void ColorRleEnd(RleState& rle, OutputSink& out);

// Where the format 30 encoder's stretches end: every i < n at which values[i] differs from the value
// before it (beforeFirst for i = 0), in order. Returns how many; changes needs room for n + 8 entries
// (the vector form, SSE2, stores eight at a time). Both forms give the same list; the tests compare them.
std::size_t ListChanges(const BYTE* values, std::size_t n, BYTE beforeFirst, std::uint16_t* changes, bool vector);
#if defined(__SSE2__)
inline constexpr bool kVectorChanges = true;
#else
inline constexpr bool kVectorChanges = false;
#endif

// Format 32: one line of 640 values becomes 432 bytes.
void ColorPackedLine(OutputSink& out, const BYTE* values);

// Format 12 (rle true) or 10 (raw). Each byte is eight dots, 1 = black.
void EncodeMonoByte(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12, BYTE value);
void EncodeMonoBytes(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12, const BYTE* bytes,
                     std::size_t count);
void FlushMono(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12);

// Appends one byte as is (the closing CR).
void AppendRaw(OutputSink& out, BYTE value);

}  // namespace render
