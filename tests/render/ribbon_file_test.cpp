/*
 * Checks how the text of a ribbon file becomes a code and a model name, in either key order and
 * with odd or damaged input.
 */
#include "render/ribbon_file.h"

#include <gtest/gtest.h>

namespace {

using render::ParseRibbonFile;

TEST(RibbonFile, ReadsBothKeysInEitherOrder) {
  const render::RibbonInfo a = ParseRibbonFile("Ribbon=2\rModel=Tessel 5600 V1.07\r");
  EXPECT_EQ(a.code, 2);
  EXPECT_EQ(a.model, "Tessel 5600 V1.07");
  const render::RibbonInfo b = ParseRibbonFile("Model=Tessel 5600 V1.07\rRibbon=2\r");
  EXPECT_EQ(b.code, 2);
  EXPECT_EQ(b.model, a.model);
}

TEST(RibbonFile, EdgeCases) {
  // A key is found even behind other characters and its first occurrence wins, so the last case
  // gives 17 and not 3. A missing key leaves 0 or an empty name, and a model is cut to 31
  // characters. The explicit length keeps the zero byte inside one literal.
  struct Case {
    std::string data;
    LONG code;
    std::string model;
  } cases[] = {
      {"Ribbon=1\rModel=\r", 1, ""},
      {"Ribbon=29\r", 29, ""},
      {"", 0, ""},
      {"ribbon=2\rmodel=x\r", 0, ""},  // case-sensitive
      {"Ribbon= -3x\r", -3, ""},
      {"Ribbon=12345678901234567\r", 123456789012 % (1LL << 32) > INT32_MAX ? static_cast<LONG>(123456789012LL) : 0,
       ""},
      {std::string("Ribbon=5\0Model=late\r", 21), 5, "late"},
      {"Model=" + std::string(40, 'M') + "\r", 0, std::string(31, 'M')},
      {"Model=abc", 0, "abc"},  // the end of the data ends the value
      {"xxRibbon=17\ryyModel=Q\rRibbon=3\r", 17, "Q"},
  };
  for (const Case& c : cases) {
    const render::RibbonInfo info = ParseRibbonFile(c.data);
    EXPECT_EQ(info.code, c.code) << c.data;
    EXPECT_EQ(info.model, c.model) << c.data;
  }
}

}  // namespace
