// Figures of the rendering core on one card side, each beside a plain memory pass over the same bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/card_settings.h"
#include "render/color_preparation.h"
#include "render/column_gather.h"
#include "render/document_sequence.h"
#include "render/image_encoders.h"
#include "render/mono_conversion.h"
#include "render/panel_output.h"
#include "render/pdev_lifecycle.h"
#include "render/platform_seams.h"
#include "render/varnish_bitmap.h"

namespace {

using namespace render;

constexpr int kW = 1024, kH = 640;

BOOL DiscardWrite(HANDLE, LPVOID, DWORD count, LPDWORD written) {
  *written = count;
  return TRUE;
}
RibbonInfo Ymcko() { return {2, "Tessel 5600"}; }

// A photo-like side: smooth gradients with fine detail and a few pure black strokes.
std::vector<BYTE> PictureBytes(int w, int h) {
  std::vector<BYTE> bytes(static_cast<std::size_t>(w) * 3 * h);
  unsigned noise = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      noise = noise * 1103515245u + 12345u;
      BYTE* p = &bytes[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<BYTE>((x / 4 + (noise >> 28)) & 0xFF);
      p[1] = static_cast<BYTE>((y / 3 + x / 8) & 0xFF);
      p[2] = static_cast<BYTE>(255 - (y / 3));
      if ((x / 16) % 9 == 0 && y > 100 && y < 200) p[0] = p[1] = p[2] = 0;
    }
  return bytes;
}

struct Card {
  // A landscape side of kW x kH, or a portrait one of kH x kW.
  explicit Card(bool portrait = false)
      : w(portrait ? kH : kW),
        h(portrait ? kW : kH),
        color(PictureBytes(w, h)),
        original(color),
        black(static_cast<std::size_t>(w) / 8 * h, 0xFF) {
    PlatformSeams& s = Seams();
    s.writePrinter = DiscardWrite;
    s.readRibbon = Ymcko;
    pdev = CreatePdev();
    pdev->devmode.dmOrientation = portrait ? 1 : 2;
    pdev->devmode.dmCopies = 1;
    pdev->settings.blackPanel = card::kBlackPanelTextOnly;
    pdev->outputBuffer = static_cast<BYTE*>(std::calloc(1, kOutputBufferSize));
    canvas = {color.data(), w * 3, black.data(), w / 8, w, h};
  }
  ~Card() { DestroyPdev(pdev); }
  void Restore() { std::memcpy(color.data(), original.data(), color.size()); }
  int w, h;
  std::vector<BYTE> color, original, black;
  CardPdev* pdev;
  Canvas canvas{};
};

void MemoryPass(benchmark::State& state, std::size_t bytes) {
  std::vector<BYTE> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_MemoryPass_ColorSide(benchmark::State& state) { MemoryPass(state, static_cast<std::size_t>(kW) * 3 * kH); }
BENCHMARK(BM_MemoryPass_ColorSide)->Unit(benchmark::kMillisecond);

// Preparation and the three format 30 panels of one side.
void BM_ColorSetOneSide(benchmark::State& state) {
  Card card;
  std::vector<BYTE> scratch(kRleScratchSize);
  for (auto _ : state) {
    state.PauseTiming();
    card.Restore();
    state.ResumeTiming();
    SideContext side{*card.pdev, &card.canvas, scratch.data(), true, false};
    OutputColorSet(side);
    benchmark::DoNotOptimize(card.pdev->outputLength);
  }
}
BENCHMARK(BM_ColorSetOneSide)->Unit(benchmark::kMillisecond);

// The preparation alone (correction, sharpening with dither, border).
void BM_PrepareColorSide(benchmark::State& state) {
  Card card;
  for (auto _ : state) {
    state.PauseTiming();
    card.Restore();
    state.ResumeTiming();
    PrepareColorSide(ColorOf(card.canvas), {});
    benchmark::DoNotOptimize(card.color.data());
  }
}
BENCHMARK(BM_PrepareColorSide)->Unit(benchmark::kMillisecond);

// The preparation in each form of the sharpening: portable (0), vector (1), vector with the byte shuffle
// (2), 32 bytes a step (3) and 64 with the expanding load (4), where the processor runs them.
void BM_PrepareColorSideForms(benchmark::State& state) {
  const auto form = static_cast<SharpenForm>(state.range(0));
  if (!SharpenFormAvailable(form)) {
    state.SkipWithError("not on this processor");
    return;
  }
  Card card;
  for (auto _ : state) {
    state.PauseTiming();
    card.Restore();
    state.ResumeTiming();
    PrepareColorSide(ColorOf(card.canvas), {}, form);
    benchmark::DoNotOptimize(card.color.data());
  }
}
BENCHMARK(BM_PrepareColorSideForms)->ArgName("form")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The same with a colour correction on every channel, which adds the curve pass.
void BM_PrepareColorSideCorrected(benchmark::State& state) {
  Card card;
  const card::ColorCorrection correction{0, -20, 15, 30, 0, 20, -10, 25};  // black untouched
  for (auto _ : state) {
    state.PauseTiming();
    card.Restore();
    state.ResumeTiming();
    PrepareColorSide(ColorOf(card.canvas), correction);
    benchmark::DoNotOptimize(card.color.data());
  }
}
BENCHMARK(BM_PrepareColorSideCorrected)->Unit(benchmark::kMillisecond);

// The landscape lines of the three dye panels of a prepared side, gathered a group of columns at a time,
// portable (0) and in vector registers (1).
void BM_GatherDyePanels(benchmark::State& state) {
  Card card;
  PrepareColorSide(ColorOf(card.canvas), {});
  const bool vector = state.range(0) != 0;
  std::vector<BYTE> lines(static_cast<std::size_t>(kColumnGroup) * kLineDots);
  BYTE(*group)[kLineDots] = reinterpret_cast<BYTE(*)[kLineDots]>(lines.data());
  for (auto _ : state) {
    for (int channel = 0; channel < 3; ++channel)
      for (int x = 0; x < kW; x += kColumnGroup) {
        GatherDyeColumns(card.color.data() + x * 3, kW * 3, 3, channel, group, vector);
        benchmark::DoNotOptimize(lines.data());
      }
  }
}
BENCHMARK(BM_GatherDyePanels)->ArgName("vector")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_MemoryPass_BlackSide(benchmark::State& state) { MemoryPass(state, static_cast<std::size_t>(kW) * 3 * kH); }
BENCHMARK(BM_MemoryPass_BlackSide)->Unit(benchmark::kMillisecond);

// Each monochrome method over one whole side (barcode includes the thinning).
void BM_BlackConversion(benchmark::State& state) {
  Card card;
  const WORD method = static_cast<WORD>(state.range(0));
  const card::ColorCorrection settings{};
  for (auto _ : state) {
    state.PauseTiming();
    card.Restore();
    state.ResumeTiming();
    ConvertToMono(PlaneOf(card.canvas), BlackOf(card.canvas), method, settings);
    if (method == card::kMonoBarcode) ThinBarcode(BlackOf(card.canvas), true);
    benchmark::DoNotOptimize(card.black.data());
  }
}
BENCHMARK(BM_BlackConversion)->ArgName("method")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The diffusion in its two forms, portable and vector (SSE2), beside the memory pass above.
void BM_DiffusionForms(benchmark::State& state) {
  Card card;
  const bool vector = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    card.Restore();
    state.ResumeTiming();
    ConvertToMono(PlaneOf(card.canvas), BlackOf(card.canvas), card::kMonoDiffusion, {}, vector);
    benchmark::DoNotOptimize(card.black.data());
  }
}
BENCHMARK(BM_DiffusionForms)->ArgName("vector")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The whole DrvSendPage of a one-sided YMCKO side: colour set, black panel, overlay.
void SendPageYmcko(benchmark::State& state, bool portrait) {
  Card card(portrait);
  StartDocument(*card.pdev);
  for (auto _ : state) {
    state.PauseTiming();
    StartPage(*card.pdev, &card.canvas);
    card.Restore();
    for (int y = 300; y < 340; ++y) card.black[static_cast<std::size_t>(y) * (card.w / 8) + 20] = 0;  // black text
    state.ResumeTiming();
    SendPage(*card.pdev, &card.canvas);
  }
  EndDocument(*card.pdev);
}
void BM_SendPageYmcko(benchmark::State& state) { SendPageYmcko(state, false); }
BENCHMARK(BM_SendPageYmcko)->Unit(benchmark::kMillisecond);
void BM_SendPageYmckoPortrait(benchmark::State& state) { SendPageYmcko(state, true); }
BENCHMARK(BM_SendPageYmckoPortrait)->Unit(benchmark::kMillisecond);

// Encoders over the values of a prepared panel, in scan order.
std::vector<BYTE> PanelValues() {
  Card card;
  PrepareColorSide(ColorOf(card.canvas), {});
  std::vector<BYTE> values(static_cast<std::size_t>(kW) * kH);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<BYTE>(31 - (card.color[i * 3] >> 3));
  return values;
}

void BM_MemoryPass_Panel(benchmark::State& state) { MemoryPass(state, static_cast<std::size_t>(kW) * kH); }
BENCHMARK(BM_MemoryPass_Panel)->Unit(benchmark::kMicrosecond);

// A panel in one call, in the form given or the best one there is.
void EncodeColorRle30(benchmark::State& state, const ColorRleForm* form) {
  const std::vector<BYTE> values = PanelValues();
  std::vector<BYTE> buffer(kOutputBufferSize);
  for (auto _ : state) {
    RleState rle{};
    OutputSink out{buffer.data(), buffer.size(), 0};
    if (form)
      ColorRleAppend(rle, out, values.data(), values.size(), *form);
    else
      ColorRleAppend(rle, out, values.data(), values.size());
    ColorRleEnd(rle, out);
    benchmark::DoNotOptimize(out.length);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * values.size());
}
void BM_EncodeColorRle30(benchmark::State& state) { EncodeColorRle30(state, nullptr); }
BENCHMARK(BM_EncodeColorRle30)->Unit(benchmark::kMicrosecond);

// Format 30 in its two forms: listed (0) and compacted (1, where the processor has SSSE3).
void BM_ColorRleForms(benchmark::State& state) {
  const ColorRleForm form = state.range(0) != 0 ? ColorRleForm::kCompacted : ColorRleForm::kListed;
  if (form == ColorRleForm::kCompacted && !CompactedRleAvailable()) {
    state.SkipWithError("no SSSE3");
    return;
  }
  EncodeColorRle30(state, &form);
}
BENCHMARK(BM_ColorRleForms)->ArgName("compacted")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_EncodeColorPacked32(benchmark::State& state) {
  const std::vector<BYTE> values = PanelValues();
  std::vector<BYTE> buffer(kOutputBufferSize);
  for (auto _ : state) {
    OutputSink out{buffer.data(), buffer.size(), 0};
    for (int line = 0; line < kImageLines; ++line) ColorPackedLine(out, values.data() + line * kLineDots);
    benchmark::DoNotOptimize(out.length);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * values.size());
}
BENCHMARK(BM_EncodeColorPacked32)->Unit(benchmark::kMicrosecond);

std::vector<BYTE> MonoBytes() {
  Card card;
  ConvertToMono(PlaneOf(card.canvas), BlackOf(card.canvas), card::kMonoDiffusion, {});
  return card.black;
}

void BM_MemoryPass_MonoImage(benchmark::State& state) { MemoryPass(state, static_cast<std::size_t>(kW) / 8 * kH); }
BENCHMARK(BM_MemoryPass_MonoImage)->Unit(benchmark::kMicrosecond);

void EncodeMono(benchmark::State& state, bool rle12) {
  const std::vector<BYTE> bytes = MonoBytes();
  std::vector<BYTE> buffer(kOutputBufferSize), scratch(kRleScratchSize);
  for (auto _ : state) {
    RleState rle{};
    OutputSink out{buffer.data(), buffer.size(), 0};
    EncodeMonoBytes(rle, scratch.data(), out, rle12, bytes.data(), bytes.size());
    FlushMono(rle, scratch.data(), out, rle12);
    benchmark::DoNotOptimize(out.length);
  }
  // One value is one image byte (eight dots) fed to the encoder.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
void BM_EncodeMonoRle12(benchmark::State& state) { EncodeMono(state, true); }
void BM_EncodeMonoRaw10(benchmark::State& state) { EncodeMono(state, false); }
BENCHMARK(BM_EncodeMonoRle12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeMonoRaw10)->Unit(benchmark::kMicrosecond);

// A varnish picture of the largest file size read, as one row of dots: the scaling costs the card's dots and
// one pass over the file, not the file once per card row.
void BM_ScaleWideOneRowVarnish(benchmark::State& state) {
  std::vector<BYTE> bits(kMaxBitmapFileBytes - 62, 0xFF);
  bits.back() = 0xFE;
  const OneBitPicture picture{bits.data(), bits.size(), static_cast<int>(bits.size() * 8), 1, false};
  for (auto _ : state) benchmark::DoNotOptimize(ScaleToCard(picture));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bits.size()));
}
BENCHMARK(BM_ScaleWideOneRowVarnish)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
