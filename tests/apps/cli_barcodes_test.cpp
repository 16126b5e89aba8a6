// Bar codes printed on the virtual printer and read back from the card pictures by independent readers:
// zbarimg, and ZXingReader for PDF417, which zbarimg does not read (both installed by scripts/setup.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cli_runner.h"

namespace cardprint_test {
namespace {

// Chooses the tool that reads the picture, and with it the form of the expected text, since only
// zbarimg puts the type in front and a line end behind.
enum class Reader { Zbar, Zxing };

// Returns what the command writes to standard output, or an empty string if it cannot be started.
// The command's exit status is dropped, so a reader that finds nothing shows up as a failed
// comparison in the caller.
std::string Output(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// What the reader found on the picture: "TYPE:data" lines from zbarimg, the data bytes from ZXingReader.
std::string ReadBack(Reader reader, const std::filesystem::path& png) {
  const std::string tool = reader == Reader::Zbar ? "zbarimg" : "ZXingReader";
  // An expectation and not an assertion, as this function returns a value; without the tool the
  // test goes on and the comparison fails too, but this message names the cause.
  EXPECT_EQ(std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()), 0)
      << tool << " is missing: run scripts/setup.sh";
  if (reader == Reader::Zbar) return Output("zbarimg -q '" + png.string() + "' 2>/dev/null");
  // Limited to PDF417, so a QR code on the same card does not get into the result.
  return Output("ZXingReader -format PDF417 -bytes '" + png.string() + "' 2>/dev/null");
}

// Cards are numbered from 1 and their folders padded to four digits: card 1 is in "0001".
std::filesystem::path CardFront(const CliFixture& cli, unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "%04u", number);
  return cli.root() / "virtual-printer" / "cards" / name / "front.png";
}

struct PrintedCode {
  const char* name;
  const char* element;  // the fields after "type"
  Reader reader;
  const char* read;  // what the reader gives back
};

// What is read back can differ from the data: an EAN-13 given as twelve digits returns with its
// check digit. The raw strings are pasted into a JSON element after its type, so they carry
// neither braces nor a leading comma.
constexpr PrintedCode kCodes[] = {
    {"qr", R"("symbology": "qr", "x": 40, "y": 40, "width": 400, "height": 400,
              "data": "https://example.com/staff/4217", "errorCorrection": "L")",
     Reader::Zbar, "QR-Code:https://example.com/staff/4217\n"},
    {"qr_unicode_small_modules", R"("symbology": "qr", "x": 600, "y": 300, "width": 300, "height": 300, "module": 4,
              "data": "Ånn Müller 山田 花子 😀", "errorCorrection": "H")",
     Reader::Zbar, "QR-Code:Ånn Müller 山田 花子 😀\n"},
    {"pdf417", R"("symbology": "pdf417", "x": 20, "y": 100, "width": 980, "height": 300,
                  "data": "PDF417 Ann Example 4217")",
     Reader::Zxing, "PDF417 Ann Example 4217"},
    {"pdf417_unicode", R"("symbology": "pdf417", "x": 20, "y": 100, "width": 980, "height": 300, "data": "Ånn 山田")",
     Reader::Zxing, "Ånn 山田"},
    {"code39", R"("symbology": "code39", "x": 100, "y": 200, "width": 800, "height": 150, "data": "QT-4217 $/+%.",
                  "showText": true)",
     Reader::Zbar, "CODE-39:QT-4217 $/+%.\n"},
    {"ean13", R"("symbology": "ean13", "x": 200, "y": 200, "width": 500, "height": 200, "data": "400638133393",
                 "showText": true, "size": 30)",
     Reader::Zbar, "EAN-13:4006381333931\n"},
    {"ean13_with_check_digit", R"("symbology": "ean13", "x": 200, "y": 200, "width": 300, "height": 120,
                                  "data": "5901234123457")",
     Reader::Zbar, "EAN-13:5901234123457\n"},
    {"code128", R"("x": 100, "y": 200, "width": 800, "height": 150, "data": "QT-004217", "showText": true)",
     Reader::Zbar, "CODE-128:QT-004217\n"},
};

// Every case is a card of one job: the document drawing path, the driver, the printer's reading.
TEST(CliBarcodes, EverySymbologyReadsBackFromThePrintedCard) {
  CliFixture cli;
  std::vector<std::string> args = {"print"};
  // The documents are passed in the order of kCodes, which is what lets the loop below find case i
  // on card i + 1.
  for (const PrintedCode& code : kCodes)
    args.push_back(cli.Write(std::string(code.name) + ".json",
                             std::string(R"({"front": [{"type": "barcode", )") + code.element + "}]}")
                       .string());
  const RunResult r = cli.Run(args);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (unsigned i = 0; i < std::size(kCodes); ++i) {
    SCOPED_TRACE(kCodes[i].name);
    EXPECT_EQ(ReadBack(kCodes[i].reader, CardFront(cli, i + 1)), kCodes[i].read);
  }
}

// One card front carries both symbols, and each reader must return just its own. The expected
// texts repeat the data in the example document, so the two have to be changed together.
TEST(CliBarcodes, TheVisitorPassExampleReadsBack) {
  CliFixture cli;
  const RunResult r = cli.Run({"print", (ExamplesDir() / "visitor-pass.json").string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ReadBack(Reader::Zbar, CardFront(cli, 1)), "QR-Code:https://visitors.example.com/pass/V-20261225-017\n");
  EXPECT_EQ(ReadBack(Reader::Zxing, CardFront(cli, 1)), "V-20261225-017|Bea Visitor|Ann Example|2026-12-25");
}

// {{column}} fields fill bar code data row by row; a row whose data does not fit its symbology stops the
// batch before anything prints.
TEST(CliBarcodes, DataFileFieldsFillTheSymbolsOfEachCard) {
  CliFixture cli;
  const std::string doc = cli.Write("badge.json", R"({"front": [
      {"type": "barcode", "symbology": "qr", "x": 40, "y": 40, "width": 400, "height": 400, "data": "{{url}}"},
      {"type": "barcode", "symbology": "ean13", "x": 500, "y": 200, "width": 500, "height": 200, "data": "{{ean}}"}]})")
                              .string();
  // The first row leaves the check digit to be worked out and the second brings its own. The
  // second address holds a comma and is quoted to stay one field.
  const std::string rows = cli.Write("rows.csv", "url,ean\nhttps://example.com/a,590123412345\n"
                                                 "\"https://example.com/b,c\",4006381333931\n")
                               .string();
  const RunResult r = cli.Run({"print", "--data", rows, doc});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Each card has two symbols, and the order in which zbarimg reports them is not part of the
  // test.
  const auto sorted = [](std::string text) {
    std::vector<std::string> lines = Lines(text);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(sorted(ReadBack(Reader::Zbar, CardFront(cli, 1))),
            (std::vector<std::string>{"EAN-13:5901234123457", "QR-Code:https://example.com/a"}));
  EXPECT_EQ(sorted(ReadBack(Reader::Zbar, CardFront(cli, 2))),
            (std::vector<std::string>{"EAN-13:4006381333931", "QR-Code:https://example.com/b,c"}));

  // The first row is good and the second is not, so a batch checked row by row while printing
  // would already have produced a card. For 590123412345 the sum is 17 + 3 x 22 = 83, which makes
  // the check digit 7 and not 8.
  const std::string bad =
      cli.Write("bad.csv", "url,ean\nhttps://example.com/a,590123412345\nx,5901234123458\n").string();
  const RunResult refused = cli.Run({"print", "--data", bad, doc});
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("front[1] (barcode): the EAN-13 check digit of \"5901234123458\" is 8, it should be 7"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("(" + bad + ":3)"), std::string::npos) << refused.err;  // the row, as other row errors
  EXPECT_EQ(cli.Run({"jobs"}).out, "no jobs\n");
  // The first run in this root made cards 1 and 2, so a card from the refused batch would have
  // been number 3.
  EXPECT_FALSE(std::filesystem::exists(CardFront(cli, 3)));
}

}  // namespace
}  // namespace cardprint_test
