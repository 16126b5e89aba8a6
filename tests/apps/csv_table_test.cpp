/*
 * Checks ParseCsv from both sides: a well-formed text must give the expected columns, rows and
 * line numbers, and each malformed text must be refused with its exact message. The name d.csv is
 * passed in with the text and comes back as the prefix of the messages.
 */
#include "csv_table.h"

#include <gtest/gtest.h>

#include <cctype>

namespace cardprint {
namespace {

TEST(CsvTable, ReadsHeaderRowsQuotesAndLineEnds) {
  CsvTable t;
  std::string error;
  // The leading bytes are a UTF-8 byte order mark, which must not end up in the first column's
  // name. Line ends are mixed, CRLF and LF.
  ASSERT_TRUE(ParseCsv("\xEF\xBB\xBFname,id\r\n\"Smith, Ann\",1\r\n\r\n\"say \"\"hi\"\"\",2\n\"two\nlines\",3",
                       "d.csv", &t, &error))
      << error;
  ASSERT_EQ(t.columns, (std::vector<std::string>{"name", "id"}));
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0][0], "Smith, Ann");
  EXPECT_EQ(t.rows[1][0], "say \"hi\"");
  EXPECT_EQ(t.rows[2][0], "two\nlines");
  EXPECT_EQ(t.rowLines, (std::vector<std::size_t>{2, 4, 5}));
}

struct BadCsv {
  const char* text;
  const char* message;
};
// Short names in test listings.
void PrintTo(const BadCsv& c, std::ostream* os) {
  std::string name(c.message);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  *os << name.substr(0, 48);
}


class CsvErrors : public ::testing::TestWithParam<BadCsv> {};

TEST_P(CsvErrors, NameTheLine) {
  CsvTable t;
  std::string error;
  EXPECT_FALSE(ParseCsv(GetParam().text, "d.csv", &t, &error));
  EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvErrors,
                         ::testing::Values(BadCsv{"a,b\n1,2,3\n", "d.csv:2: 3 fields, the header has 2"},
                                           BadCsv{"a,b\n\"1,2\n", "d.csv:2: a quoted field is never closed"},
                                           BadCsv{"a,a\n", "d.csv:1: column \"a\" is named twice"},
                                           BadCsv{"a,\n", "d.csv:1: a column name is empty"},
                                           BadCsv{"a\n\"x\"y\n", "d.csv:2: text after a closing quote"},
                                           BadCsv{"a\nx\"y\n", "d.csv:2: a quote inside an unquoted field"},
                                           BadCsv{"", "d.csv: no header row"}));

}  // namespace
}  // namespace cardprint
