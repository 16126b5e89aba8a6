/*
 * Puts a virtual printer into trouble and checks what a host would see on the link: the answer to
 * a closing E 2, the status byte, and the cards that come out. A fault is raised at once, armed
 * for a later command or image byte, or set on the link itself. While an error stands, printing
 * commands are refused and the first one refused is held; the button clears the error and runs it.
 * The first fixture gives each test its own state directory, so a fault can outlive a printer
 * object. The second keeps nothing on disk and moves time by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "virtual_printer/printer.h"
#include "wire.h"

namespace {

using vptest::Cmd;

// The whole answer to E 2 when no error stands.
const std::string kAck = "\x06";
// Asks for an answer, so it goes last in a Send and the one reply speaks for the whole stream
// before it.
const std::string kE2 = Cmd("E 2");
// The digits are passed as text because their width varies: errors come with two, such as 04,
// while the cleaning dialogue answers with a bare 1 or 4.
std::string Nak(const std::string& digits) { return "\x15" + digits + "\x04"; }

// A failed read is recorded but does not end the test, so status starts at 0 to give the caller's
// comparison a defined value.
std::uint8_t StatusOf(vprinter::VirtualPrinter& printer) {
  std::uint8_t status = 0;
  EXPECT_TRUE(printer.Status(&status));
  return status;
}

// googletest builds a new fixture for each test, so no fault saved by one test reaches another.
// Printers made one after the other inside a test do share dir_.
class Faults : public ::testing::Test {
 protected:
  // Each call names the same state directory, which is what lets a second printer find the fault
  // left by the first.
  vprinter::PrinterOptions Options() {
    vprinter::PrinterOptions options;
    options.stateDir = dir_.Path();
    options.writeCardFiles = false;
    return options;
  }
  // The shortest complete card: load one colour image, print it with IS 0, put the card out with
  // MO.
  const std::string card_ = vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + Cmd("IS 0") + Cmd("MO");
  vptest::TempDir dir_;
};

TEST_F(Faults, ErrorNowStopsPrintingUntilTheButton) {
  vprinter::VirtualPrinter printer(Options());
  // 0x18 is the status with nothing wrong. An open cover drops bit 0x08 and leaves 0x10; being out
  // of cards drops it too and adds 0x20, giving 0x30.
  EXPECT_EQ(StatusOf(printer), 0x18);
  printer.RaiseError(51);  // cover open
  EXPECT_EQ(StatusOf(printer), 0x10);
  EXPECT_EQ(printer.Send(card_ + kE2), Nak("51"));
  EXPECT_EQ(printer.CardsOut(), 0u);
  EXPECT_EQ(printer.Send(Cmd("V") + kE2), Nak("51"));  // queries answer the error too
  printer.PressButton();
  EXPECT_EQ(StatusOf(printer), 0x18);
  EXPECT_TRUE(printer.CardInPrinter());  // the first refused command, IS 0, ran at the button
  // MO was refused in the same stream as IS 0 but was not held, so the card stays inside until MO
  // is sent again.
  EXPECT_EQ(printer.Send(Cmd("MO") + kE2), kAck);
  EXPECT_EQ(printer.CardsOut(), 1u);
  // Cancelled instead: the held command is forgotten.
  printer.RaiseError(51);
  // MC takes effect while error 51 still stands. Without it the button would run IS 0 and leave a
  // card inside, as it did above.
  printer.Send(Cmd("IS 0") + Cmd("MC"));
  printer.PressButton();
  EXPECT_FALSE(printer.CardInPrinter());
}

TEST_F(Faults, OutOfCardsAfterOneCardResumesTheStoppedCommandAtTheButton) {
  vprinter::VirtualPrinter printer(Options());
  // Error 4 is due after one card. That card still ends in an acknowledgement; the error shows
  // only when the next IS 0 wants a card.
  printer.RaiseErrorAfterCards(4, 1);
  EXPECT_EQ(printer.Send(card_ + kE2), kAck);
  EXPECT_EQ(printer.Send(Cmd("IS 0") + kE2), Nak("04"));
  EXPECT_EQ(StatusOf(printer), 0x30);  // paper empty
  EXPECT_FALSE(printer.CardInPrinter());
  printer.PressButton();
  EXPECT_TRUE(printer.CardInPrinter());  // the stopped IS 0 ran again on a new card
  EXPECT_EQ(printer.Send(Cmd("MO") + kE2), kAck);
  const auto card = printer.LastCard();
  ASSERT_TRUE(card);
  // No image was sent for this second card. Its yellow panel comes from the block loaded for the
  // first one, which the printer still holds.
  EXPECT_EQ(card->number, 2u);
  EXPECT_TRUE(card->sides[0].Printed(vprinter::Panel::Yellow));
}

TEST_F(Faults, EmptyHopperAndEmptyRibbon) {
  vprinter::VirtualPrinter printer(Options());
  std::string error;
  ASSERT_TRUE(printer.SetField("hopper", "0", &error)) << error;
  EXPECT_EQ(printer.Send(card_ + kE2), Nak("04"));
  // The card goes in before the button is pressed because the button runs the held IS 0, which
  // takes it: the count goes from 1 to 0.
  ASSERT_TRUE(printer.SetField("hopper", "1", &error));
  printer.PressButton();
  EXPECT_EQ(printer.Send(Cmd("MO") + kE2), kAck);
  EXPECT_EQ(printer.State().hopperCards, 0);

  // With -1 the hopper no longer counts as empty, although the count had reached 0. The next
  // refusal is therefore the ribbon's 01 and not 04.
  ASSERT_TRUE(printer.SetField("hopper", "-1", &error));
  ASSERT_TRUE(printer.SetField("ribbon-remaining", "0", &error));
  EXPECT_EQ(printer.Send(card_ + kE2), Nak("01"));
}

// The inner scopes matter: each printer is destroyed before the next one opens the same directory.
TEST_F(Faults, AFaultStaysSetAcrossRunsUntilTheButton) {
  {
    vprinter::VirtualPrinter printer(Options());
    printer.RaiseError(7);
    printer.SetSilent(false);
  }
  {
    vprinter::VirtualPrinter later(Options());
    // Read before anything is sent, so the 7 can only have come from the state directory. The
    // button must clear it there too, or the third printer would not start at 0.
    EXPECT_EQ(later.StandingError(), 7);
    EXPECT_EQ(later.Send(card_ + kE2), Nak("07"));
    later.PressButton();
  }
  vprinter::VirtualPrinter cleared(Options());
  EXPECT_EQ(cleared.StandingError(), 0);
  EXPECT_EQ(cleared.Send(kE2), kAck);
}

TEST_F(Faults, LinkFaults) {
  vprinter::VirtualPrinter printer(Options());
  printer.SetSilent(true);
  // Silence is an empty answer, neither an acknowledgement nor an error.
  EXPECT_EQ(printer.Send(Cmd("V") + kE2), "");
  printer.SetSilent(false);
  printer.SetGarbled(true);
  const std::string garbled = printer.Send(kE2);
  // Must stop the test on an empty answer, since the next lines index its first byte.
  ASSERT_FALSE(garbled.empty());
  EXPECT_NE(garbled[0], '\x06');
  EXPECT_NE(garbled[0], '\x15');
  printer.SetStatusUnreadable(true);
  std::uint8_t status = 0;
  EXPECT_FALSE(printer.Status(&status));
  printer.SetShortWrites(3);
  std::size_t taken = 0;
  const std::string command = Cmd("MASTER");
  // Write reports success although only 3 bytes were taken, so a caller has to look at the count
  // and offer the rest again.
  EXPECT_TRUE(printer.Write(reinterpret_cast<const std::uint8_t*>(command.data()), command.size(), &taken));
  EXPECT_EQ(taken, 3u);
  printer.PressButton();  // the button clears the link faults too
  EXPECT_TRUE(printer.Status(&status));
  EXPECT_EQ(printer.Send(kE2), kAck);
}

TEST_F(Faults, CleaningDialogueStepsThroughItsActions) {
  vprinter::VirtualPrinter printer(Options());
  // Each CLEAN answers with the next action, by default 1, 4, 16, and then an acknowledgement that
  // ends the cycle.
  EXPECT_EQ(printer.Send(Cmd("CLEAN") + kE2), Nak("1"));
  EXPECT_EQ(printer.Send(Cmd("CLEAN") + kE2), Nak("4"));
  // The MO in between neither moves the dialogue on nor upsets it: 16 is still the step after 4.
  EXPECT_EQ(printer.Send(Cmd("MO") + Cmd("CLEAN") + kE2), Nak("16"));
  EXPECT_EQ(printer.Send(Cmd("CLEAN") + kE2), kAck);
  EXPECT_EQ(printer.Send(Cmd("CLEAN") + kE2), Nak("1"));  // a new cycle
  // The line before left the dialogue after step 1, so without the R this answer would be 4.
  EXPECT_EQ(printer.Send(Cmd("R") + Cmd("CLEAN") + kE2), Nak("1"));  // a reset starts over

  std::string error;
  ASSERT_TRUE(printer.SetField("cleaning", "3,16", &error)) << error;
  printer.Send(Cmd("R"));
  EXPECT_EQ(printer.Send(Cmd("CLEAN") + kE2), Nak("3"));
  EXPECT_EQ(printer.Send(Cmd("CLEAN") + kE2), Nak("16"));
  EXPECT_EQ(printer.Send(Cmd("CLEAN") + kE2), kAck);
  // With a parameter the command is acknowledged at once; a plain CLEAN here would begin the new
  // cycle with 3.
  EXPECT_EQ(printer.Send(Cmd("CLEAN 1") + kE2), kAck);
  // A list with a part that is no number is refused, and so is the value 64.
  EXPECT_FALSE(printer.SetField("cleaning", "3,x", &error));
  EXPECT_FALSE(printer.SetField("cleaning", "64", &error));
}

TEST_F(Faults, ResetDropsTheCardButKeepsTheError) {
  vprinter::VirtualPrinter printer(Options());
  printer.Send(vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + Cmd("IS 0"));
  ASSERT_TRUE(printer.CardInPrinter());
  // Raised only after IS 0 has run, because a standing error would have refused it and left no
  // card to drop.
  printer.RaiseError(2);
  printer.Send(Cmd("R"));
  EXPECT_FALSE(printer.CardInPrinter());
  ASSERT_TRUE(printer.LastCard());
  // The dropped card is not lost from the record: it becomes the last card, marked as rejected.
  EXPECT_TRUE(printer.LastCard()->rejected);
  EXPECT_EQ(printer.StandingError(), 2);
}

TEST_F(Faults, CancelFlushOfACutColourBlockEndsOnlyStrictErrors) {
  // The port monitor completes a cut block with 0xFF 0xFF runs and a CR, then cancels the card.
  vprinter::VirtualPrinter printer(Options());
  // In strict mode a stream mistake is also answered as an error, as the BOGUS command below shows
  // with 10.
  printer.SetStrict(true);
  std::string flush = "\x1bGS 0 30 0 0 1024 640 " + vptest::Bytes({0xFF, 0x01, 0xFF, 0x01});
  // The two good runs before the cut give 2 x 127 = 254 dots. 5160 more runs of 127 give 655320,
  // so the total of 655574 passes the 655360 dots of the image and the block is sure to end.
  // Without those first two runs the filler would fall 40 dots short.
  for (int i = 0; i < 5160; ++i) flush += vptest::Bytes({0xFF, 0xFF});
  // The order counts: the CR closes the block, then MC cancels the card and ends the strict error
  // the filler caused, so the E 2 that follows is acknowledged.
  flush += "\r" + Cmd("MC") + Cmd("!FF 0");
  EXPECT_EQ(printer.Send(flush + kE2), kAck);
  EXPECT_FALSE(printer.Anomalies().empty());  // the filler values are still recorded
  EXPECT_EQ(printer.Send(Cmd("BOGUS") + kE2), Nak("10"));
  EXPECT_EQ(printer.Send(Cmd("R") + kE2), kAck);
  printer.RaiseError(51);  // an injected fault outlives the reset
  EXPECT_EQ(printer.Send(Cmd("R") + Cmd("MC") + kE2), Nak("51"));
}

TEST_F(Faults, SoftResetDropsAHalfReadImage) {
  vprinter::VirtualPrinter printer(Options());
  // Stops between a run's count byte and its value. Until the block is complete the printer takes
  // further bytes as image data, so without the reset the E 2 below would be swallowed.
  printer.Send("\x1bGS 0 30 0 0 1024 640 " + vptest::Bytes({0xFF, 0x01, 0xFF}));
  EXPECT_FALSE(printer.Idle());
  EXPECT_TRUE(printer.SoftReset());
  EXPECT_TRUE(printer.Idle());
  EXPECT_EQ(printer.Send(kE2), kAck);
}

TEST_F(Faults, TrackTooLongIsRefusedWithAnEncodingError) {
  vprinter::VirtualPrinter printer(Options());
  // Track 2 takes 40 characters; one more is refused.
  EXPECT_EQ(printer.Send(Cmd("&R") + Cmd("&B 2 " + std::string(41, '1')) + kE2), Nak("41"));
  printer.PressButton();
  EXPECT_EQ(printer.Send(Cmd("&R") + Cmd("&B 2 " + std::string(40, '1')) + Cmd("&E*") + Cmd("MO") + kE2), kAck);
  ASSERT_TRUE(printer.LastCard());
  // The array counts from 0, so index 1 is track 2.
  EXPECT_EQ(printer.LastCard()->tracks[1], std::string(40, '1'));
}

TEST_F(Faults, PrintTimeGoesToTheInjectedSleep) {
  vprinter::PrinterOptions options = Options();
  unsigned slept = 0;
  // Captures slept by reference, which is sound because slept is declared before the printer and
  // so outlives it.
  options.sleep = [&slept](unsigned ms) { slept += ms; };
  vprinter::VirtualPrinter printer(options);
  std::string error;
  ASSERT_TRUE(printer.SetField("panel-time-ms", "700", &error));
  printer.Send(card_ + Cmd("IS 0") + Cmd("F") + Cmd("I 10") + Cmd("MO"));
  // Three commands print a panel, the two IS 0 and the I 10, for 2100 ms together. F and MO add
  // nothing.
  EXPECT_EQ(slept, 3u * 700u);
}

}  // namespace

namespace {

// Two threads use one printer: this one writes cards in pieces of 512 bytes while the poller keeps
// asking for status, transcript and last card. Three cards at the end show that no piece was lost
// or mixed up.
TEST(FaultsThreads, StatusAndRequestsWhileTheDespoolThreadWrites) {
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  const std::string card = vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + vptest::Cmd("IS 0") + vptest::Cmd("MO");
  std::atomic<bool> done{false};
  std::thread poller([&] {
    std::uint8_t status = 0;
    while (!done) {
      // Between the thread's start and its join only EXPECT will do. An ASSERT in the main thread
      // would return early and destroy a joinable thread, which terminates the program.
      EXPECT_TRUE(printer.Status(&status));
      printer.Transcript();
      printer.LastCard();
    }
  });
  for (int copy = 0; copy < 3; ++copy) {
    for (std::size_t at = 0; at < card.size(); at += 512) {
      std::size_t taken = 0;
      printer.Write(reinterpret_cast<const std::uint8_t*>(card.data()) + at, std::min<std::size_t>(512, card.size() - at),
                    &taken);
    }
  }
  done = true;
  // The poller uses printer and done by reference, so it has to finish before they go out of
  // scope.
  poller.join();
  EXPECT_EQ(printer.CardsOut(), 3u);
}

}  // namespace

namespace {

using vptest::Cmd;

// Faults that strike at a chosen point, clear by themselves, come late or take the port away.
class StrikingFaults : public ::testing::Test {
 protected:
  // The printer is built in the body, once every member has its value, because its clock reads
  // now_ through this. As printer_ is declared after now_, it is also destroyed first.
  StrikingFaults() {
    vprinter::PrinterOptions options;
    options.writeCardFiles = false;
    options.persist = false;
    options.now = [this] { return now_; };
    printer_ = std::make_unique<vprinter::VirtualPrinter>(options);
  }
  std::string E2() { return printer_->Send(Cmd("E 2")); }

  // Milliseconds. Time stands still until a test sets a new value, so limits can be checked to the
  // exact millisecond.
  double now_ = 0;
  std::unique_ptr<vprinter::VirtualPrinter> printer_;
  const std::string yellow_ = vptest::DyeBlock(0, 30, vptest::WhitePanel30());
  const std::string magenta_ = vptest::DyeBlock(1, 30, vptest::WhitePanel30());
};

TEST_F(StrikingFaults, ErrorAtTheNthCommandHoldsItUntilTheButton) {
  printer_->Arm(vprinter::ErrorAtCommand(1, "IS", 2));  // the ribbon breaks at the second panel
  printer_->Send(yellow_ + Cmd("IS 0") + magenta_);
  // Loading the second image does not count towards the trigger; only the second IS sets it off.
  EXPECT_EQ(E2(), "\x06");
  printer_->Send(Cmd("IS 1"));
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, the 01 would become part of the escape.
  EXPECT_EQ(E2(), "\x15" "01\x04");
  // A trigger is used up once it has struck.
  EXPECT_TRUE(printer_->Armed().empty());
  printer_->PressButton();  // the held IS 1 runs now, once
  printer_->Send(Cmd("MO"));
  const auto card = printer_->LastCard();
  ASSERT_TRUE(card);
  EXPECT_TRUE(card->sides[0].Printed(vprinter::Panel::Magenta));
  EXPECT_TRUE(card->printedTwice.empty());
}

TEST_F(StrikingFaults, ErrorInsideAnImageBlockStandsAfterItsBytesAndTheBlockStillLoads) {
  printer_->Arm(vprinter::ErrorInImage(3, 2, 5000));  // a jam inside the second image, after 5000 data bytes
  // 4000 bytes, header included, cannot reach data byte 5000, so no error stands yet. The rest of
  // the block, 10322 data bytes in all, goes past it.
  printer_->Send(yellow_ + Cmd("IS 0") + magenta_.substr(0, 4000));
  EXPECT_EQ(printer_->StandingError(), 0);
  printer_->Send(magenta_.substr(4000));
  EXPECT_EQ(printer_->StandingError(), 3);
  EXPECT_TRUE(printer_->Idle());  // the block was read to its CR
  printer_->Send(Cmd("IS 1"));    // refused and held
  printer_->PressButton();
  printer_->Send(Cmd("MO"));
  ASSERT_TRUE(printer_->LastCard());
  EXPECT_TRUE(printer_->LastCard()->sides[0].Printed(vprinter::Panel::Magenta));
}

TEST_F(StrikingFaults, SelfClearingErrorGoesAfterItsTimeAndTheNextOneComesUp) {
  printer_->RaiseError(51, 5000);  // the cover closes by itself after 5 s
  printer_->RaiseError(4);         // out of cards as well, until the button
  EXPECT_EQ(printer_->ErrorsBehind(), std::vector<int>{4});
  printer_->Send(yellow_ + Cmd("IS 0"));
  EXPECT_EQ(E2(), "\x15" "51\x04");
  // The limit is exact: at 4999 the error still answers, at 5000 it is gone.
  now_ = 4999;
  EXPECT_EQ(E2(), "\x15" "51\x04");
  now_ = 5000;
  std::uint8_t status = 0;
  // Asking for the status is enough to notice that the time is up; no command has to be sent.
  ASSERT_TRUE(printer_->Status(&status));
  EXPECT_EQ(status, 0x30);  // out of cards is what stands now; the held IS 0 waits on
  EXPECT_FALSE(printer_->CardInPrinter());
  printer_->PressButton();
  EXPECT_TRUE(printer_->CardInPrinter());
  EXPECT_EQ(E2(), "\x06");
}

TEST_F(StrikingFaults, SelfClearingErrorRunsTheHeldCommandAgain) {
  printer_->Arm(vprinter::ErrorAtCommand(51, "MO", 1, 2000));
  printer_->Send(yellow_ + Cmd("IS 0") + Cmd("MO"));
  EXPECT_EQ(printer_->CardsOut(), 0u);
  now_ = 2500;  // its time runs from when it is first told
  EXPECT_EQ(E2(), "\x15" "51\x04");
  // First told at 2500, so it ends at 2500 + 2000 = 4500. Counted from the MO at time 0 it would
  // have been gone before the first question.
  now_ = 4500;
  EXPECT_EQ(E2(), "\x06");
  // The held MO ran without the button once the error had cleared itself.
  EXPECT_EQ(printer_->CardsOut(), 1u);
}

TEST_F(StrikingFaults, LateAnswersSporadicGarblingAndOddStatusBits) {
  std::string error;
  ASSERT_TRUE(printer_->SetField("answer-delay-ms", "300", &error)) << error;
  // The answer is not lost, only not due yet: ReadAll finds it once the clock reaches 300.
  EXPECT_EQ(E2(), "");
  now_ = 300;
  EXPECT_EQ(printer_->ReadAll(), "\x06");
  ASSERT_TRUE(printer_->SetField("answer-delay-ms", "0", &error));
  ASSERT_TRUE(printer_->SetField("garble-every", "3", &error));
  std::vector<std::string> answers;
  // These are answers 2 to 5, so only the second of them, answer 3, is spoilt; the next would be
  // answer 6.
  for (int i = 0; i < 4; ++i) answers.push_back(E2());
  // One answer so far (the late one); the third and every third after it are garbled.
  EXPECT_EQ(answers, (std::vector<std::string>{"\x06", "?\x7F#", "\x06", "\x06"}));
  ASSERT_TRUE(printer_->SetField("status-bits", "64", &error)) << error;
  std::uint8_t status = 0;
  ASSERT_TRUE(printer_->Status(&status));
  // The extra bit 0x40 on top of the normal 0x18.
  EXPECT_EQ(status, 0x58);
  printer_->PressButton();  // faults of the line are not the printer's to clear
  EXPECT_EQ(printer_->CurrentFaults().garbleEvery, 3u);
  EXPECT_EQ(printer_->CurrentFaults().statusBits, 0x40u);
}

TEST_F(StrikingFaults, PortThatGoesTakesNothingAndComesBackAfresh) {
  vprinter::FaultTrigger unplug;
  unplug.unplug = true;
  // Images are counted from 1.
  unplug.image = 1;
  unplug.afterBytes = 100;
  printer_->Arm(unplug);
  const std::string stream = yellow_ + Cmd("IS 0");
  std::size_t taken = 0;
  EXPECT_TRUE(printer_->Write(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), &taken));
  EXPECT_LT(taken, 200u);  // the header and 100 data bytes, then nothing more
  EXPECT_FALSE(printer_->Write(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), &taken));
  EXPECT_EQ(taken, 0u);
  std::uint8_t status = 0;
  EXPECT_FALSE(printer_->Status(&status));
  std::uint8_t answer[8];
  std::size_t got = 0;
  EXPECT_FALSE(printer_->Read(answer, sizeof answer, &got));
  printer_->SetUnplugged(false);
  EXPECT_TRUE(printer_->Idle());
  // The whole stream is sent again from its header. The block cut off by the unplugging must be
  // forgotten, or its missing bytes would be taken from this one and leave anomalies.
  printer_->Send(stream + Cmd("MO"));
  EXPECT_EQ(printer_->CardsOut(), 1u);
  EXPECT_TRUE(printer_->Anomalies().empty());
}

TEST_F(StrikingFaults, GarbleAtACommandSpoilsOnlyTheNextAnswer) {
  vprinter::FaultTrigger garble;
  garble.garble = true;
  // With no count given, the trigger strikes at the first IS.
  garble.mnemonic = "IS";
  printer_->Arm(garble);
  printer_->Send(yellow_ + Cmd("IS 0"));
  EXPECT_EQ(E2(), "?\x7F#");
  EXPECT_EQ(E2(), "\x06");
  EXPECT_TRUE(printer_->CardInPrinter());  // the command itself ran
}

TEST_F(StrikingFaults, PanelPrintedTwiceOnOneSideIsKeptWithTheCard) {
  printer_->Send(yellow_ + Cmd("IS 0") + Cmd("IS 0") + Cmd("MO"));
  ASSERT_TRUE(printer_->LastCard());
  EXPECT_EQ(printer_->LastCard()->printedTwice, std::vector<std::string>{"yellow on the front"});
  // Printing a panel twice is recorded once and stops nothing: the card still comes out.
  EXPECT_EQ(printer_->Anomalies().size(), 1u);
}

}  // namespace
