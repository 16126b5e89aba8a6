// The block scanners count long writes a stretch at a time; one-byte writes take the unit by unit walk alone.
// Whatever the bytes, both must take the same bytes and leave the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "monitor/block_scanners.h"
#include "monitor/port_record.h"

namespace monitortest {
namespace {

using cardmonitor::StreamState;
using Scanner = DWORD (*)(StreamState&, const BYTE*, DWORD);
using Bytes = std::vector<BYTE>;

struct Outcome {
  DWORD taken = 0;
  StreamState state{};
};

// Offers data in writes of the given sizes (the last one repeated) until the block has ended or all is taken.
Outcome ScanInWrites(Scanner scan, StreamState start, const Bytes& data, const std::vector<DWORD>& sizes) {
  Outcome out;
  out.state = start;
  std::size_t k = 0;
  while (out.taken < data.size() && out.state.dataMode != cardmonitor::kCommandMode) {
    DWORD size = sizes[k < sizes.size() ? k : sizes.size() - 1];
    ++k;
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(size, data.size() - out.taken));
    DWORD taken = scan(out.state, data.data() + out.taken, n);
    EXPECT_LE(taken, n);
    if (taken == 0) break;  // a scanner always takes something of a non-empty write in a block
    out.taken += taken;
  }
  return out;
}

void ExpectSameOutcome(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.taken, b.taken);
  EXPECT_EQ(a.state.dataMode, b.state.dataMode);
  EXPECT_EQ(a.state.colourCount, b.state.colourCount);
  EXPECT_EQ(a.state.monoCount, b.state.monoCount);
  EXPECT_EQ(a.state.splitPending, b.state.splitPending);
  EXPECT_EQ(a.state.literalPending, b.state.literalPending);
}

// Bytes of the kinds each block holds, mixed with what the printer driver never writes.
Bytes RandomBytes(std::mt19937& random, std::size_t size) {
  Bytes data(size);
  for (BYTE& b : data) b = static_cast<BYTE>(random());
  return data;
}

Bytes ColourCompressedBytes(std::mt19937& random, std::size_t size, int oddPerMille) {
  Bytes data;
  while (data.size() < size) {
    unsigned r = random() % 1000;
    if (r < static_cast<unsigned>(oddPerMille)) {
      data.push_back(static_cast<BYTE>(0x80 | random()));  // a header that may be followed by another
    } else if (r < 300) {
      data.push_back(static_cast<BYTE>(0x80 + random() % 128));
      data.push_back(static_cast<BYTE>(random() % 32));
    } else {
      data.push_back(static_cast<BYTE>(random() % 32));
    }
  }
  data.resize(size);
  return data;
}

// One-bit data bytes with '[' doubled; now and then two data '[' in a row, a lone '[' or a CR.
Bytes MonoRawBytes(std::mt19937& random, std::size_t size, int oddPerMille) {
  Bytes data;
  while (data.size() < size) {
    unsigned r = random() % 1000;
    if (r < static_cast<unsigned>(oddPerMille)) {
      static const Bytes kOdd[] = {{'['}, {'[', '[', '[', '['}, {'[', '[', '['}, {'\r'}};
      const Bytes& odd = kOdd[random() % 4];
      data.insert(data.end(), odd.begin(), odd.end());
    } else if (r < 200) {
      data.push_back('[');
      data.push_back('[');
    } else {
      BYTE b = static_cast<BYTE>(random());
      data.push_back(b == '[' ? 0x5A : b);
    }
  }
  data.resize(size);
  return data;
}

Bytes MonoCompressedBytes(std::mt19937& random, std::size_t size, int oddPerMille) {
  Bytes data;
  auto dataByte = [&] {
    BYTE b = static_cast<BYTE>(random() % 4 == 0 ? '[' : random());
    data.push_back(b);
    if (b == '[' && random() % 1000 >= static_cast<unsigned>(oddPerMille)) data.push_back('[');
  };
  while (data.size() < size) {
    if (random() % 2 == 0) {
      data.push_back(static_cast<BYTE>(0x80 + random() % 128));
      dataByte();
    } else {
      unsigned n = random() % 32;
      data.push_back(static_cast<BYTE>(random() % 1000 < static_cast<unsigned>(oddPerMille) ? random() : n));
      for (unsigned k = 0; k < n; ++k) dataByte();
    }
  }
  data.resize(size);
  return data;
}

struct ScannerCase {
  const char* name;
  Scanner scan;
  DWORD mode;
  DWORD startCount;  // where the block's counter stands before the first write
  std::function<Bytes(std::mt19937&, std::size_t, int)> bytes;
};

StreamState StartState(const ScannerCase& c) {
  StreamState s{};
  s.dataMode = c.mode;
  (c.mode == cardmonitor::kColourData ? s.colourCount : s.monoCount) = c.startCount;
  return s;
}

class ScannerAgreementTest : public testing::TestWithParam<ScannerCase> {};

TEST_P(ScannerAgreementTest, LongWritesCountAsOneByteWrites) {
  const ScannerCase& c = GetParam();
  std::mt19937 random(4711);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    int odd = round % 3 == 0 ? 0 : (round % 3 == 1 ? 2 : 50);
    Bytes data = round % 10 == 9 ? RandomBytes(random, 3000 + random() % 20000)
                                 : c.bytes(random, 3000 + random() % 20000, odd);
    StreamState start = StartState(c);
    Outcome single = ScanInWrites(c.scan, start, data, {1});
    ExpectSameOutcome(ScanInWrites(c.scan, start, data, {4096}), single);
    // Writes of any size, so stretches begin and end everywhere and meet every pending state.
    std::vector<DWORD> sizes;
    for (int k = 0; k < 200; ++k) sizes.push_back(1 + random() % (k % 2 == 0 ? 600 : 4096));
    ExpectSameOutcome(ScanInWrites(c.scan, start, data, sizes), single);
  }
}

// Runs of one high byte after another, and pairs cut at each position of a stretch.
TEST_P(ScannerAgreementTest, AdversarialPatternsCountAsOneByteWrites) {
  const ScannerCase& c = GetParam();
  const std::vector<Bytes> patterns = {
      {0xFF}, {0x80}, {0x80, 0x00}, {0xFF, 0xFF, 0x01}, {'['}, {'[', '['}, {'[', '[', '['}, {'[', 0x01},
      {0x01, '[', '[', 0x02}, {0x1F}, {0x00}, {0x5B, 0x5B, 0xFF, 0x5B}};
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    for (std::size_t shift = 0; shift < 7; ++shift) {
      SCOPED_TRACE(testing::Message() << "pattern " << p << " shifted " << shift);
      Bytes data(shift, 0x01);
      while (data.size() < 9000) data.insert(data.end(), patterns[p].begin(), patterns[p].end());
      data.push_back('\r');
      StreamState start = StartState(c);
      Outcome single = ScanInWrites(c.scan, start, data, {1});
      ExpectSameOutcome(ScanInWrites(c.scan, start, data, {4096}), single);
      ExpectSameOutcome(ScanInWrites(c.scan, start, data, {511, 257, 4095}), single);
    }
  }
}

// A run header at every place around the edges of the first stretches, followed by a value, by another high
// byte or by a CR value; the block's end just before or just after it.
TEST(ColourScannerEdges, HeaderAnywhereNearAStretchEdgeCountsAsOneByteWrites) {
  const BYTE headers[] = {0xFF, 0x80};  // a run of 0 dots leaves the count where it is
  const BYTE seconds[] = {0x01, 0x85, 0x0D};
  for (DWORD at = 0; at < 1100; ++at) {
    for (BYTE header : headers) {
      for (BYTE second : seconds) {
        Bytes data(at, 0x01);
        data.push_back(header);
        data.push_back(second);
        data.insert(data.end(), 600, 0x0D);
        for (DWORD before : {DWORD{0}, at, at + (header & 0x7Fu)}) {
          SCOPED_TRACE(testing::Message() << "header " << int(header) << " at " << at << ", then " << int(second)
                                          << ", block end " << before << " dots on");
          StreamState start{};
          start.dataMode = cardmonitor::kColourData;
          start.colourCount = before == 0 ? 0 : cardmonitor::kColourDots - before;
          Outcome single = ScanInWrites(cardmonitor::ScanColourCompressed, start, data, {1});
          ExpectSameOutcome(ScanInWrites(cardmonitor::ScanColourCompressed, start, data, {4096}), single);
          if (HasFailure()) return;
        }
      }
    }
  }
}

// '[' bytes at every place around the edges of the first stretches of uncompressed one-bit data, with the
// block's end just before, inside or just after them.
TEST(MonoRawScannerEdges, EscapesAnywhereNearAStretchEdgeCountAsOneByteWrites) {
  const std::vector<Bytes> patterns = {{'[', '['}, {'[', '[', '[', '['}, {'[', 0x01}, {'[', '[', '['}, {'[', '\r'}};
  for (DWORD at = 0; at < 600; ++at) {
    for (const Bytes& pattern : patterns) {
      BYTE filler = at % 2 == 0 ? 0x01 : 0x0D;  // a CR as data right behind the block's end must not close it
      Bytes data(at, filler);
      data.insert(data.end(), pattern.begin(), pattern.end());
      data.insert(data.end(), 300, '[');
      data.insert(data.end(), 300, '\r');
      for (DWORD before : {DWORD{0}, at, at + 1, at + 2, DWORD{255}}) {
        SCOPED_TRACE(testing::Message() << "pattern of " << pattern.size() << " at " << at << ", block end "
                                        << before << " bytes on");
        StreamState start{};
        start.dataMode = cardmonitor::kMonoData;
        start.monoCount = before == 0 ? 0 : cardmonitor::kMonoBytes - before;
        Outcome single = ScanInWrites(cardmonitor::ScanMonoRaw, start, data, {1});
        ExpectSameOutcome(ScanInWrites(cardmonitor::ScanMonoRaw, start, data, {4096}), single);
        if (HasFailure()) return;
      }
    }
  }
}

// The vector and the portable stretch counters take and decline the same stretches with the same counts:
// random bytes of every mix, and a header or '[' placed at every position of an otherwise countable stretch
// (first and last bytes, and the block edges of the vector forms).
TEST(StretchCounters, VectorAndPortableFormsAgree) {
  std::mt19937 random(17);
  const auto agree = [](const Bytes& colour, const Bytes& mono) {
    DWORD portable = 0, vector = 0;
    const bool p = cardmonitor::CountColourStretch(colour.data(), &portable, false);
    EXPECT_EQ(cardmonitor::CountColourStretch(colour.data(), &vector, true), p);
    if (p) {
      EXPECT_EQ(vector, portable);
    }
    vector = 0;
    EXPECT_EQ(cardmonitor::CountColourStretchWide(colour.data(), &vector), p);
    if (p) {
      EXPECT_EQ(vector, portable);
    }
    portable = vector = 0;
    const bool q = cardmonitor::CountMonoRawStretch(mono.data(), &portable, false);
    EXPECT_EQ(cardmonitor::CountMonoRawStretch(mono.data(), &vector, true), q);
    if (q) {
      EXPECT_EQ(vector, portable);
    }
    return p + 2 * q;
  };
  int taken = 0;
  for (int round = 0; round < 4000; ++round) {
    const unsigned highEvery = 2 + round % 9, escapeEvery = 1 + round % 7;
    Bytes colour(cardmonitor::kColourStretch), mono(cardmonitor::kMonoRawStretch);
    for (std::size_t k = 0; k < colour.size(); ++k) {
      const bool header = random() % highEvery == 0 && (k == 0 || colour[k - 1] < 0x80);
      colour[k] = static_cast<BYTE>(header ? 0x80 + random() % 128 : random() % 128);
    }
    for (std::size_t k = 0; k < mono.size(); ++k) mono[k] = random() % escapeEvery == 0 ? '[' : static_cast<BYTE>(random());
    // Escapes in pairs mostly, so that many stretches are taken.
    for (std::size_t k = 0; k + 1 < mono.size(); ++k)
      if (mono[k] == '[' && round % 2 == 0) mono[++k] = '[';
    taken |= agree(colour, mono);
    if (HasFailure()) return;
  }
  EXPECT_EQ(taken, 3);  // both counters took stretches, not only declined them
  for (DWORD at = 0; at < cardmonitor::kColourStretch; ++at) {
    for (const BYTE header : {BYTE{0x80}, BYTE{0x81}, BYTE{0xFF}}) {
      Bytes colour(cardmonitor::kColourStretch, 0x01), mono(cardmonitor::kMonoRawStretch, 0x01);
      colour[at] = header;
      if (at + 1 < colour.size() && header == 0xFF) colour[at + 1] = 0x85;  // two headers in a row
      mono[at % mono.size()] = '[';
      if (header != 0x80 && at % mono.size() + 1 < mono.size()) mono[at % mono.size() + 1] = '[';
      agree(colour, mono);
      if (HasFailure()) return;
    }
  }
}

// Every vector form of the colour count takes and declines the same stretches as the portable one, at every
// length it is given: random mixes, and a header placed at each edge of the 64-byte blocks. Each stretch is
// a buffer of its own size, so that a read past its end shows under the address sanitizer.
TEST(StretchCounters, ColourFormsAgreeAtEveryLength) {
  using cardmonitor::StretchForm;
  std::vector<StretchForm> forms;
  for (StretchForm form : {StretchForm::kSse2, StretchForm::kAvx2, StretchForm::kAvx512})
    if (cardmonitor::StretchFormAvailable(form)) forms.push_back(form);
  const auto agree = [&forms](const Bytes& stretch) {
    const DWORD length = static_cast<DWORD>(stretch.size());
    DWORD portable = 0;
    const bool p = cardmonitor::CountColourStretchAs(StretchForm::kPortable, stretch.data(), length, &portable);
    for (StretchForm form : forms) {
      SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(form) << ", length " << length);
      DWORD dots = 0;
      EXPECT_EQ(cardmonitor::CountColourStretchAs(form, stretch.data(), length, &dots), p);
      if (p) {
        EXPECT_EQ(dots, portable);
      }
    }
    return p;
  };
  std::mt19937 random(29);
  int taken = 0;
  for (DWORD length = cardmonitor::kColourShortStretch; length <= cardmonitor::kColourLongStretch;
       length += cardmonitor::kColourShortStretch) {
    for (int round = 0; round < 40; ++round) {
      const unsigned highEvery = 8 + round * 20;  // from many headers to a few in a long stretch
      Bytes colour(length);
      for (std::size_t k = 0; k < colour.size(); ++k) {
        const bool header = random() % highEvery == 0 && (k == 0 || colour[k - 1] < 0x80);
        colour[k] = static_cast<BYTE>(header ? 0x82 + random() % 126 : random() % 128);
      }
      if (round % 4 == 0) colour[random() % length] = static_cast<BYTE>(0x80 + random() % 128);  // may decline
      taken += agree(colour);
      if (HasFailure()) return;
    }
    for (DWORD at = 0; at < length; ++at) {
      if (at % 64 > 2 && at % 64 < 60) continue;
      for (const BYTE header : {BYTE{0x80}, BYTE{0x81}, BYTE{0xFF}}) {
        Bytes colour(length, 0x01);
        colour[at] = header;
        agree(colour);
        if (at + 1 < length) {
          colour[at + 1] = 0x85;  // two headers in a row
          agree(colour);
        }
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(taken, 0);  // the random stretches were counted, not only declined
}

// Stretches of every length in the scanner: a header at each edge of the 64-byte blocks of a full write, in
// data like the test card's (runs of 127) or of single dots, with the block's end far off, at the header or
// just behind it, so that long stretches, the usual ones and the short ones towards the end all meet it.
TEST(ColourScannerEdges, HeaderNearAnyBlockOfAFullWriteCountsAsOneByteWrites) {
  const Bytes fillers[] = {{0xFF, 0x01}, {0x01}};
  for (const Bytes& filler : fillers) {
    for (DWORD at = 0; at < cardmonitor::kMaxBytesPerWrite + 100; ++at) {
      if (at % 64 > 1 && at % 64 < 62) continue;
      Bytes data;
      while (data.size() < at) data.insert(data.end(), filler.begin(), filler.end());
      data.resize(at);
      DWORD dotsBefore = 0;  // up to the header, as the walk counts them
      for (DWORD k = 0; k < at; k += (data[k] & 0x80) ? 2 : 1) dotsBefore += (data[k] & 0x80) ? data[k] & 0x7Fu : 1u;
      for (const BYTE header : {BYTE{0xFF}, BYTE{0x80}}) {
        for (const BYTE second : {BYTE{0x01}, BYTE{0x85}}) {
          Bytes block = data;
          block.push_back(header);
          block.push_back(second);
          block.insert(block.end(), 600, 0x0D);
          for (DWORD left : {DWORD{0}, dotsBefore, dotsBefore + 1, dotsBefore + (header & 0x7Fu)}) {
            SCOPED_TRACE(testing::Message() << "filler of " << filler.size() << ", header " << int(header) << " at "
                                            << at << ", then " << int(second) << ", block end " << left
                                            << " dots on");
            StreamState start{};
            start.dataMode = cardmonitor::kColourData;
            start.colourCount = left == 0 ? 0 : cardmonitor::kColourDots - left;
            const Outcome single = ScanInWrites(cardmonitor::ScanColourCompressed, start, block, {1});
            ExpectSameOutcome(ScanInWrites(cardmonitor::ScanColourCompressed, start, block, {4096}), single);
            ExpectSameOutcome(ScanInWrites(cardmonitor::ScanColourCompressed, start, block, {2047, 4096}), single);
            if (HasFailure()) return;
          }
        }
      }
    }
  }
}

// The one-bit scanner in one of its forms, given the same writes. Each write is copied to a buffer of its own
// with `guard` bytes '[' behind it, which would change the count if they were read.
Outcome ScanMonoForm(cardmonitor::GroupWalk form, const Bytes& data, DWORD startCount, DWORD first, DWORD rest,
                     DWORD guard) {
  StreamState s{};
  s.dataMode = cardmonitor::kMonoData;
  s.monoCount = startCount;
  Outcome out;
  while (out.taken < data.size() && s.dataMode == cardmonitor::kMonoData) {
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(out.taken == 0 ? first : rest, data.size() - out.taken));
    Bytes write(data.begin() + out.taken, data.begin() + out.taken + n);
    write.insert(write.end(), guard, '[');
    DWORD taken = cardmonitor::ScanMonoCompressed(s, write.data(), n, form);
    EXPECT_LE(taken, n);
    if (taken == 0) break;
    out.taken += taken;
  }
  out.state = s;
  return out;
}

// Groups the bitmap cannot place, put at every place around the edges of a write and its margins: a control
// byte '[' (a literal group of 27), a literal group too long for the bit window, pairs of a run value and at a
// group's end, an odd run of '[' that pairs with the byte after it. Empty groups (0x00) before them, so that
// each place is a group start; the first write is cut at every offset around them. The block's end lies past
// the data or halfway through it.
TEST(MonoCompressedScannerForms, GroupsAnywhereNearAWriteEdgeCountTheSameOnTheBitmap) {
  using cardmonitor::GroupWalk;
  std::vector<GroupWalk> forms;
  for (GroupWalk form : {GroupWalk::kBitmap, GroupWalk::kBitmapAvx512, GroupWalk::kBitmapThreeWalks,
                         GroupWalk::kBitmapAvx512ThreeWalks, GroupWalk::kGathered})
    if (cardmonitor::GroupWalkAvailable(form)) forms.push_back(form);
  if (forms.empty()) GTEST_SKIP() << "this processor lacks AVX2 or BMI2: only the walk runs";
  auto literal = [](std::initializer_list<BYTE> units) {
    Bytes group{static_cast<BYTE>(units.size())};
    group.insert(group.end(), units);
    return group;
  };
  const Bytes longGroup = [] {
    Bytes group{31};
    for (int k = 0; k < 31; ++k) group.insert(group.end(), {'[', '['});
    return group;
  }();
  Bytes escapedControl{0x5B};
  for (int k = 0; k < 27; ++k) escapedControl.insert(escapedControl.end(), {'[', '['});
  const std::vector<Bytes> patterns = {escapedControl,
                                       longGroup,
                                       {0x85, '[', '['},
                                       literal({'[', '[', 0x07, '[', '['}),
                                       literal({'[', 0x41, 0x5B, 0x5B, 0x5B}),  // '[' with 'A', then "[[" and '['
                                       {0x5B, 0x5B, 0x5B, 0x03, 0x01, 0x02}};
  // What follows: groups of the escape-dense test card, up to the block's end.
  Bytes card;
  for (int cycle = 0; cycle < 80; ++cycle) {
    card.push_back(31);
    for (int k = 0; k < 31; ++k) {
      if (k % 5 == 0) card.insert(card.end(), {'[', '['});
      else card.push_back(static_cast<BYTE>(k));
    }
    card.insert(card.end(), {0xFF, '[', '['});
  }
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    for (DWORD at : {DWORD{0}, DWORD{1}, DWORD{60}, DWORD{700}, DWORD{3960}, DWORD{4030}}) {
      Bytes data(at, 0x00);
      data.insert(data.end(), patterns[p].begin(), patterns[p].end());
      data.insert(data.end(), card.begin(), card.end());
      data.push_back('\r');
      for (DWORD cut = at > 140 ? at - 140 : 1; cut < at + 140 && cut < data.size(); ++cut) {
        for (DWORD count : {DWORD{0}, cardmonitor::kMonoBytes - 6000}) {
          const Outcome walked = ScanMonoForm(GroupWalk::kByteByByte, data, count, cut, 4096, 0);
          for (GroupWalk form : forms) {
            SCOPED_TRACE(testing::Message() << "form " << static_cast<int>(form) << ", pattern " << p << " at "
                                            << at << ", first write " << cut << ", counted before " << count);
            ExpectSameOutcome(ScanMonoForm(form, data, count, cut, 4096, 0), walked);
            ExpectSameOutcome(ScanMonoForm(form, data, count, cut, 4096, 64), walked);
            ExpectSameOutcome(ScanMonoForm(form, data, count, cut, 1000 + cut % 700, 1), walked);
            if (HasFailure()) return;
          }
        }
      }
    }
  }
}

// Where a write's units are gathered, each word after the first of a pair is marked both ways, as if a pair
// was opened before it and as if not: runs of '[' over whole words, reached with a pair open or not, pass
// that on. Control bytes '[' with their pairs ("[" then 27 "[[") make such runs, starting at every place
// around the middle of a write.
TEST(MonoCompressedScannerForms, RunsOfEscapesOverTheMiddleOfAWriteCountTheSame) {
  using cardmonitor::GroupWalk;
  if (!cardmonitor::GroupWalkAvailable(GroupWalk::kGathered)) GTEST_SKIP() << "this processor lacks AVX-512 VBMI2";
  Bytes escapedControls;
  for (int group = 0; group < 4; ++group) {
    escapedControls.push_back(0x5B);
    for (int k = 0; k < 27; ++k) escapedControls.insert(escapedControls.end(), {'[', '['});
  }
  Bytes card;
  for (int cycle = 0; cycle < 200; ++cycle) {
    card.push_back(31);
    for (int k = 0; k < 31; ++k) {
      if (k % 5 == 0) card.insert(card.end(), {'[', '['});
      else card.push_back(static_cast<BYTE>(k));
    }
    card.insert(card.end(), {0xFF, '[', '['});
  }
  for (DWORD at = 1800; at < 2080; ++at) {
    Bytes data(at, 0x00);
    data.insert(data.end(), escapedControls.begin(), escapedControls.end());
    data.insert(data.end(), card.begin(), card.end());
    data.push_back('\r');
    SCOPED_TRACE(testing::Message() << "run from " << at);
    const Outcome walked = ScanMonoForm(GroupWalk::kByteByByte, data, 0, 4096, 4096, 0);
    ExpectSameOutcome(ScanMonoForm(GroupWalk::kGathered, data, 0, 4096, 4096, 0), walked);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ScannerAgreementTest,
    testing::Values(
        ScannerCase{"ColourCompressed", cardmonitor::ScanColourCompressed, cardmonitor::kColourData, 0,
                    ColourCompressedBytes},
        // The block's end falls inside the data: the stretches must stop short of it.
        ScannerCase{"ColourCompressedNearTheEnd", cardmonitor::ScanColourCompressed, cardmonitor::kColourData,
                    cardmonitor::kColourDots - 30000, ColourCompressedBytes},
        ScannerCase{"ColourRawNearTheEnd", cardmonitor::ScanColourRaw, cardmonitor::kColourData,
                    cardmonitor::kColourRawBytes - 5000,
                    [](std::mt19937& random, std::size_t size, int) { return RandomBytes(random, size); }},
        ScannerCase{"MonoRaw", cardmonitor::ScanMonoRaw, cardmonitor::kMonoData, 0, MonoRawBytes},
        ScannerCase{"MonoRawNearTheEnd", cardmonitor::ScanMonoRaw, cardmonitor::kMonoData,
                    cardmonitor::kMonoBytes - 4000, MonoRawBytes},
        ScannerCase{"MonoCompressed", cardmonitor::ScanMonoCompressed, cardmonitor::kMonoData, 0,
                    MonoCompressedBytes},
        ScannerCase{"MonoCompressedNearTheEnd", cardmonitor::ScanMonoCompressed, cardmonitor::kMonoData,
                    cardmonitor::kMonoBytes - 40000, MonoCompressedBytes}),
    [](const testing::TestParamInfo<ScannerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace monitortest
