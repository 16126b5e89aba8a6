// The plain rules behind the document dialogs: the preview curves, the coordinate checks, the
// card-to-preview mapping and the reading of picture files that may be short or lie about themselves.
#include <gtest/gtest.h>

#include <functional>

#include "common/tone_curves.h"
#include "host/text.h"
#include "temp_system_root.h"
#include "tests/window/bitmap_files.h"
#include "ui/settings/area_preview.h"
#include "ui/settings/color_preview.h"
#include "ui/settings/picture_files.h"

using cardprops::CardArea;

// Checks the calculations behind the document dialogs without opening one. The first tests feed
// tables of values to the tone curves, the coordinate check and the mapping from card dots to
// preview pixels. The picture tests write files into a temporary root and read them back; they
// start from a well-formed picture and change one thing in it, so each refusal has a single cause.
TEST(PreviewCurves, IntensityAddsAQuarterMoreThanItsPercentage) {
  // 50 lifts 0 to 128, and 1 moves 10 by 2 in either direction. Results stop at 0 and 255, as 200
  // with 100 and 200 with -100 show.
  struct Case {
    int v, i, expected;
  } cases[] = {{200, 100, 255}, {200, -100, 0}, {10, 1, 12}, {10, -1, 8}, {128, 0, 128}, {0, 50, 128}, {255, 300, 255}};
  for (const Case& c : cases) EXPECT_EQ(cardprops::PreviewIntensity(c.v, c.i), c.expected) << c.v << " " << c.i;
}

TEST(PreviewCurves, ContrastIsTheMonochromeConversionsCurve) {
  struct Case {
    int v, c, expected;
  } cases[] = {{128, 100, 208}, {255, 100, 254}, {255, -1, 229}, {255, -50, 229}, {200, -100, 0},
               {0, -100, 0},    {77, 0, 77},     {255, -300, 0}};
  for (const Case& c : cases) EXPECT_EQ(card::ContrastCurve(c.v, c.c), c.expected) << c.v << " " << c.c;
  // The limit of 229 holds for every byte value as soon as the contrast is negative, not just for
  // white.
  for (int v = 0; v < 256; ++v) EXPECT_LE(card::ContrastCurve(v, -1), 229);
}

TEST(ColorSliders, MonochromeRibbonsPreviewInGrey) {
  BYTE pixel[3] = {10, 100, 200};  // blue, green, red
  card::ColorCorrection none{};
  cardprops::AdjustPreviewPixels(pixel, 1, none, card::kRibbonKResin);
  // The weights 2, 9 and 5 add up to 16, so the shift by four divides by their sum and white stays
  // white. Here (20 + 900 + 1000) / 16 gives 120.
  EXPECT_EQ(pixel[0], (2 * 10 + 9 * 100 + 5 * 200) >> 4);
  EXPECT_EQ(pixel[1], pixel[0]);
  EXPECT_EQ(pixel[2], pixel[0]);

  BYTE colour[3] = {10, 100, 200};
  card::ColorCorrection cc{};
  cc.redIntensity = 100;
  cc.blueContrast = -100;
  cc.blackIntensity = -100;  // not used for a colour ribbon
  cardprops::AdjustPreviewPixels(colour, 1, cc, card::kRibbonYMCKO);
  // Each channel follows its own sliders: blue contrast -100 takes 10 to 0, green has no
  // correction and stays 100, red intensity 100 takes 200 to the limit of 255.
  EXPECT_EQ(colour[0], 0);
  EXPECT_EQ(colour[1], 100);
  EXPECT_EQ(colour[2], 255);
}

TEST(AreaCoordinates, StayOnTheCardAndNeverCross) {
  // The order is left, top, right, bottom, so each side is tested against its opposite: the left
  // one may reach 199 but not 200. Of the outer limits, 1024 is still allowed on the right, while
  // the bottom ends at 639.
  const CardArea area{{100, 50, 200, 300}};
  struct Case {
    cardprops::AreaSide side;
    DWORD v;
    bool valid;
  } cases[] = {
      {cardprops::kAreaLeft, 250, false},   {cardprops::kAreaLeft, 199, true},   {cardprops::kAreaLeft, 200, false},
      {cardprops::kAreaRight, 1024, true},  {cardprops::kAreaRight, 1025, false}, {cardprops::kAreaRight, 100, false},
      {cardprops::kAreaBottom, 639, true},  {cardprops::kAreaBottom, 640, false}, {cardprops::kAreaBottom, 50, false},
      {cardprops::kAreaTop, 299, true},     {cardprops::kAreaTop, 300, false},    {cardprops::kAreaTop, 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(cardprops::CoordinateValid(c.side, c.v, area), c.valid) << c.side << " " << c.v;
}

TEST(AreaPreview, MapsCardDotsAndTurnsThemWithRotation) {
  const RECT card{0, 0, 1024, 640};  // one pixel per card dot
  CardArea iso{};
  ASSERT_TRUE(cardprops::FixedArea(cardprops::AreaLook::SmartCardIso, false, &iso));
  RECT plain = cardprops::MapCardRect(card, iso, false);
  EXPECT_EQ(plain.left, 85);
  EXPECT_EQ(plain.right, 280);
  EXPECT_EQ(plain.top, 197);
  EXPECT_EQ(plain.bottom, 357);
  RECT turned = cardprops::MapCardRect(card, iso, true);
  // Rotation is a half turn that keeps the size: 1024 - 280 + 1 = 745 on the left and 1024 - 85 +
  // 1 = 940 on the right, 195 dots wide as before. The rows turn the same way, 640 - 357 + 1 =
  // 284.
  EXPECT_EQ(turned.left, 745);
  EXPECT_EQ(turned.right, 940);  // 939 is the last dot covered
  EXPECT_EQ(turned.top, 284);
  EXPECT_EQ(turned.bottom, 444);

  CardArea afnor{};
  ASSERT_TRUE(cardprops::FixedArea(cardprops::AreaLook::SmartCardAfnor, true, &afnor));
  RECT a = cardprops::MapCardRect(card, afnor, true);
  EXPECT_EQ(a.left, 781);
  EXPECT_EQ(a.right - 1, 939);
  EXPECT_EQ(a.top, 383);
  EXPECT_EQ(a.bottom - 1, 543);

  CardArea stripe{};
  ASSERT_TRUE(cardprops::FixedArea(cardprops::AreaLook::MagneticStripe, true, &stripe));
  RECT s = cardprops::MapCardRect(card, stripe, true);
  EXPECT_EQ(s.top, 444);
  EXPECT_EQ(s.bottom - 1, 615);
  EXPECT_EQ(s.right, 1024);  // clipped to the preview

  // A record holding coordinates off the card still draws inside the preview.
  const RECT small{10, 20, 170, 120};
  // The right coordinate is the largest DWORD, which would be -1 if it were taken as signed; it
  // still has to end at the preview's right edge.
  RECT wild = cardprops::MapCardRect(small, CardArea{{0, 0, 0xFFFFFFFFu, 5000}}, false);
  EXPECT_EQ(wild.right, 170);
  EXPECT_EQ(wild.bottom, 120);
  RECT inside = cardprops::PreviewRectInGroup(RECT{100, 10, 278, 156});
  EXPECT_GE(inside.left, 100);
  EXPECT_GE(inside.top, 10 + 8);  // below the group's caption
  EXPECT_LE(inside.right, 278);
  EXPECT_LE(inside.bottom, 156);
  // 1.6 is the card's shape, 1024 by 640. The tolerance allows for sides rounded to whole pixels.
  EXPECT_NEAR(static_cast<double>(inside.right - inside.left) / (inside.bottom - inside.top), 1.6, 0.02);
}

namespace {

// A picture file of `bits` per dot, changed by `damage` before it is written.
std::u16string PictureFile(const testsupport::TempSystemRoot& root, const std::string& name, LONG width, LONG height,
                           WORD bits, const std::function<void(std::vector<BYTE>*)>& damage) {
  windowtest::Picture p;
  p.width = width;
  p.height = height;
  // Every third dot is black, so the rows hold a pattern instead of one plain colour.
  for (LONG i = 0; i < width * height; ++i) p.dots.push_back(i % 3 == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255));
  std::vector<BYTE> bytes = windowtest::BitmapFileOf(p, bits, false);
  if (damage) damage(&bytes);
  windowtest::SaveFile(root.path() + "/" + name, bytes);
  return host::Utf16(root.path() + "/" + name);
}

}  // namespace

TEST(PictureFiles, MalformedOneBitBitmapsDrawNothing) {
  testsupport::TempSystemRoot root;
  using Damage = std::function<void(std::vector<BYTE>*)>;
  // The offsets poked below are those of the bitmap headers: 2 is the file size, 18 the width, 22
  // the height and 30 the compression. A stated size of 70 cannot hold the 320 bytes of rows and
  // is refused, but one larger than the real file is accepted. A height of 2^30 at 8 bytes a row
  // makes 2^33 bytes, which is 0 in 32 bits, and must be refused too. A negative height only means
  // top-down rows and is read as 40.
  struct Case {
    const char* name;
    WORD bits;
    Damage damage;
    bool read;
  } cases[] = {
      {"whole", 1, nullptr, true},
      {"rows cut short", 1, [](std::vector<BYTE>* b) { b->resize(b->size() - 4); }, false},
      {"file size says less than its rows", 1, [](std::vector<BYTE>* b) { windowtest::Poke<DWORD>(b, 2, 70); }, false},
      {"file size past the file", 1, [](std::vector<BYTE>* b) { windowtest::Poke<DWORD>(b, 2, 1u << 20); }, true},
      {"no width", 1, [](std::vector<BYTE>* b) { windowtest::Poke<LONG>(b, 18, 0); }, false},
      {"huge height", 1, [](std::vector<BYTE>* b) { windowtest::Poke<LONG>(b, 22, 1 << 30); }, false},
      {"top-down rows", 1, [](std::vector<BYTE>* b) { windowtest::Poke<LONG>(b, 22, -40); }, true},
      {"compressed", 1, [](std::vector<BYTE>* b) { windowtest::Poke<DWORD>(b, 30, 1); }, false},
      {"24 bits", 24, nullptr, false},
      {"header only", 1, [](std::vector<BYTE>* b) { b->resize(20); }, false},
  };
  for (const Case& c : cases) {
    // Each case writes the same file again, so nothing of the case before remains.
    std::u16string path = PictureFile(root, "bitmap.bmp", 33, 40, c.bits, c.damage);
    cardprops::OneBitPicture picture;
    EXPECT_EQ(cardprops::ReadOneBitPicture(path, &picture), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(picture.width, 33) << c.name;
      EXPECT_EQ(picture.height, 40) << c.name;
      EXPECT_EQ(picture.rows.size(), 8u * 40) << c.name;  // 33 dots fill two words a row
    }
  }
  EXPECT_EQ(cardprops::CheckOneBitBitmap(PictureFile(root, "one.bmp", 8, 8, 1, nullptr)), cardprops::BitmapCheck::OneBit);
  EXPECT_EQ(cardprops::CheckOneBitBitmap(PictureFile(root, "four.bmp", 8, 8, 4, nullptr)),
            cardprops::BitmapCheck::NotOneBit);
  // Thirty bytes end inside the second header. A file that can be opened but is cut off there
  // counts as not one-bit; Unreadable is the answer for a file that is missing.
  EXPECT_EQ(cardprops::CheckOneBitBitmap(PictureFile(root, "short.bmp", 8, 8, 1,
                                                     [](std::vector<BYTE>* b) { b->resize(30); })),
            cardprops::BitmapCheck::NotOneBit);
  EXPECT_EQ(cardprops::CheckOneBitBitmap(host::Utf16(root.path() + "/missing.bmp")), cardprops::BitmapCheck::Unreadable);
}

TEST(PictureFiles, ThePreviewIsAHundredDotsSquareOfTwentyFourBits) {
  testsupport::TempSystemRoot root;
  cardprops::PreviewPicture picture;
  EXPECT_TRUE(cardprops::ReadPreviewPicture(PictureFile(root, "qxcc.bmp", 100, 100, 24, nullptr), &picture));
  // 100 rows of 300 bytes; 300 is a multiple of four, so the rows need no padding.
  EXPECT_EQ(picture.pixels.size(), 30000u);
  EXPECT_FALSE(cardprops::ReadPreviewPicture(PictureFile(root, "small.bmp", 99, 100, 24, nullptr), &picture));
  EXPECT_FALSE(cardprops::ReadPreviewPicture(PictureFile(root, "grey.bmp", 100, 100, 8, nullptr), &picture));
  // One missing byte at the end is enough to refuse the picture.
  EXPECT_FALSE(cardprops::ReadPreviewPicture(
      PictureFile(root, "cut.bmp", 100, 100, 24, [](std::vector<BYTE>* b) { b->resize(b->size() - 1); }), &picture));
  // Overwrites the first letter of the "BM" signature and leaves the rest intact.
  EXPECT_FALSE(cardprops::ReadPreviewPicture(
      PictureFile(root, "notbmp.bmp", 100, 100, 24, [](std::vector<BYTE>* b) { (*b)[0] = 'X'; }), &picture));
}
