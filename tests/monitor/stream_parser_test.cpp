// The job stream as the monitor passes it to the port: one command or one data stretch per call.
#include <gtest/gtest.h>

#include <cstring>

#include "common/printer_commands.h"
#include "monitor/block_scanners.h"
#include "monitor/port_record.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/monitor/test_streams.h"

namespace monitortest {
namespace {

using cardmonitor::PortRecord;
const std::string kE2 = "\x1b" "E 2\r";

bool IsDataPiece(const std::string& piece) { return piece.size() > 1000; }
bool IsHeader(const std::string& piece) { return piece.rfind("\x1bGS ", 0) == 0 || piece == "\x1bZ"; }

class StreamParserTest : public MonitorTest {};

TEST_F(StreamParserTest, WorkedExampleCardPassesPieceByPieceWithItsWaits) {
  PortRecord* r = Open();
  ASSERT_NE(r, nullptr);
  Started(r);
  std::vector<std::string> pieces = YmckoCardPieces();
  std::vector<WriteCall> calls = Offer(r, Join(pieces));

  std::size_t c = 0;
  for (const std::string& piece : pieces) {
    SCOPED_TRACE(testing::PrintToString(piece.substr(0, 24)));
    if (IsDataPiece(piece)) {
      for (std::size_t at = 0; at < piece.size(); at += 4096, ++c) {
        ASSERT_LT(c, calls.size());
        std::string chunk = piece.substr(at, 4096);
        bool last = at + 4096 >= piece.size();
        EXPECT_EQ(calls[c].taken, chunk.size());
        EXPECT_EQ(calls[c].writes, (last ? std::vector<std::string>{chunk, kE2} : std::vector<std::string>{chunk}));
        EXPECT_EQ(calls[c].sleeps, (last ? std::vector<DWORD>{100} : std::vector<DWORD>{}));
      }
      continue;
    }
    ASSERT_LT(c, calls.size());
    const WriteCall& call = calls[c++];
    EXPECT_TRUE(call.result);
    EXPECT_EQ(call.taken, piece.size());
    if (IsHeader(piece)) {
      EXPECT_EQ(call.writes, std::vector<std::string>{piece});
      EXPECT_TRUE(call.sleeps.empty());
    } else if (piece.rfind("\x1bI", 0) == 0) {
      EXPECT_EQ(call.writes, (std::vector<std::string>{piece, kE2}));
      EXPECT_EQ(call.sleeps, std::vector<DWORD>{3500});
    } else if (piece == "\x1bMO\r") {
      EXPECT_EQ(call.writes, (std::vector<std::string>{piece, kE2}));
      EXPECT_EQ(call.sleeps, std::vector<DWORD>{1000});
    } else {
      EXPECT_EQ(call.writes, std::vector<std::string>{piece});  // status 0x18: no "\eE 2\r"
      EXPECT_EQ(call.sleeps, std::vector<DWORD>{30});
    }
  }
  EXPECT_EQ(c, calls.size());
  EXPECT_EQ(Fake().Stream(), Join(pieces));
  EXPECT_EQ(r->stream.dataMode, 0u);
}

TEST_F(StreamParserTest, TwoCommandsInOneWriteGoOneByOne) {
  PortRecord* r = Open();
  Started(r);
  WriteCall first = WriteOnce(r, "\x1bMO\r\x1bMF\r");
  EXPECT_EQ(first.taken, 4u);
  EXPECT_EQ(first.writes, (std::vector<std::string>{"\x1bMO\r", kE2}));
  EXPECT_EQ(first.sleeps, std::vector<DWORD>{1000});
  WriteCall second = WriteOnce(r, "\x1bMF\r");
  EXPECT_EQ(second.taken, 4u);
  EXPECT_EQ(second.writes, (std::vector<std::string>{"\x1bMF\r", kE2}));
}

TEST_F(StreamParserTest, CommandCutAcrossWritesIsSentWhole) {
  PortRecord* r = Open();
  Started(r);
  WriteCall first = WriteOnce(r, "\x1bIS");
  EXPECT_EQ(first.taken, 3u);
  EXPECT_TRUE(first.writes.empty());
  EXPECT_EQ(r->stream.carryLength, 3u);
  WriteCall second = WriteOnce(r, " 1\r\x1bMO\r");
  EXPECT_EQ(second.taken, 3u);
  EXPECT_EQ(second.writes, (std::vector<std::string>{"\x1bIS 1\r", kE2}));
  EXPECT_EQ(second.sleeps, std::vector<DWORD>{3500});
  EXPECT_EQ(r->stream.carryLength, 0u);
}

TEST_F(StreamParserTest, ColourHeaderCutAcrossWritesOpensTheBlock) {
  PortRecord* r = Open();
  Started(r);
  std::string header = card::cmd::MagentaImageHeader(30);
  EXPECT_EQ(WriteOnce(r, header.substr(0, 2)).taken, 2u);
  EXPECT_EQ(WriteOnce(r, header.substr(2, 10)).taken, 10u);
  WriteCall last = WriteOnce(r, header.substr(12) + "\x01\x01");
  EXPECT_EQ(last.taken, header.size() - 12);
  EXPECT_EQ(last.writes, std::vector<std::string>{header});
  EXPECT_EQ(r->stream.dataMode, cardmonitor::kColourData);
  EXPECT_FALSE(r->rawData);
}

struct SplitCase {
  const char* name;
  std::string header;
  std::string data;
  std::size_t cutAt;  // the first write ends after this many data bytes
};

class SplitBlockTest : public StreamParserTest, public testing::WithParamInterface<SplitCase> {};

// Wherever a block is cut, the same bytes reach the port and the block ends exactly at its CR.
TEST_P(SplitBlockTest, BlockCutAnywhereEndsAtItsCr) {
  const SplitCase& sc = GetParam();
  PortRecord* r = Open();
  Started(r);
  std::string stream = sc.header + sc.data + "\x1bMO\r";
  std::size_t cut = sc.header.size() + sc.cutAt;
  // The spooler offers the stream in two parts: up to the cut, then the rest.
  std::vector<WriteCall> calls = Offer(r, stream.substr(0, cut), 4096);
  std::vector<WriteCall> rest = Offer(r, stream.substr(cut), 4096);
  EXPECT_EQ(Fake().Stream(), stream);
  ASSERT_FALSE(rest.empty());
  // The card move is passed on its own, after exactly one check of the block.
  EXPECT_EQ(rest.back().writes, (std::vector<std::string>{"\x1bMO\r", kE2}));
  EXPECT_EQ(Fake().CountWrites(kE2), 2u);
  EXPECT_EQ(r->stream.dataMode, 0u);
  EXPECT_EQ(r->stream.splitPending, 0u);
  EXPECT_EQ(r->stream.literalPending, 0u);
}

std::string Yellow30() { return card::cmd::YellowImageHeader(30).substr(4); }
std::string Yellow32() { return card::cmd::YellowImageHeader(32).substr(4); }

INSTANTIATE_TEST_SUITE_P(
    Cuts, SplitBlockTest,
    testing::Values(
        // A run header as the last byte of a write: its value comes first in the next write.
        SplitCase{"ColourRunHeaderLast", Yellow30(), ColourDataCompressed(), 1},
        SplitCase{"ColourRunHeaderLastLater", Yellow30(), ColourDataCompressed(), 5001},
        SplitCase{"ColourJustBeforeCr", Yellow30(), ColourDataCompressed(), 10322},
        // The 442368th data byte ends the write: the CR of the next write closes the block.
        SplitCase{"RawColourExactEnd", Yellow32(), ColourDataRaw(), 442368},
        SplitCase{"RawColourMiddle", Yellow32(), ColourDataRaw(), 1000},
        // The first byte of an escape pair ends the write.
        SplitCase{"MonoLiteralEscapeCut", "\x1bZ", MonoDataCompressed(), 2},
        SplitCase{"MonoLiteralCut", "\x1bZ", MonoDataCompressed(), 4},
        SplitCase{"MonoRunHeaderCut", "\x1bZ", MonoDataCompressed(), 40},
        SplitCase{"MonoRunEscapeCut", "\x1bZ", MonoDataCompressed(), 41},
        SplitCase{"MonoLastRunValue", "\x1bZ", MonoDataCompressed(), MonoDataCompressed().size() - 2}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(StreamParserTest, MonoRawEscapeCutAtEndOfWrite) {
  PortRecord* r = Open();
  Started(r);
  std::string data = MonoDataRaw();
  std::string header = "\x1bG 0 0 10 640 1024 1\r";
  Offer(r, header + "\x1bZ");
  EXPECT_TRUE(r->rawData);
  ASSERT_EQ(data[0], '[');
  WriteCall first = WriteOnce(r, data.substr(0, 1));
  EXPECT_EQ(r->stream.splitPending, 1u);
  EXPECT_EQ(first.taken, 1u);
  Offer(r, data.substr(1) + "\x1bMO\r", 4096);
  EXPECT_EQ(Fake().Stream(), header + "\x1bZ" + data + "\x1bMO\r");
  EXPECT_EQ(r->stream.dataMode, 0u);
}

TEST_F(StreamParserTest, FormatNumberDecidesCompression) {
  PortRecord* r = Open();
  Started(r);
  Offer(r, card::cmd::YellowImageHeader(30));
  EXPECT_FALSE(r->rawData);
  EXPECT_EQ(r->blockType, cardmonitor::kColourBlock);
  PortRecord* other = Open(u"USB002");
  Started(other);
  Offer(other, card::cmd::YellowImageHeader(32));
  EXPECT_TRUE(other->rawData);
}

TEST_F(StreamParserTest, StrayBytesAreTakenWithoutBeingSent) {
  PortRecord* r = Open();
  Started(r);
  WriteCall call = WriteOnce(r, "\n\x1bMF\r");
  EXPECT_EQ(call.taken, 5u);
  EXPECT_EQ(call.writes[0], "\x1bMF\r");
  WriteCall lone = WriteOnce(r, "\n");
  EXPECT_EQ(lone.taken, 1u);
  EXPECT_TRUE(lone.writes.empty());
  EXPECT_TRUE(lone.result);
}

TEST_F(StreamParserTest, LiteralGroupOfZeroIsEmpty) {
  PortRecord* r = Open();
  Started(r);
  Offer(r, "\x1bZ");
  std::string data = std::string("\x00", 1) + MonoDataCompressed();
  Offer(r, data + "\x1bMO\r", 4096);
  EXPECT_EQ(r->stream.dataMode, 0u);
  EXPECT_EQ(Fake().Stream(), "\x1bZ" + data + "\x1bMO\r");
}

TEST_F(StreamParserTest, CommandLongerThanTheCarryPassesUnchanged) {
  PortRecord* r = Open();
  Started(r);
  std::string track(200, 'A');
  std::string command = "\x1b&B 1 " + track + "\r";
  // Cut after 40 bytes: the carry fills up before the CR comes.
  Offer(r, command.substr(0, 40));
  std::vector<WriteCall> calls = Offer(r, command.substr(40) + "\x1bMO\r");
  EXPECT_EQ(Fake().Stream(), command + "\x1bMO\r");
  EXPECT_EQ(r->stream.carryLength, 0u);
  EXPECT_EQ(calls.back().writes.front(), "\x1bMO\r");
}

TEST_F(StreamParserTest, CommandLongerThanTheCommandBufferPassesUnchanged) {
  PortRecord* r = Open();
  Started(r);
  std::string command = "\x1b&B 2 " + std::string(3000, '7') + "\r";
  Offer(r, command + "\x1bMF\r");
  EXPECT_EQ(Fake().Stream(), command + "\x1bMF\r");
  EXPECT_EQ(Fake().Writes().front(), command);
}

TEST_F(StreamParserTest, OfferedBuffersAreLookedAtUpTo4096Bytes) {
  PortRecord* r = Open();
  Started(r);
  Offer(r, card::cmd::YellowImageHeader(30).substr(4));
  WriteCall call = WriteOnce(r, ColourDataCompressed());
  EXPECT_EQ(call.taken, 4096u);
}

TEST_F(StreamParserTest, FailedPortWriteRestoresStateAndHoldsTheNextWrite) {
  PortRecord* r = Open();
  Started(r);
  Offer(r, "\x1bZ");
  std::string data = MonoDataCompressed();
  Fake().maxAccept = 100;
  Fake().writesBeforeFailure = 3;  // 300 bytes go through, then the port fails
  WriteCall failed = WriteOnce(r, data.substr(0, 4096));
  EXPECT_TRUE(failed.result);
  EXPECT_EQ(failed.taken, 300u);
  EXPECT_TRUE(r->writeHold);
  Fake().writesBeforeFailure = -1;
  Fake().maxAccept = 0xFFFFFFFFu;
  WriteCall held = WriteOnce(r, data.substr(300));
  EXPECT_EQ(held.taken, 0u);
  EXPECT_TRUE(held.writes.empty());
  EXPECT_EQ(held.sleeps, std::vector<DWORD>{1000});
  EXPECT_FALSE(r->writeHold);
  Offer(r, data.substr(300) + "\x1bMO\r", 4096);
  EXPECT_EQ(Fake().Stream(), "\x1bZ" + data + "\x1bMO\r");
}

TEST_F(StreamParserTest, FailedCommandWriteIsOfferedAgain) {
  PortRecord* r = Open();
  Started(r);
  Fake().writesBeforeFailure = 0;
  WriteCall failed = WriteOnce(r, "\n\x1bIS 0\r");
  EXPECT_EQ(failed.taken, 1u);  // the stray LF only
  EXPECT_EQ(r->stream.lastClass, cardmonitor::kClassNone);
  Fake().writesBeforeFailure = -1;
  Offer(r, "\x1bIS 0\r");
  EXPECT_EQ(Fake().Stream(), "\x1bIS 0\r");
}

// A command cut by the end of a write waits in the carry; when the port then fails the write of it whole, the
// carry is as it was and the spooler's next offer sends the command once.
TEST_F(StreamParserTest, FailedWriteOfACarriedCommandPutsTheCarryBack) {
  const std::string commands[] = {"\x1bIS 1\r", "\x1bGS 0 30 0 0 1024 640 ", "\x1bZ"};
  int port = 100;
  for (const std::string& command : commands) {
    for (std::size_t cut = 1; cut < command.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(command) << " cut after " << cut);
      std::u16string name = u"USB";  // a port of its own for each case
      for (char digit : std::to_string(port++)) name += static_cast<char16_t>(digit);
      PortRecord* r = Open(name.c_str());
      ASSERT_NE(r, nullptr);
      Started(r);
      const std::size_t before = Fake().Stream().size();
      const std::string first = command.substr(0, cut), rest = command.substr(cut);
      EXPECT_EQ(WriteOnce(r, first).taken, cut);
      const cardmonitor::StreamState kept = r->stream;
      Fake().writesBeforeFailure = 0;
      const WriteCall failed = WriteOnce(r, rest);
      EXPECT_EQ(failed.taken, 0u);
      EXPECT_TRUE(r->writeHold);
      EXPECT_EQ(std::memcmp(&r->stream, &kept, sizeof kept), 0);
      Fake().writesBeforeFailure = -1;
      EXPECT_EQ(WriteOnce(r, rest).taken, 0u);  // the held write
      Offer(r, rest);
      EXPECT_EQ(Fake().Stream().substr(before), command);
      if (HasFailure()) return;
    }
  }
}

TEST_F(StreamParserTest, WritesBeforeAJobStartFailAndCancelledJobsSwallow) {
  PortRecord* r = Open();
  WriteCall before = WriteOnce(r, "\x1bMO\r");
  EXPECT_FALSE(before.result);
  EXPECT_EQ(before.taken, 0u);
  Started(r);
  r->jobAborted = TRUE;
  WriteCall swallowed = WriteOnce(r, "\x1bMO\r");
  EXPECT_TRUE(swallowed.result);
  EXPECT_EQ(swallowed.taken, 0u);
  EXPECT_TRUE(Fake().Writes().empty());
}

TEST_F(StreamParserTest, OtherPortsGetTheDataUnchanged) {
  PortRecord* r = Open(u"FILE:");
  Started(r);
  std::string stream = "\n\x1bMO\r\x1bMF\r";
  std::vector<WriteCall> calls = Offer(r, stream);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].taken, stream.size());
  EXPECT_EQ(calls[0].writes, std::vector<std::string>{stream});
  EXPECT_TRUE(calls[0].sleeps.empty());
}

TEST_F(StreamParserTest, ReadPortPassesThrough) {
  PortRecord* r = Open();
  Fake().reads.push_back("abc\x06");
  BYTE buffer[16] = {};
  DWORD read = 0;
  EXPECT_TRUE(table_.pfnReadPort(r, buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "abc\x06");
}

}  // namespace
}  // namespace monitortest

namespace monitortest {
namespace {

// Stretches counted at once must give what the byte-by-byte walk gives, whatever the bytes.
TEST(ColourScanner, WholeStretchesCountAsByteByByte) {
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<BYTE>(seed >> 16);
  };
  for (int round = 0; round < 40; ++round) {
    std::vector<BYTE> data(20000 + round * 997);
    for (BYTE& b : data) {
      BYTE r = next();
      // Mostly values and headers as written; sometimes two high bytes in a row.
      b = round % 4 == 0 ? r : (r & 0x80 ? static_cast<BYTE>(0x80 | (r % 127)) : static_cast<BYTE>(r % 32));
    }
    cardmonitor::StreamState whole{};
    whole.dataMode = cardmonitor::kColourData;
    whole.colourCount = static_cast<DWORD>(round) * 15000;
    cardmonitor::StreamState single = whole;
    DWORD takenWhole = cardmonitor::ScanColourCompressed(whole, data.data(), static_cast<DWORD>(data.size()));
    DWORD takenSingle = 0;
    while (takenSingle < data.size() && single.dataMode != 0) {
      takenSingle += cardmonitor::ScanColourCompressed(single, data.data() + takenSingle, 1);
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(whole.colourCount, single.colourCount);
    EXPECT_EQ(whole.dataMode, single.dataMode);
    EXPECT_EQ(whole.splitPending, single.splitPending);
    EXPECT_EQ(takenWhole, takenSingle);
  }
}

}  // namespace
}  // namespace monitortest

namespace monitortest {
namespace {

using cardmonitor::PortRecord;

struct PartCase {
  const char* name;
  std::string before;   // passed first, whole
  std::string command;  // the port takes `accept` bytes of the first write of it, then fails
  DWORD accept;
  bool checked;         // the command is followed by a status check once all of it is sent
};

class PartlyTakenCommandTest : public MonitorTest, public testing::WithParamInterface<PartCase> {};

// The printer has the start of the command: it must get the rest, never the whole command again after its
// start (which it would read as a command cut off by the next ESC).
TEST_P(PartlyTakenCommandTest, OnlyTheRestIsSentAfterTheHold) {
  const PartCase& pc = GetParam();
  PortRecord* r = Open();
  Started(r);
  Offer(r, pc.before);
  std::string tail = pc.command + "\x1bMO\r";
  Fake().maxAccept = pc.accept;
  Fake().writesBeforeFailure = 1;
  WriteCall cut = WriteOnce(r, tail);
  EXPECT_TRUE(cut.result);
  EXPECT_EQ(cut.writes.size(), 1u);
  EXPECT_TRUE(cut.sleeps.empty());  // no status check on half a command
  EXPECT_TRUE(r->writeHold);
  Fake().maxAccept = 0xFFFFFFFFu;
  Fake().writesBeforeFailure = -1;

  std::vector<WriteCall> calls = Offer(r, tail.substr(cut.taken), 4096);
  EXPECT_EQ(Fake().Stream(), pc.before + tail);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].sleeps, std::vector<DWORD>{1000});  // the hold
  EXPECT_TRUE(calls[0].writes.empty());
  EXPECT_EQ(calls[1].taken, 0u);  // the rest comes from the monitor, not from the offered bytes
  EXPECT_EQ(calls[1].writes.size(), pc.checked ? 2u : 1u);
  EXPECT_EQ(calls.back().writes, (std::vector<std::string>{"\x1bMO\r", kE2}));
  EXPECT_EQ(r->restLength, 0u);
  EXPECT_EQ(r->stream.dataMode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, PartlyTakenCommandTest,
    testing::Values(PartCase{"PrintCommand", "", "\x1bIS 0\r", 3, true},
                    PartCase{"PrintCommandAllButItsCr", "", "\x1bIS 0\r", 5, true},
                    PartCase{"CommandCompletedFromTheCarry", "\x1bI", "S 1\r", 4, true},
                    PartCase{"ColourHeader", "", Yellow30() + ColourDataCompressed(), 7, false},
                    PartCase{"MonoHeader", "\x1bG 0 0 12 640 1024 1\r", "\x1bZ" + MonoDataCompressed(), 1, false}),
    [](const testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

struct FailCase {
  const char* name;
  std::string header;
  std::string data;
  DWORD accept;  // the port takes this much per write, three times, then fails
};

class BlockWriteFailsTest : public MonitorTest, public testing::WithParamInterface<FailCase> {};

// After a write that failed inside a block the parser stands right behind the bytes the port took: the
// block still ends at its own CR, and the command after it is passed and checked on its own.
TEST_P(BlockWriteFailsTest, ParserStandsBehindTheAcceptedBytes) {
  const FailCase& fc = GetParam();
  PortRecord* r = Open();
  Started(r);
  Offer(r, fc.header);
  ASSERT_NE(r->stream.dataMode, 0u);
  std::string tail = fc.data + "\x1bMO\r";
  Fake().maxAccept = fc.accept;
  Fake().writesBeforeFailure = 3;
  WriteCall failed = WriteOnce(r, tail.substr(0, 4096));
  EXPECT_EQ(failed.taken, 3 * fc.accept);
  EXPECT_TRUE(r->writeHold);

  // The counters are those of a scan of exactly the accepted bytes.
  PortRecord expected = *r;
  expected.stream = cardmonitor::StreamState{};
  expected.stream.dataMode = r->blockType == cardmonitor::kColourBlock ? cardmonitor::kColourData
                                                                        : cardmonitor::kMonoData;
  cardmonitor::ScanBlock(&expected, reinterpret_cast<const BYTE*>(tail.data()), failed.taken);
  EXPECT_EQ(r->stream.colourCount, expected.stream.colourCount);
  EXPECT_EQ(r->stream.monoCount, expected.stream.monoCount);
  EXPECT_EQ(r->stream.splitPending, expected.stream.splitPending);
  EXPECT_EQ(r->stream.literalPending, expected.stream.literalPending);
  EXPECT_EQ(r->stream.inFlight, 0u);

  Fake().maxAccept = 0xFFFFFFFFu;
  Fake().writesBeforeFailure = -1;
  std::vector<WriteCall> calls = Offer(r, tail.substr(failed.taken), 4096);
  EXPECT_EQ(Fake().Stream(), fc.header + tail);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().writes, (std::vector<std::string>{"\x1bMO\r", kE2}));
  EXPECT_EQ(Fake().CountWrites(kE2), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockWriteFailsTest,
    testing::Values(FailCase{"ColourCutInsideARun", Yellow30(), ColourDataCompressed(), 101},
                    FailCase{"ColourRaw", Yellow32(), ColourDataRaw(), 1000},
                    FailCase{"MonoCompressed", "\x1bZ", MonoDataCompressed(), 7},
                    FailCase{"MonoRaw", "\x1bG 0 0 10 640 1024 1\r\x1bZ", MonoDataRaw(), 333}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace monitortest
