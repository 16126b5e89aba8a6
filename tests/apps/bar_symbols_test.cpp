/*
 * Checks the symbol encoder through the module grid it fills: caption, size and the colour of
 * single modules, for EAN-13, Code 128 and QR. Good data must return true and fill the symbol, and
 * the ASSERT on that result comes before the grid is read, so a failed encoding ends the test
 * there. Bad data runs through one parameterised test that compares the whole error text, so
 * rewording a message in the encoder means changing the table too.
 */
#include "bar_symbols.h"

#include <gtest/gtest.h>

#include "code128.h"

namespace cardprint {
namespace {

TEST(BarSymbols, Ean13GetsOrKeepsItsCheckDigit) {
  // Digits are weighted 1, 3, 1, 3 from the left, and the check digit fills the sum up to a
  // multiple of ten: 590123412345 gives 83, so 7. All zeros already sum to such a multiple and
  // must give 0, not 10.
  EXPECT_EQ(Ean13CheckDigit("400638133393"), '1');
  EXPECT_EQ(Ean13CheckDigit("590123412345"), '7');
  EXPECT_EQ(Ean13CheckDigit("000000000000"), '0');
  SymbolModules symbol;
  std::string error;
  for (const char* data : {"590123412345", "5901234123457"}) {
    ASSERT_TRUE(EncodeSymbol(Symbology::Ean13, data, SymbolOptions{'M'}, &symbol, &error)) << error;
    EXPECT_EQ(symbol.caption, "5901234123457");  // the caption shows the digit the bars carry
    // 3 + 42 + 5 + 42 + 3 modules: the guards and two halves of six digits, seven modules each.
    EXPECT_EQ(symbol.columns, 95);
    EXPECT_EQ(symbol.rows, 1);
  }
}

// Our own Code 128 reaches the drawing as modules: each bar a run of dark ones, as wide as its width.
TEST(BarSymbols, Code128ModulesAreItsBarsAndSpaces) {
  std::vector<int> symbols;
  std::string error;
  ASSERT_TRUE(EncodeCode128("QT-004217", &symbols, &error));
  const std::vector<int> widths = Code128Widths(symbols);
  SymbolModules symbol;
  ASSERT_TRUE(EncodeSymbol(Symbology::Code128, "QT-004217", SymbolOptions{'M'}, &symbol, &error)) << error;
  ASSERT_EQ(symbol.columns, Code128Modules(widths));
  std::vector<int> runs;
  for (int column = 0; column < symbol.columns; ++column) {
    // Column 0 opens the first run, so back() has an element and column - 1 stays in range.
    if (column == 0 || symbol.Dark(0, column) != symbol.Dark(0, column - 1)) runs.push_back(0);
    ++runs.back();
  }
  // Run widths are the same for an inverted symbol, so the colour of the first bar is checked
  // separately.
  EXPECT_TRUE(symbol.Dark(0, 0));
  EXPECT_EQ(runs, widths);
  EXPECT_EQ(symbol.caption, "QT-004217");
}

// The corners of a QR code hold its finder patterns: dark rings round a dark 3 x 3 centre.
TEST(BarSymbols, QrModulesComeOutRowByRowWithTheirFinderPatterns) {
  SymbolModules symbol;
  std::string error;
  const std::string data = "https://example.com/staff/4217";
  ASSERT_TRUE(EncodeSymbol(Symbology::Qr, data, SymbolOptions{'H'}, &symbol, &error)) << error;
  ASSERT_EQ(symbol.rows, symbol.columns);
  ASSERT_GE(symbol.rows, 21);
  // A finder pattern is 7 modules wide, so in a 21-module symbol the far ones start at 14. The
  // bottom right corner has none and is left out.
  const int last = symbol.columns - 7;
  for (const auto& [top, left] : {std::pair{0, 0}, std::pair{0, last}, std::pair{last, 0}}) {
    for (int y = 0; y < 7; ++y) {
      std::string row;
      for (int x = 0; x < 7; ++x) row += symbol.Dark(top + y, left + x) ? '#' : '.';
      EXPECT_EQ(row, y == 0 || y == 6 ? "#######" : y == 1 || y == 5 ? "#.....#" : "#.###.#") << top << "," << left;
    }
  }
  // A higher level of error correction takes more modules for the same data.
  SymbolModules low;
  ASSERT_TRUE(EncodeSymbol(Symbology::Qr, data, SymbolOptions{'L'}, &low, &error)) << error;
  EXPECT_LT(low.columns, symbol.columns);
}

struct BadData {
  Symbology symbology;
  std::string data;
  std::string message;
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; a message
// under 40 bytes is shown whole.
void PrintTo(const BadData& c, std::ostream* os) { *os << c.message.substr(0, 40); }

class BarSymbolErrors : public ::testing::TestWithParam<BadData> {};

TEST_P(BarSymbolErrors, SayWhatIsWrongWithTheData) {
  SymbolModules symbol;
  std::string error;
  EXPECT_FALSE(EncodeSymbol(GetParam().symbology, GetParam().data, SymbolOptions{'H'}, &symbol, &error));
  EXPECT_EQ(error, GetParam().message);
}

// Near misses matter here: 5901234123458 has the right length but ends in 8 where the sum gives 7,
// and the last case is valid UTF-8, so it gets past that check and fails on ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarSymbolErrors,
    ::testing::Values(
        BadData{Symbology::Qr, "", "bar code data is empty"},
        BadData{Symbology::Pdf417, "caf\xC3", "bar code data is not valid UTF-8"},
        BadData{Symbology::Ean13, "59012341234", "EAN-13 data is 12 digits, or 13 ending in the check digit; "
                                                "\"59012341234\" is not"},
        BadData{Symbology::Ean13, "59012341234X", "EAN-13 data is 12 digits, or 13 ending in the check digit; "
                                                 "\"59012341234X\" is not"},
        BadData{Symbology::Ean13, "5901234123458",
                "the EAN-13 check digit of \"5901234123458\" is 8, it should be 7"},
        BadData{Symbology::Code39, "QT-4217a",
                "Code 39 cannot encode 'a' (capital letters, digits, space and - . $ / + % only)"},
        BadData{Symbology::Code39, "*QT*", "Code 39 cannot encode '*' (capital letters, digits, space and - . $ / + % "
                                           "only)"},
        BadData{Symbology::Code39, "QT\t1", "Code 39 cannot encode byte 0x09 (capital letters, digits, space and - . "
                                            "$ / + % only)"},
        BadData{Symbology::Code39, std::string(100, 'A'),
                "Code 39 cannot hold the data: input too long (85 character maximum) (zint error 323)"},
        BadData{Symbology::Qr, std::string(3000, 'a'),
                "QR code cannot hold the data: input too long for selected error correction level (zint error 561)"},
        BadData{Symbology::Code128, "caf\xC3\xA9", "bar code data holds a character Code 128 cannot encode (only "
                                                  "ASCII)"}));

}  // namespace
}  // namespace cardprint
