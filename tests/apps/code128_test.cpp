#include "code128.h"

#include <gtest/gtest.h>

#include <cctype>

#include <set>

namespace cardprint {
namespace {

TEST(Code128, EveryPatternHasElevenModulesAndEvenBars) {
  std::set<std::string_view> seen;
  for (int value = 0; value < 106; ++value) {
    const std::string_view p = Code128Pattern(value);
    ASSERT_EQ(p.size(), 6u) << value;
    int modules = 0, bars = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      modules += p[i] - '0';
      if (i % 2 == 0) bars += p[i] - '0';
    }
    EXPECT_EQ(modules, 11) << value;
    EXPECT_EQ(bars % 2, 0) << value;  // the symbology's parity rule
    EXPECT_TRUE(seen.insert(p).second) << "duplicate pattern " << value;
  }
  EXPECT_EQ(Code128Pattern(106), "2331112");
  EXPECT_EQ(Code128Pattern(107), "");
}

struct EncodeCase {
  const char* data;
  std::vector<int> symbols;
};
// Short names in test listings.
void PrintTo(const EncodeCase& c, std::ostream* os) {
  std::string name(c.data);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  *os << name.substr(0, 48);
}


class Code128Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Code128Encode, GivesSymbolsAndCheckValue) {
  std::vector<int> symbols;
  std::string error;
  ASSERT_TRUE(EncodeCode128(GetParam().data, &symbols, &error)) << error;
  EXPECT_EQ(symbols, GetParam().symbols);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Code128Encode,
    ::testing::Values(
        // Start B, "Wikipedia", check 88 (the textbook example), stop.
        EncodeCase{"Wikipedia", {104, 55, 73, 75, 73, 80, 69, 68, 73, 65, 88, 106}},
        // All digits, even: code set C from the start.
        EncodeCase{"123456", {105, 12, 34, 56, (105 + 12 + 2 * 34 + 3 * 56) % 103, 106}},
        // Letters then a long digit run at the end: switch to C.
        EncodeCase{"AB1234", {104, 33, 34, 99, 12, 34, (104 + 33 + 2 * 34 + 3 * 99 + 4 * 12 + 5 * 34) % 103, 106}},
        // A short digit run stays in B.
        EncodeCase{"A12", {104, 33, 17, 18, (104 + 33 + 2 * 17 + 3 * 18) % 103, 106}},
        // A control character switches to code set A.
        EncodeCase{"A\tB", {104, 33, 101, 73, 34, (104 + 33 + 2 * 101 + 3 * 73 + 4 * 34) % 103, 106}}));

TEST(Code128, RefusesEmptyAndNonAscii) {
  std::vector<int> symbols;
  std::string error;
  EXPECT_FALSE(EncodeCode128("", &symbols, &error));
  EXPECT_FALSE(EncodeCode128("caf\xC3\xA9", &symbols, &error));
  EXPECT_NE(error.find("ASCII"), std::string::npos);
}

TEST(Code128, WidthsAlternateAndEndWithStop) {
  std::vector<int> symbols;
  std::string error;
  ASSERT_TRUE(EncodeCode128("ID-0042", &symbols, &error));
  const std::vector<int> widths = Code128Widths(symbols);
  EXPECT_EQ(widths.size(), (symbols.size() - 1) * 6 + 7);
  EXPECT_EQ(Code128Modules(widths), static_cast<int>(symbols.size() - 1) * 11 + 13);
}

}  // namespace
}  // namespace cardprint
