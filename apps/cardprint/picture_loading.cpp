#include "picture_loading.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace cardprint {
namespace {

// What is kept of a picture and the size it is shrunk to (never larger than the part kept).
struct Shrink {
  DotRect crop;
  int width = 0;
  int height = 0;
};

// What a read is for: the full picture up to maxSide, or a box, or the box's size cut from the middle dot
// for dot, or only the size its header states.
struct Target {
  bool fullSize = true;
  bool middleOnly = false;
  bool sizeOnly = false;
  int maxSide = kMaxPictureSide;
  PictureBox box;
};

Shrink PlanShrink(const Target& target, int width, int height) {
  if (target.fullSize) return {{0, 0, width, height}, width, height};
  if (target.middleOnly) {
    const int w = std::min(width, target.box.width), h = std::min(height, target.box.height);
    return {{(width - w) / 2, (height - h) / 2, w, h}, w, h};
  }
  PictureBox box = target.box;
  const int longest = std::max(box.width, box.height);
  if (longest > kLargestShownSide) {
    box.width = std::max(1, static_cast<int>(static_cast<long long>(box.width) * kLargestShownSide / longest));
    box.height = std::max(1, static_cast<int>(static_cast<long long>(box.height) * kLargestShownSide / longest));
  }
  const PictureLayout layout = LayOutPicture(box.fit, width, height, box.width, box.height);
  return {layout.crop, std::min(layout.crop.width, layout.shown.width),
          std::min(layout.crop.height, layout.shown.height)};
}

std::string SizeRefusal(long long width, long long height, int maxSide) {
  return "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is not supported (at most " +
         std::to_string(maxSide) + " dots a side)";
}

// Takes the picture's rows as they are decoded, in any order, and keeps only the shrunk picture: each
// dot is the average of the picture dots that fall on it.
class Shrinker {
 public:
  Shrinker(const Shrink& plan, int sourceWidth, int sourceHeight)
      : direct_(plan.width == plan.crop.width && plan.height == plan.crop.height),
        columnOf_(Buckets(plan.crop.x, plan.crop.width, plan.width, sourceWidth, &columnDots_)),
        rowOf_(Buckets(plan.crop.y, plan.crop.height, plan.height, sourceHeight, &rowDots_)) {
    picture_.width = plan.width;
    picture_.height = plan.height;
    picture_.rgb.resize(static_cast<std::size_t>(plan.width) * plan.height * 3);
    if (!direct_) sums_.assign(picture_.rgb.size(), 0);
  }

  // Dots xStart, xStart + xStep, ... of picture row y: 3 bytes a dot (RGB), or 4 (RGBA, laid over white).
  void Add(int y, const std::uint8_t* row, int bytesPerDot, int xStart, int xStep) {
    const int outRow = rowOf_[static_cast<std::size_t>(y)];
    if (outRow < 0) return;
    if (bytesPerDot == 4) AddDots<4>(outRow, row, xStart, xStep);
    else AddDots<3>(outRow, row, xStart, xStep);
  }

  RgbPicture Finish() {
    if (!direct_) {
      std::size_t i = 0;
      for (int y = 0; y < picture_.height; ++y) {
        for (int x = 0; x < picture_.width; ++x) {
          const std::uint64_t dots = std::uint64_t{columnDots_[static_cast<std::size_t>(x)]} *
                                     rowDots_[static_cast<std::size_t>(y)];
          for (int c = 0; c < 3; ++c, ++i)
            picture_.rgb[i] = static_cast<std::uint8_t>(dots == 0 ? 255 : (sums_[i] + dots / 2) / dots);
        }
      }
    }
    return std::move(picture_);
  }

 private:
  // For each picture column (or row): the shrunk column it falls on, -1 outside the part kept.
  static std::vector<int> Buckets(int start, int length, int shrunk, int source, std::vector<std::uint32_t>* dots) {
    std::vector<int> bucket(static_cast<std::size_t>(source), -1);
    dots->assign(static_cast<std::size_t>(shrunk), 0);
    for (int i = 0; i < length; ++i) {
      const int b = static_cast<int>(static_cast<long long>(i) * shrunk / length);
      bucket[static_cast<std::size_t>(start + i)] = b;
      ++(*dots)[static_cast<std::size_t>(b)];
    }
    return bucket;
  }

  template <int kBytes>
  void AddDots(int outRow, const std::uint8_t* row, int xStart, int xStep) {
    const std::size_t rowStart = static_cast<std::size_t>(outRow) * picture_.width * 3;
    for (std::size_t x = static_cast<std::size_t>(xStart); x < columnOf_.size(); x += static_cast<std::size_t>(xStep)) {
      const int column = columnOf_[x];
      if (column < 0) continue;
      const std::uint8_t* dot = row + x * kBytes;
      unsigned rgb[3] = {dot[0], dot[1], dot[2]};
      if constexpr (kBytes == 4) {
        const unsigned alpha = dot[3];
        for (unsigned& c : rgb) c = (c * alpha + 255 * (255 - alpha) + 127) / 255;
      }
      const std::size_t at = rowStart + static_cast<std::size_t>(column) * 3;
      for (int c = 0; c < 3; ++c) {
        if (direct_) picture_.rgb[at + c] = static_cast<std::uint8_t>(rgb[c]);
        else sums_[at + c] += rgb[c];
      }
    }
  }

  const bool direct_;  // nothing is shrunk: dots are stored as they come
  std::vector<std::uint32_t> columnDots_, rowDots_;
  const std::vector<int> columnOf_, rowOf_;
  std::vector<std::uint64_t> sums_;
  RgbPicture picture_;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File OpenPicture(const std::filesystem::path& path) { return File(std::fopen(path.c_str(), "rb"), std::fclose); }

// ---- PNG ----

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
  ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

void PngFail(png_structp png, png_const_charp text) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", text);
  png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp) {}

// These two are kept free of C++ objects with destructors, as libpng leaves them by longjmp.
bool ReadPngHeader(PngReader* r, std::FILE* file, int* passes) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_init_io(r->png, file);
  png_read_info(r->png, r->info);
  // Every layout becomes 8-bit RGBA: palettes and grey expanded, 16 bits rounded, a filler when opaque.
  png_set_expand(r->png);
  png_set_scale_16(r->png);
  png_set_gray_to_rgb(r->png);
  png_set_filler(r->png, 0xff, PNG_FILLER_AFTER);
  *passes = png_set_interlace_handling(r->png);
  png_read_update_info(r->png, r->info);
  return true;
}

// An interlaced picture comes in seven passes, each a sparse set of dots: each pass's own dots are taken.
bool ReadPngRows(PngReader* r, png_bytep row, int passes, int height, Shrinker* shrinker) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      png_read_row(r->png, row, nullptr);
      if (passes == 1) shrinker->Add(y, row, 4, 0, 1);
      else if (PNG_ROW_IN_INTERLACE_PASS(y, pass))
        shrinker->Add(y, row, 4, PNG_PASS_START_COL(pass), 1 << PNG_PASS_COL_SHIFT(pass));
    }
  }
  return true;
}

bool LoadPng(const std::filesystem::path& path, const Target& target, RgbPicture* out, std::string* error) {
  File file = OpenPicture(path);
  if (!file) {
    *error = path.string() + ": picture not found or not readable";
    return false;
  }
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, PngFail, PngQuiet);
  if (r.png != nullptr) r.info = png_create_info_struct(r.png);
  if (r.info == nullptr) {
    *error = path.string() + ": not enough memory to read the picture";
    return false;
  }
  int passes = 1;
  if (!ReadPngHeader(&r, file.get(), &passes)) {
    *error = path.string() + ": not a readable PNG picture (" + r.message + ")";
    return false;
  }
  const png_uint_32 width = png_get_image_width(r.png, r.info), height = png_get_image_height(r.png, r.info);
  if (width > static_cast<png_uint_32>(target.maxSide) || height > static_cast<png_uint_32>(target.maxSide)) {
    *error = path.string() + ": " + SizeRefusal(width, height, target.maxSide);
    return false;
  }
  if (png_get_rowbytes(r.png, r.info) != static_cast<std::size_t>(width) * 4) {
    *error = path.string() + ": the PNG picture's colour layout cannot be converted to RGB";
    return false;
  }
  if (target.sizeOnly) {
    *out = {static_cast<int>(width), static_cast<int>(height), {}};
    return true;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
  Shrinker shrinker(PlanShrink(target, static_cast<int>(width), static_cast<int>(height)), static_cast<int>(width),
                    static_cast<int>(height));
  if (!ReadPngRows(&r, row.data(), passes, static_cast<int>(height), &shrinker)) {
    *error = path.string() + ": damaged PNG picture (" + r.message + ")";
    return false;
  }
  *out = shrinker.Finish();
  return true;
}

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool endedEarly;
};

void JpegFail(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings are quiet, but a file cut short is noticed: libjpeg would fill the missing rows with grey.
void JpegWarning(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->endedEarly = true;
}

struct JpegReader {
  jpeg_decompress_struct info;
  JpegError err;
  char refusal[160] = {};  // a picture that is whole but cannot be used, and why
  JpegReader() {
    std::memset(&info, 0, sizeof info);  // so that destroying it is safe whenever creating it failed
    std::memset(&err, 0, sizeof err);
    info.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = JpegFail;
    err.manager.emit_message = JpegWarning;
  }
  ~JpegReader() { jpeg_destroy_decompress(&info); }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;
};

// The most a progressive JPEG's coefficients may take: about 85 million dots of a usual colour JPEG.
constexpr unsigned long long kLargestJpegStore = 256ull << 20;

// These two are kept free of C++ objects with destructors, as libjpeg leaves them by longjmp.
bool StartJpeg(JpegReader* r, std::FILE* file, const Target& target, Shrink* plan) {
  jpeg_decompress_struct& info = r->info;
  if (setjmp(r->err.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE: info.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: info.out_color_space = JCS_CMYK; break;
    case JCS_RGB:
    case JCS_YCbCr: info.out_color_space = JCS_RGB; break;
    default:
      std::snprintf(r->refusal, sizeof r->refusal,
                    "the JPEG picture's colour layout (%d components of unknown meaning) cannot be converted to RGB",
                    info.num_components);
      return false;
  }
  // The size the file states is checked before decoding starts: a progressive picture's whole coefficient
  // store is allocated when it starts, gigabytes for a few hundred bytes that claim 60000 x 60000.
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > static_cast<JDIMENSION>(target.maxSide) ||
      info.image_height > static_cast<JDIMENSION>(target.maxSide)) {
    std::snprintf(r->refusal, sizeof r->refusal, "%s",
                  SizeRefusal(info.image_width, info.image_height, target.maxSide).c_str());
    return false;
  }
  // A picture in several scans (progressive) is decoded from a store of the whole picture, however little
  // of it is kept: that store is bounded.
  if (jpeg_has_multiple_scans(&info)) {
    unsigned long long store = 0;
    for (int c = 0; c < info.num_components; ++c)
      store += 1ull * info.comp_info[c].width_in_blocks * info.comp_info[c].height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
    if (store > kLargestJpegStore) {
      std::snprintf(r->refusal, sizeof r->refusal,
                    "a progressive JPEG of %ux%u dots needs %llu MB to be read, more than %llu MB; save it as a "
                    "baseline JPEG, or smaller",
                    info.image_width, info.image_height, store >> 20, kLargestJpegStore >> 20);
      return false;
    }
  }
  if (target.sizeOnly) return true;
  // The decoder itself halves the picture while it still gives at least the dots the box needs.
  const Shrink needed = PlanShrink(target, static_cast<int>(info.image_width), static_cast<int>(info.image_height));
  static constexpr unsigned kScales[] = {8, 4, 2, 1};
  // A middle cut keeps its dots as they are.
  for (const unsigned scale : target.middleOnly ? std::span(kScales).last(1) : std::span(kScales)) {
    info.scale_num = 1;
    info.scale_denom = scale;
    jpeg_calc_output_dimensions(&info);
    const Shrink scaled = PlanShrink(target, static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    if (scale == 1 || (scaled.width >= needed.width && scaled.height >= needed.height)) break;
  }
  jpeg_start_decompress(&info);
  *plan = PlanShrink(target, static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  return true;
}

bool ReadJpegRows(JpegReader* r, JSAMPROW row, std::uint8_t* rgb, Shrinker* shrinker) {
  jpeg_decompress_struct& info = r->info;
  if (setjmp(r->err.jump)) return false;
  // Adobe's CMYK JPEGs keep the inks inverted (0 is full ink); plain CMYK ones keep them as they are.
  const unsigned paper = info.saw_Adobe_marker ? 0 : 255;
  const JDIMENSION width = info.output_width;
  // A file cut short stops the reading: the rest would be rows of grey, made up.
  while (info.output_scanline < info.output_height && !r->err.endedEarly) {
    const int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, &row, 1);
    if (info.out_color_space == JCS_RGB) {
      shrinker->Add(y, row, 3, 0, 1);
      continue;
    }
    for (JDIMENSION x = 0; x < width; ++x) {
      if (info.out_color_space == JCS_GRAYSCALE) {
        rgb[x * 3] = rgb[x * 3 + 1] = rgb[x * 3 + 2] = row[x];
        continue;
      }
      // What each ink leaves of the light: (1 - C)(1 - K) and so on.
      const JSAMPLE* ink = row + x * 4;
      const unsigned black = paper ^ ink[3];
      for (int c = 0; c < 3; ++c) rgb[x * 3 + c] = static_cast<std::uint8_t>(((paper ^ ink[c]) * black + 127) / 255);
    }
    shrinker->Add(y, rgb, 3, 0, 1);
  }
  return true;
}

bool LoadJpeg(const std::filesystem::path& path, const Target& target, RgbPicture* out, std::string* error) {
  File file = OpenPicture(path);
  if (!file) {
    *error = path.string() + ": picture not found or not readable";
    return false;
  }
  JpegReader r;
  Shrink plan;
  if (!StartJpeg(&r, file.get(), target, &plan)) {
    *error = path.string() + ": " + (r.refusal[0] != 0 ? std::string(r.refusal)
                                                       : "damaged JPEG picture (" + std::string(r.err.message) + ")");
    return false;
  }
  if (target.sizeOnly) {
    *out = {static_cast<int>(r.info.image_width), static_cast<int>(r.info.image_height), {}};
    return true;
  }
  const JDIMENSION width = r.info.output_width;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(r.info.output_components));
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3);
  Shrinker shrinker(plan, static_cast<int>(width), static_cast<int>(r.info.output_height));
  if (!ReadJpegRows(&r, row.data(), rgb.data(), &shrinker)) {
    *error = path.string() + ": damaged JPEG picture (" + r.err.message + ")";
    return false;
  }
  if (r.err.endedEarly) {
    *error = path.string() + ": damaged JPEG picture (the file ends before the picture does)";
    return false;
  }
  *out = shrinker.Finish();
  return true;
}

bool Load(const std::filesystem::path& path, const Target& target, RgbPicture* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path.string() + ": picture not found or not readable";
    return false;
  }
  unsigned char signature[8] = {};
  in.read(reinterpret_cast<char*>(signature), sizeof signature);
  const auto got = in.gcount();
  in.close();
  if (got >= 8 && std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0) return LoadPng(path, target, out, error);
  if (got >= 3 && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF)
    return LoadJpeg(path, target, out, error);
  *error = path.string() + ": not a PNG or JPEG picture";
  return false;
}

}  // namespace

bool LoadPicture(const std::filesystem::path& path, RgbPicture* out, std::string* error, int maxSide) {
  Target target;
  target.maxSide = std::max(maxSide, 1);
  return Load(path, target, out, error);
}

bool LoadPictureFor(const std::filesystem::path& path, const PictureBox& box, RgbPicture* out, std::string* error) {
  Target target;
  target.fullSize = false;
  target.maxSide = kLargestPictureSide;
  target.box = box;
  return Load(path, target, out, error);
}

bool LoadPictureMiddle(const std::filesystem::path& path, int width, int height, RgbPicture* out,
                       std::string* error) {
  Target target;
  target.fullSize = false;
  target.middleOnly = true;
  target.maxSide = kLargestPictureSide;
  target.box = {std::max(width, 1), std::max(height, 1), PictureFit::Contain};
  return Load(path, target, out, error);
}

bool ReadPictureSize(const std::filesystem::path& path, int* width, int* height, std::string* error) {
  Target target;
  target.fullSize = false;
  target.sizeOnly = true;
  target.maxSide = kLargestPictureSide;
  RgbPicture header;
  if (!Load(path, target, &header, error)) return false;
  *width = header.width;
  *height = header.height;
  return true;
}

}  // namespace cardprint
