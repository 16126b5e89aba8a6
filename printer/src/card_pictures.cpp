/*
 * Turns a printed card into files: a colour PNG per side, a grey PNG per printed panel if asked
 * for, and text files for the magnetic stripe, the transcript and a summary. WriteCardFiles drives
 * it, calling CompositeRgb for the side as a whole and PanelPicture for one panel alone. Both look
 * dye bytes up in the shared tables of Dyes(), which are built once on first use. The first write
 * that fails ends the run, and the files written before it stay in the directory.
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "png_file.h"
#include "text_util.h"
#include "virtual_printer/card.h"

namespace vprinter {
namespace {

// Share of full density of a dye value: 1 is white, 31 full.
float Coverage(std::uint8_t value) { return value <= 1 ? 0.0f : std::min(1.0f, (value - 1) / 30.0f); }

// The composite byte of one channel under a dye black value, mix[dyeBlack][dye], and the grey of a dye
// panel's picture, for every byte a plane may hold (an unprinted panel counts as 0, which lets all light
// through). Looked up per dot instead of computed, with the same float steps, so the pixels are the same.
struct DyeTables {
  // The row is the dye black byte and the column the dye byte. With both at 16, Coverage is 15/30
  // = 0.5, so the entry is 0.5 * 0.5 * 255 + 0.5 = 64.25, cut to 64.
  std::vector<std::uint8_t> mix = std::vector<std::uint8_t>(256 * 256);
  std::array<std::uint8_t, 256> grey{};
  DyeTables() {
    std::array<float, 256> clear{};
    for (int v = 0; v < 256; ++v) {
      const auto value = static_cast<std::uint8_t>(v);
      clear[v] = 1.0f - Coverage(value);
      grey[v] = static_cast<std::uint8_t>(255.0f - 255.0f * Coverage(value) + 0.5f);
    }
    // This needs clear filled for all 256 values first, since the dye black index runs over the
    // full range too.
    for (int kd = 0; kd < 256; ++kd)
      for (int v = 0; v < 256; ++v) mix[kd * 256 + v] = static_cast<std::uint8_t>(clear[v] * clear[kd] * 255.0f + 0.5f);
  }
};

const DyeTables& Dyes() {
  static const DyeTables tables;
  return tables;
}

// Reads kCardDots bytes of the plane, so WriteCardFiles calls it only after side.Printed() has
// confirmed the panel. Dyes come out in shades; on the other panels a non-zero byte is black and
// zero is white.
std::vector<std::uint8_t> PanelPicture(const Side& side, Panel panel) {
  const Plane& plane = side.Of(panel);
  std::vector<std::uint8_t> grey(kCardDots);
  const bool dye = panel == Panel::Yellow || panel == Panel::Magenta || panel == Panel::Cyan ||
                   panel == Panel::DyeBlack;
  const std::array<std::uint8_t, 256>& dyeGrey = Dyes().grey;
  for (std::size_t i = 0; i < kCardDots; ++i) grey[i] = dye ? dyeGrey[plane[i]] : static_cast<std::uint8_t>(plane[i] ? 0 : 255);
  return grey;
}

bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing before the test flushes the buffer, so a write that fails only at the end is still
  // reported.
  out.close();
  if (!out) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

const char* PanelName(Panel panel) {
  // Indexed by the numeric value of Panel, so the order must follow the enum. The names also
  // become part of the picture file names.
  static const char* const names[kPanelCount] = {"yellow", "magenta", "cyan", "dyeblack",
                                                 "black", "overlay", "hologram"};
  const int index = static_cast<int>(panel);
  return index >= 0 && index < kPanelCount ? names[index] : "unknown";
}

bool Side::Used() const {
  return std::any_of(planes.begin(), planes.end(), [](const Plane& plane) { return !plane.empty(); });
}

std::vector<std::uint8_t> CompositeRgb(const Side& side) {
  std::vector<std::uint8_t> rgb(kCardDots * 3);
  // Unprinted dyes point here, so the loop below needs no test per dot for them.
  static const Plane kUnprinted(kCardDots, 0);
  const auto planeOf = [&side](Panel panel) { return side.Printed(panel) ? side.Of(panel).data() : kUnprinted.data(); };
  const std::uint8_t* y = planeOf(Panel::Yellow);
  const std::uint8_t* m = planeOf(Panel::Magenta);
  const std::uint8_t* c = planeOf(Panel::Cyan);
  const std::uint8_t* kd = planeOf(Panel::DyeBlack);
  const std::uint8_t* k = side.Printed(Panel::Black) ? side.Of(Panel::Black).data() : nullptr;
  const std::uint8_t* mix = Dyes().mix.data();
  for (std::size_t i = 0; i < kCardDots; ++i) {
    // Each dye takes away its complementary light; dye black darkens all three; resin black covers
    // everything under it.
    std::uint8_t* dot = &rgb[i * 3];
    if (k && k[i]) continue;  // already 0
    const std::uint8_t* under = mix + kd[i] * 256;
    // Red comes from cyan, green from magenta and blue from yellow. Yellow at 31 alone gives 255,
    // 255, 0.
    dot[0] = under[c[i]];
    dot[1] = under[m[i]];
    dot[2] = under[y[i]];
  }
  return rgb;
}

bool WriteCardFiles(const PrintedCard& card, const std::string& dir, bool panelPictures, std::string* error) {
  std::error_code code;
  std::filesystem::create_directories(dir, code);
  if (code) {
    if (error) *error = "cannot create " + dir + ": " + code.message();
    return false;
  }
  std::string summary = "card " + std::to_string(card.number) + (card.rejected ? " rejected\n" : " finished\n");
  if (card.job != 0) summary += "job: " + std::to_string(card.job) + "\n";
  static const char* const sideNames[2] = {"front", "back"};
  for (int s = 0; s < 2; ++s) {
    const Side& side = card.sides[s];
    // The front is written even when nothing was printed on it, as a white picture; an unused back
    // gets neither a picture nor a summary line.
    if (!side.Used() && s == 1) continue;
    if (!WritePng(dir + "/" + sideNames[s] + ".png", CompositeRgb(side), kCardWidth, kCardHeight, 3, error)) {
      return false;
    }
    summary += sideNames[s] + std::string(":");
    for (int p = 0; p < kPanelCount; ++p) {
      const Panel panel = static_cast<Panel>(p);
      if (!side.Printed(panel)) continue;
      summary += std::string(" ") + PanelName(panel);
      if (!panelPictures) continue;
      const std::string path = dir + "/" + sideNames[s] + "-" + PanelName(panel) + ".png";
      if (!WritePng(path, PanelPicture(side, panel), kCardWidth, kCardHeight, 1, error)) return false;
    }
    summary += "\n";
  }
  if (card.encoded) {
    std::string magnetic;
    for (int t = 0; t < 3; ++t) magnetic += "track" + std::to_string(t + 1) + "=" + Printable(card.tracks[t]) + "\n";
    magnetic += std::string("coercivity=") + (card.highCoercivity ? "high" : "low") + "\n";
    magnetic += std::string("position=") + (card.reversed ? "reversed" : "normal") + "\n";
    for (int t = 0; t < 3; ++t) {
      const TrackEncoding& e = card.encoding[t];
      // An empty format marks a track without a recorded encoding; its data line above is written
      // all the same.
      if (e.format.empty()) continue;
      magnetic += "track" + std::to_string(t + 1) + "-encoding=" + Printable(e.format) + " " + std::to_string(e.bits) +
                  " bits " + std::to_string(e.density) + " bpi\n";
    }
    if (!WriteText(dir + "/magnetic.txt", magnetic, error)) return false;
    summary += "magnetic: encoded\n";
  }
  for (const std::string& twice : card.printedTwice) summary += "printed twice: " + twice + "\n";
  std::string transcript;
  for (const std::string& line : card.transcript) transcript += line + "\n";
  // The summary comes last and is written only if all the files before it succeeded.
  return WriteText(dir + "/transcript.txt", transcript, error) && WriteText(dir + "/card.txt", summary, error);
}

}  // namespace vprinter
