// The check after each command, the printer's answers and the error table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/clock.h"
#include "monitor/command_class.h"
#include "monitor/error_table.h"
#include "monitor/messages.h"
#include "monitor/module_state.h"
#include "monitor/port_io.h"
#include "monitor/status_check.h"
#include "tests/monitor/monitor_fixture.h"
#include "win/spooler.h"
#include "win/user.h"

namespace monitortest {
namespace {

using cardmonitor::PortRecord;
const std::string kE2 = "\x1b" "E 2\r";

class StatusCheckTest : public MonitorTest {
 protected:
  PortRecord* Job(const char16_t* port = u"USB001") {
    PortRecord* r = Open(port);
    Started(r);
    r->printer = reinterpret_cast<HANDLE>(0x1234);
    r->jobId = 7;
    r->jobBusy = 1;
    return r;
  }
};

// The class a command gets: by the marks it holds anywhere, the first of them in this order winning; an I
// command only with a CR after its mark.
TEST(CommandClasses, MarksAnywhereInTheCommandInTheirOrder) {
  using cardmonitor::CommandClass;
  const struct {
    std::string_view command;
    CommandClass expected;
  } cases[] = {
      {"\x1bIS\r", cardmonitor::kClassICommand},
      {"\x1bI", cardmonitor::kClassGeneric},  // no CR after the mark
      {"\x1bI\r", cardmonitor::kClassICommand},
      {"\x1bIS\r\x1b", cardmonitor::kClassICommand},  // the CR need not be the last byte
      {"\x1b\rI\x1bI", cardmonitor::kClassGeneric},   // nor does one before the mark count
      {"\x1bX 1\x1bIH\r", cardmonitor::kClassICommand},
      {"\x1b&E*\r", cardmonitor::kClassEncode},
      {"\x1bMF\r\x1b&E*\r", cardmonitor::kClassEncode},
      {"\x1b&R\r", cardmonitor::kClassAmpersandR},
      {"\x1bM 1\r", cardmonitor::kClassMCommand},
      {"\x1bm 2\r", cardmonitor::kClassMCommand},
      {"\x1bMF\r", cardmonitor::kClassCardMove},
      {"\x1bMO\r", cardmonitor::kClassCardMove},
      {"\x1bMI\r\x1bM 1\r", cardmonitor::kClassMCommand},
      {"\x1bMC\r", cardmonitor::kClassGeneric},
      {"\x1b\x1bMI\r", cardmonitor::kClassCardMove},
      {"MF\r", cardmonitor::kClassGeneric},  // a mark needs its ESC
      {"", cardmonitor::kClassGeneric},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cardmonitor::ClassifyCommand(c.command), c.expected) << testing::PrintToString(std::string(c.command));
  }
}

// What a command does to the card: leaving commands must be the whole command, taking ones its beginning.
TEST(CommandClasses, CardEffectsAndTheRawDataMark) {
  using cardmonitor::CardEffect;
  const struct {
    std::string_view command;
    CardEffect expected;
  } effects[] = {
      {"\x1bMO\r", CardEffect::Closes},   {"\x1bMC\r", CardEffect::Closes},    {"\x1bR\r", CardEffect::Closes},
      {"\x1bRESET\r", CardEffect::Closes}, {"\x1bMO\r\x1bX\r", CardEffect::None}, {"\x1bRESET", CardEffect::None},
      {"\x1bIS 0\r", CardEffect::Opens},  {"\x1bI", CardEffect::Opens},        {"\x1b&E*\r", CardEffect::Opens},
      {"\x1bMF\r", CardEffect::Opens},    {"\x1bMI\r 1", CardEffect::Opens},   {"\x1bMF", CardEffect::None},
      {"\x1bM 1\r", CardEffect::None},    {"\x1bX\x1bMO\r", CardEffect::None}, {"MO\r", CardEffect::None},
      {"\x1b", CardEffect::None},         {"", CardEffect::None},
  };
  for (const auto& c : effects) {
    EXPECT_EQ(cardmonitor::CardEffectOf(c.command), c.expected) << testing::PrintToString(std::string(c.command));
  }
  const struct {
    std::string_view command;
    bool sets;
  } raw[] = {
      {"\x1bG 0 0 10 1\r", true}, {"G 0 0 10", true}, {"\x1bG 0 0 12\r", false}, {"G 0 0 1", false}, {"", false},
  };
  for (const auto& c : raw) EXPECT_EQ(cardmonitor::CommandSetsRawData(c.command), c.sets) << c.command;
}

// The look that finds a command's end, sixteen bytes at a time or byte by byte, stops at the first CR after
// the ESC and tells whether an ESC or a 'G' stood before it, wherever those bytes fall against the blocks;
// classes and the raw-data mark come out as from a search of the command. Each buffer is of its own size, so
// that a read past it shows under the address sanitizer.
TEST(CommandClasses, TheLookThatFindsTheEndSeesWhatASearchSees) {
  const auto check = [](const std::string& bytes) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const std::vector<BYTE> buffer(bytes.begin(), bytes.end());
    const DWORD length = static_cast<DWORD>(buffer.size());
    const std::string_view text(bytes);
    const std::size_t cr = text.find('\r', 1);
    const std::size_t end = cr == std::string_view::npos ? text.size() : cr;
    const std::string_view before = text.substr(1, end - 1);
    for (const bool vector : {false, true}) {
      const cardmonitor::CommandEnd found = cardmonitor::FindCommandEnd(buffer.data(), length, vector);
      const cardmonitor::CommandLook look = found.look;
      EXPECT_EQ(found.at, end);
      EXPECT_EQ(look.laterEsc, before.find('\x1b') != std::string_view::npos);
      EXPECT_EQ(look.anyG, before.find('G') != std::string_view::npos);
      if (cr == std::string_view::npos) continue;
      const std::string_view command = text.substr(0, cr + 1);
      EXPECT_EQ(cardmonitor::ClassifyCommand(command, look), cardmonitor::ClassifyCommand(command));
      EXPECT_EQ(cardmonitor::CommandSetsRawData(command, look), cardmonitor::CommandSetsRawData(command));
    }
  };
  for (const char* command : {"\x1bIS 0\r", "\x1bG 0 0 10 640 1024 1\r", "\x1bG 0 0 12 640 1024 1\r", "\x1bMO\r",
                              "\x1bX\x1bMO\r", "\x1b\x1bMI\r", "\x1b+$C 0 50\r", "\x1bM 1\r"}) {
    check(command);
    check(std::string(command) + "\x1bMF\r\x1bG 0 0 10 1 2 3 4 5 6\r");  // what follows does not count
  }
  // An ESC, a 'G' and a CR at every place of the first blocks, among blanks.
  for (std::size_t length = 2; length < 70; ++length) {
    for (std::size_t at = 1; at < length; ++at) {
      for (const char mark : {'\r', '\x1b', 'G'}) {
        std::string bytes(length, ' ');
        bytes[0] = '\x1b';
        bytes[at] = mark;
        check(bytes);
        if (at + 3 < length) bytes[at + 3] = '\r';
        check(bytes);
        if (HasFailure()) return;
      }
    }
  }
}

struct ClassCase {
  cardmonitor::CommandClass commandClass;
  DWORD waitMs;
  bool asksPortStatus;
};

TEST_F(StatusCheckTest, EachClassWaitsItsTimeAndAsksAsItShould) {
  const ClassCase cases[] = {
      {cardmonitor::kClassGeneric, 30, true},      {cardmonitor::kClassDataBlock, 100, false},
      {cardmonitor::kClassICommand, 3500, false},  {cardmonitor::kClassEncode, 1000, false},
      {cardmonitor::kClassAmpersandR, 200, false}, {cardmonitor::kClassMCommand, 3500, false},
      {cardmonitor::kClassCardMove, 1000, false},  {cardmonitor::kClassNone, 50, true},
  };
  PortRecord* r = Job();
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.commandClass);
    ResetFake();
    ClearSleeps();
    r->stream.lastClass = c.commandClass;
    EXPECT_EQ(cardmonitor::StatusCheck(r), 1);
    EXPECT_EQ(Sleeps(), std::vector<DWORD>{c.waitMs});
    // A ready port (0x18) spares the status request only where the port status is asked.
    EXPECT_EQ(Fake().CountWrites(kE2), c.asksPortStatus ? 0u : 1u);
    EXPECT_EQ(!Fake().controlCodes.empty(), c.asksPortStatus);
  }
}

TEST_F(StatusCheckTest, PortStatusOtherThan0x18LeadsToTheStatusRequest) {
  PortRecord* r = Job();
  r->stream.lastClass = cardmonitor::kClassGeneric;
  Fake().statusByte = 0x1C;  // ready bits, but not exactly 0x18
  EXPECT_EQ(cardmonitor::StatusCheck(r), 1);
  EXPECT_EQ(Fake().CountWrites(kE2), 1u);
  EXPECT_EQ(Fake().controlCodes, std::vector<DWORD>{IOCTL_USBPRINT_GET_LPT_STATUS});
}

TEST_F(StatusCheckTest, ErrorAnswersGiveMessageAndStatusWord) {
  struct Case {
    std::string answer;
    UINT messageId;
    const char* word;
  };
  const Case cases[] = {
      {"\x15" "41\x04", 56, "ENCODING ERROR"}, {"\x15" "04\x04", 31, "OUT OF CARD"},
      {"\x15" "99\x04", 2, "Unknown Error Code"}, {"\x15" "60\x04", 16, "FLASH ERROR"},
      {"\x15" "1\x04", 4, "COMMAND ERROR"},  // one digit: code 1 for the message; the word reads two bytes
      {"\x15", 2, "Unknown Error Code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    cardmonitor::SetErrorMessageId(77);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(c.answer.data());
    cardmonitor::ParseErrorAnswer(bytes, static_cast<DWORD>(c.answer.size()));
    EXPECT_EQ(cardmonitor::ErrorMessageId(), c.messageId);
    EXPECT_STREQ(cardmonitor::StatusWordForAnswer(bytes, static_cast<DWORD>(c.answer.size())), c.word);
  }
}

TEST_F(StatusCheckTest, ErrorTableHasItsFortyRowsInOrder) {
  ASSERT_EQ(std::size(cardmonitor::PrinterErrorTable), 40u);
  EXPECT_EQ(cardmonitor::PrinterErrorTable[0].code, 1);
  EXPECT_EQ(cardmonitor::PrinterErrorTable[39].code, 60);
  for (std::size_t i = 1; i < 40; ++i) EXPECT_LT(cardmonitor::PrinterErrorTable[i - 1].code, cardmonitor::PrinterErrorTable[i].code);
  EXPECT_EQ(cardmonitor::FindPrinterError(35)->messageId, 2208u);
  EXPECT_STREQ(cardmonitor::FindPrinterError(54)->statusWord, "SEQUENCE_ERROR");
  EXPECT_EQ(cardmonitor::FindPrinterError(15), nullptr);
  // Every message the table names has a text.
  for (const auto& row : cardmonitor::PrinterErrorTable) {
    EXPECT_FALSE(cardmonitor::LoadMonitorString(row.messageId).empty()) << row.messageId;
  }
}

TEST_F(StatusCheckTest, ThreeSilentTriesStartTheSupervisionWithTheMessageUnchanged) {
  monitortest::ClockForAClosedMessage clock;
  PortRecord* r = Job();
  r->stream.lastClass = cardmonitor::kClassICommand;
  Fake().statusAnswer = "";
  Fake().statusByte = 0x30;  // an error stays at the printer
  cardmonitor::SetErrorMessageId(31);
  user_.Push(IDOK);
  EXPECT_EQ(cardmonitor::StatusCheck(r), 0);
  EXPECT_EQ(Fake().CountWrites(kE2), 3u);
  std::vector<host::MessageBoxRecord> boxes = user_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, cardmonitor::LoadMonitorString(31));
  EXPECT_EQ(boxes[0].box.caption, u"Quilo Tessel Printer Error");
}

TEST_F(StatusCheckTest, ThreeFailedWritesDeleteTheJobAndAskForAPowerCycle) {
  PortRecord* r = Job();
  r->stream.lastClass = cardmonitor::kClassICommand;
  Fake().writesBeforeFailure = 0;
  EXPECT_EQ(cardmonitor::StatusCheck(r), 0);
  EXPECT_EQ(Sleeps(), (std::vector<DWORD>{3500, 1000, 1000, 1000}));
  EXPECT_TRUE(r->jobAborted);
  ASSERT_EQ(Spooler().jobControls.size(), 1u);
  EXPECT_EQ(Spooler().jobControls[0].jobId, 7u);
  EXPECT_EQ(Spooler().jobControls[0].command, static_cast<DWORD>(JOB_CONTROL_DELETE));
  std::vector<host::MessageBoxRecord> boxes = user_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, cardmonitor::LoadMonitorString(57));
  EXPECT_EQ(boxes[0].box.type, static_cast<UINT>(MB_ICONWARNING | MB_TOPMOST));
}

TEST_F(StatusCheckTest, InvalidAnswerIsShownBoundedAndVisible) {
  PortRecord* r = Job();
  r->stream.lastClass = cardmonitor::kClassICommand;
  Fake().statusAnswers.push_back(std::string("\x07zz\x00!", 5));
  user_.Push(IDOK);  // the warning; then the supervision finds the printer fine
  EXPECT_EQ(cardmonitor::StatusCheck(r), 1);
  std::vector<host::MessageBoxRecord> boxes = user_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, cardmonitor::LoadMonitorString(60) + u" \\x07zz\\x00! ");
}

TEST_F(StatusCheckTest, FilePortsAreAlwaysReady) {
  PortRecord* r = Open(u"FILE:");
  EXPECT_EQ(cardmonitor::ReadPortStatus(r), 0x118);
  EXPECT_TRUE(Fake().controlCodes.empty());
  PortRecord* lpt = Open(u"LPT1:");
  cardmonitor::ReadPortStatus(lpt);
  EXPECT_EQ(Fake().controlCodes, std::vector<DWORD>{IOCTL_PAR_QUERY_INFORMATION});
}

}  // namespace
}  // namespace monitortest
