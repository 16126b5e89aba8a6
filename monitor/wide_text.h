// UTF-16 text helpers of the monitor: owned copies and comparisons.
#pragma once

#include <cstddef>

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

inline WCHAR FoldAscii(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

// Whether text begins with the ASCII prefix, compared exactly or without regard to case. Inline: the write
// path asks for the port kind on every call.
inline bool WideBeginsWith(const WCHAR* text, const char* prefix, bool ignoreCase) {
  if (text == nullptr) return false;
  for (std::size_t i = 0; prefix[i] != 0; ++i) {
    WCHAR want = static_cast<unsigned char>(prefix[i]);
    WCHAR have = text[i];
    if (have == 0) return false;
    if (ignoreCase ? FoldAscii(have) != FoldAscii(want) : have != want) return false;
  }
  return true;
}

}  // namespace cardmonitor
