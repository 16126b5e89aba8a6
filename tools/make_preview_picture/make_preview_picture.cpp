// Writes the colour correction preview "qxcc.bmp": 100 x 100 dots of 24 bits, bottom-up, without a colour
// table. The top of the picture runs through the hues at full and fading strength, the bottom is a grey
// ramp, so that every curve of the dialog shows on it.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 100;
constexpr int kGreyRows = 25;

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Hue 0..599 (six sectors of 100) at full strength, as red, green, blue.
void Hue(int h, int rgb[3]) {
  int sector = h / 100;
  int rise = (h % 100) * 255 / 99;
  int fall = 255 - rise;
  const int table[6][3] = {{255, rise, 0}, {fall, 255, 0}, {0, 255, rise}, {0, fall, 255}, {rise, 0, 255}, {255, 0, fall}};
  for (int c = 0; c < 3; ++c) rgb[c] = table[sector][c];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_preview_picture OUTPUT.bmp\n");
    return 2;
  }
  constexpr std::uint32_t kPixelBytes = kSide * kSide * 3;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 14 + 40 + kPixelBytes);
  Put32(out, 0);
  Put32(out, 14 + 40);
  Put32(out, 40);
  Put32(out, kSide);
  Put32(out, kSide);  // bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, kPixelBytes);
  Put32(out, 11811);  // 300 dots per inch
  Put32(out, 11811);
  Put32(out, 0);
  Put32(out, 0);
  for (int row = kSide - 1; row >= 0; --row) {  // the file's first row is the picture's bottom one
    for (int x = 0; x < kSide; ++x) {
      int rgb[3];
      if (row >= kSide - kGreyRows) {
        rgb[0] = rgb[1] = rgb[2] = x * 255 / (kSide - 1);
      } else {
        Hue(x * 6, rgb);
        // Downwards the colours fade to white in the upper half and darken in the lower one.
        int band = kSide - kGreyRows;
        for (int& c : rgb) {
          c = row < band / 2 ? c + (255 - c) * (band / 2 - row) / (band / 2 + 1)
                             : c * (band + band / 2 - row) / band;
          if (c > 255) c = 255;
        }
      }
      out.push_back(static_cast<std::uint8_t>(rgb[2]));
      out.push_back(static_cast<std::uint8_t>(rgb[1]));
      out.push_back(static_cast<std::uint8_t>(rgb[0]));
    }
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::fprintf(stderr, "cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
