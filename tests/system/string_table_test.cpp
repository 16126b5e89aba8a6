/*
 * Checks string and dialog resources in two modules: the test program's own table, reached through
 * a null handle or GetModuleHandleW(nullptr), and the monitor's string library, loaded from the
 * path in SYSTEM_MONITOR_STRINGS. The tests on the own table vary the buffer passed to LoadStringW
 * and read one dialog template through host::FindDialog. The monitor tests share a fixture that
 * loads the library before each test and frees it afterwards.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/resources.h"
#include "host/text.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/module.h"
#include "win/strings.h"

namespace {

struct StringCase {
  UINT id;
  const char16_t* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StringCase. Failures then name the string's id instead of dumping raw bytes.
void PrintTo(const StringCase& c, std::ostream* os) { *os << "string " << c.id; }

class StringTableTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringTableTest, LoadsTheTextAsWritten) {
  WCHAR buffer[64];
  int length = LoadStringW(nullptr, GetParam().id, buffer, 64);
  // The string is built from the returned length, which leaves out the terminating zero; the zero
  // is checked separately below.
  EXPECT_EQ(std::u16string(buffer, static_cast<std::size_t>(length)), GetParam().text);
  EXPECT_EQ(buffer[length], 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, StringTableTest,
                         ::testing::Values(StringCase{41, u"from header"}, StringCase{42, u"local define"},
                                           StringCase{100, u"plain"}, StringCase{101, u"line one\nline two"},
                                           StringCase{102, u"say \"hi\" \\ \t tab"},
                                           StringCase{103, u"caf\u00e9 \u263a \u00e9"},
                                           StringCase{104, u"trailing blank "}),
                         [](const auto& info) { return "String" + std::to_string(info.param.id); });

TEST(StringTable, ABufferTooSmallGetsTheBeginning) {
  WCHAR buffer[5];
  // Five units hold four characters and the terminating zero, so the result is 4 and the text
  // "0123". With one unit there is room for the zero alone, and the result is 0.
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 105, buffer, 5), 4);
  EXPECT_EQ(std::u16string(buffer), u"0123");
  EXPECT_EQ(LoadStringW(nullptr, 105, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(StringTable, NoBufferGivesTheTextInPlace) {
  const WCHAR* text = nullptr;
  // A size of 0 makes LoadStringW treat the buffer argument as the address of a pointer and store
  // there where the text lies in the resource. Such text need not end in a zero, so the length 5
  // bounds it below.
  EXPECT_EQ(LoadStringW(nullptr, 100, reinterpret_cast<LPWSTR>(&text), 0), 5);
  EXPECT_EQ(std::u16string(text, 5), u"plain");
}

TEST(StringTable, AMissingStringIsEmptyWithTheReason) {
  WCHAR buffer[8] = {u'x'};
  // A value the call would not set itself, so the check below proves that the failed load wrote
  // the error.
  SetLastError(0xDEAD);
  EXPECT_EQ(LoadStringW(nullptr, 9999, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadStringW(nullptr, 100, nullptr, 8), 0);
}

TEST(StringTable, DialogTemplatesAreKeptWithTheirControls) {
  const host::DialogResource* dialog = host::FindDialog(host::FindResourceTable(GetModuleHandleW(nullptr)), 300);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(std::u16string(dialog->caption), u"Test Dialog");
  EXPECT_EQ(std::u16string(dialog->fontName), u"MS Shell Dlg");
  EXPECT_EQ(dialog->fontSize, 8);
  EXPECT_EQ(dialog->cx, 200);
  EXPECT_STREQ(dialog->styleText, "DS_MODALFRAME | WS_POPUP | WS_CAPTION");
  ASSERT_EQ(dialog->controlCount, 5u);
  EXPECT_STREQ(dialog->controls[0].kind, "DEFPUSHBUTTON");
  EXPECT_EQ(dialog->controls[0].id, 1);
  EXPECT_EQ(dialog->controls[1].id, 1006);
  EXPECT_STREQ(dialog->controls[1].styleText, "WS_TABSTOP");
  EXPECT_EQ(dialog->controls[2].id, -1);
  EXPECT_EQ(std::u16string(dialog->controls[4].className), u"msctls_trackbar32");
  EXPECT_EQ(dialog->controls[4].cx, 180);
}

// The monitor's table: every id its messages use, with texts exactly as the monitor shows them.
class MonitorStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(host::Utf16(SYSTEM_MONITOR_STRINGS).c_str());
    // A fatal failure in SetUp keeps the test body from running with a null module, which would
    // search the test program's own table instead.
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }
  // A missing id gives length 0 and so an empty string, which is what the emptiness check on the
  // expected ids relies on.
  std::u16string Text(UINT id) {
    WCHAR buffer[1024];
    int length = LoadStringW(module_, id, buffer, 1024);
    return std::u16string(buffer, static_cast<std::size_t>(length));
  }
  HMODULE module_ = nullptr;
};

TEST_F(MonitorStringsTest, HoldsEveryMessageOfTheMonitor) {
  const std::set<UINT> expected = {2,  4,  5,  6,  8,  9,  12, 13, 14, 15, 16, 17, 31, 32, 33, 34,
                                   47, 51, 53, 54, 55, 56, 57, 59, 60, 61, 62, 63, 64, 65, 2087, 2088,
                                   2206, 2207, 2208, 2209, 2211, 2212, 2213, 2306, 2307, 2308, 2309, 2310, 2311, 2313};
  // The ids are read straight from the resource table while the texts go through LoadStringW, so
  // an id that is listed but cannot be loaded is noticed as well.
  const host::ResourceTable* table = host::FindResourceTable(module_);
  ASSERT_NE(table, nullptr);
  std::set<UINT> ids;
  for (std::size_t i = 0; i < table->stringCount; ++i) ids.insert(table->strings[i].id);
  // The monitor may carry messages of its own beside these.
  for (UINT id : expected) {
    EXPECT_TRUE(ids.count(id)) << id;
    EXPECT_FALSE(Text(id).empty()) << id;
  }
}

TEST_F(MonitorStringsTest, KeepsBlanksAndLineBreaksExactly) {
  EXPECT_EQ(Text(5), u"Quilo Tessel Printer Error");
  EXPECT_EQ(Text(55), u"Quilo Tessel Printer Information");
  // Doubled and trailing blanks belong to the expected texts here and below; tidying them would
  // make the comparison fail.
  EXPECT_EQ(Text(60), u"Invalid response  from printer. ");
  EXPECT_EQ(Text(2), u"\nAn error has occurred at the printer or printer is not responding.\nCorrect the error and "
                     u"press the Printer button to continue. \nPress Ok to cancel the current job.");
  EXPECT_EQ(Text(53), u"Please  remove ribbon to continue with current  process.");
  EXPECT_EQ(Text(2306), u"Remove ribbon, then  close lid.");
}

}  // namespace
