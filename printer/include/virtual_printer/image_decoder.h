// Decoding of the image data that follows the image commands, one format at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "virtual_printer/card.h"

namespace vprinter {

// Image formats as the image commands name them.
inline constexpr int kColorRle = 30;
inline constexpr int kColorPacked = 32;
inline constexpr int kMonoRle = 12;
inline constexpr int kMonoRaw = 10;

inline bool IsDyeFormat(int format) { return format == kColorRle || format == kColorPacked; }
inline bool IsMonoFormat(int format) { return format == kMonoRle || format == kMonoRaw; }

// Every image is 1024 lines of 640 dots: 655,360 dye values or 81,920 one-bit data bytes.
inline constexpr std::size_t kImageLines = 1024;
inline constexpr std::size_t kLineDots = 640;
inline constexpr std::size_t kDyeValues = kImageLines * kLineDots;
inline constexpr std::size_t kMonoBytes = kDyeValues / 8;
inline constexpr std::size_t kPackedLineBytes = 432;

// Reads the data of one block byte by byte, across any number of Feed calls, and places what it
// decodes on a plane in landscape card coordinates: line k of formats 30, 12 and 10 is card column
// 1023 - k, line k of format 32 is column k; dot d of a line is card row d. The block has no
// length: the decoder says when the data is complete (the closing CR is not its business).
class ImageDecoder {
 public:
  // format: 30, 32, 12 or 10; anything else is decoded as 30 and reported.
  void Start(int format);
  // Takes bytes of the block's data and returns how many; takes nothing once Done().
  std::size_t Feed(const std::uint8_t* data, std::size_t size);
  bool Done() const { return units_ == total_ && !escape_ && pendingRun_ < 0 && lineByte_ == 0; }
  int Format() const { return format_; }
  // Values 0..31 for dye formats, 0/1 (1 = bit set) for one-bit formats, on the card.
  const Plane& Image();
  Plane TakeImage();
  // Values (dye) or data bytes (one-bit) decoded so far, and how many the block holds.
  std::size_t Units() const { return units_; }
  std::size_t TotalUnits() const { return total_; }
  std::size_t BytesTaken() const { return bytes_; }
  // Malformed data: the first few descriptions and the total count.
  const std::vector<std::string>& Problems() const { return problems_; }
  std::size_t ProblemCount() const { return problemCount_; }
  // The last run reached past the end of the image and was cut (a cancelled block is completed
  // that way by the port monitor's filler, so this is not malformed data).
  bool RunClipped() const { return runClipped_; }

 private:
  void Problem(const std::string& what);
  void PutValues(std::uint8_t value, std::size_t count);
  void PutMonoBytes(std::uint8_t value, std::size_t count);
  void RleByte(std::uint8_t byte);
  std::size_t TakeWholeRleGroups(const std::uint8_t* data, std::size_t i, std::size_t size);
  void PackedByte(std::uint8_t byte);
  void MonoRleByte(std::uint8_t byte);
  void MonoDataByte(std::uint8_t byte);

  void PlaceOnCard();

  int format_ = kColorRle;
  // What arrived, in wire order: values (dye) or data bytes (one-bit); turned onto the card once.
  std::vector<std::uint8_t> wire_;
  Plane plane_;
  bool placed_ = false;
  std::size_t units_ = 0;
  std::size_t total_ = 0;
  std::size_t bytes_ = 0;
  // Format 30 and 12: count of a run whose value is still due (-1: none).
  long pendingRun_ = -1;
  // Format 12: data bytes still due in the open literal group.
  std::size_t literalLeft_ = 0;
  // Formats 12 and 10: a 0x5B was read and its twin is due.
  bool escape_ = false;
  // Format 32: position in the line and the high byte of the word being read.
  std::size_t lineByte_ = 0;
  std::uint8_t high_ = 0;
  std::vector<std::string> problems_;
  std::size_t problemCount_ = 0;
  bool runClipped_ = false;
};

}  // namespace vprinter
