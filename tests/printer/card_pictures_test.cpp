// The picture files of a printed card: which are written, and that they hold the pixels of the card.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "virtual_printer/card.h"
#include "virtual_printer/printer.h"
#include "wire.h"

namespace {

using vprinter::Panel;
using vptest::Cmd;

// The pixels of a PNG file as 8-bit grey or RGB; empty when it cannot be read.
std::vector<std::uint8_t> ReadPixels(const std::filesystem::path& path, bool rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

using vptest::ReadText;

// A side whose dye planes hold every byte value, so every entry of the tables behind the pictures is used.
vprinter::Side EveryValueSide() {
  vprinter::Side side;
  for (int p = 0; p < vprinter::kPanelCount; ++p) {
    vprinter::Plane plane(vprinter::kCardDots);
    for (std::size_t i = 0; i < plane.size(); ++i) {
      const std::size_t x = i % vprinter::kCardWidth, y = i / vprinter::kCardWidth;
      plane[i] = p >= static_cast<int>(Panel::Black) ? static_cast<std::uint8_t>((x / 7 + y) % 2)
                                                     : static_cast<std::uint8_t>(x * (p + 1) + y * 3);
    }
    side.planes[p] = std::move(plane);
  }
  return side;
}

// The grey a panel picture shows for a plane value, as the printer's README describes it.
std::uint8_t ExpectedGrey(Panel panel, std::uint8_t value) {
  if (panel >= Panel::Black) return value ? 0 : 255;
  const float coverage = value <= 1 ? 0.0f : std::min(1.0f, (value - 1) / 30.0f);
  return static_cast<std::uint8_t>(255.0f - 255.0f * coverage + 0.5f);
}

// The composite dot by dot as the README describes it, in float steps: the reference of the tables.
std::vector<std::uint8_t> ReferenceComposite(const vprinter::Side& side) {
  const auto coverage = [](std::uint8_t value) { return value <= 1 ? 0.0f : std::min(1.0f, (value - 1) / 30.0f); };
  const auto plane = [&side](Panel panel) { return side.Printed(panel) ? &side.Of(panel) : nullptr; };
  const vprinter::Plane *y = plane(Panel::Yellow), *m = plane(Panel::Magenta), *c = plane(Panel::Cyan),
                        *kd = plane(Panel::DyeBlack), *k = plane(Panel::Black);
  std::vector<std::uint8_t> rgb(vprinter::kCardDots * 3);
  for (std::size_t i = 0; i < vprinter::kCardDots; ++i) {
    float red = 1.0f - (c ? coverage((*c)[i]) : 0.0f);
    float green = 1.0f - (m ? coverage((*m)[i]) : 0.0f);
    float blue = 1.0f - (y ? coverage((*y)[i]) : 0.0f);
    if (kd) {
      const float keep = 1.0f - coverage((*kd)[i]);
      red *= keep;
      green *= keep;
      blue *= keep;
    }
    if (k && (*k)[i]) red = green = blue = 0.0f;
    rgb[i * 3] = static_cast<std::uint8_t>(red * 255.0f + 0.5f);
    rgb[i * 3 + 1] = static_cast<std::uint8_t>(green * 255.0f + 0.5f);
    rgb[i * 3 + 2] = static_cast<std::uint8_t>(blue * 255.0f + 0.5f);
  }
  return rgb;
}

TEST(CardPictures, CompositeIsTheReferenceMixForEveryValueAndPanelSet) {
  const vprinter::Side full = EveryValueSide();
  // Every subset of the panels that mix in the composite, dye black with all values against each dye.
  const Panel mixed[] = {Panel::Yellow, Panel::Magenta, Panel::Cyan, Panel::DyeBlack, Panel::Black};
  for (int subset = 0; subset < 32; ++subset) {
    vprinter::Side side;
    for (int p = 0; p < 5; ++p)
      if (subset & (1 << p)) side.planes[static_cast<int>(mixed[p])] = full.Of(mixed[p]);
    EXPECT_TRUE(vprinter::CompositeRgb(side) == ReferenceComposite(side)) << "panel set " << subset;
  }
}

TEST(CardPictures, FilesHoldExactlyThePixelsOfTheCard) {
  vptest::TempDir dir;
  vprinter::PrintedCard card;
  card.number = 1;
  card.sides[0] = EveryValueSide();
  std::string error;
  ASSERT_TRUE(vprinter::WriteCardFiles(card, dir.Path(), true, &error)) << error;
  EXPECT_EQ(ReadPixels(dir / "front.png", true), vprinter::CompositeRgb(card.sides[0]));
  for (int p = 0; p < vprinter::kPanelCount; ++p) {
    const Panel panel = static_cast<Panel>(p);
    SCOPED_TRACE(vprinter::PanelName(panel));
    const std::vector<std::uint8_t> grey = ReadPixels(dir / (std::string("front-") + vprinter::PanelName(panel) + ".png"), false);
    ASSERT_EQ(grey.size(), vprinter::kCardDots);
    const vprinter::Plane& plane = card.sides[0].Of(panel);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < grey.size(); ++i) wrong += grey[i] != ExpectedGrey(panel, plane[i]);
    EXPECT_EQ(wrong, 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "back.png"));
}

TEST(CardPictures, CompositeMixesDyesAsTheLightTheyLetThrough) {
  vprinter::Side side;
  side.planes[static_cast<int>(Panel::Cyan)] = vprinter::Plane(vprinter::kCardDots, 16);      // half cyan
  side.planes[static_cast<int>(Panel::DyeBlack)] = vprinter::Plane(vprinter::kCardDots, 31);  // full dye black
  side.planes[static_cast<int>(Panel::DyeBlack)][1] = 1;
  const std::vector<std::uint8_t> rgb = vprinter::CompositeRgb(side);
  EXPECT_EQ((std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 6)), (std::vector<std::uint8_t>{0, 0, 0, 128, 255, 255}));
}

// Per-panel pictures cost twice the composite; a printer writes them only when asked to.
TEST(CardPictures, PanelPicturesOnlyWhenThePrinterIsAskedFor) {
  for (const bool panels : {false, true}) {
    SCOPED_TRACE(panels);
    vptest::TempDir dir;
    vprinter::PrinterOptions options;
    options.stateDir = dir.Path();
    vprinter::VirtualPrinter printer(options);
    std::string error;
    if (panels) {
      ASSERT_TRUE(printer.SetField("panel-pictures", "on", &error)) << error;
    }
    printer.Send(Cmd("MASTER") + Cmd("JOB 0") + vptest::DyeBlock(0, 30, vptest::WhitePanel30()) + Cmd("IS 0") + Cmd("MO"));
    ASSERT_EQ(printer.CardsOut(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "cards/0001/front.png"));
    EXPECT_EQ(std::filesystem::exists(dir / "cards/0001/front-yellow.png"), panels);
    EXPECT_NE(ReadText(dir / "cards/0001/card.txt").find("front: yellow\n"), std::string::npos);
  }
  // The setting is part of the printer's state and survives it.
  vptest::TempDir dir;
  {
    vprinter::PrinterOptions options;
    options.stateDir = dir.Path();
    vprinter::VirtualPrinter printer(options);
    std::string error;
    ASSERT_TRUE(printer.SetField("panel-pictures", "on", &error)) << error;
  }
  vprinter::PrinterOptions options;
  options.stateDir = dir.Path();
  EXPECT_TRUE(vprinter::VirtualPrinter(options).State().panelPictures);
}

}  // namespace
