// Pictures of what is in front of the person: controls drawn from their rectangles over the painted surface.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "host/front_end.h"
#include "temp_system_root.h"
#include "win/dialog.h"

namespace {

constexpr int kTitle = 24;  // the caption bar above the client area

struct Png {
  explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(surface); }
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // 0xRRGGBB
  std::uint32_t At(int x, int y) const {
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
  }
  cairo_surface_t* surface;
};

int Brightness(std::uint32_t c) { return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3; }

host::FrontControl Control(int id, const char* kind, const char16_t* text, RECT rect) {
  host::FrontControl fc;
  fc.control.id = id;
  fc.control.kind = kind;
  fc.control.text = text;
  fc.control.rect = rect;
  return fc;
}

host::FrontView PaintedDialog() {
  host::FrontView view;
  view.kind = host::FrontKind::Dialog;
  view.caption = u"Preview";
  view.width = 160;
  view.height = 100;
  view.surface.assign(160 * 100, 0x00F0F0F0);
  for (int y = 40; y < 80; ++y)
    for (int x = 100; x < 140; ++x) view.surface[static_cast<std::size_t>(y * 160 + x)] = RGB(255, 0, 0);
  host::FrontControl check = Control(10, "checkbox", u"Rotate", RECT{4, 4, 90, 20});
  check.control.check = 1;
  view.controls.push_back(check);
  host::FrontControl off = Control(11, "button", u"Apply", RECT{4, 60, 80, 84});
  off.control.enabled = false;
  view.controls.push_back(off);
  view.controls.push_back(Control(12, "trackbar", u"", RECT{4, 30, 94, 50}));
  view.controls.back().control.minimum = 0;
  view.controls.back().control.maximum = 10;
  view.controls.back().control.position = 10;
  return view;
}

}  // namespace

TEST(FrontPicture, ControlsAreDrawnOverWhatTheDialogPainted) {
  testsupport::TempSystemRoot root;
  const std::string path = root.path() + "/dialog.png";
  std::string error;
  ASSERT_TRUE(host::SaveFrontPicture(PaintedDialog(), path, &error)) << error;
  Png png(path);
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.width(), 160);
  EXPECT_EQ(png.height(), 100 + kTitle);
  EXPECT_EQ(png.At(120, 60 + kTitle), 0xFF0000u);  // the painted preview, where no control covers it
  EXPECT_LT(Brightness(png.At(2, 2)), 200);          // the caption bar
  // The check mark inside the box of the checked box.
  bool marked = false;
  for (int y = 6; y < 18 && !marked; ++y)
    for (int x = 6; x < 16 && !marked; ++x) marked = Brightness(png.At(x, y + kTitle)) < 80;
  EXPECT_TRUE(marked);
  // A slider at its maximum has its thumb at the right end of the track.
  int thumb = -1;
  for (int x = 4; x < 94; ++x)
    if ((png.At(x, 40 + kTitle) & 0xFF) > 0xC0 && ((png.At(x, 40 + kTitle) >> 16) & 0xFF) < 0x40) thumb = x;
  EXPECT_GT(thumb, 80);
  // A disabled button's text is grey, never black.
  int darkest = 255;
  for (int y = 62; y < 82; ++y)
    for (int x = 8; x < 76; ++x) darkest = std::min(darkest, Brightness(png.At(x, y + kTitle)));
  EXPECT_GT(darkest, 60);
  EXPECT_LT(darkest, 200);  // but the text is there
  // The same picture in memory, for a front end that sends it rather than saving it.
  const std::vector<unsigned char> bytes = host::FrontPicture(PaintedDialog());
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  EXPECT_EQ(bytes.size(), std::filesystem::file_size(path));
}

TEST(FrontPicture, OutputNamesEachPictureByOrderKindAndCaption) {
  testsupport::TempSystemRoot root;
  host::PictureOutput pictures(root.path());
  host::FrontView box;
  box.kind = host::FrontKind::MessageBox;
  box.caption = u"Quilo Tessel Card Printer";
  box.text = u"Ribbon changed to YMCKO.";
  box.buttons = {1};
  box.defaultButton = 1;
  pictures.Show(PaintedDialog());
  pictures.Show(box);
  ASSERT_EQ(pictures.Saved().size(), 2u) << pictures.Error();
  EXPECT_EQ(std::filesystem::path(pictures.Saved()[0]).filename(), "001-dialog-preview.png");
  EXPECT_EQ(std::filesystem::path(pictures.Saved()[1]).filename(), "002-box-quilo-tessel-card-printer.png");
  host::PictureOutput nowhere(root.path() + "/missing/folder");
  nowhere.Show(box);
  EXPECT_TRUE(nowhere.Saved().empty());
  EXPECT_NE(nowhere.Error().find("cannot be written"), std::string::npos) << nowhere.Error();
}
