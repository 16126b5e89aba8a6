// Draws the driver's logo, a card with its chip and magnetic stripe on the product line's blue, and writes it
// as a 24-bit bottom-up BMP: make_logo OUTPUT.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 156;
constexpr int kHeight = 108;

struct Rgb {
  std::uint8_t r, g, b;
};

bool InsideRounded(int x, int y, int left, int top, int right, int bottom, int radius) {
  if (x < left || x >= right || y < top || y >= bottom) return false;
  int cx = x < left + radius ? left + radius : x >= right - radius ? right - radius - 1 : x;
  int cy = y < top + radius ? top + radius : y >= bottom - radius ? bottom - radius - 1 : y;
  int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

Rgb Pixel(int x, int y) {
  // Background: deep blue, lighter towards the top left.
  double shade = 1.0 - 0.35 * (x + y) / static_cast<double>(kWidth + kHeight);
  Rgb pixel{static_cast<std::uint8_t>(20 * shade), static_cast<std::uint8_t>(60 * shade),
            static_cast<std::uint8_t>(150 * shade)};
  // The card, tilted a little by drawing it as a sheared rectangle.
  int sx = x - (kHeight - y) / 8;
  if (InsideRounded(sx, y, 26, 16, 138, 90, 8)) {
    pixel = Rgb{235, 238, 245};
    if (y >= 26 && y < 38) pixel = Rgb{25, 25, 30};                            // magnetic stripe
    if (InsideRounded(sx, y, 40, 50, 62, 68, 3)) pixel = Rgb{212, 170, 60};   // chip
    if (sx >= 72 && sx < 126 && (y == 56 || y == 62 || y == 68)) pixel = Rgb{120, 130, 150};  // printed lines
  }
  return pixel;
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, unsigned v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_logo OUTPUT.bmp\n");
    return 2;
  }
  const unsigned rowBytes = (kWidth * 3 + 3) / 4 * 4;
  const unsigned imageBytes = rowBytes * kHeight;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, kWidth);
  Put32(out, kHeight);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, imageBytes);
  Put32(out, 11811);  // 300 dots per inch
  Put32(out, 11811);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = kHeight - 1; y >= 0; --y) {
    unsigned start = static_cast<unsigned>(out.size());
    for (int x = 0; x < kWidth; ++x) {
      Rgb p = Pixel(x, y);
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
    }
    while (out.size() - start < rowBytes) out.push_back(0);
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  ok = std::fclose(file) == 0 && ok;
  return ok ? 0 : 1;
}
