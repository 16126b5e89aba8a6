#include "common/mono_rle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace card;

// Both forms of the run scan, for counts of whole vectors, words and tails, with the first different
// byte at every place or nowhere. The bytes past count equal the value, so a scan that read on would
// count them; a buffer of exactly count bytes shows a read past it under the address sanitizer.
TEST(LeadingSame, VectorAndPortableStopAtTheFirstDifferentByteAndAtCount) {
  for (std::size_t count : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 126, 127}) {
    for (std::size_t different = 0; different <= count; ++different) {
      for (const BYTE value : {BYTE{0xFF}, BYTE{0x00}, BYTE{0x5B}}) {
        std::vector<BYTE> guarded(count + 16, value);
        if (different < count) guarded[different] = static_cast<BYTE>(value ^ (1u << (different % 8)));
        const std::vector<BYTE> exact(guarded.begin(), guarded.begin() + static_cast<std::ptrdiff_t>(count));
        for (const bool vector : {false, true}) {
          EXPECT_EQ(LeadingSame(guarded.data(), count, value, vector), different)
              << count << " " << different << " " << int(value) << " vector " << vector;
          EXPECT_EQ(LeadingSame(exact.data(), count, value, vector), different);
        }
      }
    }
  }
}

// The format 12 groups as they are described, one byte at a time: a run of two to 127 equal bytes, or
// a literal group of one to 31 bytes; '[' is doubled on the wire.
struct ReferenceRle12 {
  std::vector<BYTE> groups, literal;
  int state = 0;  // 0 nothing held, 1 one byte pending (after the open literal), 2 a run of it
  BYTE pending = 0;
  int run = 0;
  void CloseLiteral() {
    if (literal.empty()) return;
    groups.push_back(static_cast<BYTE>(literal.size()));
    groups.insert(groups.end(), literal.begin(), literal.end());
    literal.clear();
  }
  void Byte(BYTE v) {
    if (state == 0) {
      pending = v, state = 1;
    } else if (state == 1) {
      if (v == pending) {
        CloseLiteral();
        run = 2, state = 2;
      } else {
        literal.push_back(pending);
        pending = v;
        if (literal.size() + 1 == kRleMaxLiteral) {
          literal.push_back(pending);
          CloseLiteral();
          state = 0;
        }
      }
    } else if (v == pending) {
      if (++run == kRleMaxRun) groups.insert(groups.end(), {BYTE{0x80 + kRleMaxRun}, pending}), state = 0;
    } else {
      groups.insert(groups.end(), {static_cast<BYTE>(0x80 + run), pending});
      pending = v, state = 1;
    }
  }
  std::vector<BYTE> End() {
    if (state == 1) literal.push_back(pending);
    CloseLiteral();
    if (state == 2) groups.insert(groups.end(), {static_cast<BYTE>(0x80 + run), pending});
    state = 0;
    std::vector<BYTE> wire;
    for (BYTE b : groups) {
      wire.push_back(b);
      if (b == kDoubledByte) wire.push_back(b);
    }
    return wire;
  }
};

// Stretches of every length that matters (one, two, 30 to 32, 125 to 128, 253 to 255, long ones), of
// white, black, '[' and mixed bytes, cut into calls at random places and fed byte by byte: long enough
// that the groups are moved out of the scratch many times.
TEST(MonoRle, EqualsTheGroupsAsDescribedAcrossCalls) {
  std::mt19937 rng(12);
  const int lengths[] = {1, 1, 1, 2, 3, 30, 31, 32, 125, 126, 127, 128, 253, 254, 255, 2000};
  const BYTE values[] = {0xFF, 0x00, kDoubledByte, 0x7E};
  for (int round = 0; round < 4; ++round) {
    std::vector<BYTE> image;
    while (image.size() < 90000) {
      const int n = round == 0 ? 1 + static_cast<int>(rng() % 2) : lengths[rng() % 16];
      const BYTE v = round == 3 ? static_cast<BYTE>(rng()) : values[rng() % 4];
      image.insert(image.end(), static_cast<std::size_t>(n), v);
    }
    ReferenceRle12 reference;
    for (BYTE b : image) reference.Byte(b);
    const std::vector<BYTE> expected = reference.End();
    for (const bool byByte : {false, true}) {
      std::vector<BYTE> buffer(2 * image.size() + 16), scratch(kRleScratchSize);
      OutputSink out{buffer.data(), buffer.size(), 0};
      RleState rle{};
      for (std::size_t at = 0; at < image.size();) {
        const std::size_t n = byByte ? 1 : std::min<std::size_t>(image.size() - at, rng() % 300);
        if (n == 1)
          EncodeMonoByte(rle, scratch.data(), out, true, image[at]);
        else
          EncodeMonoBytes(rle, scratch.data(), out, true, image.data() + at, n);
        at += n;
      }
      FlushMono(rle, scratch.data(), out, true);
      ASSERT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(out.length)), expected)
          << "round " << round << " byte by byte " << byByte;
    }
  }
}

}  // namespace
