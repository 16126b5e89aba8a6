// The requests that carry a path: command files, raw files and firmware, with their messages.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "host/clock.h"
#include "host/text.h"
#include "monitor/command_file.h"
#include "monitor/confirmed_command.h"
#include "monitor/messages.h"
#include "monitor/port_record.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/monitor/request_calls.h"
#include "win/errors.h"
#include "win/user.h"

namespace monitortest {
namespace {

using cardmonitor::PortRecord;

// Compared with EXPECT_EQ against the whole type of a box, so one flag more or less fails the
// test.
constexpr UINT kTopmostWarning = MB_OK | MB_ICONWARNING | MB_TOPMOST;

// Writes a file under root_, names it in a request through table_, then checks what reached the
// fake port and which boxes user_ recorded.
class FileRequestTest : public MonitorTest {
 protected:
  // Binary mode keeps "\r\n" as written, which the line splitting tests depend on. The temporary
  // stream closes at the end of its statement, so the file is complete before the path is
  // returned.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::string path = root_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The prefix must bring its own colon, since nothing is put between it and the path.
  RequestResult Request(PortRecord* r, const std::string& prefix, const std::string& path) {
    return CallRequest(table_, r, host::Utf16(prefix + path), 64);
  }
  // Drops only writes that equal the status request exactly, leaving the commands in their order.
  // The literal is split after \x1b because E is a hex digit and would be taken into the escape.
  std::vector<std::string> WritesWithoutStatus() {
    std::vector<std::string> out;
    for (const std::string& w : Fake().Writes()) {
      if (w != "\x1b" "E 2\r") out.push_back(w);
    }
    return out;
  }
  // The i / 251 term makes the 4096-byte chunks differ. With i * 7 alone the bytes repeat every
  // 256, so all full chunks would be equal and a swapped or repeated one would go unseen. Here
  // bytes 0, 4096 and 8192 are 0, 16 and 32.
  static std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
  }
};

// Each line gets an escape in front and "\r" behind, after its own "\r\n", "\n" or final "\r" is
// taken off. A newline at the end starts no further command, but an empty line still gives
// "\x1b\r". The limit of 126 counts neither the escape nor the line end.
TEST(CommandFileLines, LinesBecomeCommands) {
  struct Case {
    std::string file;
    std::vector<std::string> commands;
  } cases[] = {
      {"MO\nMF", {"\x1bMO\r", "\x1bMF\r"}},
      {"MO\r\nMF\r", {"\x1bMO\r", "\x1bMF\r"}},
      {"MO\nMF\n", {"\x1bMO\r", "\x1bMF\r"}},
      {"MO\n\nMF", {"\x1bMO\r", "\x1b\r", "\x1bMF\r"}},
      {"\r\n", {"\x1b\r"}},
      {"", {}},
      {"\n", {"\x1b\r"}},
      {std::string(126, 'A'), {"\x1b" + std::string(126, 'A') + "\r"}},
      {std::string(126, 'A') + "\r\n", {"\x1b" + std::string(126, 'A') + "\r"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> commands;
    // Starts at a value that no case expects, so the check for 0 shows that success sets it too.
    std::size_t tooLong = 99;
    EXPECT_TRUE(card::SplitCommandFile(c.file, &commands, &tooLong)) << c.file;
    EXPECT_EQ(commands, c.commands) << c.file;
    EXPECT_EQ(tooLong, 0u);
  }
}

TEST(CommandFileLines, LineTooLongForThePrinterRefusesTheWholeFile) {
  struct Case {
    std::string file;
    std::size_t line;
  } cases[] = {
      {std::string(127, 'A'), 1},
      {"MO\n" + std::string(127, 'B') + "\r\nMF\n", 2},
      {"MO\n\n" + std::string(4000, 'C'), 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> commands;
    std::size_t tooLong = 0;
    EXPECT_FALSE(card::SplitCommandFile(c.file, &commands, &tooLong));
    EXPECT_EQ(tooLong, c.line);
    // Lines that fit before the long one, such as "MO", must not be left in the list either.
    EXPECT_TRUE(commands.empty());
  }
}

// Every command is followed by its own status request before the next one goes out, and the whole
// file makes one document.
TEST_F(FileRequestTest, CommandFileSendsEachLineAndItsConfirmation) {
  PortRecord* r = Open();
  std::string path = WriteFile("cmds.txt", "MO\r\nMF\r");
  RequestResult a = Request(r, "sendcmds:", path);
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.returned, 0u);
  EXPECT_EQ(Fake().Writes(),
            (std::vector<std::string>{"\x1bMO\r", "\x1b" "E 2\r", "\x1bMF\r", "\x1b" "E 2\r"}));
  EXPECT_EQ(Fake().startDocs, 1);
  EXPECT_EQ(Fake().endDocs, 1);
  EXPECT_EQ(user_.BoxCount(), 0u);
}

TEST_F(FileRequestTest, EmptyCommandFileSendsNothing) {
  PortRecord* r = Open();
  EXPECT_TRUE(Request(r, "sendcmds:", WriteFile("empty.txt", "")).result);
  EXPECT_TRUE(Fake().Writes().empty());
}

// The long line is the second, so an empty write list proves that the file is checked to its end
// before "MO" is sent.
TEST_F(FileRequestTest, CommandFileWithALongLineIsRefusedBeforeAnythingIsSent) {
  PortRecord* r = Open();
  std::string path = WriteFile("long.txt", "MO\n" + std::string(200, 'X') + "\nMF\n");
  EXPECT_FALSE(Request(r, "sendcmds:", path).result);
  EXPECT_TRUE(Fake().Writes().empty());
  ASSERT_EQ(user_.BoxCount(), 1u);
  host::MessageBoxRecord box = user_.Boxes()[0];
  EXPECT_EQ(box.box.text,
            u"Line 2 of the command file is longer than 126 characters.\nNothing was sent to the printer.\n" +
                host::Utf16(path));
  EXPECT_EQ(box.box.caption, u"Quilo Tessel Printer Error");
  EXPECT_EQ(box.box.type, kTopmostWarning);
}

TEST_F(FileRequestTest, MissingFilesAreToldWithEachOperationsMessage) {
  struct Case {
    const char* prefix;
    std::u16string text;
  } cases[] = {
      {"sendcmds:", u"Error openning file."},
      {"download:", u"Error opening bin file"},
  };
  std::string path = root_ + "/missing.bin";
  for (const Case& c : cases) {
    // Boxes of the previous case would otherwise be counted in this one.
    user_.Clear();
    PortRecord* r = Open();
    EXPECT_FALSE(Request(r, c.prefix, path).result);
    ASSERT_EQ(user_.BoxCount(), 1u);
    EXPECT_EQ(user_.Boxes()[0].box.text, c.text);
    EXPECT_EQ(user_.Boxes()[0].box.type, kTopmostWarning);
    // Closing by hand needs the matching pop_back, or opened_ would keep a record that is already
    // closed.
    table_.pfnClosePort(r);
    opened_.pop_back();
  }
  PortRecord* r = Open();
  user_.Clear();
  EXPECT_FALSE(Request(r, "PrintFile:", path).result);
  ASSERT_EQ(user_.BoxCount(), 1u);
  // Unlike the two messages above, this one adds the path and the error number, so it ends in "
  // Error : 2".
  EXPECT_EQ(user_.Boxes()[0].box.text,
            u"Error openning file.\n" + host::Utf16(path) + u" Error : " +
                host::Utf16(std::to_string(ERROR_FILE_NOT_FOUND)));
  EXPECT_TRUE(Fake().Writes().empty());
}

// The bad answer comes after the first command. OK in the box then ends the file: a reset is
// written where "MO" would have gone.
TEST_F(FileRequestTest, PrinterErrorInACommandFileCancelledByTheUserStopsTheFile) {
  host::SetClockScale(1000);  // the message has a thread of its own
  PortRecord* r = Open();
  Fake().statusAnswers.push_back("\x15" "04\x04");
  Fake().statusByte = 0x30;
  user_.Push(IDOK, 100);
  EXPECT_FALSE(Request(r, "sendcmds:", WriteFile("cmds.txt", "MI\nMO\n")).result);
  EXPECT_EQ(WritesWithoutStatus(), (std::vector<std::string>{"\x1bMI\r", "\x1bR\r"}));
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, cardmonitor::LoadMonitorString(31));
}

TEST_F(FileRequestTest, PrinterErrorClearedAtThePrinterGoesOnWithTheNextLine) {
  host::SetClockScale(1000);
  PortRecord* r = Open();
  Fake().statusAnswers.push_back("\x15" "04\x04");
  Fake().statusByte = 0x30;
  // The status changes only once a box is up. Changed earlier, the error could be gone before any
  // message was shown, and the test would not see the box taken down.
  Fake().onStatusRead = [this](FakeLowerPort& f) {
    if (user_.BoxCount() > 0) f.statusByte = 0x18;  // cards loaded, button pressed
  };
  user_.PushHold();
  EXPECT_TRUE(Request(r, "sendcmds:", WriteFile("cmds.txt", "MI\nMO\n")).result);
  EXPECT_EQ(WritesWithoutStatus(), (std::vector<std::string>{"\x1bMI\r", "\x1bMO\r"}));
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_TRUE(user_.Boxes()[0].removed);
}

// The phases share one record and one fake, so each must undo the settings of the one before.
TEST_F(FileRequestTest, ConfirmedCommandFailures) {
  PortRecord* r = Open();
  const std::string command = "\x1bMO\r";
  const BYTE* bytes = reinterpret_cast<const BYTE*>(command.data());

  Fake().writesBeforeFailure = 1;  // the command goes, "\eE 2\r" does not
  // The 4 counts the escape, "M", "O" and "\r", without the string's closing null.
  EXPECT_FALSE(cardmonitor::SendConfirmedCommand(r, bytes, 4));
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, u"Error writing to printer.");
  EXPECT_EQ(user_.Boxes()[0].box.type, kTopmostWarning);

  user_.Clear();
  // Lifts the write limit, so that from here on only reads can fail.
  Fake().writesBeforeFailure = -1;
  Fake().readErrors = {ERROR_GEN_FAILURE, ERROR_GEN_FAILURE, ERROR_GEN_FAILURE};
  EXPECT_TRUE(cardmonitor::SendConfirmedCommand(r, bytes, 4));  // the fourth read succeeds
  EXPECT_EQ(user_.BoxCount(), 0u);

  Fake().reads.clear();
  // One failure more than above: a fourth failed read in a row uses up the attempts.
  Fake().readErrors = {ERROR_GEN_FAILURE, ERROR_GEN_FAILURE, ERROR_GEN_FAILURE, ERROR_GEN_FAILURE};
  EXPECT_FALSE(cardmonitor::SendConfirmedCommand(r, bytes, 4));
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, u"Error reading from printer.");

  // Other answers, and none at all, count as confirmed.
  for (const char* answer : {"?", ""}) {
    Fake().reads.clear();
    Fake().statusAnswer = answer;
    EXPECT_TRUE(cardmonitor::SendConfirmedCommand(r, bytes, 4)) << answer;
  }
}

// 10000 bytes are 4096 + 4096 + 1808.
TEST_F(FileRequestTest, RawFileGoesInChunksOf4096AndShortWritesAreOfferedAgain) {
  std::string data = Pattern(10000);
  std::string path = WriteFile("card.prn", data);
  PortRecord* r = Open();
  EXPECT_TRUE(Request(r, "PrintFile:", path).result);
  std::vector<std::string> writes = Fake().Writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].size(), 4096u);
  EXPECT_EQ(writes[1].size(), 4096u);
  EXPECT_EQ(writes[2].size(), 1808u);
  EXPECT_EQ(Bytes(writes), data);

  ResetFake();
  // With 1000 bytes taken at a time, a 4096-byte chunk needs five writes (4 x 1000 + 96) and the
  // last 1808 need two. Each chunk is finished before the next begins; joined together, the bytes
  // would fit in 10 writes, not 12.
  Fake().maxAccept = 1000;
  r = Open(u"USB002");
  EXPECT_TRUE(Request(r, "PrintFile:", path).result);
  EXPECT_EQ(Fake().Stream(false), data);
  EXPECT_EQ(Fake().Writes().size(), 12u);  // 5 + 5 + 2
}

TEST_F(FileRequestTest, RawFileOfNoBytesAndAFailedWrite) {
  PortRecord* r = Open();
  EXPECT_TRUE(Request(r, "PrintFile:", WriteFile("empty.prn", "")).result);
  EXPECT_TRUE(Fake().Writes().empty());

  // 9000 bytes make three chunks; the first goes and the second fails, which must give one message
  // and not one per remaining chunk.
  Fake().writesBeforeFailure = 1;
  EXPECT_FALSE(Request(r, "PrintFile:", WriteFile("big.prn", Pattern(9000))).result);
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, u"Error writing to printer.");
}

// Builds the expected frame independently of the monitor: the "DC " header, the size in four
// bytes, the file, a check byte and "\r". The check is the XOR of the file's bytes alone, so
// header and size do not enter it, and an empty file gives 0.
std::string FirmwareStream(const std::string& file) {
  BYTE check = 0;
  for (char c : file) check ^= static_cast<BYTE>(c);
  auto size = static_cast<std::uint32_t>(file.size());
  std::string s = "\x1b" "DC ";
  // Highest byte first: 10000 is 0x2710 and goes out as 00 00 27 10.
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(size >> shift));
  return s + file + static_cast<char>(check) + "\r";
}

// Ten writes: the header, four for the size, three chunks, the check byte and the "\r".
TEST_F(FileRequestTest, FirmwareOf10000BytesIsFramedAndSentInThreeChunks) {
  std::string data = Pattern(10000);
  PortRecord* r = Open();
  ClearSleeps();
  RequestResult a = Request(r, "download:", WriteFile("fw.bin", data));
  EXPECT_TRUE(a.result);
  EXPECT_EQ(a.returned, 0u);
  std::vector<std::string> writes = Fake().Writes();
  ASSERT_EQ(writes.size(), 10u);
  EXPECT_EQ(writes[0], "\x1b" "DC ");
  // The length is given because the literal starts with null bytes and would otherwise become an
  // empty string.
  EXPECT_EQ(writes[1] + writes[2] + writes[3] + writes[4], std::string("\x00\x00\x27\x10", 4));
  EXPECT_EQ(writes[5].size(), 4096u);
  EXPECT_EQ(writes[6].size(), 4096u);
  EXPECT_EQ(writes[7].size(), 1808u);
  EXPECT_EQ(writes[9], "\r");
  EXPECT_EQ(Bytes(writes), FirmwareStream(data));
  // The braces make a vector of one element, so exactly one sleep of 10000 ms is expected.
  EXPECT_EQ(Sleeps(), std::vector<DWORD>{10000});
  EXPECT_EQ(user_.BoxCount(), 0u);
}

TEST_F(FileRequestTest, FirmwareOfNoBytes) {
  PortRecord* r = Open();
  EXPECT_TRUE(Request(r, "download:", WriteFile("fw.bin", "")).result);
  // Ten bytes: four of header, four of size, the check byte 0 and "\r".
  EXPECT_EQ(Fake().Stream(false), std::string("\x1b" "DC \0\0\0\0\0\r", 10));
}

TEST_F(FileRequestTest, FirmwareReachesThePrinterWholeThroughShortWrites) {
  std::string data = Pattern(5000);
  // Less than a chunk, so even the first 4096 bytes need six writes. The joined stream is compared
  // because the single writes no longer match the frame's parts.
  Fake().maxAccept = 700;
  PortRecord* r = Open();
  EXPECT_TRUE(Request(r, "download:", WriteFile("fw.bin", data)).result);
  EXPECT_EQ(Fake().Stream(false), FirmwareStream(data));
}

TEST_F(FileRequestTest, FirmwareWriteFailureIsToldAndFailsTheRequest) {
  PortRecord* r = Open();
  Fake().writesBeforeFailure = 5;  // header and size go, the first chunk does not
  ClearSleeps();
  EXPECT_FALSE(Request(r, "download:", WriteFile("fw.bin", Pattern(5000))).result);
  ASSERT_EQ(user_.BoxCount(), 1u);
  EXPECT_EQ(user_.Boxes()[0].box.text, u"Error writing to printer.");
  // The long wait belongs to a completed download; after a failed write the request returns
  // without it.
  EXPECT_TRUE(Sleeps().empty());
}

// The file name holds a colon of its own. Splitting at the last one would look for "b.txt" and
// fail.
TEST_F(FileRequestTest, ThePathIsTheTextAfterTheFirstColon) {
  std::string path = WriteFile("a:b.txt", "MO\n");
  PortRecord* r = Open();
  EXPECT_TRUE(Request(r, "sendcmds:", path).result);
  EXPECT_EQ(Fake().Writes().front(), "\x1bMO\r");
}

}  // namespace
}  // namespace monitortest
