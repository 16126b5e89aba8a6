#include "virtual_printer/image_decoder.h"

#include <algorithm>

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
  plane_.assign(kCardDots, 0);
  units_ = 0;
  total_ = IsDyeFormat(format_) ? kDyeValues : kMonoBytes;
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
  const bool reversed = format_ != kColorPacked;
  for (std::size_t i = 0; i < count; ++i, ++units_) {
    const std::size_t line = units_ / kLineDots;
    const std::size_t dot = units_ % kLineDots;
    const std::size_t x = reversed ? kImageLines - 1 - line : line;
    plane_[dot * kCardWidth + x] = value;
  }
}

void ImageDecoder::PutMonoBytes(std::uint8_t value, std::size_t count) {
  if (count > total_ - units_) {
    count = total_ - units_;
    runClipped_ = true;
  }
  for (std::size_t i = 0; i < count; ++i, ++units_) {
    const std::size_t line = units_ / (kLineDots / 8);
    const std::size_t first = (units_ % (kLineDots / 8)) * 8;
    const std::size_t x = kImageLines - 1 - line;
    for (int bit = 0; bit < 8; ++bit) {
      plane_[(first + bit) * kCardWidth + x] = (value >> (7 - bit)) & 1;
    }
  }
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
  const std::size_t line = units_ / kLineDots;
  const auto put = [&](std::size_t dot, unsigned value) {
    plane_[dot * kCardWidth + line] = static_cast<std::uint8_t>(value & 31);
    ++units_;
  };
  if (index < 213) {
    put(index * 3, word >> 10);
    put(index * 3 + 1, word >> 5);
    put(index * 3 + 2, word);
  } else {
    if (word & 0x03FF) Problem("unused bits set in the last word of a line");
    put(639, word >> 10);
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
