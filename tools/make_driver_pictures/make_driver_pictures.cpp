// Draws the pictures installed beside the driver and writes them as 24-bit bottom-up BMPs without a colour
// table, and the settings library's icon as a one-image icon file:
//   make_driver_pictures preview OUTPUT.bmp   the colour correction preview "qxcc.bmp", 100 x 100
//   make_driver_pictures logo OUTPUT.bmp      the About dialog's logo "qxmlogo.bmp", 156 x 108
//   make_driver_pictures icon OUTPUT.ico      the icon of the device sheet's own items, 32 x 32 with alpha
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};
using Painter = Rgb (*)(int x, int y);  // y counts from the top

// The preview: the top runs through the hues at full and fading strength, the bottom is a grey ramp, so that
// every curve of the dialog shows on it.
constexpr int kPreviewSide = 100;
constexpr int kGreyRows = 25;

// Hue 0..599 (six sectors of 100) at full strength.
Rgb Hue(int h) {
  int sector = h / 100;
  int rise = (h % 100) * 255 / 99;
  int fall = 255 - rise;
  const Rgb table[6] = {{255, rise, 0}, {fall, 255, 0}, {0, 255, rise}, {0, fall, 255}, {rise, 0, 255}, {255, 0, fall}};
  return table[sector];
}

Rgb PreviewPixel(int x, int y) {
  int row = y;
  if (row >= kPreviewSide - kGreyRows) {
    int grey = x * 255 / (kPreviewSide - 1);
    return Rgb{grey, grey, grey};
  }
  Rgb rgb = Hue(x * 6);
  // Downwards the colours fade to white in the upper half and darken in the lower one.
  int band = kPreviewSide - kGreyRows;
  for (int* c : {&rgb.r, &rgb.g, &rgb.b}) {
    *c = row < band / 2 ? *c + (255 - *c) * (band / 2 - row) / (band / 2 + 1) : *c * (band + band / 2 - row) / band;
    if (*c > 255) *c = 255;
  }
  return rgb;
}

// The logo: a card with its chip and magnetic stripe on the product line's blue.
constexpr int kLogoWidth = 156;
constexpr int kLogoHeight = 108;

bool InsideRounded(int x, int y, int left, int top, int right, int bottom, int radius) {
  if (x < left || x >= right || y < top || y >= bottom) return false;
  int cx = x < left + radius ? left + radius : x >= right - radius ? right - radius - 1 : x;
  int cy = y < top + radius ? top + radius : y >= bottom - radius ? bottom - radius - 1 : y;
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

Rgb LogoPixel(int x, int y) {
  // Deep blue, lighter towards the top left.
  int shade = 100 - 35 * (x + y) / (kLogoWidth + kLogoHeight);
  Rgb pixel{20 * shade / 100, 60 * shade / 100, 150 * shade / 100};
  int sx = x - (kLogoHeight - y) / 8;  // the card leans a little
  if (InsideRounded(sx, y, 26, 16, 138, 90, 8)) {
    pixel = Rgb{235, 238, 245};
    if (y >= 26 && y < 38) pixel = Rgb{25, 25, 30};                           // magnetic stripe
    if (InsideRounded(sx, y, 40, 50, 62, 68, 3)) pixel = Rgb{212, 170, 60};  // chip
    if (sx >= 72 && sx < 126 && (y == 56 || y == 62 || y == 68)) pixel = Rgb{120, 130, 150};  // printed lines
  }
  return pixel;
}

// The icon: the logo's card, upright, on nothing.
constexpr int kIconSide = 32;

bool IconCard(int x, int y) { return InsideRounded(x, y, 1, 6, 31, 26, 3); }

Rgb IconPixel(int x, int y) {
  if (!IconCard(x, y)) return Rgb{0, 0, 0};
  if (x < 3 || x >= 29 || y < 8 || y >= 24) return Rgb{20, 60, 150};  // the blue edge
  if (y >= 9 && y < 12) return Rgb{25, 25, 30};                      // magnetic stripe
  if (InsideRounded(x, y, 5, 14, 12, 20, 1)) return Rgb{212, 170, 60};  // chip
  if (x >= 15 && x < 27 && (y == 15 || y == 18 || y == 21)) return Rgb{120, 130, 150};  // printed lines
  return Rgb{235, 238, 245};
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<std::uint8_t> Bitmap(int width, int height, Painter paint) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 14 + 40 + pixelBytes);
  Put32(out, 0);
  Put32(out, 14 + 40);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));  // bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, pixelBytes);
  Put32(out, 11811);  // 300 dots per inch
  Put32(out, 11811);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = height - 1; y >= 0; --y) {  // the file's first row is the picture's bottom one
    std::size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      Rgb p = paint(x, y);
      out.push_back(static_cast<std::uint8_t>(p.b));
      out.push_back(static_cast<std::uint8_t>(p.g));
      out.push_back(static_cast<std::uint8_t>(p.r));
    }
    while (out.size() - start < rowBytes) out.push_back(0);
  }
  return out;
}

// An icon file of one 32-bit image: the directory, then the image as a bitmap of twice its height (colour with
// alpha, bottom-up), then its 1-bit mask, set where the picture is clear.
std::vector<std::uint8_t> Icon() {
  constexpr std::uint32_t kMaskRowBytes = (kIconSide + 31) / 32 * 4;
  constexpr std::uint32_t kImageBytes = 40 + kIconSide * kIconSide * 4 + kMaskRowBytes * kIconSide;
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // an icon
  Put16(out, 1);  // one image
  out.push_back(kIconSide);
  out.push_back(kIconSide);
  out.push_back(0);  // no palette
  out.push_back(0);
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, kImageBytes);
  Put32(out, 6 + 16);  // where the image starts
  Put32(out, 40);
  Put32(out, kIconSide);
  Put32(out, kIconSide * 2);  // colour and mask
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, kImageBytes - 40);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = kIconSide - 1; y >= 0; --y) {
    for (int x = 0; x < kIconSide; ++x) {
      Rgb p = IconPixel(x, y);
      out.push_back(static_cast<std::uint8_t>(p.b));
      out.push_back(static_cast<std::uint8_t>(p.g));
      out.push_back(static_cast<std::uint8_t>(p.r));
      out.push_back(IconCard(x, y) ? 255 : 0);
    }
  }
  for (int y = kIconSide - 1; y >= 0; --y) {
    std::uint8_t row[kMaskRowBytes] = {};
    for (int x = 0; x < kIconSide; ++x)
      if (!IconCard(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row, row + kMaskRowBytes);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool preview = argc == 3 && std::strcmp(argv[1], "preview") == 0;
  bool logo = argc == 3 && std::strcmp(argv[1], "logo") == 0;
  bool icon = argc == 3 && std::strcmp(argv[1], "icon") == 0;
  if (!preview && !logo && !icon) {
    std::fprintf(stderr, "usage: make_driver_pictures preview|logo OUTPUT.bmp, or icon OUTPUT.ico\n");
    return 2;
  }
  std::vector<std::uint8_t> out = preview ? Bitmap(kPreviewSide, kPreviewSide, PreviewPixel)
                                  : logo  ? Bitmap(kLogoWidth, kLogoHeight, LogoPixel)
                                          : Icon();
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", argv[2]);
  return ok ? 0 : 1;
}
