// The four image formats of the job stream's panel blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/mono_rle.h"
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

// The one-bit coder is shared with the user interface's hologram test cards.
using card::EncodeMonoByte;
using card::EncodeMonoBytes;
using card::FlushMono;
using card::kDoubledByte;
using card::kRleScratchSize;
using card::kScratchFlushMark;
using card::OutputSink;
using card::RleState;

// Format 30. Values 0..31 in scan order, across line boundaries; calls may cut the values anywhere.
void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count);
// The ways ColorRleAppend walks the values, all sending the same bytes (the tests compare them): listed
// finds where values change first and then sends a stretch per change; compacted sends the groups of
// sixteen values at a time in place, with a byte shuffle (SSSE3: where CompactedRleAvailable is false
// the listed form runs instead). ColorRleAppend without a form takes the fastest there is.
enum class ColorRleForm { kListed, kCompacted };
bool CompactedRleAvailable();
void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count, ColorRleForm form);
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

// Format 32: one line of 640 values becomes 432 bytes. The vector form (SSE2) packs 96 values at a time;
// both forms give the same bytes, and the tests compare them.
inline constexpr std::size_t kPackedLineBytes = 432;
#if defined(__SSE2__)
inline constexpr bool kVectorPacked = true;
#else
inline constexpr bool kVectorPacked = false;
#endif
void ColorPackedLine(OutputSink& out, const BYTE* values, bool vector = kVectorPacked);

// Appends one byte as is (the closing CR).
void AppendRaw(OutputSink& out, BYTE value);

}  // namespace render
