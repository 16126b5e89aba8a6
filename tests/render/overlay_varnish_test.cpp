// The overlay varnish of a side for every overlay type, and the bitmap-based varnish from the
// user's one-bit picture.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bitmap_files.h"
#include "expected_stream.h"
#include "job_fixture.h"
#include "render/bmp_reader.h"
#include "render/text_capture.h"
#include "render/varnish_bitmap.h"

namespace render_test {
namespace {

using namespace card;

// This one path serves twice: it is the key under which a test plants a picture in FakeFiles() and
// the path it puts into the overlay area, so the two must match.
const std::u16string kPicturePath = u"C:\\cards\\varnish.bmp";

// u16string::copy writes no terminator, so clearing the whole array first is what ends a path
// shorter than the array and removes any earlier one. The min cuts a longer path to
// kBitmapPathChars characters.
void SetPath(OverlayArea& area, const std::u16string& path) {
  std::memset(area.bitmapPath, 0, sizeof area.bitmapPath);
  path.copy(reinterpret_cast<char16_t*>(area.bitmapPath), std::min<std::size_t>(path.size(), kBitmapPathChars));
}

// Runs one-sided jobs on a JobFixture and cuts the overlay part out of the resulting stream. SetUp
// installs the fake files before each test; tests that need a picture add it to FakeFiles()
// themselves before printing.
class OverlayVarnish : public ::testing::Test {
 protected:
  void SetUp() override {
    UseExampleSettings(f.settings());
    InstallFakeFiles();
  }
  // What a blank one-sided YMCKO card writes between its black panel and its end.
  std::string OverlayOf(const OverlayArea& area, const std::vector<std::string>& runs = {}) {
    // OverlayIn calls UseExampleSettings again and then sets the front overlay, so a test that
    // needs other settings to hold for the job runs the job itself, as
    // UncompressedSettingSendsFormatTen does.
    return OverlayIn(f, area, runs);
  }
  // The same on a fixture of its own, for tables of cases.
  static std::string OverlayIn(JobFixture& fixture, const OverlayArea& area,
                               const std::vector<std::string>& runs = {}) {
    // The settings are all in place before StartDoc. The checks below compare from the first byte
    // of the stream, so the fixture must not have printed anything before.
    UseExampleSettings(fixture.settings());
    fixture.settings().frontOverlay = area;
    fixture.settings().encoder.macroProcessing = 1;
    EXPECT_TRUE(fixture.StartDoc());
    EXPECT_TRUE(fixture.Page([&](JobFixture& fx) {
      // Each run is widened character by character, which is right for plain ASCII text only. Runs
      // such as "~C4X" are expected back as commands inside the overlay part.
      for (const std::string& run : runs)
        EXPECT_TRUE(render::CaptureText(fx.pdev(), std::u16string(run.begin(), run.end())));
    }));
    EXPECT_TRUE(fixture.EndDoc());
    // Everything the job writes ahead of the overlay: the header, the three colour panels and the
    // skipped black panel. With the closing MO command it brackets the part that is returned.
    const std::string before = Header("JOB 0", YmckoHead()) + ColorSet() + kSkipBlack;
    const std::string after = Cmd("MO");
    const std::string& s = fixture.stream();
    // rfind with position 0 can match only at the start, so this is a starts-with test. The checks
    // are EXPECT_ and not ASSERT_ because a fatal gtest assertion needs a function returning void.
    EXPECT_EQ(s.rfind(before, 0), 0u) << Show(s);
    EXPECT_GE(s.size(), before.size() + after.size());
    EXPECT_EQ(s.substr(s.size() - after.size()), after);
    return s.substr(before.size(), s.size() - before.size() - after.size());
  }
  JobFixture f;
};

// The corners are edges, while the vL command takes a position and a size: the default 100, 50,
// 300, 150 is expected as "vL 100 50 200 100". The zero initialisation leaves bitmapPath empty.
OverlayArea Area(WORD type, bool mirrored, DWORD left = 100, DWORD top = 50, DWORD right = 300, DWORD bottom = 150) {
  OverlayArea a{};
  a.type = type;
  a.rotate180 = mirrored ? 1 : 0;
  a.left = left;
  a.top = top;
  a.right = right;
  a.bottom = bottom;
  return a;
}

// A mirrored selected area is turned about the card: x is 1023 - 300 = 723 and y is 639 - 150 =
// 489, with the size kept. The smart card areas do not follow that formula: 1023 - 85 - 194 is
// 744, but the ISO case expects 743. Types 8 and 200 expect the same stream as kOverlayNone.
TEST_F(OverlayVarnish, EveryTypeMirroredAndNot) {
  // The last number of vL is 1 to varnish and 0 to leave blank. The blank-area types therefore
  // varnish the whole card first and then clear their area, so the order of the two commands
  // matters.
  const std::string whole = Cmd("vL 0 0 1023 639 1");
  const struct {
    WORD type;
    bool mirrored;
    std::string areas;
    const char* print;
  } cases[] = {
      {kOverlayFull, false, "", "IV 30"},
      {kOverlayFull, true, "", "IV 30"},
      {kOverlayNone, false, "", "IV 31"},
      {kOverlayNone, true, "", "IV 31"},
      {kOverlaySelectedArea, false, Cmd("vL 100 50 200 100 1"), "IV 31"},
      {kOverlaySelectedArea, true, Cmd("vL 723 489 200 100 1"), "IV 31"},
      {kOverlaySelectedBlank, false, whole + Cmd("vL 100 50 200 100 0"), "IV 31"},
      {kOverlaySelectedBlank, true, whole + Cmd("vL 723 489 200 100 0"), "IV 31"},
      {kOverlaySmartCardIso, false, whole + Cmd("vL 85 197 194 159 0"), "IV 31"},
      {kOverlaySmartCardIso, true, whole + Cmd("vL 743 289 194 159 0"), "IV 31"},
      {kOverlaySmartCardAfnor, false, whole + Cmd("vL 85 97 158 160 0"), "IV 31"},
      {kOverlaySmartCardAfnor, true, whole + Cmd("vL 768 388 158 160 0"), "IV 31"},
      {kOverlayMagneticStripe, false, whole + Cmd("vL 0 415 1023 230 0"), "IV 31"},
      {kOverlayMagneticStripe, true, whole + Cmd("vL 0 0 1023 230 0"), "IV 31"},
      {8, false, "", "IV 31"},
      {200, true, "", "IV 31"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, because OverlayIn expects the stream to hold its own job and
    // nothing else.
    JobFixture fresh;
    const std::string overlay = OverlayIn(fresh, Area(c.type, c.mirrored));
    // Every type starts with vF and ends with its print command; only kOverlayFull expects IV 30,
    // and it needs no area commands.
    EXPECT_EQ(overlay, Cmd("vF") + c.areas + Cmd(c.print))
        << "type " << c.type << (c.mirrored ? " mirrored: " : ": ") << Show(overlay);
  }
}

// The runs are captured in the order 5, 4, 3, 3 but must come out by slot: 3 right after vF, 4
// after the areas and before the print command, 5 after it. Two runs for the same slot keep the
// order in which they were captured.
TEST_F(OverlayVarnish, SlotsThreeToFiveAtTheirPoints) {
  const std::string overlay =
      OverlayOf(Area(kOverlaySmartCardIso, false), {"~C5AFTER", "~C4BEFORE PRINT", "~C3FIRST", "~C3SECOND"});
  EXPECT_EQ(overlay, Cmd("vF") + Cmd("FIRST") + Cmd("SECOND") + Cmd("vL 0 0 1023 639 1") + Cmd("vL 85 197 194 159 0") +
                         Cmd("BEFORE PRINT") + Cmd("IV 31") + Cmd("AFTER"))
      << Show(overlay);
}

// No entry is planted for this path, so the file cannot be found. The job still has to succeed,
// since OverlayIn checks StartDoc, the page and EndDoc, and the overlay shrinks to vF and IV 31.
TEST_F(OverlayVarnish, MissingBitmapWritesNoImage) {
  OverlayArea a = Area(kOverlayBitmap, false);
  SetPath(a, u"C:\\cards\\missing.bmp");
  EXPECT_EQ(OverlayOf(a), Cmd("vF") + Cmd("IV 31"));
}

TEST_F(OverlayVarnish, EmptyPathWritesNoImage) {
  EXPECT_EQ(OverlayOf(Area(kOverlayBitmap, false)), Cmd("vF") + Cmd("IV 31"));
}

TEST_F(OverlayVarnish, BitmapVarnishIsAnImageBlockBeforeThePrintCommand) {
  // The picture has exactly the size of the card, so no scaling disturbs the bytes worked out
  // below.
  FakeFiles()[kPicturePath] = MakeOneBitBmp(1024, 640, [](int x, int) { return x < 8; });
  OverlayArea a = Area(kOverlayBitmap, false);
  SetPath(a, kPicturePath);
  // The "~C4X" run shows where slot 4 falls for a bitmap: after the image data and before the
  // print command.
  const std::string overlay = OverlayOf(a, {"~C4X"});
  // The numbers after "0 0" are the format (12), the dots of a line (640) and the number of lines
  // (1024). Lines run across the short side of the card, 80 bytes each.
  const std::string head = Cmd("vF") + kE + "vG 0 0 12 640 1024 1\r" + kE + "Z";
  ASSERT_EQ(overlay.rfind(head, 0), 0u) << Show(overlay);
  const std::string tail = "\r" + Cmd("X") + Cmd("IV 31");
  // Without this check the subtraction of the two lengths could wrap round for a short stream.
  ASSERT_GT(overlay.size(), head.size() + tail.size());
  EXPECT_EQ(overlay.substr(overlay.size() - tail.size()), tail);
  // Columns 0 to 7 black are the last eight lines: 81280 white bytes (640 runs of 127), then 640
  // black ones (5 runs of 127 and one of 5).
  std::string expected;
  // A run is a byte of 0x80 plus its length followed by the repeated byte, so 0xFF stands for 127
  // and 0x85 for 5. The explicit length 2 is needed because the literal holds a zero byte. White
  // is sent as 0x00 and black as 0xFF, the inverse of the surface.
  for (int i = 0; i < 640; ++i) expected += std::string("\xFF\x00", 2);
  for (int i = 0; i < 5; ++i) expected += "\xFF\xFF";
  expected += "\x85\xFF";
  // The tail starts with the carriage return that ends the data, and the + 1 takes it into the
  // compared part.
  EXPECT_TRUE(overlay.substr(head.size(), overlay.size() - head.size() - tail.size() + 1) == expected + "\r");
}

// The job is run by hand so that uncompressedData and the overlay are both set on the fixture
// before StartDoc.
TEST_F(OverlayVarnish, UncompressedSettingSendsFormatTen) {
  FakeFiles()[kPicturePath] = MakeOneBitBmp(1024, 640, [](int x, int y) { return (x + y) % 5 == 0; });
  f.settings().uncompressedData = 1;
  OverlayArea a = Area(kOverlayBitmap, true);
  SetPath(a, kPicturePath);
  f.settings().frontOverlay = a;
  ASSERT_TRUE(f.StartDoc());
  ASSERT_TRUE(f.Page());
  ASSERT_TRUE(f.EndDoc());
  // The colour panels are uncompressed too; the overlay is what follows the skipped black panel.
  const std::size_t at = f.stream().rfind(kSkipBlack + Cmd("vF"));
  ASSERT_NE(at, std::string::npos) << Show(f.stream());
  // The 4 takes off the MO command at the end of the stream.
  const std::string overlay = f.stream().substr(at + kSkipBlack.size(), f.stream().size() - at - kSkipBlack.size() - 4);
  const std::string head = Cmd("vF") + kE + "vG 0 0 10 640 1024 1\r" + kE + "Z";
  ASSERT_EQ(overlay.rfind(head, 0), 0u) << Show(overlay);
  const std::string data = overlay.substr(head.size(), overlay.size() - head.size() - Cmd("IV 31").size());
  std::size_t doubled = 0;
  // A '[' in the data is sent twice. Stepping over the second one counts each pair once, so "[["
  // adds one to doubled. The loop stops before the last byte, which is the closing carriage
  // return.
  for (std::size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == '[') ++doubled, ++i;
  EXPECT_EQ(data.size() - 1 - doubled, 81920u);  // one byte per eight dots, '[' twice, then CR
  EXPECT_EQ(data.back(), '\r');
}

// A file that is refused must leave the job working: the page still succeeds and the overlay is
// the same as for a missing file.
TEST_F(OverlayVarnish, FilesThatAreNotOneBitBitmapsWriteNoImage) {
  std::vector<BYTE> good = MakeOneBitBmp(64, 40, [](int x, int y) { return x == y; });
  std::vector<std::vector<BYTE>> bad;
  // At 100 bytes the headers and the colour table are whole (62 bytes) and the rows are cut short.
  bad.push_back(std::vector<BYTE>(good.begin(), good.begin() + 100));  // truncated
  std::vector<BYTE> deep = good;
  // Byte 28 is the low byte of the bit count in the bitmap header.
  deep[28] = 24;  // 24 bits per dot
  bad.push_back(deep);
  for (const std::vector<BYTE>& file : bad) {
    JobFixture fresh;
    FakeFiles()[kPicturePath] = file;
    OverlayArea a = Area(kOverlayBitmap, false);
    SetPath(a, kPicturePath);
    EXPECT_EQ(OverlayIn(fresh, a), Cmd("vF") + Cmd("IV 31"));
  }
}

// --- Reading the file ---

std::vector<BYTE> Valid() {
  // A width of 37 takes 5 bytes of dots padded to a stride of 8, so both the unused bits and the
  // padding are exercised. The file has 62 bytes of headers and colours and 21 * 8 = 168 bytes of
  // rows, 230 in all.
  return MakeOneBitBmp(37, 21, [](int x, int y) { return (x * y) % 3 == 0; });
}

// Writes the value lowest byte first, as bitmap headers store it: 61 becomes 3D 00 00 00. There is
// no bounds check, so at + 4 must not exceed the size of the file.
void Put32(std::vector<BYTE>& f, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = BYTE(v >> (8 * i));
}

// The dot chosen by the pattern must count as black although neither of the two colours is black
// or white.
TEST(OneBitBitmapFile, AcceptsBothRowOrdersAndAnyTwoColours) {
  for (bool topDown : {false, true}) {
    const std::vector<BYTE> file = MakeOneBitBmp(
        37, 21, [](int x, int y) { return x == 3 && y == 1; }, topDown, 0xFF0000, 0x00FF00);
    render::OneBitPicture p{};
    ASSERT_TRUE(render::ParseOneBitBitmap(file.data(), file.size(), &p));
    EXPECT_EQ(p.width, 37);
    EXPECT_EQ(p.height, 21);
    EXPECT_EQ(p.stride, 8u);
    EXPECT_EQ(p.topDown, topDown);
    EXPECT_TRUE(render::IsBlackDot(p, 3, 1));
    // Row 19 is row 1 counted from the bottom (21 - 1 - 1), so this fails if the row order is
    // ignored. The next check catches a slip by one bit within the byte.
    EXPECT_FALSE(render::IsBlackDot(p, 3, 19));
    EXPECT_FALSE(render::IsBlackDot(p, 4, 1));
  }
}

// Each case changes one thing in a good file. The offsets are those of the bitmap headers: 2 file
// size, 10 start of the bits, 14 header size, 18 width, 22 height, 26 planes, 28 bits per dot, 30
// compression, 46 colours. A file size of 61 is one less than the headers and colours need, and
// 0x80000000 is a negative height that has no positive 32-bit counterpart.
TEST(OneBitBitmapFile, RefusesMalformedFilesWithoutReadingPastThem) {
  const struct {
    const char* what;
    std::function<void(std::vector<BYTE>&)> spoil;
  } cases[] = {
      {"empty", [](std::vector<BYTE>& f) { f.clear(); }},
      {"headers only", [](std::vector<BYTE>& f) { f.resize(54); }},
      {"truncated bits", [](std::vector<BYTE>& f) { f.resize(f.size() - 1); }},
      {"file size beyond the file",
       [](std::vector<BYTE>& f) { Put32(f, 2, static_cast<std::uint32_t>(f.size() + 1)); }},
      {"file size too small", [](std::vector<BYTE>& f) { Put32(f, 2, 61); }},
      {"height beyond the bits", [](std::vector<BYTE>& f) { Put32(f, 22, 22); }},
      {"huge height", [](std::vector<BYTE>& f) { Put32(f, 22, 0x7FFFFFFF); }},
      {"most negative height", [](std::vector<BYTE>& f) { Put32(f, 22, 0x80000000u); }},
      {"huge width", [](std::vector<BYTE>& f) { Put32(f, 18, 0x7FFFFFFF); }},
      {"zero width", [](std::vector<BYTE>& f) { Put32(f, 18, 0); }},
      {"negative width", [](std::vector<BYTE>& f) { Put32(f, 18, 0xFFFFFFF0u); }},
      {"zero height", [](std::vector<BYTE>& f) { Put32(f, 22, 0); }},
      {"bits offset past the file",
       [](std::vector<BYTE>& f) { Put32(f, 10, static_cast<std::uint32_t>(f.size() + 8)); }},
      {"bits inside the colour table", [](std::vector<BYTE>& f) { Put32(f, 10, 58); }},
      {"not BM", [](std::vector<BYTE>& f) { f[0] = 'X'; }},
      {"info header of 108 bytes", [](std::vector<BYTE>& f) { Put32(f, 14, 108); }},
      {"24 bits", [](std::vector<BYTE>& f) { f[28] = 24; }},
      {"8 bits", [](std::vector<BYTE>& f) { f[28] = 8; }},
      {"two planes", [](std::vector<BYTE>& f) { f[26] = 2; }},
      {"compressed", [](std::vector<BYTE>& f) { Put32(f, 30, 1); }},
      {"three colours", [](std::vector<BYTE>& f) { Put32(f, 46, 3); }},
  };
  for (const auto& c : cases) {
    // Made anew for each case so that the changes do not add up.
    std::vector<BYTE> file = Valid();
    c.spoil(file);
    // An exact-size copy, so a read past the end is caught by the address sanitizer.
    std::unique_ptr<BYTE[]> exact(new BYTE[file.size() ? file.size() : 1]);
    // For the empty case the buffer has one byte, so the parser gets a real pointer with size 0; a
    // null pointer is tried separately at the end.
    std::copy(file.begin(), file.end(), exact.get());
    render::OneBitPicture p{};
    EXPECT_FALSE(render::ParseOneBitBitmap(exact.get(), file.size(), &p)) << c.what;
  }
  // The untouched file is accepted, which shows that each refusal above comes from its one change.
  const std::vector<BYTE> file = Valid();
  render::OneBitPicture p{};
  EXPECT_TRUE(render::ParseOneBitBitmap(file.data(), file.size(), &p));
  std::vector<BYTE> longer = file;
  longer.resize(file.size() + 100, 0);  // bytes after the file size are ignored
  EXPECT_TRUE(render::ParseOneBitBitmap(longer.data(), longer.size(), &p));
  EXPECT_FALSE(render::ParseOneBitBitmap(nullptr, 0, &p));
}

TEST(OneBitBitmapFile, RandomCorruptionsNeverCrash) {
  // The fixed seed makes every run try the same files, so a failure can be repeated.
  std::mt19937 rng(5);
  const std::vector<BYTE> file = Valid();
  for (int round = 0; round < 2000; ++round) {
    std::vector<BYTE> spoilt = file;
    // The new size is 0 to 245 bytes for the 230-byte file, so it may be cut or extended with
    // zeros. Up to four bytes are then changed within the first 62, where the headers and colours
    // lie.
    spoilt.resize(rng() % (file.size() + 16));
    for (int k = 0; k < 4 && !spoilt.empty(); ++k)
      spoilt[rng() % std::min<std::size_t>(spoilt.size(), 62)] = BYTE(rng());
    std::unique_ptr<BYTE[]> exact(new BYTE[spoilt.size() ? spoilt.size() : 1]);
    std::copy(spoilt.begin(), spoilt.end(), exact.get());
    render::OneBitPicture p{};
    // Both answers are acceptable here. A file that is accepted must also be scalable without
    // reading outside the buffer.
    if (render::ParseOneBitBitmap(exact.get(), spoilt.size(), &p)) {
      const std::vector<BYTE> card = render::ScaleToCard(p);  // reads every row the header promises
      EXPECT_EQ(card.size(), 128u * 640u);
    }
  }
}

// --- Scaling onto the card ---

bool CardBlack(const std::vector<BYTE>& card, int x, int y) {
  // A card row is 128 bytes with the leftmost dot in the highest bit, and a clear bit is black.
  // Dot 342 is in byte 42 under the mask 0x02.
  return (card[static_cast<std::size_t>(y) * 128 + x / 8] & (0x80 >> (x % 8))) == 0;
}

// OneBitPicture holds a pointer to its dots, so keep the file alive while the picture is used.
// Where a call nests MakeOneBitBmp inside Parse inside ScaleToCard, the temporary lasts until the
// full expression ends.
render::OneBitPicture Parse(const std::vector<BYTE>& file) {
  render::OneBitPicture p{};
  EXPECT_TRUE(render::ParseOneBitBitmap(file.data(), file.size(), &p));
  return p;
}

TEST(ScaleToCard, SameSizeIsDotForDot) {
  auto pattern = [](int x, int y) { return ((x * 7) ^ (y * 13)) % 5 == 0; };
  const std::vector<BYTE> file = MakeOneBitBmp(1024, 640, pattern);
  const std::vector<BYTE> card = render::ScaleToCard(Parse(file));
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(CardBlack(card, x, y), pattern(x, y)) << x << "," << y;
}

TEST(ScaleToCard, HalfSizeIsDoubledInBothDirections) {
  auto pattern = [](int x, int y) { return (x + 3 * y) % 7 == 0; };
  // The last argument stores the rows top-down. Each dot must fill a 2 x 2 block, so card dot
  // (1023, 639) comes from (511, 319).
  const std::vector<BYTE> card = render::ScaleToCard(Parse(MakeOneBitBmp(512, 320, pattern, true)));
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(CardBlack(card, x, y), pattern(x / 2, y / 2)) << x << "," << y;
}

TEST(ScaleToCard, DoubleSizeIsHalvedKeepingAnyBlack) {
  // One black dot in each 2 x 2 block, at a different corner each time; every fourth block white.
  auto pattern = [](int x, int y) {
    // Bit 0 of corner picks the column and bit 1 the row. Block (2, 0) has corner 2, so its black
    // dot is (4, 1). Scaling that sampled a fixed corner would lose the dots at the other three.
    const int bx = x / 2, by = y / 2, corner = (bx + by) % 4;
    if ((bx * 3 + by) % 4 == 3) return false;
    return (x % 2) == (corner & 1) && (y % 2) == (corner >> 1);
  };
  const std::vector<BYTE> card = render::ScaleToCard(Parse(MakeOneBitBmp(2048, 1280, pattern)));
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(CardBlack(card, x, y), (x * 3 + y) % 4 != 3) << x << "," << y;
}

TEST(ScaleToCard, TinyAndOddPicturesCoverTheCard) {
  const std::vector<BYTE> one = render::ScaleToCard(Parse(MakeOneBitBmp(1, 1, [](int, int) { return true; })));
  for (int y = 0; y < 640; y += 17)
    for (int x = 0; x < 1024; x += 13) ASSERT_TRUE(CardBlack(one, x, y));
  // A 3 x 3 picture with its centre black: the middle third of the card.
  const std::vector<BYTE> three =
      render::ScaleToCard(Parse(MakeOneBitBmp(3, 3, [](int x, int y) { return x == 1 && y == 1; })));
  // The expected source column is x * 3 / 1024 and the row y * 3 / 640, rounded down. Column 342
  // gives 1 and column 683 gives 2, while row 213 still gives 0 and row 214 gives 1.
  EXPECT_FALSE(CardBlack(three, 340, 213));
  EXPECT_TRUE(CardBlack(three, 342, 214));
  EXPECT_TRUE(CardBlack(three, 682, 426));
  EXPECT_FALSE(CardBlack(three, 683, 427));
}

TEST(ScaleToCard, WideOneRowPictureKeepsItsLastDot) {
  // One row far wider than the card, black only in its very last dot: the card's last column, every row.
  std::vector<BYTE> bits(100001, 0xFF);
  bits.back() = 0xFE;
  // The picture is built by hand, without a file: 100001 bytes are 800008 dots in one row, about
  // 781 for each card column. The last column must pick up its single black dot without spilling
  // into column 1022.
  const render::OneBitPicture p{bits.data(), bits.size(), static_cast<int>(bits.size() * 8), 1, true};
  const std::vector<BYTE> card = render::ScaleToCard(p);
  for (int y = 0; y < 640; ++y) {
    ASSERT_TRUE(CardBlack(card, 1023, y)) << y;
    ASSERT_FALSE(CardBlack(card, 1022, y)) << y;
  }
}

}  // namespace
}  // namespace render_test
