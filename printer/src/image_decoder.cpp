#include "virtual_printer/image_decoder.h"

#include <algorithm>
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

// Line k of formats 30, 12 and 10 is card column 1023 - k, of format 32 column k; dot d is row d.
// Done in tiles so that both sides of the turn stay in the cache.
void ImageDecoder::PlaceOnCard() {
  if (placed_) return;
  placed_ = true;
  plane_.assign(kCardDots, 0);
  constexpr std::size_t kTile = 64;
  const bool reversed = format_ != kColorPacked;
  const bool mono = IsMonoFormat(format_);
  for (std::size_t line0 = 0; line0 < kImageLines; line0 += kTile) {
    for (std::size_t dot0 = 0; dot0 < kLineDots; dot0 += kTile) {
      for (std::size_t line = line0; line < line0 + kTile; ++line) {
        const std::size_t x = reversed ? kImageLines - 1 - line : line;
        std::uint8_t* column = plane_.data() + x;
        if (mono) {
          const std::uint8_t* bytes = wire_.data() + line * (kLineDots / 8);
          for (std::size_t dot = dot0; dot < dot0 + kTile; ++dot) {
            column[dot * kCardWidth] = (bytes[dot / 8] >> (7 - dot % 8)) & 1;
          }
        } else {
          const std::uint8_t* values = wire_.data() + line * kLineDots;
          for (std::size_t dot = dot0; dot < dot0 + kTile; ++dot) column[dot * kCardWidth] = values[dot];
        }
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
        const std::uint8_t byte = data[i++];
        ++bytes_;
        if (pendingRun_ < 0 && byte <= 31) {
          wire_[units_++] = byte;  // a single value: the usual case in dithered pictures
          continue;
        }
        RleByte(byte);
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
