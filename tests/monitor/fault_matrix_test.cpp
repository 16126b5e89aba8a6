// Printer faults against the whole print path: the spooler despools through the monitor to the virtual
// printer, which fails where each case says; the user answers the box, or the error is cleared at the
// printer. Whatever happened, no card may be printed over, every card is what it became, the queue is
// empty, and the next job prints a correct card.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/printer_commands.h"
#include "host/clock.h"
#include "host/port.h"
#include "host/spooler.h"
#include "host/system_root.h"
#include "host/text.h"
#include "scripted_user_scope.h"
#include "temp_system_root.h"
#include "tests/monitor/served_printer.h"
#include "tests/monitor/test_streams.h"
#include "tests/printer/wire.h"
#include "virtual_printer/printer.h"
#include "virtual_printer/server.h"
#include "win/spooler.h"
#include "win/user.h"

namespace {

using vprinter::Panel;

// The card every job prints: a magnetic stripe, a YMCKO front, the card turned, a black back. With rawCyan
// the cyan block is uncompressed (many writes long) and so, as the renderer would write it, the black ones.
std::string CardStream(bool rawCyan = false) {
  using namespace card::cmd;
  std::string stream = std::string(kMaster) + std::string(kJobOneSided) + std::string(kSxy) + ColorContrast(0, 50) +
                       ResinContrast(50) + OverlayContrast(50);
  stream += std::string(kMagneticOpen) + MagneticTrack(1, "FAULT MATRIX") + MagneticTrack(2, "4242") +
            std::string(kMagneticClose);
  stream += YellowImageHeader(30) + monitortest::ColourDataCompressed() + std::string(kPrintYellow);
  stream += MagentaImageHeader(30) + monitortest::ColourDataCompressed() + std::string(kPrintMagenta);
  // Uncompressed data as the printer reads it (the monitor's test data is not meant to be printed).
  stream += rawCyan ? CyanImageHeader(32) + vptest::Packed32(vptest::DyeValues([](int, int) { return 1; }, true)) + "\r"
                    : CyanImageHeader(30) + monitortest::ColourDataCompressed();
  stream += std::string(kPrintCyan);
  const std::string black =
      rawCyan ? BlackImageHeader(10) + vptest::Mono10(vptest::MonoBytes([](int x, int y) { return (x + y) % 7 == 0; })) + "\r"
              : BlackImageHeader(12) + monitortest::MonoDataCompressed();
  stream += black + std::string(kPrintBlackYmcko) + std::string(kOverlayStart) + std::string(kPrintOverlayFull);
  stream += std::string(kTurnCard) + black + std::string(kPrintBlackYmcko) + std::string(kEjectCard);
  return stream;
}

bool CardIsComplete(const vprinter::PrintedCard& card) {
  const auto& front = card.sides[0];
  for (Panel p : {Panel::Yellow, Panel::Magenta, Panel::Cyan, Panel::Black, Panel::Overlay}) {
    if (!front.Printed(p)) return false;
  }
  return !card.rejected && card.sides[1].Printed(Panel::Black) && card.encoded && card.tracks[0] == "FAULT MATRIX" &&
         card.tracks[1] == "4242" && card.printedTwice.empty();
}

enum class Phase { JobStart, Header, Magnetic, CardTake, InsideImage, Yellow, Magenta, Cyan, Black, Overlay, Turn,
                   BackBlack, Out };
enum class Answer { Ok, Button, ClearsItself };

struct PhaseInfo {
  Phase phase;
  const char* name;
  const char* mnemonic;  // where the error strikes (a command), if it does so
  long occurrence;
  bool cardTaken;        // a card is in the printer when it strikes
};
const PhaseInfo kPhases[] = {
    {Phase::JobStart, "JobStart", "", 0, false},   {Phase::Header, "Header", "SXY", 1, false},
    {Phase::Magnetic, "Magnetic", "&E*", 1, false}, {Phase::CardTake, "CardTake", "", 0, false},
    {Phase::InsideImage, "InsideMagentaImage", "", 0, true},
    {Phase::Yellow, "YellowPrint", "IS", 1, true},   {Phase::Magenta, "MagentaPrint", "IS", 2, true},
    {Phase::Cyan, "CyanPrint", "IS", 3, true},       {Phase::Black, "BlackPrint", "I", 1, true},
    {Phase::Overlay, "OverlayPrint", "IV", 1, true}, {Phase::Turn, "CardTurn", "MF", 1, true},
    {Phase::BackBlack, "BackBlackPrint", "I", 2, true}, {Phase::Out, "CardOut", "MO", 1, true},
};

struct Kind {
  int code;
  const char* name;
  const char16_t* text;  // in the box shown for it
};
const Kind kKinds[] = {
    {1, "Ribbon", u"out of ribbon"},      {4, "Cards", u"Out of Cards"},
    {3, "Mechanical", u"Mechanical Error"}, {51, "Cover", u"Cover Open"},
    {41, "Encoder", u"Magnetic Encoder write"}, {77, "Unknown", u"An error has occurred at the printer"},
};

struct Cell {
  PhaseInfo phase;
  Kind kind;
  Answer answer;
  std::string name;
};

// Every phase with both answers, the error kinds taking turns; every kind inside an image with both
// answers; and errors that clear by themselves where the printer can clear them (cover, cards).
std::vector<Cell> Cells() {
  std::vector<Cell> cells;
  std::set<std::string> names;
  auto add = [&](const PhaseInfo& p, const Kind& k, Answer a) {
    static const char* const answers[] = {"Ok", "Button", "ClearsItself"};
    std::string name = std::string(p.name) + "_" + k.name + "_" + answers[static_cast<int>(a)];
    if (names.insert(name).second) cells.push_back({p, k, a, name});
  };
  const std::size_t kinds = std::size(kKinds);
  for (std::size_t i = 0; i < std::size(kPhases); ++i) {
    add(kPhases[i], kKinds[(2 * i) % kinds], Answer::Ok);
    add(kPhases[i], kKinds[(2 * i + 1) % kinds], Answer::Button);
  }
  for (const Kind& k : kKinds) {
    add(kPhases[4], k, Answer::Ok);
    add(kPhases[4], k, Answer::Button);
  }
  for (const PhaseInfo& p : kPhases) {
    if (p.phase == Phase::JobStart || p.phase == Phase::InsideImage || p.phase == Phase::Cyan ||
        p.phase == Phase::Out) {
      add(p, kKinds[3], Answer::ClearsItself);
      add(p, kKinds[1], Answer::ClearsItself);
    }
  }
  return cells;
}

void PrintTo(const Cell& cell, std::ostream* os) { *os << cell.name; }

class FaultMatrix : public monitortest::ServedPrinterTest {
 protected:
  void SetUp() override {
    ServedPrinterTest::SetUp();
    device_->SetStrict(true);  // a fragment or a stray command raises an error instead of passing unseen
    // Printer errors as the cell says; alerts and warnings are closed with OK.
    user_.user().SetHandler([this](const host::MessageBoxShown& box) {
      if ((box.type & MB_SYSTEMMODAL) == 0) return host::ScriptedAnswer{IDOK, 0};
      return answerOk_ ? host::ScriptedAnswer{IDOK, 100} : host::ScriptedAnswer{0, INFINITE};
    });
  }

  // Spools the whole job first, then lets the spooler print it (a job refused at its start cannot be
  // written to any more).
  DWORD Print(const std::string& bytes) {
    const DWORD job = Spool(bytes, u"Matrix card");
    EXPECT_TRUE(host::StartSpooler());
    return job;
  }
  void ControlJob(DWORD job, DWORD command) {
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(printer_.data(), &printer, nullptr));
    EXPECT_TRUE(SetJobW(printer, job, 0, nullptr, command));
    ClosePrinter(printer);
  }

  // "R" commands the printer received since `from` transcript lines.
  std::size_t Resets(std::size_t from) const {
    const std::vector<std::string> lines = device_->Transcript();
    std::size_t n = 0;
    for (std::size_t i = from; i < lines.size(); ++i) n += lines[i] == "R" || lines[i].rfind("R ", 0) == 0;
    return n;
  }
  struct Outcome {
    unsigned finished = 0, rejected = 0, complete = 0;
  };
  // Cards out since `from` cards had left the printer.
  Outcome CardsSince(unsigned long from) const {
    Outcome o;
    const std::vector<vprinter::PrintedCard> cards = device_->Cards();
    const unsigned long out = device_->CardsOut();
    for (std::size_t i = cards.size() - std::min<std::size_t>(cards.size(), out - from); i < cards.size(); ++i) {
      EXPECT_TRUE(cards[i].printedTwice.empty()) << "card " << cards[i].number << ": " << cards[i].printedTwice[0];
      (cards[i].rejected ? o.rejected : o.finished)++;
      o.complete += CardIsComplete(cards[i]);
    }
    return o;
  }
  bool QueueEmpty() { return host::WaitForQueueEmpty(printerName_, 60000) && host::ListJobs().empty(); }

  // The printer is cleared and the next job prints one correct card, with no message and no reset.
  void NextJobPrintsACorrectCard() {
    SCOPED_TRACE("the next job");
    device_->PressButton();
    const std::size_t boxes = user_.user().BoxCount();
    const std::size_t lines = device_->Transcript().size();
    const std::size_t anomalies = device_->Anomalies().size();
    const unsigned long out = device_->CardsOut();
    const DWORD job = Print(CardStream());
    ASSERT_TRUE(host::WaitForJob(job, 60000));
    const Outcome o = CardsSince(out);
    EXPECT_EQ(o.finished, 1u);
    EXPECT_EQ(o.complete, 1u);
    EXPECT_EQ(o.rejected, 0u);
    EXPECT_EQ(user_.user().BoxCount(), boxes);
    EXPECT_EQ(Resets(lines), 0u);
    const std::vector<std::string> all = device_->Anomalies();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(anomalies), all.end()),
              std::vector<std::string>{});
    EXPECT_TRUE(QueueEmpty());
  }

  std::atomic<bool> answerOk_{false};
};

class FaultMatrixCell : public FaultMatrix, public testing::WithParamInterface<Cell> {
 protected:
  void Strike(const Cell& c) {
    const long clears = c.answer == Answer::ClearsItself ? 20000 : -1;
    vprinter::FaultTrigger t = vprinter::ErrorAtCommand(c.kind.code, c.phase.mnemonic, c.phase.occurrence, clears);
    switch (c.phase.phase) {
      case Phase::JobStart:
        device_->RaiseError(c.kind.code, clears);
        return;
      case Phase::CardTake:
        device_->RaiseErrorAfterCards(c.kind.code, 0);
        return;
      case Phase::InsideImage:
        t = vprinter::ErrorInImage(c.kind.code, 2, 3000, clears);  // the magenta block
        break;
      default:
        break;
    }
    device_->Arm(t);
  }
};

TEST_P(FaultMatrixCell, CardBecomesWhatTheAnswerMakesItAndTheNextJobPrints) {
  const Cell& c = GetParam();
  answerOk_ = c.answer == Answer::Ok;
  // The printer's time runs with the platform's: slower, so the 20 s of a cover closing by itself stay
  // longer than any pause of a busy machine between the monitor's questions.
  if (c.answer == Answer::ClearsItself) host::SetClockScale(100);
  Strike(c);
  const DWORD job = Print(CardStream());
  if (c.answer == Answer::Button) {
    ASSERT_TRUE(user_.user().WaitForBoxes(1, 30000));
    device_->PressButton();
  }
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_TRUE(QueueEmpty());

  const std::vector<host::MessageBoxRecord> boxes = user_.user().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.caption, u"Quilo Tessel Printer Error");
  EXPECT_NE(boxes[0].box.text.find(c.kind.text), std::u16string::npos) << host::Utf8(boxes[0].box.text);
  EXPECT_EQ(boxes[0].removed, c.answer != Answer::Ok);

  const Outcome o = CardsSince(0);
  if (c.answer == Answer::Ok) {
    // Cancelled: the printer is reset once, which drops the card it holds.
    EXPECT_EQ(Resets(0), 1u);
    EXPECT_EQ(o.finished, 0u);
    EXPECT_EQ(o.rejected, c.phase.cardTaken ? 1u : 0u);
  } else {
    EXPECT_EQ(Resets(0), 0u);
    EXPECT_EQ(o.finished, 1u);
    EXPECT_EQ(o.complete, 1u);
    EXPECT_EQ(o.rejected, 0u);
  }
  EXPECT_EQ(device_->Anomalies(), std::vector<std::string>{});
  EXPECT_TRUE(device_->Armed().empty());
  NextJobPrintsACorrectCard();
}

INSTANTIATE_TEST_SUITE_P(Errors, FaultMatrixCell, testing::ValuesIn(Cells()),
                         [](const testing::TestParamInfo<Cell>& info) { return info.param.name; });

// The line rather than the printer: the job prints as if nothing happened.
struct LineCase {
  const char* name;
  const char* control;  // the printer's control line
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class FaultMatrixLine : public FaultMatrix, public testing::WithParamInterface<LineCase> {};

TEST_P(FaultMatrixLine, CardPrintsOnceAndWhole) {
  std::string error;
  const std::string line = GetParam().control;
  const std::size_t blank = line.find(' ');
  ASSERT_TRUE(device_->SetField(line.substr(0, blank), line.substr(blank + 1), &error)) << error;
  const DWORD job = Print(CardStream());
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_TRUE(QueueEmpty());
  const Outcome o = CardsSince(0);
  EXPECT_EQ(o.finished, 1u);
  EXPECT_EQ(o.complete, 1u);
  EXPECT_EQ(Resets(0), 0u);
  EXPECT_EQ(device_->Anomalies(), std::vector<std::string>{});
  for (const host::MessageBoxRecord& box : user_.user().Boxes()) {
    EXPECT_EQ(box.box.type & MB_SYSTEMMODAL, 0u) << host::Utf8(box.box.text);  // warnings at most
  }
  ASSERT_TRUE(device_->SetField(line.substr(0, blank), "0", &error)) << error;
  NextJobPrintsACorrectCard();
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixLine,
                         testing::Values(LineCase{"ShortWrites", "short-writes 7"},
                                         LineCase{"OddStatusBits", "status-bits 192"},
                                         LineCase{"SporadicGarbling", "garble-every 4"},
                                         LineCase{"LateAnswers", "answer-delay-ms 40"}),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(FaultMatrix, PrinterSwitchedOffDuringTheMessageCancelsWithoutAResetAndItsCardIsDropped) {
  device_->Arm(vprinter::ErrorAtCommand(51, "IS", 2));
  const DWORD job = Print(CardStream());
  ASSERT_TRUE(user_.user().WaitForBoxes(1, 30000));
  device_->SetUnplugged(true);
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_TRUE(user_.user().Boxes()[0].removed);
  EXPECT_TRUE(QueueEmpty());
  device_->SetUnplugged(false);  // switched on again: it starts afresh and drops the half-printed card
  const Outcome o = CardsSince(0);
  EXPECT_EQ(o.finished, 0u);
  EXPECT_EQ(o.rejected, 1u);
  EXPECT_EQ(Resets(0), 0u);
  NextJobPrintsACorrectCard();
}

// The cover is closed by itself, but the hopper is empty too: the message stays until the cards are
// loaded and the button pressed, and the card goes on where it stopped.
TEST_F(FaultMatrix, TwoErrorsAtOnceHoldTheMessageUntilBothAreGone) {
  host::SetClockScale(100);
  device_->Arm(vprinter::ErrorAtCommand(51, "IS", 2, 20000));
  device_->Arm(vprinter::ErrorAtCommand(4, "IS", 2));
  const DWORD job = Print(CardStream());
  ASSERT_TRUE(user_.user().WaitForBoxes(1, 30000));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (device_->StandingError() != 4 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_EQ(device_->StandingError(), 4);
  EXPECT_TRUE(user_.user().Boxes()[0].open);
  device_->PressButton();
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  ASSERT_EQ(user_.user().BoxCount(), 1u);
  EXPECT_NE(user_.user().Boxes()[0].box.text.find(u"Cover Open"), std::u16string::npos);
  EXPECT_TRUE(user_.user().Boxes()[0].removed);
  const Outcome o = CardsSince(0);
  EXPECT_EQ(o.complete, 1u);
  EXPECT_EQ(o.rejected, 0u);
  EXPECT_EQ(Resets(0), 0u);
  NextJobPrintsACorrectCard();
}

TEST_F(FaultMatrix, PortGoneAtACommandGivesTheJobUpAndTheNextOnePrints) {
  vprinter::FaultTrigger t;
  t.unplug = true;
  t.mnemonic = "IS";
  t.occurrence = 2;
  device_->Arm(t);
  const DWORD job = Print(CardStream());
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_TRUE(QueueEmpty());
  ASSERT_EQ(user_.user().BoxCount(), 1u);
  EXPECT_NE(user_.user().Boxes()[0].box.text.find(u"power cycle"), std::u16string::npos);
  device_->SetUnplugged(false);
  EXPECT_EQ(CardsSince(0).finished, 0u);
  NextJobPrintsACorrectCard();
}

TEST_F(FaultMatrix, JobDeletedDuringAnErrorDropsItsCardAtItsEnd) {
  device_->Arm(vprinter::ErrorAtCommand(4, "IS", 2));
  const DWORD job = Print(CardStream());
  ASSERT_TRUE(user_.user().WaitForBoxes(1, 30000));
  ASSERT_TRUE(host::DeleteJob(job));
  device_->PressButton();
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_TRUE(QueueEmpty());
  const Outcome o = CardsSince(0);
  EXPECT_EQ(o.finished, 0u);
  EXPECT_EQ(o.rejected, 1u);
  EXPECT_EQ(Resets(0), 0u);  // the cancel flush drops the card and soft-resets the port
  NextJobPrintsACorrectCard();
}

// Deleted or restarted while the cyan block is being passed (uncompressed, so it takes many writes, and
// the despooler looks at the job between any two of them).
struct BlockCase {
  const char* name;
  DWORD control;    // JOB_CONTROL_DELETE or JOB_CONTROL_RESTART
  bool offline;     // the printer works offline in the spooler: the restart deletes the job
  unsigned printed; // finished cards of the job
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class FaultMatrixBlock : public FaultMatrix, public testing::WithParamInterface<BlockCase> {};

TEST_P(FaultMatrixBlock, CardCutInsideTheCyanBlockIsCompletedAndDropped) {
  const BlockCase& bc = GetParam();
  // The port stalls inside the cyan block, so the job is surely cut there.
  vprinter::FaultTrigger stall;
  stall.stall = true;
  stall.image = 3;
  stall.afterBytes = 20000;
  device_->Arm(stall);
  const DWORD job = Print(CardStream(true));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!device_->Stalled() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_TRUE(device_->Stalled());
  ASSERT_NE(device_->Position().find("inside the cyan image"), std::string::npos) << device_->Position();
  if (bc.offline) {
    ASSERT_TRUE(host::SetPrinterAttributes(printerName_, PRINTER_ATTRIBUTE_WORK_OFFLINE));
  }
  ControlJob(job, bc.control);
  device_->SetStalled(false);
  ASSERT_TRUE(host::WaitForJob(job, 60000));
  EXPECT_TRUE(QueueEmpty());
  if (bc.offline) {
    ASSERT_TRUE(host::SetPrinterAttributes(printerName_, 0));
  }
  const Outcome o = CardsSince(0);
  EXPECT_EQ(o.rejected, 1u);
  EXPECT_EQ(o.finished, bc.printed);
  EXPECT_EQ(o.complete, bc.printed);
  EXPECT_EQ(Resets(0), 0u);
  EXPECT_TRUE(device_->Idle());
  if (bc.offline) {
    ASSERT_EQ(user_.user().BoxCount(), 1u);
    EXPECT_NE(user_.user().Boxes()[0].box.text.find(u"Printer is offline"), std::u16string::npos);
  }
  NextJobPrintsACorrectCard();
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FaultMatrixBlock,
    testing::Values(BlockCase{"Deleted", JOB_CONTROL_DELETE, false, 0},
                    BlockCase{"Restarted", JOB_CONTROL_RESTART, false, 1},
                    BlockCase{"RestartedWhileOffline", JOB_CONTROL_RESTART, true, 0}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

}  // namespace
