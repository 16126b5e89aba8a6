/*
 * Sends complete card jobs to a virtual printer and checks the cards that come out: which panels
 * each side carries, single dots, the mixed colours, the stripe tracks and the files written.
 * Image blocks are loaded first and printed by later commands, MF changes the side, and MO ends
 * the card. Most jobs run in strict mode and close with E 2, so an acknowledgement and an empty
 * anomaly list show that the printer objected to nothing. Only then are the cards looked at.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "virtual_printer/printer.h"
#include "wire.h"

namespace {

using vprinter::Panel;
using vptest::Cmd;

const std::string kAck = "\x06";

// The one-sided YMCKO card: header, colour set, black, full varnish, card out.
std::string OneSidedJob(int colourFormat = 30) {
  // Yellow on the left half, magenta on the top band, cyan nowhere; a black box at x 100..199, y 50..99.
  const auto yellow = vptest::DyeValues([](int x, int) { return static_cast<std::uint8_t>(x < 512 ? 31 : 1); },
                                        colourFormat == 32);
  // The second argument sets the line order and has to match the encoder chosen below, or the
  // picture would come out mirrored.
  const auto magenta = vptest::DyeValues([](int, int y) { return static_cast<std::uint8_t>(y < 100 ? 31 : 1); },
                                         colourFormat == 32);
  // 1 is the value for no dye, so cyan changes nothing in the mixed picture although its panel is
  // printed.
  const auto cyan = vptest::DyeValues([](int, int) { return std::uint8_t{1}; }, colourFormat == 32);
  const auto encode = [colourFormat](const std::vector<std::uint8_t>& values) {
    return colourFormat == 32 ? vptest::Packed32(values) : vptest::Rle30(values);
  };
  const auto black = vptest::MonoBytes([](int x, int y) { return x >= 100 && x < 200 && y >= 50 && y < 100; });
  // Each image block has to come before the command that prints it, and MO comes last because it
  // puts the card out. Five commands print a panel: IS 0, IS 1, IS 2, I 10 and IV 30.
  return Cmd("MASTER") + Cmd("JOB 0") + Cmd("SXY 1") + Cmd("+$C 0 0") + Cmd("+$C 1 0") + Cmd("+$C 2 0") +
         Cmd("+$L 0 0") + Cmd("+$L 1 0") + Cmd("+$L 2 0") + Cmd("+C 0") + Cmd("+CV 0") +
         vptest::DyeBlock(0, colourFormat, encode(yellow)) + Cmd("IS 0") +
         vptest::DyeBlock(1, colourFormat, encode(magenta)) + Cmd("IS 1") +
         vptest::DyeBlock(2, colourFormat, encode(cyan)) + Cmd("IS 2") + vptest::BlackBlock(12, vptest::Mono12(black)) +
         Cmd("I 10") + Cmd("vF") + Cmd("IV 30") + Cmd("MO");
}

// Three bytes per dot, row by row: dot (1, 1) starts at index 1025 x 3 = 3075. No range check, so
// x must stay below 1024 and y below 640.
std::array<std::uint8_t, 3> Pixel(const std::vector<std::uint8_t>& rgb, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * 1024 + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

using Rgb = std::array<std::uint8_t, 3>;

// The parameter is the colour format, so the same card is checked in formats 30 and 32, each time
// in a fresh directory.
class JobStream : public ::testing::TestWithParam<int> {
 protected:
  vptest::TempDir dir_;
};

TEST_P(JobStream, OneCardWhoseCompositeShowsWhatWasSent) {
  vprinter::PrinterOptions options;
  options.stateDir = dir_.Path();
  vprinter::VirtualPrinter printer(options);
  printer.SetStrict(true);
  std::string error;
  // Asks for a picture of each panel beside the mixed one; the file list below looks for them.
  ASSERT_TRUE(printer.SetField("panel-pictures", "on", &error)) << error;
  const std::string stream = OneSidedJob(GetParam());
  // Offered in the monitor's way: at most 4096 bytes at a time, status asked after commands.
  for (std::size_t at = 0; at < stream.size(); at += 4096) {
    std::size_t taken = 0;
    // The pieces cut through image blocks and commands alike, so the printer has to carry its
    // reading position from one Write to the next.
    ASSERT_TRUE(printer.Write(reinterpret_cast<const std::uint8_t*>(stream.data()) + at,
                              std::min<std::size_t>(4096, stream.size() - at), &taken));
  }
  EXPECT_EQ(printer.Send(Cmd("E 2")), kAck);
  // Calling front() on the list is fine here: googletest evaluates the streamed message only if
  // the check fails, and then the list has an entry.
  EXPECT_TRUE(printer.Anomalies().empty()) << printer.Anomalies().front();
  ASSERT_EQ(printer.CardsOut(), 1u);
  const auto card = printer.LastCard();
  ASSERT_TRUE(card);
  const vprinter::Side& front = card->sides[0];
  for (Panel panel : {Panel::Yellow, Panel::Magenta, Panel::Cyan, Panel::Black, Panel::Overlay}) {
    EXPECT_TRUE(front.Printed(panel)) << vprinter::PanelName(panel);
  }
  EXPECT_FALSE(front.Printed(Panel::Hologram));
  EXPECT_FALSE(card->sides[1].Used());
  const auto rgb = vprinter::CompositeRgb(front);
  // Dyes take light away: full yellow removes blue and full magenta removes green, so where both
  // lie only red is left.
  EXPECT_EQ(Pixel(rgb, 300, 300), (Rgb{255, 255, 0}));   // yellow
  EXPECT_EQ(Pixel(rgb, 700, 300), (Rgb{255, 255, 255})); // white
  EXPECT_EQ(Pixel(rgb, 700, 20), (Rgb{255, 0, 255}));    // magenta
  EXPECT_EQ(Pixel(rgb, 300, 20), (Rgb{255, 0, 0}));      // yellow and magenta
  EXPECT_EQ(Pixel(rgb, 150, 75), (Rgb{0, 0, 0}));        // black box
  // Columns 99 and 200 are the neighbours of the box, which covers 100 to 199. At row 75 both lie
  // under yellow and magenta, hence red.
  EXPECT_EQ(Pixel(rgb, 99, 75), (Rgb{255, 0, 0}));
  EXPECT_EQ(Pixel(rgb, 200, 75), (Rgb{255, 0, 0}));

  const std::string cardDir = dir_ / "cards/0001";
  for (const char* name : {"front.png", "front-yellow.png", "front-black.png", "front-overlay.png", "transcript.txt",
                           "card.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(cardDir + "/" + name)) << name;
  }
  // Nothing was printed on the back, so no picture of it is written.
  EXPECT_FALSE(std::filesystem::exists(cardDir + "/back.png"));
  EXPECT_EQ(card->transcript.front(), "MASTER -- job start");
  EXPECT_EQ(printer.State().panelsPrinted, 5u);
}

INSTANTIATE_TEST_SUITE_P(ColourFormats, JobStream, ::testing::Values(30, 32));

// The first MF turns to the back for the black image and the second returns to the front, so the
// overlay lands on sides[0] beside the yellow.
TEST(JobStreamSides, TwoSidedCardWithOverlayAreasAndMagneticStripe) {
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  printer.SetStrict(true);
  const auto back = vptest::MonoBytes([](int x, int) { return x >= 1000; });
  const std::string stream =
      Cmd("MASTER") + Cmd("JOB 2") + Cmd("SXY 1") + Cmd("&R") + Cmd("&B 1 ABC") + Cmd("&B 3 123") + Cmd("&E*") +
      vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + Cmd("IS 0") + Cmd("MF") +
      vptest::BlackBlock(10, vptest::Mono10(back)) + Cmd("I 10") + Cmd("MF") + Cmd("vF") + Cmd("vL 0 0 1023 639 1") +
      Cmd("vL 100 50 200 100 0") + Cmd("IV 31") + Cmd("MO");
  EXPECT_EQ(printer.Send(stream + Cmd("E 2")), kAck);
  EXPECT_TRUE(printer.Anomalies().empty()) << printer.Anomalies().front();
  const auto card = printer.LastCard();
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->sides[0].Printed(Panel::Yellow));
  EXPECT_TRUE(card->sides[0].Printed(Panel::Overlay));
  EXPECT_TRUE(card->sides[1].Printed(Panel::Black));
  const auto& black = card->sides[1].Of(Panel::Black);
  // Row 5, column 1010: the plane index is row x 1024 + column.
  EXPECT_EQ(black[5 * 1024 + 1010], 1);
  EXPECT_EQ(black[5 * 1024 + 999], 0);
  const auto& overlay = card->sides[0].Of(Panel::Overlay);
  EXPECT_EQ(overlay[60 * 1024 + 150], 0);   // inside the blank area (100..300, 50..150)
  // Row 151 is the first row below the blank area. The later area overrules the earlier one that
  // covers the whole card, so order matters in the stream.
  EXPECT_EQ(overlay[151 * 1024 + 150], 1);
  EXPECT_EQ(overlay[639 * 1024 + 1023], 1);
  EXPECT_TRUE(card->encoded);
  EXPECT_EQ(card->tracks[0], "ABC");
  // Track 2 was never sent and reads as empty.
  EXPECT_EQ(card->tracks[1], "");
  EXPECT_EQ(card->tracks[2], "123");
}

TEST(JobStreamSides, CopiesPrintFromTheImagesStillHeld) {
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  const auto box = vptest::MonoBytes([](int x, int y) { return x < 10 && y < 10; });
  // Holds no image data. Each round prints what was loaded once before the first, so MO must not
  // discard the images.
  std::string replay = Cmd("IS 0") + Cmd("I 30") + Cmd("MO");
  printer.Send(vptest::DyeBlock(0, 30, vptest::Rle30(vptest::DyeValues([](int, int) { return std::uint8_t{20}; }))) +
               vptest::BlackBlock(12, vptest::Mono12(box)) + replay + replay + replay);
  const auto cards = printer.Cards();
  ASSERT_EQ(cards.size(), 3u);
  for (const auto& card : cards) {
    EXPECT_EQ(card.sides[0].Of(Panel::Yellow)[300 * 1024 + 300], 20);
    EXPECT_EQ(card.sides[0].Of(Panel::Black)[5 * 1024 + 5], 1);
  }
  EXPECT_EQ(cards[2].number, 3u);
}

TEST(JobStreamSides, HologramJobWithAreasAndInvertedImage) {
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  printer.SetStrict(true);
  // Areas: hologram only in 100..300 x 50..150. Image: bit 0 (black in the bitmap) gets hologram.
  const auto image = vptest::MonoBytes([](int x, int) { return x >= 512; });  // bits set on the right half
  // Two cards in one stream. The first has areas on the front and, after MF, a full hologram on
  // the back; the second takes its shape from a bitmap. F comes before each new shape.
  const std::string stream = Cmd("+CH 5") + Cmd("F") + Cmd("L 0 0 1023 639 0") + Cmd("L 100 50 200 100 1") +
                             Cmd("IH 31") + Cmd("MF") + Cmd("IH 30") + Cmd("MO") + Cmd("+CH 5") + Cmd("MASTER") +
                             Cmd("F") + Cmd("G 0 0 12 640 1024 0") + "\x1bZ" + vptest::Mono12(image) + "\r" +
                             Cmd("IH 31") + Cmd("MO");
  EXPECT_EQ(printer.Send(stream + Cmd("E 2")), kAck);
  const auto cards = printer.Cards();
  ASSERT_EQ(cards.size(), 2u);
  const auto& areas = cards[0].sides[0].Of(Panel::Hologram);
  EXPECT_EQ(areas[100 * 1024 + 200], 1);
  EXPECT_EQ(areas[10 * 1024 + 10], 0);
  const auto& whole = cards[0].sides[1].Of(Panel::Hologram);
  // IH 30 covers all 655360 dots, regardless of the areas set for the front.
  EXPECT_EQ(std::count(whole.begin(), whole.end(), 1), 1024 * 640);
  const auto& inverted = cards[1].sides[0].Of(Panel::Hologram);
  // Column 100 has a clear bit and gets hologram; column 900 has a set bit and stays free.
  EXPECT_EQ(inverted[300 * 1024 + 100], 1);
  EXPECT_EQ(inverted[300 * 1024 + 900], 0);
}

TEST(JobStreamSides, TestCardAndSharedPrinterOfAStateDirectory) {
  // Declared before the printer and the link, so the directory is removed only after both are
  // released.
  vptest::TempDir dir;
  auto printer = vprinter::SharedPrinter(dir.Path());
  auto link = vprinter::OpenInProcess(dir.Path());
  // Both calls must give the same object for one directory. The cast to the base type makes the
  // two pointers comparable.
  EXPECT_EQ(static_cast<vprinter::Link*>(printer.get()), link.get());
  const std::string test = Cmd("A 1") + Cmd("E 2");
  std::size_t taken = 0;
  ASSERT_TRUE(link->Write(reinterpret_cast<const std::uint8_t*>(test.data()), test.size(), &taken));
  EXPECT_EQ(taken, test.size());
  // Written through the link and read through the printer, which works only because the two are
  // one.
  EXPECT_EQ(printer->ReadAll(), kAck);
  // A 1 produces a card by itself, with no image sent and no MO.
  ASSERT_EQ(printer->CardsOut(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / "cards/0001/front.png"));
}

}  // namespace
