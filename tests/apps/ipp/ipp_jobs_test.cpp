// Jobs through the printer application: card options, bad input that aborts only its own job, and printer
// errors that hold a job until they are cleared at the printer or the client cancels it.
#include <cups/raster.h>
#include <zlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>

#include "ipp_servers.h"
#include "picture_loading.h"

namespace ipptest {
namespace {

// A PWG raster document of card sides (640 x 1024 dots, 8-bit sRGB), each page one colour, or with
// `noise` a pattern that does not compress.
bool WriteCardRaster(const std::filesystem::path& path, const std::vector<std::array<unsigned char, 3>>& pages,
                     const char* sides = "one-sided", bool noise = false) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  pwg_media_t* media = pwgMediaForPWG("om_cr80_54.19x86.7mm");
  bool ok = raster != nullptr && media != nullptr;
  for (const auto& colour : pages) {
    cups_page_header2_t header;
    ok = ok && cupsRasterInitPWGHeader(&header, media, "srgb_8", 300, 300, sides, nullptr) &&
         cupsRasterWriteHeader2(raster, &header);
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    for (std::size_t x = 0; x + 2 < row.size(); x += 3) std::copy(colour.begin(), colour.end(), row.begin() + x);
    for (unsigned y = 0; ok && y < header.cupsHeight; ++y) {
      if (noise)
        for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<unsigned char>((x * 7 + y * 13) ^ (x * y));
      ok = cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine) == header.cupsBytesPerLine;
    }
  }
  if (raster != nullptr) cupsRasterClose(raster);
  close(fd);
  return ok;
}

// The job-impressions-completed print-and-end.test shows at the job's end; -1 when it shows none.
int ImpressionsCompleted(const Ran& ran) {
  const std::regex shown("job-impressions-completed \\(integer\\) = ([0-9]+)");
  int last = -1;
  for (std::sregex_iterator it(ran.output.begin(), ran.output.end(), shown), end; it != end; ++it)
    last = std::stoi((*it)[1]);
  return last;
}

class IppJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ok()) << Slurp(dir.path() / "ipp-server.txt");
    std::string output;
    ASSERT_TRUE(server.AddPrinter("card", "sim:", &output)) << output;
  }
  // Prints and waits for the end; the ipptool run.
  Ran Print(const std::filesystem::path& file, const std::string& type, std::vector<std::string> defines = {},
            int silentSeconds = kIppToolSilentSeconds) {
    defines.push_back("filetype=" + type);
    return IppTool(server.PrinterUri(printer), (IppTestsDir() / "print-and-end.test").string(), defines,
                   file.string(), dir.path(), silentSeconds);
  }
  std::filesystem::path Cards() const { return server.OwnCardsDir(); }

  TempDir dir;
  IppServer server{dir.path()};
  std::string printer = "card";
};

TEST_F(IppJobs, TwoSidedRasterPrintsOneCardWithBothSides) {
  const auto file = dir.path() / "two.pwg";
  ASSERT_TRUE(WriteCardRaster(file, {{{200, 30, 30}}, {{30, 30, 200}}}, "two-sided-long-edge"));
  const Ran ran = Print(file, "image/pwg-raster", {"sides=two-sided-long-edge"});
  ASSERT_EQ(ran.status, 0) << ran.output;
  const auto cards = PrintedCards(Cards());
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(cards[0] / "back.png"));
  // Each side is an impression, counted once.
  EXPECT_EQ(ImpressionsCompleted(ran), 2) << ran.output;
}

TEST_F(IppJobs, CopiesOfARasterCardAreEachPrinted) {
  const auto file = dir.path() / "two.pwg";
  ASSERT_TRUE(WriteCardRaster(file, {{{200, 30, 30}}, {{30, 30, 200}}}, "two-sided-long-edge"));
  const Ran ran = Print(file, "image/pwg-raster", {"sides=two-sided-long-edge", "copies=3"});
  ASSERT_EQ(ran.status, 0) << ran.output;
  ASSERT_TRUE(WaitForCards(Cards(), 3));
  const auto cards = PrintedCards(Cards());
  EXPECT_EQ(cards.size(), 3u);
  for (const auto& card : cards) EXPECT_TRUE(std::filesystem::exists(card / "back.png")) << card;
  EXPECT_EQ(ImpressionsCompleted(ran), 6) << ran.output;
}

TEST_F(IppJobs, CopiesOfAPictureAreCardsOfTheirOwn) {
  const Ran ran = Print(ExamplesDir() / "photo.png", "image/png", {"copies=2"});
  ASSERT_EQ(ran.status, 0) << ran.output;
  EXPECT_EQ(PrintedCards(Cards()).size(), 2u);
  EXPECT_EQ(ImpressionsCompleted(ran), 2) << ran.output;
}

// Whether every dot of the panel picture is white (nothing printed from that panel).
bool Blank(const std::filesystem::path& panel) {
  cardprint::RgbPicture picture;
  std::string error;
  if (!cardprint::LoadPicture(panel, &picture, &error)) return false;
  for (const std::uint8_t v : picture.rgb)
    if (v != 255) return false;
  return true;
}

TEST_F(IppJobs, MonochromePrintsOnTheBlackPanelAloneAndOverlayNoneLeavesTheVarnishOut) {
  const Ran ran = Print(ExamplesDir() / "photo.png", "image/png", {"colormode=monochrome", "overlay=none"});
  ASSERT_EQ(ran.status, 0) << ran.output;
  const auto cards = PrintedCards(Cards());
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_FALSE(Blank(cards[0] / "front-black.png"));
  for (const char* colour : {"front-yellow.png", "front-magenta.png", "front-cyan.png"})
    EXPECT_TRUE(!std::filesystem::exists(cards[0] / colour) || Blank(cards[0] / colour)) << colour;
  // "\eIV 31\r" prints the overlay panel without varnish; "\eIV 30\r" would varnish the whole side.
  const std::string transcript = Slurp(cards[0] / "transcript.txt");
  EXPECT_NE(transcript.find("IV 31"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("IV 30"), std::string::npos) << transcript;
}

TEST_F(IppJobs, ColourPictureVarnishesTheWholeSideByDefault) {
  const Ran ran = Print(ExamplesDir() / "photo.png", "image/png");
  ASSERT_EQ(ran.status, 0) << ran.output;
  const auto cards = PrintedCards(Cards());
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_FALSE(Blank(cards[0] / "front-cyan.png"));
  EXPECT_NE(Slurp(cards[0] / "transcript.txt").find("IV 30"), std::string::npos);
}

// A square PNG of `side` dots, its left half red and its right half blue, deflated row by row so that
// writing it takes no memory of its size.
bool WriteHalvesPng(const std::filesystem::path& path, int side) {
  std::string row(1 + std::size_t(side) * 3, '\0');  // filter byte "none", then the dots
  for (int x = 0; x < side; ++x) row.replace(1 + std::size_t(x) * 3, 3, x < side / 2 ? "\xff\0\0" : "\0\0\xff", 3);
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return false;
  std::string idat = "IDAT";
  std::vector<unsigned char> out(1 << 16);
  for (int y = 0; y <= side; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(row.data());
    z.avail_in = y < side ? static_cast<uInt>(row.size()) : 0;
    const int flush = y < side ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  const auto chunk = [](const std::string& typeAndData) {
    std::string bytes;
    const auto be32 = [&bytes](unsigned long v) {
      for (const int shift : {24, 16, 8, 0}) bytes += static_cast<char>((v >> shift) & 0xFF);
    };
    be32(typeAndData.size() - 4);
    bytes += typeAndData;
    be32(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size())));
    return bytes;
  };
  std::string ihdr = "IHDR";
  for (int i = 0; i < 2; ++i)
    for (const int shift : {24, 16, 8, 0}) ihdr += static_cast<char>((side >> shift) & 0xFF);
  ihdr += std::string("\x08\x02\0\0\0", 5);  // 8-bit RGB
  std::ofstream file(path, std::ios::binary);
  file << std::string("\x89PNG\r\n\x1a\n", 8) << chunk(ihdr) << chunk(idat) << chunk("IEND");
  return static_cast<bool>(file);
}

// 16000 x 16000 dots would take 768 MB read whole: the picture is read for the card's 640 x 1024 dots,
// cut to the card's shape (print-scaling auto fills a card printed to its edges), and the server's memory
// stays far below the picture's size.
TEST_F(IppJobs, PictureFarLargerThanTheCardPrintsInMemoryOfTheCardsSize) {
  const auto file = dir.path() / "large.png";
  ASSERT_TRUE(WriteHalvesPng(file, 16000));
  const Ran ran = Print(file, "image/png");
  ASSERT_EQ(ran.status, 0) << ran.output;
  ASSERT_EQ(PrintedCards(Cards()).size(), 1u);
  EXPECT_NE(Slurp(server.Log()).find("Picture of 16000x16000 dots read as 640x1024."), std::string::npos);
  const long peak = server.PeakMemoryKb();
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 256 * 1024) << peak << " kB";
  // The middle of the picture shows: red on one half of the card side, blue on the other.
  cardprint::RgbPicture front;
  std::string error;
  ASSERT_TRUE(cardprint::LoadPicture(PrintedCards(Cards())[0] / "front.png", &front, &error)) << error;
  std::size_t red = 0, blue = 0;
  for (std::size_t i = 0; i + 2 < front.rgb.size(); i += 3) {
    red += front.rgb[i] > 200 && front.rgb[i + 2] < 60;
    blue += front.rgb[i + 2] > 200 && front.rgb[i] < 60;
  }
  const std::size_t dots = front.rgb.size() / 3;
  EXPECT_GT(red, dots * 2 / 5);
  EXPECT_GT(blue, dots * 2 / 5);
}

TEST_F(IppJobs, OffersPicturesAndRastersButNotThePrintersOwnStream) {
  const Ran ran = IppTool(server.PrinterUri(printer), (IppTestsDir() / "document-formats.test").string(), {}, "",
                          dir.path());
  EXPECT_EQ(ran.status, 0) << ran.output;
}

// A document the printer cannot print, by Print-Job and by Send-Document, ends its job unprinted, saying why;
// the next picture prints.
TEST_F(IppJobs, AFormatItCannotPrintEndsTheJobSayingWhy) {
  const auto file = dir.path() / "card.json";
  std::ofstream(file) << R"({"front": {"fields": []}})";
  const Ran ran = IppTool(server.PrinterUri(printer), (IppTestsDir() / "unprintable-format.test").string(),
                          {"filetype=application/json"}, file.string(), dir.path());
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_TRUE(FailedTests(ran.output).empty()) << ran.output;
  EXPECT_TRUE(PrintedCards(Cards()).empty());
  EXPECT_EQ(Print(ExamplesDir() / "photo.png", "image/png").status, 0);
  EXPECT_EQ(PrintedCards(Cards()).size(), 1u);
}

// Each bad document aborts its own job with the IPP reason; the next job prints.
struct BadInput {
  const char* name;
  std::function<bool(const std::filesystem::path&)> write;
  const char* type;
  const char* reason;
  bool cutShort = false;  // the server waits for the rest of the document as long as the client stays
};

class IppBadInput : public IppJobs, public ::testing::WithParamInterface<BadInput> {};

TEST_P(IppBadInput, AbortsThatJobAndTheNextOnePrints) {
  const auto file = dir.path() / "bad";
  ASSERT_TRUE(GetParam().write(file));
  // A raster cut short leaves the server waiting for the rest until the client gives up on an answer, which
  // it then may not see: the job is followed by its number, the first of the server.
  Print(file, GetParam().type, {}, GetParam().cutShort ? 3 : kIppToolSilentSeconds);
  const Ran bad = IppTool(server.PrinterUri(printer), (IppTestsDir() / "job-ended.test").string(),
                          {"job=1", "endstate=8", std::string("endreason=") + GetParam().reason}, "", dir.path());
  EXPECT_EQ(bad.status, 0) << bad.output;
  EXPECT_TRUE(PrintedCards(Cards()).empty());
  const Ran good = Print(ExamplesDir() / "photo.png", "image/png");
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_EQ(PrintedCards(Cards()).size(), 1u);
}

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// A PNG whose header announces 65536 x 65536 dots, far larger than any card picture.
bool WriteHugePng(const std::filesystem::path& path) {
  std::string ihdr("IHDR\0\1\0\0\0\1\0\0\x08\x02\0\0\0", 17);
  const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size()));
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
  png += ihdr;
  for (const int shift : {24, 16, 8, 0}) png += static_cast<char>((crc >> shift) & 0xFF);
  png += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  return WriteBytes(path, png);
}

// The example photo cut short in its picture data.
bool WriteDamagedPng(const std::filesystem::path& path) {
  const std::string photo = Slurp(ExamplesDir() / "photo.png");
  return WriteBytes(path, photo.substr(0, photo.size() / 2));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, IppBadInput,
    ::testing::Values(
        // PAPPL reads the raster's page headers itself and gives up the job as its own failure.
        BadInput{"MalformedRaster", [](const auto& p) { return WriteBytes(p, "RaS2" + std::string(3000, '\x7f')); },
                 "image/pwg-raster", "aborted-by-system"},
        BadInput{"TruncatedRaster",
                 [](const auto& p) {
                   if (!WriteCardRaster(p, {{{0, 0, 0}}}, "one-sided", true)) return false;
                   std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
                   return true;
                 },
                 "image/pwg-raster", "document-format-error", true},
        BadInput{"PictureTooLarge", WriteHugePng, "image/png", "document-format-error"},
        BadInput{"DamagedPng", WriteDamagedPng, "image/png", "document-format-error"},
        // PAPPL 1.3 takes any document format in; one the printer does not offer ends its job saying so.
        BadInput{"UnsupportedFormat", [](const auto& p) { return WriteBytes(p, "not a card\n"); }, "text/plain",
                 "document-format-error"},
        // The printer's own job stream is not taken in: it is not offered, and a job that names it is given up.
        BadInput{"CardStreamFormat", [](const auto& p) { return WriteBytes(p, "\x1b" "card stream\n"); },
                 "application/vnd.quilo-tessel-card-stream", "document-format-error"},
        BadInput{"DamagedJpeg", [](const auto& p) { return WriteBytes(p, "\xff\xd8\xff\xe0garbage"); }, "image/jpeg",
                 "document-format-error"}),
    [](const auto& info) { return std::string(info.param.name); });

// A printer error on a served virtual printer: the job is held with the printer's reason.
class IppPrinterError : public IppJobs {
 protected:
  void SetUp() override {
    IppJobs::SetUp();
    ASSERT_TRUE(far.ok());
    std::string output;
    ASSERT_TRUE(server.AddPrinter("far", far.DeviceUri(), &output)) << output;
    printer = "far";
  }
  // Submits the photo; the job id.
  int Submit() {
    const Ran ran = IppTool(server.PrinterUri(printer), (IppTestsDir() / "submit.test").string(),
                            {"filetype=image/png"}, (ExamplesDir() / "photo.png").string(), dir.path());
    std::smatch m;
    if (std::regex_search(ran.output, m, std::regex("job-id[^0-9]*([0-9]+)"))) return std::stoi(m[1]);
    ADD_FAILURE() << ran.output;
    return 0;
  }
  Ran WaitHeld(int job, const std::string& reason) {
    return IppTool(server.PrinterUri(printer), (IppTestsDir() / "wait-for-reason.test").string(),
                   {"job=" + std::to_string(job), "reason=" + reason, "jobreason=printer-stopped"}, "", dir.path());
  }
  ServedCardPrinter far{dir.path(), "far"};
};

TEST_F(IppPrinterError, HeldJobGoesOnWhenTheErrorIsClearedAtThePrinter) {
  ASSERT_EQ(far.Control({"fault", "4"}).status, 0);
  const int job = Submit();
  const Ran held = WaitHeld(job, "media-empty");
  ASSERT_EQ(held.status, 0) << held.output;
  EXPECT_NE(held.output.find("Out of Cards"), std::string::npos) << held.output;
  EXPECT_TRUE(PrintedCards(far.CardsDir()).empty());
  ASSERT_EQ(far.Control({"button"}).status, 0);
  ASSERT_TRUE(WaitForCards(far.CardsDir(), 1)) << Slurp(server.Log());
}

TEST_F(IppPrinterError, HeldJobCancelledByTheClientEndsCancelledAndTheNextPrints) {
  ASSERT_EQ(far.Control({"fault", "4"}).status, 0);
  const int job = Submit();
  ASSERT_EQ(WaitHeld(job, "media-empty").status, 0);
  const Ran cancel = IppTool(server.PrinterUri(printer), (IppTestsDir() / "cancel-job.test").string(),
                             {"job=" + std::to_string(job)}, "", dir.path());
  EXPECT_EQ(cancel.status, 0) << cancel.output;
  ASSERT_EQ(far.Control({"button"}).status, 0);
  const Ran next = Print(ExamplesDir() / "photo.png", "image/png");
  EXPECT_EQ(next.status, 0) << next.output;
  EXPECT_EQ(PrintedCards(far.CardsDir()).size(), 1u);
}

}  // namespace
}  // namespace ipptest
