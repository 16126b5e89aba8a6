/*
 * Builds the command strings for hologram test cards and sends them to a printer. For the bitmap
 * type, the user's picture is first drawn through GDI into a 1024 x 640 one-bit image, then turned
 * into card lines and run-length coded. HologramTestJobs works only on the record and that image
 * and touches neither file nor printer; PrintHologramTest supplies the image and sends each
 * returned string as its own job. The bitmap type puts all cards in one job, the other types use
 * one job per card.
 */
#include "ui/settings/hologram_test_job.h"

#include <algorithm>
#include <cstring>

#include "common/mono_rle.h"
#include "common/printer_commands.h"
#include "ui/channel/raw_job_sender.h"
#include "ui/message_box.h"
#include "ui/settings/picture_files.h"
#include "win/gdi.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

constexpr std::string_view kWholeSide = "\x1bIH 30\r";
constexpr std::string_view kThroughAreas = "\x1bIH 31\r";
constexpr std::string_view kNewArea = "\x1b" "F\r";
constexpr std::string_view kNoHologramAnywhere = "\x1bL 0 0 1023 639 0\r";
constexpr std::string_view kHologramEverywhere = "\x1bL 0 0 1023 639 1\r";
constexpr std::string_view kImageHeader = "\x1b" "F\r\x1bG 0 0 12 640 1024 0\r\x1bZ";
constexpr std::size_t kImageLines = kHologramImageWidth;
constexpr std::size_t kLineBytes = kHologramImageHeight / 8;

// The last number is 1 to varnish the rectangle and 0 to leave it bare. Area(0, 0, 1023, 639, 1)
// gives the same text as kHologramEverywhere.
std::string Area(long x, long y, long width, long height, int hologram) {
  return "\x1bL " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
         std::to_string(height) + " " + std::to_string(hologram) + "\r";
}

// The leftmost dot is the top bit: column 10 is bit 0x20 of byte 1 in its row.
bool Dot(const HologramImage& image, std::size_t row, std::size_t column) {
  return (image[row * kHologramRowBytes + column / 8] & (0x80u >> (column % 8))) != 0;
}

// The card's lines: columns of the image, from the right edge without rotation, from the left (and read
// upwards) with it; then coded as format 12.
std::string CodedImage(const HologramImage& image, bool rotate) {
  std::vector<BYTE> lines(kImageLines * kLineBytes, 0);
  for (std::size_t k = 0; k < kImageLines; ++k) {
    std::size_t column = rotate ? k : kImageLines - 1 - k;
    for (std::size_t d = 0; d < static_cast<std::size_t>(kHologramImageHeight); ++d) {
      std::size_t row = rotate ? kHologramImageHeight - 1 - d : d;
      if (Dot(image, row, column)) lines[k * kLineBytes + d / 8] |= static_cast<BYTE>(0x80u >> (d % 8));
    }
  }
  std::vector<BYTE> scratch(card::kRleScratchSize);
  // The 1024 lines of 80 bytes make 81920 bytes, so the output has room for 245760.
  std::vector<BYTE> coded(lines.size() * 3);  // every byte doubled at worst, with its group counts
  card::RleState rle{};
  card::OutputSink out{coded.data(), coded.size(), 0};
  card::EncodeMonoBytes(rle, scratch.data(), out, true, lines.data(), lines.size());
  card::FlushMono(rle, scratch.data(), out, true);
  // The length is taken after the flush, which can still add output, and is passed explicitly
  // because coded bytes may be zero.
  return std::string(reinterpret_cast<const char*>(coded.data()), out.length);
}

std::string AreaCard(const card::HologramArea& a, bool bothSides) {
  long x = static_cast<long>(a.left);
  long y = static_cast<long>(a.top);
  long width = static_cast<long>(a.right) - static_cast<long>(a.left);
  long height = static_cast<long>(a.bottom) - static_cast<long>(a.top);
  // A half turn makes the old right and bottom edges the new left and top. An area from 100, 50 to
  // 300, 200 keeps its size of 200 x 150 and moves to 1023 - 300 = 723 and 639 - 200 = 439.
  if (a.rotate180 == 1) {
    x = 1023 - static_cast<long>(a.right);
    y = 639 - static_cast<long>(a.bottom);
  }
  bool selected = a.type == card::kHologramSelectedArea;
  // The whole card is set first and the rectangle then makes the exception: varnish only inside it
  // for a selected area, everywhere but inside it for the blank type. In the other order the
  // whole-card command would cover the rectangle.
  std::string side = std::string(kNewArea) + std::string(selected ? kNoHologramAnywhere : kHologramEverywhere) +
                     Area(x, y, width, height, selected ? 1 : 0) + std::string(kThroughAreas);
  std::string job = side;
  if (bothSides) job += std::string(card::cmd::kTurnCard) + side;
  return job;
}

}  // namespace

std::vector<std::string> HologramTestJobs(const card::CardSettings& s, const HologramImage* image) {
  const card::HologramArea& a = s.hologramOverlay;
  // A count of 0 still gives one card.
  const int cards = std::max<int>(1, s.hologramCopies);
  const bool both = s.printBothSides == 1;
  const std::string contrast = card::cmd::HologramContrast(s.head.hologramContrast);
  const std::string eject(card::cmd::kEjectCard);
  const std::string turn(card::cmd::kTurnCard);
  std::vector<std::string> jobs;
  switch (a.type) {
    case card::kHologramFull: {
      std::string job = contrast + std::string(kWholeSide);
      if (both) job += turn + std::string(kWholeSide);
      // Every card gets an identical, complete job: three copies give three equal strings.
      jobs.assign(static_cast<std::size_t>(cards), job + eject);
      break;
    }
    case card::kHologramSelectedArea:
    case card::kHologramSelectedBlank:
      jobs.assign(static_cast<std::size_t>(cards), contrast + AreaCard(a, both) + eject);
      break;
    case card::kHologramBitmap: {
      // An image that is absent or not exactly 128 x 640 = 81920 bytes leaves the list empty, so
      // nothing is sent.
      if (image == nullptr || image->size() != kHologramRowBytes * kHologramImageHeight) break;
      std::string side = std::string(kImageHeader) + CodedImage(*image, a.rotate180 == 1) + "\r" +
                         std::string(kThroughAreas);
      std::string job = contrast + std::string(card::cmd::kMaster) + side;
      if (both) job += turn + side;
      job += eject;
      // The image stays in the printer for the other cards.
      std::string again = std::string(kThroughAreas);
      if (both) again += turn + std::string(kThroughAreas);
      // The first card is already in the job, so the loop starts at 1: three cards give one card
      // with the image and two repeats. They must share the job because the repeats carry no image
      // of their own.
      for (int card = 1; card < cards; ++card) job += again + eject;
      jobs.push_back(job);
      break;
    }
    default: break;
  }
  return jobs;
}

namespace {

// Draws the record's bitmap as the test card takes it; false when it cannot be read.
bool DrawHologramImage(const card::WideString& bitmapPath, HologramImage* image) {
  OneBitPicture picture;
  if (!ReadOneBitPicture(bitmapPath, &picture)) return false;
  // BITMAPINFO declares room for one colour only, while a one-bit bitmap needs two, hence this
  // wider structure with the same layout.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = kHologramImageWidth;
  info.header.biHeight = -kHologramImageHeight;  // row 0 at the top
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;
  info.header.biXPelsPerMeter = 11811;  // 300 dots per inch
  info.header.biYPelsPerMeter = 11811;
  // Colour 0 stays black from the zero initialisation, so a set bit in the surface means white.
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  void* bits = nullptr;
  HBITMAP surface = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                     nullptr, 0);
  if (surface == nullptr || bits == nullptr) {
    if (surface != nullptr) DeleteObject(surface);
    return false;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  bool drawn = false;
  if (dc != nullptr) {
    HGDIOBJ previous = SelectObject(dc, surface);
    // COLORONCOLOR drops surplus rows and columns when shrinking. The default mode would combine
    // them with AND and thicken the black parts.
    SetStretchBltMode(dc, COLORONCOLOR);
    drawn = StretchDIBits(dc, 0, 0, kHologramImageWidth, kHologramImageHeight, 0, 0, picture.width, picture.height,
                          picture.rows.data(), picture.Info(), DIB_RGB_COLORS, SRCCOPY) != 0;
    // A bitmap cannot be deleted while it is selected into a device context, so the previous one
    // goes back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
  }
  if (drawn) {
    // A DIB section's rows are whole 32-bit words: 1024 dots are exactly 128 bytes.
    const BYTE* rows = static_cast<const BYTE*>(bits);
    // The bits belong to the section and vanish with DeleteObject, so they are copied before it.
    image->assign(rows, rows + kHologramRowBytes * kHologramImageHeight);
  }
  DeleteObject(surface);
  return drawn;
}

}  // namespace

void PrintHologramTest(HWND owner, const card::WideString& printer, const card::CardSettings& s) {
  HologramImage image;
  if (s.hologramOverlay.type == card::kHologramBitmap) {
    // The path field may be full without a closing zero, so the search stops at kBitmapPathChars -
    // 1 characters.
    std::size_t length = 0;
    while (length < card::kBitmapPathChars - 1 && s.hologramOverlay.bitmapPath[length] != 0) ++length;
    card::WideString path(s.hologramOverlay.bitmapPath, s.hologramOverlay.bitmapPath + length);
    if (!DrawHologramImage(path, &image)) {
      ShowMessage(kStringCaption, kStringSystemError, MB_OK);
      return;
    }
  }
  // For the other types the image is still empty here, which is fine because only the bitmap case
  // looks at it.
  for (const std::string& job : HologramTestJobs(s, &image)) {
    SendSpecialJob(printer, kHologramJob, {job});
  }
}

}  // namespace cardprops
