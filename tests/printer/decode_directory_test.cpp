/*
 * Feeds printer command streams to the decoder and checks the folder it writes: one numbered
 * folder per card put out, plus a transcript. Streams are built from commands and image blocks and
 * handed over either whole or through a source function that returns a piece per call. Broken
 * streams must still leave a transcript behind while the call reports failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "virtual_printer/decode.h"
#include "wire.h"

namespace {

using vptest::Cmd;

std::vector<std::uint8_t> Stream(const std::string& text) { return {text.begin(), text.end()}; }

using vptest::ReadText;

TEST(DecodeDirectory, WholeStreamBecomesCardFolders) {
  vptest::TempDir dir;
  // The second IS 0 comes without a new image block, so card 2 gets its yellow picture only if the
  // panel data is kept after the first card has gone out.
  const std::string stream = Cmd("MASTER") + Cmd("JOB 0") + Cmd("&R") + Cmd("&B 2 123") + Cmd("&E*") +
                             vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + Cmd("IS 0") + Cmd("MO") + Cmd("IS 0") +
                             Cmd("MO");
  std::string error;
  ASSERT_TRUE(vprinter::DecodeStreamToDirectory(Stream(stream), dir / "out", &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(dir / "out/cards/0001/front.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out/cards/0002/front-yellow.png"));
  EXPECT_EQ(ReadText(dir / "out/cards/0001/magnetic.txt"),
            "track1=\ntrack2=123\ntrack3=\ncoercivity=high\nposition=normal\ntrack2-encoding=B 5 bits 75 bpi\n");
  const std::string transcript = ReadText(dir / "out/transcript.txt");
  // The transcript sums an image up by its panel, format and data length in place of its bytes.
  EXPECT_NE(transcript.find("GS 0 30 0 0 1024 640 [yellow image, format 30, 10322 data bytes]"), std::string::npos)
      << transcript;
  // A decoding leaves no printer state in its output folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "out/printer-state.txt"));
}

TEST(DecodeDirectory, TruncatedOrBrokenStreamsAreReportedButDecoded) {
  struct Case {
    const char* what;
    std::string stream;
    const char* expected;
  };
  // In the first case the two data bytes unpack to 127 values, out of the 1024 x 640 = 655360 that
  // the header announces. The last case prints a panel but has no MO, so the card never comes out.
  const std::vector<Case> cases = {
      {"cut image", "\x1bGS 0 30 0 0 1024 640 " + vptest::Bytes({0xFF, 0x01}),
       "the stream ends inside the yellow image, 127 of 655360 values"},
      {"unknown command", Cmd("XYZZY") + Cmd("A") , "unknown command XYZZY"},
      {"no card out", vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + Cmd("IS 0"), "still in the printer"},
  };
  for (const Case& c : cases) {
    vptest::TempDir dir;
    std::string error;
    // False means that the stream had a fault, not that nothing was written: the transcript is
    // there all the same.
    EXPECT_FALSE(vprinter::DecodeStreamToDirectory(Stream(c.stream), dir / "out", &error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(std::filesystem::exists(dir / "out/transcript.txt")) << c.what;
  }
}

// A stream read in pieces of any size, cutting commands and images anywhere, reads as the whole of it.
TEST(DecodeDirectory, StreamReadInPiecesGivesWhatTheWholeStreamGives) {
  const std::string stream = Cmd("MASTER") + Cmd("JOB 0") + vptest::DyeBlock(0, 30, vptest::WhitePanel30()) +
                             Cmd("IS 0") + vptest::BlackBlock(12, vptest::Mono12(vptest::MonoBytes([](int x, int y) {
                               return (x + y) % 5 == 0;
                             }))) +
                             Cmd("I 10") + Cmd("MO") + Cmd("IS 0") + Cmd("MO");
  vptest::TempDir dir;
  std::string error;
  ASSERT_TRUE(vprinter::DecodeStreamToDirectory(Stream(stream), dir / "whole", &error)) << error;
  // Pieces of 1 byte cut inside every command, 7 falls at shifting places, and 1 << 20 offers up
  // to a mebibyte at once.
  for (const std::size_t most : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
    SCOPED_TRACE(most);
    std::size_t at = 0;
    const vprinter::StreamSource source = [&](std::uint8_t* buffer, std::size_t capacity) {
      // The smallest of piece size, buffer room and what is left. With pieces of 7 and 3 bytes
      // left it returns 3, then 0 on the next call, which marks the end of the stream.
      const std::size_t n = std::min({most, capacity, stream.size() - at});
      std::copy_n(stream.data() + at, n, buffer);
      at += n;
      return n;
    };
    const std::string out = dir / ("pieces" + std::to_string(most));
    ASSERT_TRUE(vprinter::DecodeStreamToDirectory(source, out, &error)) << error;
    for (const char* file : {"cards/0001/front.png", "cards/0001/front-black.png", "cards/0001/card.txt",
                             "cards/0002/front-yellow.png", "transcript.txt"}) {
      EXPECT_EQ(ReadText(out + "/" + file), ReadText(dir / "whole/" + file)) << file;
      // Two empty texts would compare equal above, so the file must also have content.
      EXPECT_FALSE(ReadText(out + "/" + file).empty()) << file;
    }
  }
}

// The printer of a decoding never runs out of cards or ribbon, however long the batch (a fresh printer's
// ribbon holds 200 prints).
TEST(DecodeDirectory, BatchLongerThanARibbonDecodesWhole) {
  std::string stream = Cmd("MASTER") + Cmd("JOB 0") + vptest::BlackBlock(12, vptest::Mono12(vptest::MonoBytes([](int x, int) {
                         return x < 8;
                       })));
  // 205 cards are more than the 200 prints of one ribbon. The black image is sent once and printed
  // again for each card.
  for (int card = 0; card < 205; ++card) stream += Cmd("I 10") + Cmd("MO");
  vptest::TempDir dir;
  std::string error;
  ASSERT_TRUE(vprinter::DecodeStreamToDirectory(Stream(stream), dir / "out", &error)) << error;
  // The last card's folder shows that the batch did not stop part way.
  EXPECT_TRUE(std::filesystem::exists(dir / "out/cards/0205/front-black.png"));
}

TEST(DecodeDirectory, UnwritableDirectoryIsAnError) {
  vptest::TempDir dir;
  // A regular file where a parent folder is needed, so out cannot be created below it, whatever
  // rights the test runs with.
  std::ofstream(dir / "file") << "x";
  std::string error;
  EXPECT_FALSE(vprinter::DecodeStreamToDirectory(Stream(Cmd("MO")), dir / "file/out", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
