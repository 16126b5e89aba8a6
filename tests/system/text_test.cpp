/*
 * Checks conversion between UTF-8 and UTF-16 for characters of one to four UTF-8 bytes, and U+FFFD
 * in place of malformed input.
 */
#include <gtest/gtest.h>

#include "host/text.h"

namespace {

TEST(Text, RoundTripsEveryPlane) {
  std::u16string text = u"Ribbon=1 caf\u00e9 \u263a \U0001F600";
  EXPECT_EQ(host::Utf8(text), "Ribbon=1 caf\xC3\xA9 \xE2\x98\xBA \xF0\x9F\x98\x80");
  EXPECT_EQ(host::Utf16(host::Utf8(text)), text);
}

TEST(Text, BrokenInputBecomesReplacementCharacters) {
  // The literal is split because b would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(host::Utf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(host::Utf16("\xC3"), u"\uFFFD");           // cut short
  EXPECT_EQ(host::Utf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  const char16_t lone[] = {u'x', 0xD800, u'y', 0};
  EXPECT_EQ(host::Utf8(lone), "x\xEF\xBF\xBDy");
}

}  // namespace
