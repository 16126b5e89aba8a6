#include "render/image_encoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace render;

struct Encoded {
  std::vector<BYTE> buffer = std::vector<BYTE>(kOutputBufferSize);
  std::vector<BYTE> scratch = std::vector<BYTE>(kRleScratchSize);
  OutputSink out{buffer.data(), buffer.size(), 0};
  RleState rle{};
  std::vector<BYTE> Bytes() const { return {buffer.begin(), buffer.begin() + out.length}; }
};

std::vector<BYTE> Color30(const std::vector<BYTE>& values) {
  Encoded e;
  ColorRleAppend(e.rle, e.out, values.data(), values.size());
  ColorRleEnd(e.rle, e.out);
  return e.Bytes();
}

std::vector<BYTE> Mono(const std::vector<BYTE>& bytes, bool rle12) {
  Encoded e;
  EncodeMonoBytes(e.rle, e.scratch.data(), e.out, rle12, bytes.data(), bytes.size());
  FlushMono(e.rle, e.scratch.data(), e.out, rle12);
  return e.Bytes();
}

// Reference readers written from the format descriptions, to check round trips of random data.
std::vector<BYTE> Read30(const std::vector<BYTE>& data) {
  std::vector<BYTE> values;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] < 0x80) {
      values.push_back(data[i]);
    } else {
      values.insert(values.end(), data[i] - 0x80, data[i + 1]);
      ++i;
    }
  }
  return values;
}
std::vector<BYTE> Read12(const std::vector<BYTE>& wire) {
  std::vector<BYTE> data;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    data.push_back(wire[i]);
    if (wire[i] == 0x5B) ++i;
  }
  std::vector<BYTE> out;
  for (std::size_t i = 0; i < data.size();) {
    const BYTE b = data[i++];
    if (b >= 0x82) {
      out.insert(out.end(), b - 0x80, data[i++]);
    } else {
      EXPECT_TRUE(b >= 1 && b <= 31) << int(b);
      out.insert(out.end(), data.begin() + i, data.begin() + i + b);
      i += b;
    }
  }
  return out;
}

TEST(ColorRle, AllWhitePanel) {
  const std::vector<BYTE> out = Color30(std::vector<BYTE>(655360, 1));
  ASSERT_EQ(out.size(), 5160u * 2 + 2);
  for (std::size_t i = 0; i < 5160 * 2; i += 2) ASSERT_TRUE(out[i] == 0xFF && out[i + 1] == 1);
  EXPECT_EQ(out[10320], 0x80 + 40);
  EXPECT_EQ(out[10321], 1);
}

TEST(ColorRle, SmallSequences) {
  EXPECT_EQ(Color30({5, 5, 7}), (std::vector<BYTE>{0x82, 5, 7}));
  EXPECT_EQ(Color30({1, 2, 3}), (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(Color30(std::vector<BYTE>(127, 9)), (std::vector<BYTE>{0xFF, 9}));
  EXPECT_EQ(Color30(std::vector<BYTE>(128, 9)), (std::vector<BYTE>{0xFF, 9, 9}));
  EXPECT_EQ(Color30({}), (std::vector<BYTE>{}));
}

TEST(ColorRle, RandomValuesRoundTripAndNeverContainTheDoubledByte) {
  std::mt19937 rng(7);
  std::vector<BYTE> values(655360);
  for (BYTE& v : values) v = static_cast<BYTE>(rng() % 4 == 0 ? rng() % 32 : 17);
  const std::vector<BYTE> out = Color30(values);
  EXPECT_EQ(Read30(out), values);
  for (BYTE b : out) ASSERT_NE(b, 0x5B);
}

TEST(ColorPacked, LineOfFullDensity) {
  Encoded e;
  const std::vector<BYTE> line(640, 31);
  ColorPackedLine(e.out, line.data());
  const std::vector<BYTE> out = e.Bytes();
  ASSERT_EQ(out.size(), 432u);
  for (int i = 0; i < 213; ++i) ASSERT_TRUE(out[2 * i] == 0x7F && out[2 * i + 1] == 0xFF);
  EXPECT_EQ(out[426], 0x7C);
  EXPECT_EQ(out[427], 0x00);
  for (int i = 428; i < 432; ++i) EXPECT_EQ(out[i], 0);
}

TEST(ColorPacked, ValuesFillTheWordFromTheTop) {
  Encoded e;
  std::vector<BYTE> line(640, 0);
  line[0] = 1, line[1] = 2, line[2] = 3, line[639] = 5;
  ColorPackedLine(e.out, line.data());
  const unsigned word = 1u << 10 | 2u << 5 | 3u;
  EXPECT_EQ(e.buffer[0], word >> 8);
  EXPECT_EQ(e.buffer[1], word & 0xFF);
  EXPECT_EQ(e.buffer[426], (5u << 10) >> 8);
}

// Lines of every kind of value, whole bytes among them (only the low five bits count): both forms give
// the same bytes, every word the three values it packs, the lone last value and the four zero bytes.
TEST(ColorPacked, VectorAndPortableFormsPackEveryWord) {
  std::mt19937 rng(13);
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<BYTE> line(640);
    for (std::size_t i = 0; i < line.size(); ++i)
      line[i] = static_cast<BYTE>(kind == 0 ? rng() : kind == 1 ? rng() % 32 : i % 32);
    Encoded portable, vector;
    ColorPackedLine(portable.out, line.data(), false);
    ColorPackedLine(vector.out, line.data(), true);
    ASSERT_EQ(portable.Bytes(), vector.Bytes()) << kind;
    const std::vector<BYTE> out = portable.Bytes();
    ASSERT_EQ(out.size(), kPackedLineBytes);
    for (std::size_t t = 0; t < 214; ++t) {
      const bool lone = t == 213;
      const unsigned v0 = line[3 * t] & 31u;
      const unsigned v1 = lone ? 0 : line[3 * t + 1] & 31u, v2 = lone ? 0 : line[3 * t + 2] & 31u;
      const unsigned word = v0 << 10 | v1 << 5 | v2;
      ASSERT_EQ(out[2 * t] << 8 | out[2 * t + 1], word) << kind << " word " << t;
    }
    for (std::size_t i = 428; i < 432; ++i) EXPECT_EQ(out[i], 0);
  }
}

// A line goes whole into a sink with room for it, and as far as it fits, byte for byte the same, into one
// without; nothing past the sink is written either way.
TEST(ColorPacked, ASinkWithoutRoomForTheLineTakesWhatFitsAndNoMore) {
  std::mt19937 rng(9);
  std::vector<BYTE> line(640);
  for (BYTE& v : line) v = static_cast<BYTE>(rng() % 32);
  Encoded whole;
  ColorPackedLine(whole.out, line.data());
  const std::vector<BYTE> expected = whole.Bytes();
  ASSERT_EQ(expected.size(), kPackedLineBytes);
  const std::size_t before = 5;  // bytes the sink holds already
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{200},
                                 kPackedLineBytes - 1, kPackedLineBytes, kPackedLineBytes + 1}) {
    std::vector<BYTE> buffer(before + room + 16, 0xEE);
    OutputSink out{buffer.data(), before + room, before};
    ColorPackedLine(out, line.data());
    const std::size_t sent = std::min(room, kPackedLineBytes);
    ASSERT_EQ(out.length, before + sent) << room;
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(sent),
                           buffer.begin() + static_cast<std::ptrdiff_t>(before)))
        << room;
    for (std::size_t i = 0; i < before; ++i) ASSERT_EQ(buffer[i], 0xEE) << room;
    for (std::size_t i = before + sent; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << room;
  }
}

TEST(MonoRle, EveryByteDoubledCharacter) {
  const std::vector<BYTE> out = Mono(std::vector<BYTE>(81920, 0x5B), true);
  // 81920 = 645 x 127 + 5
  ASSERT_EQ(out.size(), 646u * 3);
  for (int i = 0; i < 645; ++i) ASSERT_TRUE(out[3 * i] == 0xFF && out[3 * i + 1] == 0x5B && out[3 * i + 2] == 0x5B);
  EXPECT_EQ(out[1935], 0x85);
}

TEST(MonoRle, Groups) {
  EXPECT_EQ(Mono({7}, true), (std::vector<BYTE>{1, 7}));
  EXPECT_EQ(Mono({1, 2, 3}, true), (std::vector<BYTE>{3, 1, 2, 3}));
  EXPECT_EQ(Mono({1, 2, 2}, true), (std::vector<BYTE>{1, 1, 0x82, 2}));
  EXPECT_EQ(Mono({4, 4, 4, 5}, true), (std::vector<BYTE>{0x83, 4, 1, 5}));
  std::vector<BYTE> distinct;
  for (int i = 0; i < 32; ++i) distinct.push_back(static_cast<BYTE>(i + 1));
  std::vector<BYTE> expected{31};
  expected.insert(expected.end(), distinct.begin(), distinct.begin() + 31);
  expected.insert(expected.end(), {1, 32});
  EXPECT_EQ(Mono(distinct, true), expected);
}

TEST(MonoRle, RandomImagesRoundTrip) {
  std::mt19937 rng(3);
  for (int round = 0; round < 4; ++round) {
    std::vector<BYTE> image(81920);
    for (BYTE& b : image) b = static_cast<BYTE>(rng() % (round + 2) == 0 ? rng() : 0x5B);
    EXPECT_EQ(Read12(Mono(image, true)), image);
  }
}

TEST(MonoRaw, BytesAsTheyAreWithTheDoubledCharacter) {
  EXPECT_EQ(Mono(std::vector<BYTE>(80, 0xFF), false), std::vector<BYTE>(80, 0xFF));
  EXPECT_EQ(Mono({1, 0x5B, 2}, false), (std::vector<BYTE>{1, 0x5B, 0x5B, 2}));
}

TEST(OutputSink, AFullBufferDropsBytesInsteadOfOverrunning) {
  std::vector<BYTE> small(4, 0);
  OutputSink out{small.data(), 3, 0};
  RleState rle{};
  const std::vector<BYTE> values{1, 2, 3, 4, 5, 6};
  ColorRleAppend(rle, out, values.data(), values.size());
  ColorRleEnd(rle, out);
  EXPECT_EQ(out.length, 3u);
  EXPECT_EQ(small[3], 0);
}

// The format 30 encoder as its states are described, one value at a time, every byte through a sink
// that drops what does not fit.
struct ReferenceRle30 {
  std::vector<BYTE> out;
  std::size_t capacity;
  int state = 0;
  BYTE last = 0;
  int count = 0;
  void Emit(int b) {
    if (out.size() < capacity) out.push_back(static_cast<BYTE>(b));
  }
  void Value(BYTE v) {
    if (state == 0) {
      last = v, count = 0, state = 1;
    } else if (state == 1) {
      if (v == last) {
        count = 2, state = 2;
      } else {
        Emit(last);
        last = v;
      }
    } else if (v == last) {
      if (++count == 127) Emit(0xFF), Emit(last), state = 0;
    } else {
      Emit(0x80 + count), Emit(last);
      last = v, state = 1;
    }
  }
  void End() {
    if (state == 1) Emit(last);
    if (state == 2) Emit(0x80 + count), Emit(last);
    state = 0;
  }
};

// The vector and the portable listing of where values change agree for every length (whole vectors and
// tails), every density of change and either value before the first, and hold what the listing promises.
TEST(ColorRle, VectorAndPortableChangeListsAgree) {
  std::mt19937 rng(3);
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{16}, std::size_t{17},
                              std::size_t{18}, std::size_t{33}, std::size_t{640}, std::size_t{1024}}) {
    for (const unsigned changeEvery : {1u, 2u, 5u, 40u, 100000u}) {
      std::vector<BYTE> values(n);
      BYTE v = 7;
      for (BYTE& value : values) value = v = rng() % changeEvery == 0 ? static_cast<BYTE>(rng() % 32) : v;
      for (const BYTE before : {BYTE{7}, BYTE{200}}) {
        std::vector<std::uint16_t> portable(n + 8, 0xEEEE), vector(n + 8, 0xEEEE);
        const std::size_t found = ListChanges(values.data(), n, before, portable.data(), false);
        ASSERT_EQ(ListChanges(values.data(), n, before, vector.data(), true), found) << n << " " << changeEvery;
        ASSERT_TRUE(std::equal(portable.begin(), portable.begin() + static_cast<std::ptrdiff_t>(found), vector.begin()));
        std::size_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
          if (values[i] != (i == 0 ? before : values[i - 1])) {
            ASSERT_EQ(portable[k++], i);
          }
        }
        EXPECT_EQ(k, found);
      }
    }
  }
}

// The forms of the format 30 encoder this processor runs.
std::vector<ColorRleForm> Forms() {
  std::vector<ColorRleForm> forms{ColorRleForm::kListed};
  if (CompactedRleAvailable()) forms.push_back(ColorRleForm::kCompacted);
  return forms;
}

// Encodes values in calls of the given sizes (the last one repeated to the end) into a sink of
// capacity bytes with guard bytes behind it, checking the length after each call against the
// reference fed the same values; returns the bytes.
std::vector<BYTE> EncodeInCalls(ColorRleForm form, const std::vector<BYTE>& values,
                                const std::vector<std::size_t>& calls, std::size_t capacity) {
  ReferenceRle30 reference{{}, capacity};
  std::vector<BYTE> buffer(capacity + 16, 0xEE);
  OutputSink out{buffer.data(), capacity, 0};
  RleState rle{};
  rle.last = 1;
  std::size_t at = 0;
  for (std::size_t c = 0; at < values.size(); ++c) {
    const std::size_t n = std::min(values.size() - at, calls[std::min(c, calls.size() - 1)]);
    ColorRleAppend(rle, out, values.data() + at, n, form);
    for (std::size_t i = at; i < at + n; ++i) reference.Value(values[i]);
    at += n;
    EXPECT_EQ(out.length, reference.out.size()) << "after " << at;
    if (out.length != reference.out.size()) return {};
  }
  ColorRleEnd(rle, out);
  reference.End();
  for (std::size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << "written past the sink";
  std::vector<BYTE> bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(out.length));
  EXPECT_EQ(bytes, reference.out);
  return bytes;
}

// Sixteen values are sent at a time: stretches of every length around that, around the longest carried
// in that can be (112) and around 127, each starting at every place within sixteen, between values that
// all differ, in one call, in lines, in calls of up to seventeen values and into sinks around exact.
TEST(ColorRle, EveryFormEqualsTheStepByStepEncoderAtSixteenValueEdges) {
  const int lengths[] = {1,   2,   3,   14,  15,  16,  17,  18,  31,  32,  33, 110,
                         111, 112, 113, 114, 126, 127, 128, 129, 143, 254, 255};
  std::vector<BYTE> values;
  BYTE alternate = 0;
  for (const int length : lengths)
    for (int place = 0; place < 17; ++place) {
      // place values that all differ, then the stretch, of a value none of them has
      for (int k = 0; k < place; ++k) values.push_back(alternate++ % 30);
      values.insert(values.end(), length, 31);
    }
  for (const ColorRleForm form : Forms()) {
    SCOPED_TRACE(static_cast<int>(form));
    const std::vector<BYTE> whole = EncodeInCalls(form, values, {values.size()}, kOutputBufferSize);
    EXPECT_EQ(Read30(whole), values);
    EncodeInCalls(form, values, {static_cast<std::size_t>(kLineDots)}, kOutputBufferSize);
    for (std::size_t call = 1; call <= 17; ++call) EncodeInCalls(form, values, {call}, kOutputBufferSize);
    EncodeInCalls(form, values, {0, 5, 16, 0, 127, 3, 33}, kOutputBufferSize);
    for (std::size_t spare = 0; spare <= 24; ++spare)
      EncodeInCalls(form, values, {values.size()}, whole.size() + spare);
    EncodeInCalls(form, values, {kLineDots}, whole.size() / 2);
  }
}

// Values that change at every place, which send a byte for every value, in calls of a line and into
// sinks around the size they take; and two values that take turns in pairs.
TEST(ColorRle, EveryFormEqualsTheStepByStepEncoderOnAlternatingValues) {
  std::vector<BYTE> everyPlace(5000), pairs(5000);
  for (std::size_t i = 0; i < everyPlace.size(); ++i) {
    everyPlace[i] = static_cast<BYTE>(i % 2 ? 3 : 30);
    pairs[i] = static_cast<BYTE>(i / 2 % 2);
  }
  for (const ColorRleForm form : Forms()) {
    EXPECT_EQ(EncodeInCalls(form, everyPlace, {kLineDots}, kOutputBufferSize), everyPlace);
    // The most a call sends: a stretch carried in, then a group for every value.
    std::vector<BYTE> carried{7, 7};
    carried.insert(carried.end(), everyPlace.begin(), everyPlace.end());
    for (std::size_t capacity = carried.size() - 2; capacity <= carried.size() + 20; ++capacity)
      EncodeInCalls(form, carried, {2, everyPlace.size()}, capacity);
    EXPECT_EQ(Read30(EncodeInCalls(form, pairs, {kLineDots}, kOutputBufferSize)), pairs);
  }
}

// Stretches of every length that matters (one, two, 126 to 128, 254, long ones across calls), cut
// into calls at random places, into sinks that have room, that fill up exactly, and that are short.
TEST(ColorRle, EqualsTheStepByStepEncoderAcrossCalls) {
  std::mt19937 rng(11);
  const int lengths[] = {1, 1, 1, 2, 3, 125, 126, 127, 128, 129, 253, 254, 255, 1000};
  for (int round = 0; round < 6; ++round) {
    std::vector<BYTE> values;
    while (values.size() < 60000) {
      const int n = round == 0 ? 1 : round == 1 ? 1 + static_cast<int>(rng() % 3) : lengths[rng() % 14];
      values.insert(values.end(), n, static_cast<BYTE>(rng() % (round == 5 ? 2 : 32)));
    }
    ReferenceRle30 whole{{}, ~std::size_t{0}};
    for (BYTE v : values) whole.Value(v);
    whole.End();
    for (const ColorRleForm form : Forms())
      for (const std::size_t capacity : {kOutputBufferSize, whole.out.size(), whole.out.size() / 2, std::size_t{5}}) {
        std::vector<std::size_t> calls;
        for (std::size_t sum = 0; sum < values.size(); sum += calls.back()) calls.push_back(rng() % 700);
        SCOPED_TRACE("round " + std::to_string(round));
        EncodeInCalls(form, values, calls, capacity);
      }
  }
}

}  // namespace
