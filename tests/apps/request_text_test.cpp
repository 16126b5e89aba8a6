/*
 * Checks both directions of request text: UnescapeRequest turns backslash escapes into raw bytes,
 * and ShowAnswer turns control bytes back into readable names. A refused escape, such as an
 * unknown letter, a trailing backslash or \x00, must return false and fill in the error.
 */
#include "request_text.h"

#include <gtest/gtest.h>

namespace cardprint {
namespace {

TEST(RequestText, UnescapesCEscapes) {
  std::string out, error;
  ASSERT_TRUE(UnescapeRequest("\\e!RIBBON\\r", &out, &error)) << error;
  EXPECT_EQ(out, "\x1b!RIBBON\r");
  ASSERT_TRUE(UnescapeRequest("\\x1bV\\x0D\\\\\\x7", &out, &error)) << error;
  EXPECT_EQ(out, "\x1bV\r\\\x07");
}

TEST(RequestText, RefusesBadEscapes) {
  std::string out, error;
  for (const char* bad : {"\\q", "abc\\", "\\xZZ", "\\x00"}) {
    EXPECT_FALSE(UnescapeRequest(bad, &out, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(RequestText, ShowsControlBytesByName) {
  EXPECT_EQ(ShowAnswer("2\x06"), "2<ACK>");
  EXPECT_EQ(ShowAnswer("\x15" "04\x04"), "<NAK>04<EOT>");
  EXPECT_EQ(ShowAnswer(std::string("a\x01\xff", 3)), "a<x01><xFF>");
}

}  // namespace
}  // namespace cardprint
