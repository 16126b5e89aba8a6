// The engine's drawing over a whole card side (1024 x 640), beside a plain memory pass over the
// same bytes, so the ratio can be read from one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/engine.h"
#include "win/ddi.h"

namespace {

// Times single engine calls on surfaces that are created and locked before the timed loop, so
// allocation and the 0xFF fill stay out of the figures. Card owns a surface of the full side and
// releases it when the benchmark returns; the stretch source is smaller and is released by hand.
// Each drawing pass works over the result of the pass before. The text and ellipse benchmarks set
// no byte rate, so they are read by time per pass.
constexpr LONG kWidth = 1024;
constexpr LONG kHeight = 640;

struct Card {
  explicit Card(ULONG format) {
    h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{kWidth, kHeight}, 0, format, BMF_TOPDOWN, nullptr));
    so = EngLockSurface(h);
    // Writes every byte before timing, which also brings the pages into memory, so the first pass
    // does not pay for that.
    std::memset(so->pvBits, 0xFF, so->cjBits);
  }
  ~Card() {
    EngUnlockSurface(so);
    EngDeleteSurface(h);
  }
  HSURF h;
  SURFOBJ* so;
};

void MemoryPass(benchmark::State& state) {
  // 1024 * 640 * 3 = 1,966,080 bytes, the same as a 24-bit side: its 3072-byte rows are already
  // multiples of four and need no padding.
  std::vector<unsigned char> bytes(static_cast<size_t>(kWidth) * kHeight * 3);
  unsigned char value = 0;
  for (auto _ : state) {
    std::memset(bytes.data(), value++, bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(MemoryPass);

void PaintSide(benchmark::State& state) {
  Card card(static_cast<ULONG>(state.range(0)));
  BRUSHOBJ black{0, nullptr, 0};
  for (auto _ : state) benchmark::DoNotOptimize(EngPaint(card.so, nullptr, &black, nullptr, 0x0D0D));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(card.so->cjBits));
}
BENCHMARK(PaintSide)->Arg(BMF_24BPP)->Arg(BMF_1BPP);

void CopySide(benchmark::State& state) {
  Card from(BMF_24BPP), to(static_cast<ULONG>(state.range(0)));
  RECTL dest{0, 0, kWidth, kHeight};
  POINTL at{0, 0};
  for (auto _ : state) benchmark::DoNotOptimize(EngCopyBits(to.so, from.so, nullptr, nullptr, &dest, &at));
  // Counts source bytes for both targets, so the 1-bit case is not rated on its own 81,920 bytes
  // (1024 / 8 * 640).
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.so->cjBits));
}
BENCHMARK(CopySide)->Arg(BMF_24BPP)->Arg(BMF_1BPP);

void StretchPictureOntoSide(benchmark::State& state) {
  Card to(BMF_24BPP);
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{512, 320}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ* from = EngLockSurface(h);
  RECTL dest{0, 0, kWidth, kHeight}, src{0, 0, 512, 320};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EngStretchBlt(to.so, from, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr, COLORONCOLOR));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(to.so->cjBits));
  EngUnlockSurface(from);
  EngDeleteSurface(h);
}
BENCHMARK(StretchPictureOntoSide);

void FillEllipseOverSide(benchmark::State& state) {
  Card card(BMF_24BPP);
  std::vector<POINTL> points;
  for (int i = 0; i < 64; ++i) {
    // Goes once round in 64 points: i = 0 gives (1012, 320) and i = 32 gives (12, 320), so the
    // outline stays inside the side.
    double a = i * 6.283185307 / 64;
    points.push_back(POINTL{static_cast<LONG>(512 + 500 * __builtin_cos(a)), static_cast<LONG>(320 + 310 * __builtin_sin(a))});
  }
  PATHOBJ* path = host::CreatePolygonPath(points.data(), static_cast<ULONG>(points.size()), true);
  BRUSHOBJ red{0x0000FF, nullptr, 0};
  for (auto _ : state) benchmark::DoNotOptimize(EngFillPath(card.so, path, nullptr, &red, nullptr, 0x0D0D, 0));
  host::DeletePathObject(path);
}
BENCHMARK(FillEllipseOverSide);

void TextLine(benchmark::State& state) {
  Card card(BMF_24BPP);
  LOGFONTW lf{};
  lf.lfHeight = -60;
  FONTOBJ* font = host::CreateFontObject(lf);
  const char16_t text[] = u"Quilo Tessel Card Printer 0123456789";
  // sizeof counts two bytes per char16_t and includes the terminator: 74 / 2 - 1 = 36 characters.
  STROBJ* run = host::CreateStringObject(font, text, sizeof(text) / 2 - 1, POINTL{10, 100}, false);
  BRUSHOBJ black{0, nullptr, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(EngTextOut(card.so, run, font, nullptr, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
  }
  host::DeleteStringObject(run);
  host::DeleteFontObject(font);
}
BENCHMARK(TextLine);

}  // namespace

BENCHMARK_MAIN();
