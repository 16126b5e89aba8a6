// How many offered bytes belong to the open data block; the block carries no length, so it is decoded.
#pragma once

#include "monitor/port_record.h"
#include "win/types.h"

namespace cardmonitor {

// Scans bytes[0..length) of the block open in record (by dataMode and rawData) and returns how many belong to
// it, up to and including its closing CR. Updates the block's counter, splitPending and literalPending; when
// the CR is consumed, dataMode and those fields go back to 0. Never returns more than length.
DWORD ScanBlock(PortRecord* record, const BYTE* bytes, DWORD length);

DWORD ScanColourCompressed(StreamState& s, const BYTE* bytes, DWORD length);
DWORD ScanColourRaw(StreamState& s, const BYTE* bytes, DWORD length);
DWORD ScanMonoCompressed(StreamState& s, const BYTE* bytes, DWORD length);
// The same in a given form: literal groups walked byte by byte, or placed on a bitmap of the write (where the
// processor has AVX2 and BMI2; the bitmap marked with AVX-512 where it has that too), with two walks on the
// bitmap side by side or three. All forms agree, and the tests compare them; a form the processor lacks is
// walked byte by byte.
enum class GroupWalk {
  kByteByByte,
  kBitmap,
  kBitmapAvx512,
  kBitmapThreeWalks,
  kBitmapAvx512ThreeWalks,
  kGathered,  // the units of the write gathered into one array (AVX-512 VBMI2), walked by unit number
};
DWORD ScanMonoCompressed(StreamState& s, const BYTE* bytes, DWORD length, GroupWalk form);
bool GroupWalkAvailable(GroupWalk form);
GroupWalk BestGroupWalk();
DWORD ScanMonoRaw(StreamState& s, const BYTE* bytes, DWORD length);
DWORD ScanOverlongCommand(StreamState& s, const BYTE* bytes, DWORD length);

// Whole stretches, counted at once where the walk would count them the same, else declined (false). In vector
// registers (SSE2) or portably; the two agree, and the tests compare both with the walk.
inline constexpr DWORD kColourStretch = 512;
inline constexpr DWORD kMonoRawStretch = 256;  // the '[' count fits in 16 bits
bool CountColourStretch(const BYTE* stretch, DWORD* dots, bool vector);
bool CountMonoRawStretch(const BYTE* stretch, DWORD* units, bool vector);
// The colour count in the widest vector registers the processor has (AVX-512 BW, else AVX2, else as above).
bool CountColourStretchWide(const BYTE* stretch, DWORD* dots);
// Colour stretches of other lengths, each form on its own: any multiple of kColourShortStretch up to
// kColourLongStretch, in a form the processor has. The scanner tries long stretches first and short ones
// towards a block's end.
inline constexpr DWORD kColourShortStretch = 64;
inline constexpr DWORD kColourLongStretch = 2048;
enum class StretchForm { kPortable, kSse2, kAvx2, kAvx512 };
bool StretchFormAvailable(StretchForm form);
StretchForm WidestStretchForm();
bool CountColourStretchAs(StretchForm form, const BYTE* stretch, DWORD length, DWORD* dots);
#if defined(__SSE2__)
inline constexpr bool kVectorStretches = true;
#else
inline constexpr bool kVectorStretches = false;
#endif

}  // namespace cardmonitor
