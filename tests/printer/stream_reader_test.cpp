/*
 * Feeds byte streams to the stream reader and compares the callbacks it makes, in order, with a
 * list of expected events. Commands end at a CR, but image and firmware data may hold any byte, so
 * their end has to follow from the data or from a size sent ahead. The tests cut the same stream
 * into different pieces, and damage some streams to see that reading picks up again at the next
 * command.
 */
#include <gtest/gtest.h>

#include "virtual_printer/stream_reader.h"
#include "wire.h"

namespace {

using vprinter::ImageBlock;
using vprinter::ImageTarget;
using vptest::Cmd;

// Turns the callbacks into one list of short texts, so that a single comparison covers both
// content and order across the different kinds. The images are kept apart for checks of their
// decoded dots.
struct Recorder : vprinter::StreamSink {
  std::vector<std::string> events;
  std::vector<ImageBlock> images;
  void OnCommand(const std::string& text) override { events.push_back("cmd " + text); }
  void OnImage(ImageBlock&& block) override {
    // The header is copied before the block is moved away in the next step; the other order would
    // read a moved-from string.
    events.push_back("image " + block.header);
    images.push_back(std::move(block));
  }
  void OnFirmware(std::size_t size, bool ok, bool closed) override {
    events.push_back("firmware " + std::to_string(size) + (ok ? " ok" : " bad") + (closed ? "" : " open"));
  }
  void OnAnomaly(const std::string& what) override { events.push_back("anomaly " + what); }
};

// Hands the bytes over in pieces of the given size, the last one shorter if need be. A chunk of 0
// means the whole stream in one call.
void Feed(vprinter::StreamReader& reader, const std::string& bytes, Recorder& sink, std::size_t chunk = 0) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (chunk == 0) chunk = bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    reader.Feed(data + at, std::min(chunk, bytes.size() - at), sink);
  }
}

TEST(StreamReader, CommandsAndStrayBytes) {
  vprinter::StreamReader reader;
  Recorder sink;
  Feed(reader, Cmd("MO") + "\n\n" + Cmd("MF") + "junk" + Cmd("&B 1 AB CD") + Cmd("IS 1"), sink, 1);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"cmd MO", "cmd MF", "cmd &B 1 AB CD", "cmd IS 1"}));
  // Two line feeds and the four letters of "junk" lie outside any command, which makes 6.
  EXPECT_EQ(reader.StrayBytes(), 6u);
  EXPECT_TRUE(reader.Idle());
}

TEST(StreamReader, ImageBlocksEndWhereTheirDataEnds) {
  // The dye data holds a byte 0x0D (13) that must not end the block, and every chunk size works.
  const auto values = vptest::DyeValues([](int x, int) { return static_cast<std::uint8_t>(x < 3 ? 13 : 1); });
  const std::string stream = vptest::DyeBlock(0, 30, vptest::Rle30(values)) + Cmd("IS 0") +
                             vptest::BlackBlock(12, vptest::Mono12(vptest::MonoBytes([](int, int y) { return y == 91; }))) +
                             Cmd("I 10") + Cmd("MO");
  for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    vprinter::StreamReader reader;
    Recorder sink;
    Feed(reader, stream, sink, chunk);
    // The dye block brings its header along in the image event, while the black image is announced
    // by a G command of its own and arrives as "Z".
    EXPECT_EQ(sink.events, (std::vector<std::string>{"cmd $F", "image GS 0 30 0 0 1024 640", "cmd IS 0", "cmd F",
                                                     "cmd G 0 0 12 640 1024 1", "image Z", "cmd I 10", "cmd MO"}))
        << "chunk " << chunk;
    ASSERT_EQ(sink.images.size(), 2u);
    EXPECT_EQ(sink.images[0].target, ImageTarget::Dye);
    // The image is indexed by card row times 1024 plus column. Column 2 is among the last three
    // lines sent, so the bytes of value 13 stand right before the CR that really closes the block.
    EXPECT_EQ(sink.images[0].image[5 * 1024 + 2], 13);
    EXPECT_EQ(sink.images[1].target, ImageTarget::Black);
    EXPECT_EQ(sink.images[1].format, 12);
    EXPECT_EQ(sink.images[1].image[91 * 1024 + 17], 1);
    EXPECT_TRUE(sink.images[1].closed);
  }
}

TEST(StreamReader, VarnishHeaderAndPolarity) {
  vprinter::StreamReader reader;
  Recorder sink;
  // Both blocks start with the same Z, so only the vG or G before it tells varnish from black. The
  // last number of that header is the polarity.
  Feed(reader, Cmd("vF") + Cmd("vG 0 0 10 640 1024 1") + "\x1bZ" + vptest::Mono10(std::vector<std::uint8_t>(81920, 0)) +
                   "\r" + Cmd("F") + Cmd("G 0 0 12 640 1024 0") + "\x1bZ" + vptest::Mono12(std::vector<std::uint8_t>(81920, 0xFF)) + "\r",
       sink);
  ASSERT_EQ(sink.images.size(), 2u);
  EXPECT_EQ(sink.images[0].target, ImageTarget::Varnish);
  EXPECT_EQ(sink.images[0].format, 10);
  EXPECT_EQ(sink.images[1].target, ImageTarget::Black);
  EXPECT_EQ(sink.images[1].polarity, 0);
}

TEST(StreamReader, FirmwareDownloadWithSizeAndCheckByte) {
  std::string file(10000, '\0');
  std::uint8_t check = 0;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // 31 is odd, so the values run through all 256 byte values in each stretch of 256. Escape and
    // CR therefore occur inside the file and must not end it.
    file[i] = static_cast<char>(i * 31 + 7);
    check ^= static_cast<std::uint8_t>(file[i]);
  }
  // The size comes first, high byte first: 0x2710 is 10000. The literal is split after the escape
  // because D and C are hex digits and would otherwise join the escape code.
  const std::string download = "\x1b" "DC " + vptest::Bytes({0x00, 0x00, 0x27, 0x10}) + file +
                               std::string(1, static_cast<char>(check)) + "\r";
  vprinter::StreamReader reader;
  Recorder sink;
  Feed(reader, download + Cmd("V"), sink, 4096);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"firmware 10000 ok", "cmd V"}));

  Recorder bad;
  vprinter::StreamReader other;
  // The check byte is the XOR of the data: 1 and 2 give 3, so 0x55 is wrong.
  Feed(other, "\x1b" "DC " + vptest::Bytes({0, 0, 0, 2, 1, 2, 0x55}) + "\r", bad);
  EXPECT_EQ(bad.events, (std::vector<std::string>{"firmware 2 bad"}));
  // An empty file: size 0, check byte 0, CR.
  Recorder empty;
  vprinter::StreamReader third;
  Feed(third, "\x1b" "DC " + vptest::Bytes({0, 0, 0, 0, 0}) + "\r", empty);
  EXPECT_EQ(empty.events, (std::vector<std::string>{"firmware 0 ok"}));
  // The special job form's 0xFF is not checked; any other wrong byte still is.
  Recorder unchecked;
  vprinter::StreamReader fourth;
  Feed(fourth, "\x1b" "DC " + vptest::Bytes({0, 0, 0, 3, 1, 2, 4, 0xFF}) + "\r", unchecked);
  EXPECT_EQ(unchecked.events, (std::vector<std::string>{"firmware 3 ok"}));
  Recorder wrong;
  vprinter::StreamReader fifth;
  // 1, 2 and 4 give 7, so both 0xFF and 0xFE differ from the true check byte, but only 0xFE is
  // reported as bad.
  Feed(fifth, "\x1b" "DC " + vptest::Bytes({0, 0, 0, 3, 1, 2, 4, 0xFE}) + "\r", wrong);
  EXPECT_EQ(wrong.events, (std::vector<std::string>{"firmware 3 bad"}));
}

TEST(StreamReader, BrokenSyntaxIsReportedAndReadingGoesOn) {
  vprinter::StreamReader reader;
  Recorder sink;
  Feed(reader, "\x1bMO\x1bMF\r" + std::string("\x1b") + std::string(1500, 'A') + "\r" + Cmd("V") + "\x1bZ", sink);
  ASSERT_GE(sink.events.size(), 4u);
  // rfind with start 0 tests for a prefix. The escape inside MO ends that command as an anomaly
  // and at the same time opens MF, which is read normally.
  EXPECT_EQ(sink.events[0].rfind("anomaly command \\eMO cut off", 0), 0u) << sink.events[0];
  EXPECT_EQ(sink.events[1], "cmd MF");
  EXPECT_EQ(sink.events[2].rfind("anomaly command longer than 1024 bytes", 0), 0u) << sink.events[2];
  EXPECT_EQ(sink.events[3], "cmd V");
  EXPECT_EQ(sink.events[4].rfind("anomaly image data without a G or vG header", 0), 0u);
  // The last block is opened in spite of its missing header, so the reader is left waiting for all
  // 81920 bytes.
  EXPECT_FALSE(reader.Idle());
  EXPECT_EQ(reader.Position(), "inside the black image, 0 of 81920 data bytes");
}

TEST(StreamReader, ImageNotClosedByCrStillArrives) {
  vprinter::StreamReader reader;
  Recorder sink;
  Feed(reader, vptest::DyeBlock(1, 30, vptest::WhitePanel30()) + Cmd("IS 1"), sink);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"image GS 1 30 0 0 1024 640", "cmd IS 1"}));
  vprinter::StreamReader open;
  Recorder unclosed;
  // The data is complete after 655,360 values, so the reader can tell that an escape stands where
  // the CR belongs. It reports that first, then delivers the image, and still reads the escape as
  // the start of the next command.
  Feed(open, "\x1bGS 1 30 0 0 1024 640 " + vptest::WhitePanel30() + Cmd("IS 1"), unclosed);
  EXPECT_EQ(unclosed.events, (std::vector<std::string>{"anomaly image data not closed by CR",
                                                       "image GS 1 30 0 0 1024 640", "cmd IS 1"}));
}

}  // namespace
