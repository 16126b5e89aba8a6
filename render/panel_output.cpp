#include "render/panel_output.h"

#include <array>
#include <string>

#include "common/printer_commands.h"
#include "render/color_separation.h"
#include "render/image_encoders.h"
#include "render/panel_plan.h"
#include "render/platform_seams.h"
#include "render/scan_order.h"
#include "render/stream_writer.h"

namespace render {
namespace {

bool Landscape(const CardPdev& pdev) { return !IsPortrait(pdev.devmode); }

RleState LoadRle(const CardPdev& p) { return {p.rleLast, p.rleCount, p.rleState, p.rlePos, p.rleMark}; }
void StoreRle(CardPdev& p, const RleState& r) {
  p.rleLast = r.last;
  p.rleCount = r.count;
  p.rleState = r.state;
  p.rlePos = r.pos;
  p.rleMark = r.mark;
}

OutputSink SinkOf(const CardPdev& p) {
  return {p.outputBuffer, p.outputBuffer ? kOutputBufferSize : 0, static_cast<std::size_t>(p.outputLength)};
}

// Resets the encoder and the output for a new image.
void ResetEncoder(CardPdev& p) {
  p.rleState = 0;
  p.rlePos = 0;
  p.outputLength = 0;
}

enum class DyePanel { kYellow, kMagenta, kCyan, kDyeBlack };

// Lines are gathered a group at a time: in landscape a line is a surface column, and reading a group
// of neighbouring columns together touches every row of the surface once instead of once per line.
inline constexpr int kLineGroup = 16;

void EncodeDyePanel(SideContext& side, DyePanel panel, long format) {
  CardPdev& p = side.pdev;
  const Canvas& c = *side.canvas;
  ResetEncoder(p);
  RleState rle = LoadRle(p);
  OutputSink out = SinkOf(p);
  // After the preparation a channel byte alone gives the yellow, magenta or cyan value.
  std::array<BYTE, 256> table{};
  const int channel = panel == DyePanel::kYellow ? 0 : panel == DyePanel::kMagenta ? 1 : 2;
  for (int b = 0; b < 256; ++b) table[b] = static_cast<BYTE>(31 - (b >> 3));
  BYTE lines[kLineGroup][kLineDots];
  const bool landscape = Landscape(p);
  for (int first = 0; first < kImageLines; first += kLineGroup) {
    const BYTE* starts[kLineGroup];
    std::ptrdiff_t step = 0;
    for (int j = 0; j < kLineGroup; ++j) {
      const LineWalk walk = ColorLineWalk(c.colorDelta, landscape, side.rotated, format, first + j);
      starts[j] = c.colorBits + walk.base;
      step = walk.step;
    }
    for (int d = 0; d < kLineDots; ++d) {
      const std::ptrdiff_t at = d * step;
      if (panel == DyePanel::kDyeBlack) {
        for (int j = 0; j < kLineGroup; ++j) lines[j][d] = static_cast<BYTE>(DyeBlackValue(starts[j] + at));
      } else {
        for (int j = 0; j < kLineGroup; ++j) lines[j][d] = table[starts[j][at + channel]];
      }
    }
    for (int j = 0; j < kLineGroup; ++j) {
      if (format == kFormatColorPacked)
        ColorPackedLine(out, lines[j]);
      else
        ColorRleAppend(rle, out, lines[j], kLineDots);
    }
  }
  if (format == kFormatColorRle) ColorRleEnd(rle, out);
  AppendRaw(out, card::kCr);
  StoreRle(p, rle);
  p.outputLength = static_cast<LONG>(out.length);
}

long DyeFormat(const CardPdev& p) {
  return p.settings.uncompressedData ? kFormatColorPacked : kFormatColorRle;
}
long MonoFormat(const CardPdev& p) { return p.settings.uncompressedData ? kFormatMonoRaw : kFormatMonoRle; }

void WriteDyePanel(SideContext& side, DyePanel panel) {
  CardPdev& p = side.pdev;
  const long format = DyeFormat(p);
  std::string header;
  int number = 0;
  switch (panel) {
    case DyePanel::kYellow: header = card::cmd::YellowImageHeader(format); number = 0; break;
    case DyePanel::kMagenta: header = card::cmd::MagentaImageHeader(format); number = 1; break;
    case DyePanel::kCyan: header = card::cmd::CyanImageHeader(format); number = 2; break;
    case DyePanel::kDyeBlack: header = card::cmd::DyeBlackImageHeader(format); number = 3; break;
  }
  WriteDirect(p, header);
  {
    ImageLockScope lock;
    EncodeDyePanel(side, panel, format);
  }
  WriteOutputBuffer(p);
  WriteRecorded(p, card::cmd::PrintDyePanel(number));
}

void PrepareSide(SideContext& side) {
  ImageLockScope lock;
  PrepareColorSide(ColorOf(*side.canvas), side.pdev.settings.colorCorrection);
}

bool AllWhite(const MonoSide& black) {
  const int rowBytes = black.width / 8;
  for (int y = 0; y < black.height; ++y) {
    const BYTE* row = black.bits + static_cast<std::ptrdiff_t>(y) * black.delta;
    for (int i = 0; i < rowBytes; ++i)
      if (row[i] != 0xFF) return false;
  }
  return true;
}

void EncodeBlack(SideContext& side, long format) {
  CardPdev& p = side.pdev;
  const MonoSide black = BlackOf(*side.canvas);
  ResetEncoder(p);
  RleState rle = LoadRle(p);
  OutputSink out = SinkOf(p);
  const bool rle12 = format == kFormatMonoRle;
  const bool landscape = Landscape(p);
  BYTE line[kMonoLineBytes];
  for (int k = 0; k < kImageLines; ++k) {
    MonoLine(black, landscape, side.rotated, k, line);
    EncodeMonoBytes(rle, side.scratch, out, rle12, line, kMonoLineBytes);
  }
  FlushMono(rle, side.scratch, out, rle12);
  AppendRaw(out, card::kCr);
  StoreRle(p, rle);
  p.outputLength = static_cast<LONG>(out.length);
}

}  // namespace

void OutputColorSet(SideContext& side) {
  if (!side.canvas) return;
  PrepareSide(side);
  WriteDyePanel(side, DyePanel::kYellow);
  WriteDyePanel(side, DyePanel::kMagenta);
  WriteDyePanel(side, DyePanel::kCyan);
}

void OutputDyeBlack(SideContext& side) {
  if (!side.canvas) return;
  PrepareSide(side);
  WriteDyePanel(side, DyePanel::kDyeBlack);
}

bool OutputBlack(SideContext& side) {
  CardPdev& p = side.pdev;
  WriteSlot(p, 1, true);
  if (!side.canvas) return false;
  const card::CardSettings& s = p.settings;
  const MonoSide black = BlackOf(*side.canvas);
  {
    ImageLockScope lock;
    if (WholeSideToBlack(s.ribbonType, TwoSided(p), s.panelPlan, side.front))
      ConvertToMono(PlaneOf(*side.canvas), black, s.monoConversion, s.colorCorrection);
    if ((s.monoConversion & 3) == card::kMonoBarcode) ThinBarcode(black, !IsPortrait(p.devmode));
    if (AllWhite(black)) return false;
  }
  const long format = MonoFormat(p);
  WriteDirect(p, card::cmd::BlackImageHeader(format));
  {
    ImageLockScope lock;
    EncodeBlack(side, format);
  }
  WriteOutputBuffer(p);
  WriteSlot(p, 2, true);
  return true;
}

}  // namespace render
