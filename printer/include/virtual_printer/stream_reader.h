// Splits the byte stream into commands, image blocks and firmware, as the printer reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "virtual_printer/card.h"
#include "virtual_printer/image_decoder.h"

namespace vprinter {

enum class ImageTarget { Dye, Black, Varnish };

struct ImageBlock {
  ImageTarget target = ImageTarget::Dye;
  int panel = 0;       // dye panel: 0 yellow, 1 magenta, 2 cyan, 3 dye black
  int format = 0;
  int polarity = 1;    // one-bit images: the bit value that lays the panel down
  std::string header;  // the command that announced the block
  Plane image;         // as ImageDecoder places it
  std::size_t bytes = 0;
  bool closed = true;  // the data was followed by its CR
  std::vector<std::string> problems;
  std::size_t problemCount = 0;
  bool runClipped = false;
};

class StreamSink {
 public:
  virtual ~StreamSink() = default;
  // A command without its ESC and CR.
  virtual void OnCommand(const std::string& text) = 0;
  virtual void OnImage(ImageBlock&& block) = 0;
  // A firmware download: declared size, whether the check byte matched, whether a CR closed it.
  virtual void OnFirmware(std::size_t size, bool checkOk, bool closed) = 0;
  // Bytes that break the command syntax.
  virtual void OnAnomaly(const std::string& what) = 0;
};

class StreamReader {
 public:
  static constexpr std::size_t kCommandLimit = 1024;

  void Feed(const std::uint8_t* data, std::size_t size, StreamSink& sink);
  // Drops whatever is half read (port reset).
  void Reset();
  // Between commands: nothing half read.
  bool Idle() const { return state_ == State::Between; }
  // What is half read, for reports ("inside the yellow image, 1200 of 655360 values").
  std::string Position() const;
  std::size_t StrayBytes() const { return stray_; }
  // Image blocks started so far, and the data bytes of the one being read (0 outside image data).
  std::size_t ImagesStarted() const { return imagesStarted_; }
  bool InImageData() const { return state_ == State::Data; }
  std::size_t ImageBytes() const { return state_ == State::Data ? decoder_.BytesTaken() : 0; }
  // The block being read (valid inside image data).
  const ImageBlock& CurrentBlock() const { return block_; }

 private:
  enum class State { Between, Command, DyeHeader, Data, AfterData, Overlong, FirmwareSize,
                     FirmwareData, FirmwareCheck, FirmwareEnd };
  struct MonoHeader {
    bool valid = false;
    ImageTarget target = ImageTarget::Black;
    int format = kMonoRle;
    int polarity = 1;
  };

  // One step of Feed in a state: each takes what it can and says how many bytes that was (none when
  // the byte is to be read again in the state it moved to).
  std::size_t StepBetween(std::uint8_t byte);
  std::size_t StepCommand(std::uint8_t byte, StreamSink& sink);
  std::size_t StepAfterData(std::uint8_t byte, StreamSink& sink);
  std::size_t StepFirmware(const std::uint8_t* data, std::size_t size, StreamSink& sink);

  void EndCommand(StreamSink& sink);
  void StartDye(StreamSink& sink);
  void StartMono(StreamSink& sink);
  void EndImage(bool closed, StreamSink& sink);
  void NoteMonoHeader(const std::string& text);

  State state_ = State::Between;
  std::string command_;
  int blanks_ = 0;
  ImageDecoder decoder_;
  ImageBlock block_;
  MonoHeader mono_;
  std::size_t firmwareSize_ = 0;
  std::size_t firmwareDone_ = 0;
  int sizeBytes_ = 0;
  std::uint8_t firmwareXor_ = 0;
  bool firmwareOk_ = false;
  std::size_t stray_ = 0;
  std::size_t imagesStarted_ = 0;
};

}  // namespace vprinter
