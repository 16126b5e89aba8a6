/*
 * Turns a finished side into printer image data, panel by panel. Each dye panel gathers its lines
 * from the 24-bit surface, encodes them into the card's output buffer, and is written as header,
 * buffer and print command; the black panel works from the one-bit surface and leaves its print
 * command to the caller. All panels share that one buffer and the encoder state in the card, so a
 * panel must be reset, encoded and written out before the next one starts. The colour side has to
 * be prepared before its dye values are read.
 */
#include "render/panel_output.h"

#include <string>

#include "common/printer_commands.h"
#include "render/color_separation.h"
#include "render/column_gather.h"
#include "render/image_encoders.h"
#include "render/panel_plan.h"
#include "render/platform_seams.h"
#include "render/row_gather.h"
#include "render/scan_order.h"
#include "render/stream_writer.h"

namespace render {
namespace {

bool Landscape(const CardPdev& pdev) { return !IsPortrait(pdev.devmode); }

// The encoders work on a local copy of the run state; StoreRle must put it back once the panel is
// done.
RleState LoadRle(const CardPdev& p) { return {p.rleLast, p.rleCount, p.rleState, p.rlePos, p.rleMark}; }
void StoreRle(CardPdev& p, const RleState& r) {
  p.rleLast = r.last;
  p.rleCount = r.count;
  p.rleState = r.state;
  p.rlePos = r.pos;
  p.rleMark = r.mark;
}

// Without a buffer the capacity is 0. Writing starts at the stored output length, so ResetEncoder
// has to come first or the new image would follow the old one.
OutputSink SinkOf(const CardPdev& p) {
  return {p.outputBuffer, p.outputBuffer ? kOutputBufferSize : 0, static_cast<std::size_t>(p.outputLength)};
}

// Resets the encoder and the output for a new image.
void ResetEncoder(CardPdev& p) {
  // Only the state, position and length are cleared; the last value, count and mark stay as the
  // previous panel left them.
  p.rleState = 0;
  p.rlePos = 0;
  p.outputLength = 0;
}

enum class DyePanel { kYellow, kMagenta, kCyan, kDyeBlack };

// A dye panel's lines come from one channel (0 blue, 1 green, 2 red) and take the gathering of that; the
// dye black panel's (channel -1) take `value` of every dot.
template <class Value>
void EncodeLines(SideContext& side, long format, int channel, Value value, RleState& rle, OutputSink& out) {
  const Canvas& c = *side.canvas;
  const bool landscape = Landscape(side.pdev);
  BYTE lines[kColumnGroup][kLineDots];
  // Lines are gathered a group at a time, so kImageLines has to be a multiple of kColumnGroup for
  // the last group to stay within the image.
  for (int group = 0; group < kImageLines; group += kColumnGroup) {
    const LineWalk first = ColorLineWalk(c.colorDelta, landscape, side.rotated, format, group);
    if (landscape) {
      // Lines next to each other are neighbouring columns, 3 bytes apart one way or the other.
      const LineWalk second = ColorLineWalk(c.colorDelta, landscape, side.rotated, format, group + 1);
      // The sign gives the reading direction. The value gathering below tests only for 3 and takes
      // everything else as -3, so adjacent lines must stay adjacent 24-bit columns.
      const int next = static_cast<int>(second.base - first.base);
      if (channel >= 0)
        GatherDyeColumns(c.colorBits + first.base, first.step, next, channel, lines);
      else if (next == 3)
        GatherColumns<3>(c.colorBits + first.base, first.step, value, lines);
      else
        GatherColumns<-3>(c.colorBits + first.base, first.step, value, lines);
    } else {
      // A portrait line is a row, already in one piece.
      for (int j = 0; j < kColumnGroup; ++j) {
        // Each row gets its own walk, since its base differs from line to line; walk.step then
        // leads from dot to dot within the row.
        const LineWalk walk = ColorLineWalk(c.colorDelta, landscape, side.rotated, format, group + j);
        const BYTE* dot = c.colorBits + walk.base;
        if (channel >= 0)
          GatherDyeRow(dot, static_cast<int>(walk.step), channel, lines[j]);
        else
          for (int d = 0; d < kLineDots; ++d, dot += walk.step) lines[j][d] = value(dot);
      }
    }
    // Format 30 runs on across lines, so the group's lines, one after the other, go in one call.
    if (format == kFormatColorPacked)
      for (int j = 0; j < kColumnGroup; ++j) ColorPackedLine(out, lines[j]);
    else
      ColorRleAppend(rle, out, reinterpret_cast<const BYTE*>(&lines), sizeof lines);
  }
}

void EncodeDyePanel(SideContext& side, DyePanel panel, long format) {
  CardPdev& p = side.pdev;
  // The reset comes before both loads: the local run state and the sink are copies, and would miss
  // a later change to the card.
  ResetEncoder(p);
  RleState rle = LoadRle(p);
  OutputSink out = SinkOf(p);
  // After the preparation a channel byte alone gives the yellow, magenta or cyan value.
  const auto dye = [&](int channel) {
    // The channel is passed twice: as a number it selects the dye gathering, while the lambda
    // serves the gathering by value, which runs only for channel -1.
    EncodeLines(side, format, channel, [channel](const BYTE* dot) { return static_cast<BYTE>(DyeValue(dot[channel])); },
                rle, out);
  };
  switch (panel) {
    case DyePanel::kYellow:
      dye(0);
      break;
    case DyePanel::kMagenta:
      dye(1);
      break;
    case DyePanel::kCyan:
      dye(2);
      break;
    case DyePanel::kDyeBlack:
      EncodeLines(side, format, -1, [](const BYTE* dot) { return static_cast<BYTE>(DyeBlackValue(dot)); }, rle, out);
      break;
  }
  // Only the run-length format can hold an open run after the last line. It must be closed before
  // the carriage return, which would otherwise land ahead of the run's data.
  if (format == kFormatColorRle) ColorRleEnd(rle, out);
  AppendRaw(out, card::kCr);
  StoreRle(p, rle);
  // WriteOutputBuffer is given only the card, so the length has to be back in it before the panel
  // is written.
  p.outputLength = static_cast<LONG>(out.length);
}

long DyeFormat(const CardPdev& p) {
  return p.settings.uncompressedData ? kFormatColorPacked : kFormatColorRle;
}
long MonoFormat(const CardPdev& p) { return p.settings.uncompressedData ? kFormatMonoRaw : kFormatMonoRle; }

// The header must name the same format the encoder uses, so both take it from one DyeFormat call.
// The header goes out directly, ahead of the buffer, and the print command follows the image.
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
    // The lock covers the encoding only and is released before the buffer is written.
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

// A set bit is white, so eight white dots make a byte of 0xFF, and the first byte with another
// value ends the search.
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
  BYTE lines[8][kMonoLineBytes];
  // Eight lines at a time suit landscape, where lines are columns and one surface byte holds eight
  // neighbouring columns. Portrait lines are fetched singly but encoded in the same groups.
  for (int k = 0; k < kImageLines; k += 8) {
    if (landscape) {
      MonoLandscapeLines8(black, side.rotated, k, lines);
    } else {
      for (int t = 0; t < 8; ++t) MonoLine(black, landscape, side.rotated, k + t, lines[t]);
    }
    for (int t = 0; t < 8; ++t) EncodeMonoBytes(rle, side.scratch, out, rle12, lines[t], kMonoLineBytes);
  }
  // Unlike the colour end, this runs for both formats; it has to follow the last line and precede
  // the carriage return.
  FlushMono(rle, side.scratch, out, rle12);
  AppendRaw(out, card::kCr);
  StoreRle(p, rle);
  p.outputLength = static_cast<LONG>(out.length);
}

}  // namespace

void OutputColorSet(SideContext& side) {
  if (!side.canvas) return;
  // One preparation serves all three panels, as each then reads a different channel of the same
  // surface.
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

// Returns false for a missing canvas or a white panel. In both cases slot 1 has already been
// written, but no header, image or slot 2; the caller picks the closing command from the result.
bool OutputBlack(SideContext& side) {
  CardPdev& p = side.pdev;
  WriteSlot(p, 1, true);
  if (!side.canvas) return false;
  const card::CardSettings& s = p.settings;
  const MonoSide black = BlackOf(*side.canvas);
  {
    ImageLockScope lock;
    // When the plan does not send the whole side to black, the one-bit surface is used with the
    // dots it already holds.
    if (WholeSideToBlack(s.ribbonType, TwoSided(p), s.panelPlan, side.front))
      ConvertToMono(PlaneOf(*side.canvas), black, s.monoConversion, s.colorCorrection);
    // Thinning works on the finished bits, so it follows the conversion, and it also applies when
    // no conversion was made. The mask compares only the two lowest bits of the method.
    if ((s.monoConversion & 3) == card::kMonoBarcode) ThinBarcode(black, !IsPortrait(p.devmode));
    // Tested last because conversion and thinning can both change dots, and before the header, so
    // that a white panel sends no image.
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
