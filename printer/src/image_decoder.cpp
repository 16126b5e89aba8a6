#include "virtual_printer/image_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vprinter {
namespace {

constexpr std::uint8_t kEscapeByte = 0x5B;  // '[' is doubled in one-bit data
constexpr std::size_t kProblemsKept = 8;

}  // namespace

void ImageDecoder::Start(int format) {
  problems_.clear();
  problemCount_ = 0;
  runClipped_ = false;
  if (!IsDyeFormat(format) && !IsMonoFormat(format)) {
    format_ = kColorRle;
    Problem("unknown image format " + std::to_string(format) + ", read as format 30");
  } else {
    format_ = format;
  }
  units_ = 0;
  total_ = IsDyeFormat(format_) ? kDyeValues : kMonoBytes;
  wire_.assign(total_, 0);
  plane_.clear();
  placed_ = false;
  bytes_ = 0;
  pendingRun_ = -1;
  literalLeft_ = 0;
  escape_ = false;
  lineByte_ = 0;
  high_ = 0;
}

void ImageDecoder::Problem(const std::string& what) {
  if (problems_.size() < kProblemsKept) problems_.push_back(what + " (at data byte " + std::to_string(bytes_) + ")");
  ++problemCount_;
}

void ImageDecoder::PutValues(std::uint8_t value, std::size_t count) {
  if (value > 31) {
    Problem("dye value " + std::to_string(value) + " above 31");
    value = 31;
  }
  if (count > total_ - units_) {
    count = total_ - units_;
    runClipped_ = true;
  }
  std::memset(wire_.data() + units_, value, count);
  units_ += count;
}

void ImageDecoder::PutMonoBytes(std::uint8_t value, std::size_t count) {
  if (count > total_ - units_) {
    count = total_ - units_;
    runClipped_ = true;
  }
  std::memset(wire_.data() + units_, value, count);
  units_ += count;
}

namespace {

// Eight rows of eight bytes, byte j of rows[i] element (i, j), turned so that byte i of rows[j] is (i, j).
void Transpose8x8(std::uint64_t rows[8]) {
  auto swap = [&rows](int a, int b, int shift, std::uint64_t mask) {
    const std::uint64_t t = ((rows[a] >> shift) ^ rows[b]) & mask;
    rows[b] ^= t;
    rows[a] ^= t << shift;
  };
  for (int i = 0; i < 8; i += 2) swap(i, i + 1, 8, 0x00FF00FF00FF00FFull);
  for (int i : {0, 1, 4, 5}) swap(i, i + 2, 16, 0x0000FFFF0000FFFFull);
  for (int i = 0; i < 4; ++i) swap(i, i + 4, 32, 0x00000000FFFFFFFFull);
}

}  // namespace

// Line k of formats 30, 12 and 10 is card column 1023 - k, of format 32 column k; dot d is row d. Done in
// blocks of 8 lines by 8 dots, each read as eight words and written as eight, so that no byte is moved alone.
void ImageDecoder::PlaceOnCard() {
  if (placed_) return;
  placed_ = true;
  plane_.assign(kCardDots, 0);
  static_assert(kImageLines % 8 == 0 && kLineDots % 8 == 0, "whole blocks");
  const bool reversed = format_ != kColorPacked;
  const bool mono = IsMonoFormat(format_);
  // Byte b of a word is at[b], whatever the machine.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  auto load = [](const std::uint8_t* at) {
    std::uint64_t word = 0;
    if constexpr (kLittle) {
      std::memcpy(&word, at, 8);
    } else {
      for (int b = 7; b >= 0; --b) word = word << 8 | at[b];
    }
    return word;
  };
  auto store = [](std::uint8_t* at, std::uint64_t word) {
    if constexpr (kLittle) {
      std::memcpy(at, &word, 8);
    } else {
      for (int b = 0; b < 8; ++b) at[b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
  };
  for (std::size_t line0 = 0; line0 < kImageLines; line0 += 8) {
    // The first card column of the block; reversed, the block's last line is its first column.
    const std::size_t x0 = reversed ? kImageLines - 8 - line0 : line0;
    for (std::size_t dot0 = 0; dot0 < kLineDots; dot0 += 8) {
      std::uint64_t rows[8];  // rows[j]: the dots dot0 + j of the eight lines, by line
      if (mono) {
        std::uint64_t bytes = 0;  // byte i: line0 + i's byte of these eight dots
        for (int i = 7; i >= 0; --i) bytes = bytes << 8 | wire_[(line0 + i) * (kLineDots / 8) + dot0 / 8];
        for (int j = 0; j < 8; ++j) rows[j] = (bytes >> (7 - j)) & 0x0101010101010101ull;
      } else {
        for (int i = 0; i < 8; ++i) rows[i] = load(wire_.data() + (line0 + i) * kLineDots + dot0);
        Transpose8x8(rows);
      }
      for (int j = 0; j < 8; ++j) {
        const std::uint64_t word = reversed ? __builtin_bswap64(rows[j]) : rows[j];
        store(plane_.data() + (dot0 + j) * kCardWidth + x0, word);
      }
    }
  }
}

const Plane& ImageDecoder::Image() {
  PlaceOnCard();
  return plane_;
}

Plane ImageDecoder::TakeImage() {
  PlaceOnCard();
  placed_ = false;
  Plane plane = std::move(plane_);
  plane_.clear();
  return plane;
}

// Format 30: a byte below 0x80 is one value; 0x80 + c is followed by the value repeated c times.
void ImageDecoder::RleByte(std::uint8_t byte) {
  if (pendingRun_ >= 0) {
    const long count = pendingRun_;
    pendingRun_ = -1;
    PutValues(byte, static_cast<std::size_t>(count));
    return;
  }
  if (byte & 0x80) {
    const long count = byte & 0x7F;
    if (count < 2) Problem("run of " + std::to_string(count) + " values");
    pendingRun_ = count;
    return;
  }
  PutValues(byte, 1);
}

// Format 30 groups that raise no problem and lie whole in data[i, size): single values, and runs of 2 or more
// of a value that fit in the image. Singles and runs mix at random in dithered pictures, so each group is
// written without a branch on its kind: eight copies of its value, then the image moves on by its count (the
// few longer runs get the rest by memset). Image bytes past the last group are still 0 when the loop starts
// and are cleared again after it. Kept in locals, since the image bytes may alias the decoder for the
// compiler. Returns where the first other byte stands, for RleByte.
std::size_t ImageDecoder::TakeWholeRleGroups(const std::uint8_t* data, std::size_t i, std::size_t size) {
  std::uint8_t* const out = wire_.data();
  std::size_t units = units_;
  const std::size_t start = i;
  while (i + 1 < size && total_ - units >= 8) {
    const std::uint8_t byte = data[i];
    const bool run = byte >= 0x80;
    const std::uint8_t value = run ? data[i + 1] : byte;
    const std::size_t count = run ? byte & 0x7F : 1;
    if (value > 31 || byte == 0x80 || byte == 0x81 || count > total_ - units) break;
    const std::uint64_t copies = value * 0x0101010101010101ull;
    std::memcpy(out + units, &copies, 8);
    if (count > 8) std::memset(out + units + 8, value, count - 8);
    units += count;
    i += run ? 2 : 1;
  }
  std::memset(out + units, 0, std::min<std::size_t>(8, total_ - units));
  units_ = units;
  bytes_ += i - start;
  return i;
}

// Format 32: per line 214 big-endian words of three 5-bit values (the last holds only the 640th
// value in its top bits), then four zero bytes.
void ImageDecoder::PackedByte(std::uint8_t byte) {
  const std::size_t at = lineByte_++;
  if (at >= 428) {
    if (byte != 0) Problem("nonzero line padding");
    if (lineByte_ == kPackedLineBytes) lineByte_ = 0;
    return;
  }
  if ((at & 1) == 0) {
    high_ = byte;
    return;
  }
  const unsigned word = (static_cast<unsigned>(high_) << 8) | byte;
  if (word & 0x8000) Problem("packed word with bit 15 set");
  const std::size_t index = at / 2;
  const auto put = [this](unsigned value) { wire_[units_++] = static_cast<std::uint8_t>(value & 31); };
  if (index < 213) {
    put(word >> 10);
    put(word >> 5);
    put(word);
  } else {
    if (word & 0x03FF) Problem("unused bits set in the last word of a line");
    put(word >> 10);
  }
}

// Format 12 after the '[' pairs are undone: 0x80 + c and a byte repeated c times, or a count
// 1..31 and that many bytes.
void ImageDecoder::MonoRleByte(std::uint8_t byte) {
  if (pendingRun_ >= 0) {
    const long count = pendingRun_;
    pendingRun_ = -1;
    PutMonoBytes(byte, static_cast<std::size_t>(count));
    return;
  }
  if (literalLeft_ > 0) {
    --literalLeft_;
    PutMonoBytes(byte, 1);
    if (units_ == total_ && literalLeft_ > 0) {
      Problem("literal group runs past the end of the image");
      literalLeft_ = 0;
    }
    return;
  }
  if (byte & 0x80) {
    const long count = byte & 0x7F;
    if (count < 2) Problem("run of " + std::to_string(count) + " bytes");
    pendingRun_ = count;
    return;
  }
  if (byte == 0 || byte > 31) Problem("literal group count " + std::to_string(byte));
  literalLeft_ = byte & 0x1F;
}

void ImageDecoder::MonoDataByte(std::uint8_t byte) {
  if (format_ == kMonoRle) {
    MonoRleByte(byte);
  } else {
    PutMonoBytes(byte, 1);
  }
}

std::size_t ImageDecoder::Feed(const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  switch (format_) {
    case kColorRle:
      while (i < size && (units_ < total_ || pendingRun_ >= 0)) {
        if (pendingRun_ < 0) i = TakeWholeRleGroups(data, i, size);
        if (i == size || (units_ == total_ && pendingRun_ < 0)) break;
        ++bytes_;
        RleByte(data[i++]);
      }
      break;
    case kColorPacked:
      while (i < size && (units_ < total_ || lineByte_ != 0)) {
        ++bytes_;
        PackedByte(data[i++]);
      }
      break;
    default:
      while (i < size && units_ < total_) {
        const std::uint8_t byte = data[i++];
        ++bytes_;
        if (escape_) {
          escape_ = false;
          if (byte == kEscapeByte) {
            MonoDataByte(kEscapeByte);
            continue;
          }
          Problem("single 0x5B in one-bit data");
          MonoDataByte(kEscapeByte);
          if (units_ == total_) {
            --i;  // this byte is not part of the image
            --bytes_;
            break;
          }
        }
        if (byte == kEscapeByte) {
          escape_ = true;
        } else {
          MonoDataByte(byte);
        }
      }
      break;
  }
  return i;
}

}  // namespace vprinter
