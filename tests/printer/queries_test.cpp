/*
 * Sends query and setting commands to a virtual printer held in memory and compares the bytes that
 * come back. Data answers wait until the status request kE2 is sent; they then come first, closed
 * by a one-byte acknowledgement, while an error comes back as a two-digit code in a frame. Some
 * tests also set or read the printer's state directly, which shows the effect of a command without
 * another query.
 */
#include <gtest/gtest.h>

#include "virtual_printer/printer.h"
#include "wire.h"

namespace {

using vptest::Cmd;

const std::string kAck = "\x06";
const std::string kE2 = Cmd("E 2");

// Nak("45") gives four bytes: 0x15, the two digits as text, then 0x04.
std::string Nak(const std::string& digits) { return "\x15" + digits + "\x04"; }

vprinter::PrinterOptions Memory() { return vprinter::PrinterOptions{}; }  // no state directory

TEST(Queries, EveryQueryAnswersItsDataThenAck) {
  vprinter::VirtualPrinter printer(Memory());
  vprinter::PrinterState state = printer.State();
  state.readTracks = {"ABC 123", "1234=5678", ""};
  printer.SetState(state);
  struct Case {
    std::string sent;
    std::string answer;
  };
  // The rows share one printer and run in order, so settings carry over: "+O 12" in one row is
  // what "!V 1" reads back as 12 in the next. Moving or removing a row can change later answers.
  const std::vector<Case> cases = {
      {kE2, kAck},
      {Cmd("!RIBBON") + kE2, "2 " + kAck},
      {Cmd("!RIBLEN") + kE2, "200" + kAck},
      {Cmd("V") + kE2, "Tessel 5600 V1.07 0iD" + kAck},
      {Cmd("!V 20") + kE2, "1" + kAck},
      {Cmd("!V 15") + kE2, "1250" + kAck},
      {Cmd("+O 12") + Cmd("+OY 7") + Cmd("+OB 3") + Cmd("+OYB 48") + kE2, kAck},
      {Cmd("!V 1") + kE2, "12" + kAck},
      {Cmd("!V 2") + kE2, "7" + kAck},
      {Cmd("!V 25") + kE2, "3" + kAck},
      {Cmd("!V 24") + kE2, "48" + kAck},
      {Cmd("%SERIE") + kE2, "QT5600-0001234" + kAck},
      {Cmd("!NL") + kE2, "!0 PANELS" + kAck},
      {Cmd("ATM 1 1") + kE2, "0" + kAck},
      {Cmd("ATM 1") + Cmd("ATM 1 1") + kE2, "1" + kAck},
      {Cmd("ATM 0") + Cmd("ATM 1 1") + kE2, "0" + kAck},
      {Cmd("&L1") + kE2, "ABC 123" + kAck},
      {Cmd("&L2") + kE2, "1234=5678" + kAck},
      {Cmd("SLAVE") + Cmd("MASTER") + Cmd("&W 1") + Cmd("&C 0") + Cmd("&D 2 210") + Cmd("&CDEW 1 E_5") + kE2, kAck},
      {Cmd("V"), ""},  // answers wait for the status request
  };
  for (const Case& c : cases) EXPECT_EQ(printer.Send(c.sent), c.answer) << vptest::Cmd(c.sent);
  const vprinter::PrinterState after = printer.State();
  EXPECT_EQ(after.offsetBackY, 48);
  EXPECT_EQ(after.encoderPosition, 1);
  EXPECT_EQ(after.encoderCoercivity, 0);
  // Tracks count from 1 in the commands and from 0 here, so "&D 2 210" lands in density[1].
  EXPECT_EQ(after.density[1], 210);
  EXPECT_EQ(after.writeFormat[0], "E_5");
  printer.ReadAll();
}

TEST(Queries, BlankTrackAndMissingEncoderAnswerErrors) {
  vprinter::VirtualPrinter printer(Memory());
  EXPECT_EQ(printer.Send(Cmd("&L3") + kE2), Nak("45"));
  printer.PressButton();
  vprinter::PrinterState state = printer.State();
  state.encoderPresent = false;
  printer.SetState(state);
  EXPECT_EQ(printer.Send(Cmd("!V 20") + kE2), "0" + kAck);
  // Three encoder commands come before the one status request, which brings a single 44 and not
  // one answer per command.
  EXPECT_EQ(printer.Send(Cmd("&R") + Cmd("&B 1 ABC") + Cmd("&E*") + kE2), Nak("44"));
}

TEST(Queries, PanelsPrintedCountGoesUpAndRibbonDown) {
  vprinter::VirtualPrinter printer(Memory());
  printer.Send(vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + Cmd("IS 0") + Cmd("F") + Cmd("I 10") + Cmd("MO"));
  printer.Send(Cmd("IS 0") + Cmd("MO"));  // a copy from the image still held
  // IS 0 and I 10 on the first card plus IS 0 on the second make 3 panels. The ribbon falls by one
  // per card, from 200 to 198.
  EXPECT_EQ(printer.Send(Cmd("!NL") + kE2), "!3 PANELS" + kAck);
  EXPECT_EQ(printer.Send(Cmd("!RIBLEN") + kE2), "198" + kAck);
  EXPECT_EQ(printer.CardsOut(), 2u);
}

TEST(Queries, StrictModeAnswersCommandAndParameterErrors) {
  struct Case {
    std::string sent;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {Cmd("XYZZY"), Nak("10")},
      {Cmd("IS 7"), Nak("40")},
      {Cmd("I 15"), Nak("40")},
      {Cmd("vL 1 2 3"), Nak("40")},
      {Cmd("+$C 0 abc"), Nak("40")},
      {Cmd("!V 99"), Nak("40")},
      {Cmd("JOB 0") + Cmd("SXY 1") + Cmd("+$C 0 65535") + Cmd("+CV 10"), kAck},
  };
  for (const Case& c : cases) {
    // A new printer for each row keeps an error or anomaly of one row out of the next.
    vprinter::VirtualPrinter printer(Memory());
    printer.SetStrict(true);
    EXPECT_EQ(printer.Send(c.sent + kE2), c.answer) << c.sent;
    // An anomaly must be recorded in just those rows that answer an error; the accepted last row
    // must leave none.
    EXPECT_EQ(printer.Anomalies().empty(), c.answer == kAck) << c.sent;
  }
  // Without strict mode the same faults are only recorded.
  vprinter::VirtualPrinter lenient(Memory());
  EXPECT_EQ(lenient.Send(Cmd("XYZZY") + Cmd("IS 7") + kE2), kAck);
  EXPECT_EQ(lenient.Anomalies().size(), 2u);
}

TEST(Queries, HeadSettingsAreKeptAsSent) {
  vprinter::VirtualPrinter printer(Memory());
  printer.Send(Cmd("JOB 2") + Cmd("+$C 1 65535") + Cmd("+$L 2 -5") + Cmd("+C 10") + Cmd("+CH 3") + Cmd("+CV 4"));
  // A setting with two numbers is kept under its name and first number ("+$C 1"), one with a
  // single number under its name alone ("+CV").
  const auto head = printer.HeadSettings();
  EXPECT_EQ(head.at("JOB"), 2);
  EXPECT_EQ(head.at("+$C 1"), 65535);
  EXPECT_EQ(head.at("+$L 2"), -5);
  EXPECT_EQ(head.at("+CV"), 4);
}

}  // namespace
