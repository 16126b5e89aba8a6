// The 15-bit pseudo-random source of the colour dither, with the C runtime's rand contract:
// x = x * 214013 + 2531011, value (x >> 16) & 0x7FFF, starting from 1, never seeded by the driver.
#pragma once

#include <cstdint>

namespace render {

// States are worked out a batch ahead (several interleaved chains are much faster than one long
// dependency); values are still taken strictly in sequence.
struct RandomStream {
  static constexpr int kBatch = 8192;
  std::uint32_t states[kBatch];  // the state after each draw of the batch
  std::uint8_t mod17[kBatch];    // its value modulo 17, which the dither compares
  int pos = 0;
  int count = 0;
  std::uint32_t base = 1;  // the state before the batch
};
inline RandomStream gRandom;

void RefillRandom();

// Next value 0..32767. Process-wide; callers hold the image lock.
inline int NextRandom15() {
  if (gRandom.pos == gRandom.count) RefillRandom();
  return static_cast<int>((gRandom.states[gRandom.pos++] >> 16) & 0x7FFF);
}

// Draws for a loop: the position stays in a register and a draw may be skipped without a branch.
class RandomCursor {
 public:
  RandomCursor() : pos_(gRandom.pos), count_(gRandom.count) {}
  ~RandomCursor() { gRandom.pos = pos_; }
  RandomCursor(const RandomCursor&) = delete;
  RandomCursor& operator=(const RandomCursor&) = delete;
  // The value a draw would give now; Advance(1) takes it, Advance(0) leaves it for the next draw.
  int Peek() {
    if (pos_ == count_) {
      gRandom.pos = pos_;
      RefillRandom();
      pos_ = 0;
      count_ = gRandom.count;
    }
    return static_cast<int>((gRandom.states[pos_] >> 16) & 0x7FFF);
  }
  // Makes sure the next n draws are worked out, so a loop of at most n draws needs no checks.
  void Reserve(int n) {
    if (count_ - pos_ >= n) return;
    gRandom.pos = pos_;
    RefillRandom();
    pos_ = 0;
    count_ = gRandom.count;
  }
  // The values modulo 17 from the current draw on (valid for what Reserve() promised).
  const std::uint8_t* Mod17() const { return gRandom.mod17 + pos_; }
  void Advance(int taken) { pos_ += taken; }

 private:
  int pos_;
  int count_;
};

// The arithmetic of a batch, in vector registers (SSE2) or portably; both give the same values, and the
// tests compare them. Without SSE2 the vector form is the portable one.
// states[i] = the state eight draws before it, advanced eight draws, for i in [from, to); from >= 8.
void AdvanceEightBack(std::uint32_t* states, int from, int to, bool vector);
// mod17[i] = the 15-bit value of states[i] modulo 17, for i in [from, to).
void ValuesMod17(const std::uint32_t* states, std::uint8_t* mod17, int from, int to, bool vector);
// The same with 32 values a step (AVX2) where the processor has it; where it has not, false and nothing
// done.
bool ValuesMod17Wide(const std::uint32_t* states, std::uint8_t* mod17, int from, int to);
// Both of them at once, 32 states and their values a step (AVX2), where the processor has it, and 64 a
// step (AVX-512) where it has that too and widest is set; where it has not AVX2, false and nothing done.
bool FillBatchWide(std::uint32_t* states, std::uint8_t* mod17, int from, int to, bool widest = true);
#if defined(__SSE2__)
inline constexpr bool kVectorRandom = true;
#else
inline constexpr bool kVectorRandom = false;
#endif

// The generator state as if each value had been drawn on its own; tests read and restore it to
// make runs reproducible within one process.
std::uint32_t RandomState();
void SetRandomState(std::uint32_t state);

}  // namespace render
