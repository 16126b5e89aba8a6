// The four image formats of the job stream's panel blocks.
#pragma once

#include <cstddef>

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

// Format 30. Values 0..31 in scan order, across line boundaries.
void ColorRleAppend(RleState& rle, OutputSink& out, const BYTE* values, std::size_t count);
void ColorRleEnd(RleState& rle, OutputSink& out);

// Format 32: one line of 640 values becomes 432 bytes.
void ColorPackedLine(OutputSink& out, const BYTE* values);

// Appends one byte as is (the closing CR).
void AppendRaw(OutputSink& out, BYTE value);

}  // namespace render
