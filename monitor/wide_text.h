// UTF-16 text helpers of the monitor: owned copies and comparisons.
#pragma once

#include "win/types.h"

namespace cardmonitor {

std::size_t WideLength(const WCHAR* text);
// New allocation holding a copy of source, or null for a missing source (or no memory).
WCHAR* CopyWideString(const WCHAR* source);
// Frees what CopyWideString returned; null is fine.
void FreeAllocation(void* allocation);
// Exact comparison; two missing texts are equal.
bool WideEquals(const WCHAR* a, const WCHAR* b);
// Comparison without regard to case of the ASCII letters; a missing or empty text never matches.
bool WideEqualsNoCase(const WCHAR* a, const WCHAR* b);
// Whether text begins with the ASCII prefix, compared exactly or without regard to case.
bool WideBeginsWith(const WCHAR* text, const char* prefix, bool ignoreCase);

}  // namespace cardmonitor
