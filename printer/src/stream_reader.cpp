/*
 * Splits the byte stream into commands, images and firmware downloads and hands each finished one
 * to a StreamSink. Feed picks a step by state_, and the step returns how many bytes it used; 0
 * means that the state has changed and the same byte is to be read again. Everything needed to go
 * on is kept in members, so the stream may be cut into pieces at any byte. A G or vG command is
 * remembered in mono_ until the Z that brings its data. Malformed input is reported through
 * OnAnomaly, and reading goes on.
 */
#include "virtual_printer/stream_reader.h"

#include <algorithm>

#include "text_util.h"

namespace vprinter {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCr = 0x0D;
// "GS" and its six arguments each follow a blank; the seventh blank ends the header.
constexpr int kDyeHeaderBlanks = 7;

const char* DyePanelName(int panel) {
  static const char* const names[] = {"yellow", "magenta", "cyan", "dye black"};
  return panel >= 0 && panel < 4 ? names[panel] : "dye";
}

}  // namespace

// The block, the decoder and the firmware counters are not cleared here because each is set anew
// when its image or download starts. The counts stray_ and imagesStarted_ carry on.
void StreamReader::Reset() {
  state_ = State::Between;
  command_.clear();
  blanks_ = 0;
  mono_ = MonoHeader{};
}

std::string StreamReader::Position() const {
  switch (state_) {
    case State::Between:
      return "between commands";
    case State::Command:
    case State::DyeHeader:
      return "inside the command \\e" + Printable(command_);
    case State::Overlong:
      return "inside an overlong command";
    case State::Data: {
      const std::string what = block_.target == ImageTarget::Dye ? std::string(DyePanelName(block_.panel)) + " image"
                               : block_.target == ImageTarget::Black ? "black image" : "varnish image";
      return "inside the " + what + ", " + std::to_string(decoder_.Units()) + " of " +
             std::to_string(decoder_.TotalUnits()) + (IsDyeFormat(decoder_.Format()) ? " values" : " data bytes");
    }
    case State::AfterData:
      return "before the CR that closes an image";
    default:
      return "inside a firmware download, " + std::to_string(firmwareDone_) + " of " +
             std::to_string(firmwareSize_) + " bytes";
  }
}

void StreamReader::NoteMonoHeader(const std::string& text) {
  // "G 0 0 <format> 640 1024 <polarity>" announces a black image, "vG ..." a varnish image.
  const bool varnish = text.rfind("vG ", 0) == 0;
  // Other commands leave the remembered header alone, so they may stand between a header and its
  // Z. "GS" does not match, as the blank must follow the G directly.
  if (!varnish && text.rfind("G ", 0) != 0) return;
  const std::vector<std::string> parts = SplitBlanks(text);
  mono_ = MonoHeader{};
  mono_.valid = true;
  mono_.target = varnish ? ImageTarget::Varnish : ImageTarget::Black;
  long value = 0;
  // Split at blanks, part 3 is the format and part 6 the polarity. A part that is absent or not a
  // number leaves the default of MonoHeader. ParseNumber reads at most nine digits, so the value
  // fits an int.
  if (parts.size() > 3 && ParseNumber(parts[3], &value)) mono_.format = static_cast<int>(value);
  if (parts.size() > 6 && ParseNumber(parts[6], &value)) mono_.polarity = value == 0 ? 0 : 1;
}

// The text is moved out and the state set back before the sink is called, so the sink meets a
// reader that is ready for the next command.
void StreamReader::EndCommand(StreamSink& sink) {
  NoteMonoHeader(command_);
  std::string text;
  text.swap(command_);
  state_ = State::Between;
  sink.OnCommand(text);
}

// Runs at the blank that ends the header. A bad header is reported but the image is still read,
// because its data follows in the stream and would otherwise be taken for stray bytes and
// commands.
void StreamReader::StartDye(StreamSink& sink) {
  block_ = ImageBlock{};
  block_.target = ImageTarget::Dye;
  block_.header = command_.substr(0, command_.size() - 1);  // without the blank before the data
  const std::vector<std::string> parts = SplitBlanks(block_.header);
  long panel = -1;
  long format = -1;
  // Numbers that cannot be parsed stay at -1, which the checks below then replace: the panel by 0
  // and the format by kColorRle.
  if (parts.size() != 7 || !ParseNumber(parts[1], &panel) || !ParseNumber(parts[2], &format) ||
      parts[3] != "0" || parts[4] != "0" || parts[5] != "1024" || parts[6] != "640") {
    sink.OnAnomaly("malformed dye image header \\e" + Printable(block_.header));
  }
  if (panel < 0 || panel > 3) {
    sink.OnAnomaly("dye image for panel " + std::to_string(panel) + ", taken as yellow");
    panel = 0;
  }
  block_.panel = static_cast<int>(panel);
  block_.format = IsDyeFormat(static_cast<int>(format)) ? static_cast<int>(format) : kColorRle;
  if (!IsDyeFormat(static_cast<int>(format))) {
    sink.OnAnomaly("dye image format " + std::to_string(format) + ", read as 30");
  }
  decoder_.Start(block_.format);
  command_.clear();
  state_ = State::Data;
  ++imagesStarted_;
}

// Without a remembered header the data is taken as a black image in format 12 with polarity 1.
// Since a header is used up here, a second Z needs a header of its own.
void StreamReader::StartMono(StreamSink& sink) {
  block_ = ImageBlock{};
  block_.header.assign(1, 'Z');
  if (!mono_.valid) sink.OnAnomaly("image data without a G or vG header, read as a black image in format 12");
  block_.target = mono_.valid ? mono_.target : ImageTarget::Black;
  block_.polarity = mono_.valid ? mono_.polarity : 1;
  int format = mono_.valid ? mono_.format : kMonoRle;
  if (!IsMonoFormat(format)) {
    std::string what = "one-bit image format ";
    what += std::to_string(format);
    what += ", read as 12";
    sink.OnAnomaly(what);
    format = kMonoRle;
  }
  block_.format = format;
  mono_.valid = false;  // each header announces one block
  decoder_.Start(format);
  command_.clear();
  state_ = State::Data;
  ++imagesStarted_;
}

// closed tells the sink whether the CR came after the data. The block is moved to the sink, so
// block_ is then replaced by a fresh one and does not stay in a moved-from state.
void StreamReader::EndImage(bool closed, StreamSink& sink) {
  block_.closed = closed;
  block_.bytes = decoder_.BytesTaken();
  block_.problems = decoder_.Problems();
  block_.problemCount = decoder_.ProblemCount();
  block_.runClipped = decoder_.RunClipped();
  block_.image = decoder_.TakeImage();
  state_ = State::Between;
  sink.OnImage(std::move(block_));
  block_ = ImageBlock{};
}

std::size_t StreamReader::StepBetween(std::uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::Command;
    command_.clear();
  } else {
    ++stray_;  // stray bytes between commands mean nothing to the printer
  }
  return 1;
}

std::size_t StreamReader::StepCommand(std::uint8_t byte, StreamSink& sink) {
  if (byte == kEsc) {
    sink.OnAnomaly("command \\e" + Printable(command_) + " cut off by the next ESC");
    command_.clear();
    state_ = State::Between;
    return 0;  // the ESC is read again as the start of a command
  }
  if (byte == kCr) {
    if (state_ == State::DyeHeader) sink.OnAnomaly("dye image header ended by CR before its data");
    EndCommand(sink);
    return 1;
  }
  // Tested before the byte is added, so command_ never grows beyond kCommandLimit. The rest, a CR
  // included, is then skipped up to the next ESC.
  if (command_.size() >= kCommandLimit) {
    sink.OnAnomaly("command longer than " + std::to_string(kCommandLimit) + " bytes dropped: \\e" +
                   Printable(command_.substr(0, 40)) + "...");
    command_.clear();
    state_ = State::Overlong;
    return 1;
  }
  command_.push_back(static_cast<char>(byte));
  // The command so far is compared after each byte, as these three forms carry data without a CR
  // before it. In "GS 0 30 0 0 1024 640 " the blank after GS counts as the first and the one after
  // 640 as the seventh, where StartDye takes over.
  if (state_ == State::DyeHeader) {
    if (byte == ' ' && ++blanks_ == kDyeHeaderBlanks) StartDye(sink);
  } else if (command_ == "Z") {
    StartMono(sink);
  } else if (command_ == "GS ") {
    state_ = State::DyeHeader;
    blanks_ = 1;
  } else if (command_ == "DC ") {
    state_ = State::FirmwareSize;
    firmwareSize_ = 0;
    firmwareDone_ = 0;
    sizeBytes_ = 0;
    firmwareXor_ = 0;
    command_.clear();
  }
  return 1;
}

std::size_t StreamReader::StepAfterData(std::uint8_t byte, StreamSink& sink) {
  if (byte == kCr) {
    EndImage(true, sink);
    return 1;
  }
  sink.OnAnomaly("image data not closed by CR");
  EndImage(false, sink);  // the byte is read again between commands
  return 0;
}

std::size_t StreamReader::StepFirmware(const std::uint8_t* data, std::size_t size, StreamSink& sink) {
  const std::uint8_t byte = data[0];
  switch (state_) {
    case State::FirmwareSize:
      // The size comes as four bytes, highest first: 00 00 01 00 gives 256. A size of 0 goes
      // straight to the check byte.
      firmwareSize_ = (firmwareSize_ << 8) | byte;
      if (++sizeBytes_ == 4) state_ = firmwareSize_ == 0 ? State::FirmwareCheck : State::FirmwareData;
      return 1;
    case State::FirmwareData: {
      // Takes as much of the piece as belongs to the firmware, leaving the check byte and what
      // follows to later steps. The check value is the XOR of all data bytes: 0x12 and 0x34 give
      // 0x26.
      const std::size_t take = std::min(size, firmwareSize_ - firmwareDone_);
      for (std::size_t k = 0; k < take; ++k) firmwareXor_ ^= data[k];
      firmwareDone_ += take;
      if (firmwareDone_ == firmwareSize_) state_ = State::FirmwareCheck;
      return take;
    }
    case State::FirmwareCheck:
      // The check byte 0xFF, which the special job form of the download always sends, means "not checked".
      firmwareOk_ = byte == 0xFF || byte == firmwareXor_;
      state_ = State::FirmwareEnd;
      return 1;
    default:
      state_ = State::Between;
      if (byte == kCr) {
        sink.OnFirmware(firmwareSize_, firmwareOk_, true);
        return 1;
      }
      sink.OnAnomaly("firmware download not closed by CR");
      sink.OnFirmware(firmwareSize_, firmwareOk_, false);
      return 0;
  }
}

// A step that returns 0 has set state_ to Between first, so the loop does not hang on that byte.
void StreamReader::Feed(const std::uint8_t* data, std::size_t size, StreamSink& sink) {
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t byte = data[i];
    switch (state_) {
      case State::Between:
        i += StepBetween(byte);
        break;
      case State::Overlong:
        if (byte == kEsc)
          state_ = State::Between;  // the ESC starts the next command
        else
          ++i;
        break;
      case State::Command:
      case State::DyeHeader:
        i += StepCommand(byte, sink);
        break;
      case State::Data:
        // The decoder gets the whole rest of the piece and tells how much of it belongs to the
        // image.
        i += decoder_.Feed(data + i, size - i);
        if (decoder_.Done()) state_ = State::AfterData;
        break;
      case State::AfterData:
        i += StepAfterData(byte, sink);
        break;
      case State::FirmwareSize:
      case State::FirmwareData:
      case State::FirmwareCheck:
      case State::FirmwareEnd:
        i += StepFirmware(data + i, size - i, sink);
        break;
    }
  }
}

}  // namespace vprinter
