// The run-length coder of one-bit image data (format 12, and its raw form 10), shared by the rendering
// library's panels and the user interface's hologram test cards, so both send the very same bytes.
#pragma once

#include <cstddef>

#include "win/types.h"

namespace card {

enum RleStep : BYTE { kRleEmpty = 0, kRlePending = 1, kRleRun = 2, kRleLiteral = 3 };
inline constexpr BYTE kRleMaxRun = 127;
inline constexpr BYTE kRleMaxLiteral = 31;
inline constexpr std::size_t kRleScratchSize = 64 * 1024;
// The format 12 encoder moves its groups out once a run group leaves this many bytes collected.
inline constexpr WORD kScratchFlushMark = 2000;
inline constexpr BYTE kDoubledByte = 0x5B;  // '[' is written twice inside one-bit data

// Run-length encoder state; the renderer keeps it in its device record between calls.
struct RleState {
  BYTE last;
  BYTE count;
  BYTE state;
  WORD pos;   // next free byte of the scratch
  WORD mark;  // open literal count byte in the scratch
};

// Where encoded bytes go.
struct OutputSink {
  BYTE* data;
  std::size_t capacity;
  std::size_t length;
};

// The sink is sized for the largest block; a full sink drops bytes rather than writing past its end.
inline void PutByte(OutputSink& out, BYTE b) {
  if (out.length < out.capacity) out.data[out.length++] = b;
}

// Format 12 (rle12 true) or 10 (raw). Each byte is eight dots. The scratch holds kRleScratchSize bytes.
void EncodeMonoByte(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12, BYTE value);
void EncodeMonoBytes(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12, const BYTE* bytes,
                     std::size_t count);
void FlushMono(RleState& rle, BYTE* scratch, OutputSink& out, bool rle12);

#if defined(__SSE2__)
inline constexpr bool kVectorMonoRuns = true;
#else
inline constexpr bool kVectorMonoRuns = false;
#endif

// How many of the count bytes from `bytes` equal value before the first that does not; it reads none
// past count. The vector form (SSE2) looks at sixteen bytes a step; both forms give the same count, and
// the tests compare them.
std::size_t LeadingSame(const BYTE* bytes, std::size_t count, BYTE value, bool vector = kVectorMonoRuns);

}  // namespace card
