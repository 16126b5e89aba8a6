/*
 * Checks how bytes reach the printer: continuing partial writes, recording them for further copies
 * and replaying the record. ScriptedWrite sits in the platform's writePrinter seam, takes its
 * answers from gAnswers, and leaves the accepted bytes in gTaken and the call count in gCalls.
 * Those globals are shared, so SetUp clears them before each test and TearDown puts the fake
 * platform back.
 */
#include "render/stream_writer.h"

#include <gtest/gtest.h>

#include <deque>

#include "job_fixture.h"

namespace {

using namespace render;

// Scripted WritePrinter: each call takes the next answer (ok, bytes taken).
struct Answer {
  BOOL ok;
  DWORD take;
};
std::deque<Answer> gAnswers;
std::string gTaken;
int gCalls = 0;

BOOL ScriptedWrite(HANDLE, LPVOID bytes, DWORD count, LPDWORD written) {
  ++gCalls;
  Answer a = gAnswers.empty() ? Answer{TRUE, count} : gAnswers.front();
  if (!gAnswers.empty()) gAnswers.pop_front();
  // Clamped so that a generous answer, such as 100 with 5 bytes left, does not read past the
  // caller's data.
  a.take = std::min(a.take, count);
  gTaken.append(static_cast<const char*>(bytes), a.take);
  *written = a.take;
  return a.ok;
}

class StreamWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    Seams().writePrinter = ScriptedWrite;
    gAnswers.clear();
    gTaken.clear();
    gCalls = 0;
  }
  void TearDown() override { render_test::InstallFakePlatform(); }
};

TEST_F(StreamWriter, PartialWritesContinueWhereTheyStopped) {
  // Takes abc, then de although that call reports failure, then fghij: bytes taken by a failed
  // call must not be sent again.
  gAnswers = {{TRUE, 3}, {FALSE, 2}, {TRUE, 100}};
  WritePrinterRetry(nullptr, "abcdefghij", 10);
  EXPECT_EQ(gTaken, "abcdefghij");
  EXPECT_EQ(gCalls, 3);
}

TEST_F(StreamWriter, ThreeFailedCallsDropTheRest) {
  // Takes a, nothing, bc, then d. The failures are calls 1, 2 and 4, so a success in between does
  // not reset the count.
  gAnswers = {{FALSE, 1}, {FALSE, 0}, {TRUE, 2}, {FALSE, 1}};
  WritePrinterRetry(nullptr, "abcdefghij", 10);
  EXPECT_EQ(gTaken, "abcd");
  EXPECT_EQ(gCalls, 4);
}

TEST_F(StreamWriter, ACallThatTakesNothingCannotHangTheJob) {
  gAnswers = {{TRUE, 0}, {TRUE, 0}, {TRUE, 0}, {TRUE, 0}};
  WritePrinterRetry(nullptr, "abc", 3);
  EXPECT_EQ(gCalls, 3);
  EXPECT_EQ(gTaken, "");
}

TEST_F(StreamWriter, RecordedWritesGoToTheReplayOnlyWithCopies) {
  render_test::JobFixture f;
  Seams().writePrinter = ScriptedWrite;
  f.pdev().devmode.dmCopies = 0;
  WriteRecorded(f.pdev(), "\x1bMO\r");
  EXPECT_STREQ(f.pdev().replayBuffer, "");
  f.pdev().devmode.dmCopies = 3;
  WriteRecorded(f.pdev(), "\x1bMO\r");
  WriteRecorded(f.pdev(), "\x1bMF\r");
  EXPECT_STREQ(f.pdev().replayBuffer, "\x1bMO\r\x1bMF\r");
  gTaken.clear();
  gCalls = 0;
  // Three copies mean two replays: the first takes nothing, the second finds no scripted answer
  // left and takes the whole record. A retry would show as a third call.
  gAnswers = {{FALSE, 0}};  // a failed replay is not retried
  ReplayCard(f.pdev());
  EXPECT_EQ(gCalls, 2);
  EXPECT_EQ(gTaken, "\x1bMO\r\x1bMF\r");
}

TEST_F(StreamWriter, ReplayGrowsPastItsFirstSize) {
  render_test::JobFixture f;
  Seams().writePrinter = ScriptedWrite;
  f.pdev().devmode.dmCopies = 2;
  const std::string chunk(1000, 'x');
  for (int i = 0; i < 5; ++i) WriteRecorded(f.pdev(), chunk);
  EXPECT_EQ(std::string(f.pdev().replayBuffer), std::string(5000, 'x'));
  EXPECT_GE(f.pdev().replayCapacity, 5001u);
  ClearReplay(f.pdev());
  EXPECT_STREQ(f.pdev().replayBuffer, "");
}

TEST_F(StreamWriter, MissingReplayBufferIsSkipped) {
  render_test::JobFixture f;
  Seams().writePrinter = ScriptedWrite;
  std::free(f.pdev().replayBuffer);
  f.pdev().replayBuffer = nullptr;
  f.pdev().devmode.dmCopies = 2;
  WriteRecorded(f.pdev(), "abc");
  ReplayCard(f.pdev());
  EXPECT_EQ(gTaken, "abc");
}

}  // namespace
