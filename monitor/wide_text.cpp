/*
 * Measures, copies and compares zero-terminated UTF-16 strings without consulting the locale. Only
 * CopyWideString allocates; its caller owns the copy and hands it back through FreeAllocation.
 */
#include "monitor/wide_text.h"

#include <cstdlib>
#include <cstring>

namespace cardmonitor {
namespace {

WCHAR FoldAscii(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

}  // namespace

std::size_t WideLength(const WCHAR* text) {
  std::size_t n = 0;
  if (text == nullptr) return 0;
  while (text[n] != 0) ++n;
  return n;
}

WCHAR* CopyWideString(const WCHAR* source) {
  if (source == nullptr) return nullptr;
  std::size_t n = WideLength(source);
  // calloc zeroes the extra element, so copying n units leaves the copy terminated.
  auto* copy = static_cast<WCHAR*>(std::calloc(n + 1, sizeof(WCHAR)));
  if (copy != nullptr) std::memcpy(copy, source, n * sizeof(WCHAR));
  return copy;
}

void FreeAllocation(void* allocation) { std::free(allocation); }

bool WideEquals(const WCHAR* a, const WCHAR* b) {
  if (a == nullptr || b == nullptr) return a == b;
  std::size_t i = 0;
  for (; a[i] != 0 && a[i] == b[i]; ++i) {
  }
  // The loop stops at the first difference or at the end of a, so equal units here mean both texts
  // ended: "ab" against "abc" compares 0 with c and fails.
  return a[i] == b[i];
}

bool WideEqualsNoCase(const WCHAR* a, const WCHAR* b) {
  if (a == nullptr || b == nullptr || a[0] == 0 || b[0] == 0) return false;
  std::size_t i = 0;
  for (; a[i] != 0 && FoldAscii(a[i]) == FoldAscii(b[i]); ++i) {
  }
  return a[i] == 0 && b[i] == 0;
}

bool WideBeginsWith(const WCHAR* text, const char* prefix, bool ignoreCase) {
  if (text == nullptr) return false;
  for (std::size_t i = 0; prefix[i] != 0; ++i) {
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended.
    WCHAR want = static_cast<unsigned char>(prefix[i]);
    WCHAR have = text[i];
    if (have == 0) return false;
    if (ignoreCase ? FoldAscii(have) != FoldAscii(want) : have != want) return false;
  }
  return true;
}

}  // namespace cardmonitor
