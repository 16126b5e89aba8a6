// The encoder configuration commands change how the stripe is written: what fits on a track, and what the
// card files say of coercivity, position, format and density.
#include <gtest/gtest.h>

#include <filesystem>

#include "virtual_printer/printer.h"
#include "wire.h"

namespace {

using vptest::Cmd;

const std::string kE2 = Cmd("E 2");
const std::string kAck = "\x06";
const std::string kTooLong = "\x15" "41\x04";

struct CapacityCase {
  const char* settings;  // commands before the track
  int track;
  std::size_t fits;      // characters that still fit; one more is refused
};

TEST(StripeEncoding, WhatFitsFollowsFormatAndDensity) {
  const CapacityCase cases[] = {
      {"", 1, 79},
      {"", 2, 40},
      {"", 3, 107},
      {"&D 1 75", 1, 28},          // a third of the bits at 75 bpi
      {"&D 2 210", 2, 112},        // track 2 at the high density
      {"&CDEW 1 a2", 1, 110},      // five bits a character instead of seven
      {"&CDEW 3 G_7", 3, 76},      // seven-bit custom characters on track 3
      {"&D 1 75|&CDEW 1 E_5", 1, 39},
  };
  for (const CapacityCase& c : cases) {
    vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
    std::string settings;
    for (std::string rest = c.settings; !rest.empty();) {
      std::size_t bar = rest.find('|');
      settings += Cmd(rest.substr(0, bar));
      rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
    }
    const std::string track = std::to_string(c.track);
    const std::string fits(c.fits, '1');
    EXPECT_EQ(printer.Send(settings + Cmd("&R") + Cmd("&B " + track + " " + fits) + kE2), kAck) << c.settings;
    EXPECT_EQ(printer.Send(Cmd("&R") + Cmd("&B " + track + " " + fits + "1") + kE2), kTooLong) << c.settings;
    EXPECT_TRUE(printer.Anomalies().back().find("does not fit (at most " + std::to_string(c.fits)) !=
                std::string::npos)
        << printer.Anomalies().back();
  }
}

TEST(StripeEncoding, CardFilesShowTheSettingsTheStripeWasWrittenWith) {
  vptest::TempDir dir;
  vprinter::PrinterOptions options;
  options.stateDir = dir.Path();
  options.persist = false;
  vprinter::VirtualPrinter printer(options);
  const std::string stream = Cmd("&W 1") + Cmd("&C 0") + Cmd("&D 1 75") + Cmd("&CDEW 1 E_5") + Cmd("&CDER 1 U_5") +
                             Cmd("&R") + Cmd("&B 1 12345") + Cmd("&B 3 987") + Cmd("&E*") + Cmd("MO") + kE2;
  EXPECT_EQ(printer.Send(stream), kAck);
  EXPECT_TRUE(printer.Anomalies().empty()) << printer.Anomalies().front();
  const auto card = printer.LastCard();
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->highCoercivity);
  EXPECT_TRUE(card->reversed);
  EXPECT_EQ(card->encoding[0].format, "E_5");
  EXPECT_EQ(card->encoding[0].bits, 5);
  EXPECT_EQ(card->encoding[0].density, 75);
  EXPECT_TRUE(card->encoding[1].format.empty());  // track 2 was not written
  EXPECT_EQ(card->encoding[2].format, "C");
  EXPECT_EQ(vptest::ReadText(dir / "cards/0001/magnetic.txt"),
            "track1=12345\ntrack2=\ntrack3=987\ncoercivity=low\nposition=reversed\n"
            "track1-encoding=E_5 5 bits 75 bpi\ntrack3-encoding=C 5 bits 210 bpi\n");
}

TEST(StripeEncoding, FormatNamesOfAnotherTrackAreNoted) {
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  EXPECT_EQ(printer.Send(Cmd("&CDEW 2 b1") + Cmd("&CDER 2 r1") + Cmd("&CDEW 3 G_3") + kE2), kAck);
  EXPECT_TRUE(printer.Anomalies().empty()) << printer.Anomalies().front();
  EXPECT_EQ(printer.Send(Cmd("&CDEW 1 B") + Cmd("&CDER 2 U_5") + Cmd("&CDEW 3 G_9") + kE2), kAck);
  EXPECT_EQ(printer.Anomalies().size(), 3u);
}

}  // namespace
