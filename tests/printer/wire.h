// Hand-made job stream pieces for the printer tests, written from the wire description alone.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vptest {

// Frames a command as escape, text, CR. The text goes in unchanged, so a CR inside it would end
// the command early.
inline std::string Cmd(std::string_view text) {
  std::string command(1, '\x1b');
  command += text;
  command += '\r';
  return command;
}

// Builds a string from byte values 0 to 255. Zeros are kept, whereas a plain literal turned into a
// string would stop at the first one.
inline std::string Bytes(const std::vector<int>& values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Wire order of formats 30, 12 and 10: line k is card column 1023 - k, dot d is card row d.
inline std::vector<std::uint8_t> DyeValues(const std::function<std::uint8_t(int x, int y)>& at, bool packed = false) {
  std::vector<std::uint8_t> values;
  values.reserve(1024 * 640);
  for (int k = 0; k < 1024; ++k) {
    // Normally the first line sent is column 1023; with packed set, line k is column k.
    for (int d = 0; d < 640; ++d) values.push_back(at(packed ? k : 1023 - k, d));
  }
  return values;
}

// 1024 lines of 80 bytes make 81920. The highest bit is the first dot: row 91 is byte 11, bit 3,
// so it sets 0x10.
inline std::vector<std::uint8_t> MonoBytes(const std::function<bool(int x, int y)>& black) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(81920);
  for (int k = 0; k < 1024; ++k) {
    for (int j = 0; j < 80; ++j) {
      std::uint8_t byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (black(1023 - k, j * 8 + bit)) byte |= static_cast<std::uint8_t>(0x80 >> bit);
      }
      bytes.push_back(byte);
    }
  }
  return bytes;
}

// A run of 2 to 127 equal values becomes 0x80 plus its length, then the value; a single value
// stands bare. So 1, 1, 1, 2 gives 83 01 02 in hex. Values must stay below 0x80, or a bare one
// would look like a run length.
inline std::string Rle30(const std::vector<std::uint8_t>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size();) {
    std::size_t run = 1;
    while (i + run < values.size() && values[i + run] == values[i] && run < 127) ++run;
    if (run >= 2) {
      out.push_back(static_cast<char>(0x80 + run));
    }
    out.push_back(static_cast<char>(values[i]));
    i += run;
  }
  return out;
}

// Puts three values of 0 to 31 into each 16-bit word, high byte first: 1, 2, 3 gives 0x0443. 213
// words hold 639 dots, the last dot has a word to itself, and four zero bytes bring the line to
// 432. The input must hold 1024 x 640 values.
inline std::string Packed32(const std::vector<std::uint8_t>& values) {
  std::string out;
  for (std::size_t line = 0; line < 1024; ++line) {
    const std::uint8_t* v = values.data() + line * 640;
    for (int w = 0; w < 213; ++w) {
      const unsigned word = (v[w * 3] << 10) | (v[w * 3 + 1] << 5) | v[w * 3 + 2];
      out.push_back(static_cast<char>(word >> 8));
      out.push_back(static_cast<char>(word & 0xFF));
    }
    const unsigned last = v[639] << 10;
    out.push_back(static_cast<char>(last >> 8));
    out.push_back(static_cast<char>(last & 0xFF));
    out.append(4, '\0');
  }
  return out;
}

// A data byte of 0x5B is sent twice; the other values go out once.
inline void Escaped(std::string* out, std::uint8_t byte) {
  out->push_back(static_cast<char>(byte));
  if (byte == 0x5B) out->push_back(static_cast<char>(byte));
}

// Mixes runs (0x80 plus length, then the byte) with literal stretches (a length of 1 to 31, then
// the bytes). AA AA 01 02 becomes 82 AA 02 01 02. The lengths count bytes before the doubling of
// 0x5B.
inline std::string Mono12(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == bytes[i] && run < 127) ++run;
    if (run >= 2) {
      out.push_back(static_cast<char>(0x80 + run));
      Escaped(&out, bytes[i]);
      i += run;
      continue;
    }
    std::size_t literal = 0;
    // A literal stretch stops before two equal bytes, so that the pair is sent as a run.
    while (i + literal < bytes.size() && literal < 31 &&
           !(i + literal + 1 < bytes.size() && bytes[i + literal + 1] == bytes[i + literal])) {
      ++literal;
    }
    if (literal == 0) literal = 1;
    out.push_back(static_cast<char>(literal));
    for (std::size_t k = 0; k < literal; ++k) Escaped(&out, bytes[i + k]);
    i += literal;
  }
  return out;
}

inline std::string Mono10(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  for (std::uint8_t byte : bytes) Escaped(&out, byte);
  return out;
}

inline std::string DyeBlock(int panel, int format, const std::string& data) {
  std::string header = "\x1bGS " + std::to_string(panel) + " " + std::to_string(format) + " 0 0 1024 640 ";
  // Panels 0 and 3 get a $F in front, which the reader reports as a command of its own ahead of
  // the image.
  if (panel == 0 || panel == 3) header = Cmd("$F") + header;
  return header + data + "\r";
}

// The polarity is fixed at 1; a test that needs 0 has to write its header by hand.
inline std::string BlackBlock(int format, const std::string& data) {
  return Cmd("F") + Cmd("G 0 0 " + std::to_string(format) + " 640 1024 1") + "\x1bZ" + data + "\r";
}

// All-white dye panel in format 30: 655,360 = 5160 x 127 + 40 values of 1.
inline std::string WhitePanel30() {
  std::string data;
  // 0xFF is a run of 127, and the 0xA8 after the loop is a run of 40.
  for (int i = 0; i < 5160; ++i) data += Bytes({0xFF, 0x01});
  return data + Bytes({0xA8, 0x01});
}

// The whole text of a file; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh directory per test under the system's temporary directory, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vprinter-test-XXXXXX").string();
    // mkdtemp writes the chosen name into the pattern itself, so the string must be writable. On
    // failure the path stays empty.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    // With an error code remove_all reports failures without throwing, which matters in a
    // destructor. An empty path is skipped.
    std::error_code code;
    if (!path_.empty()) std::filesystem::remove_all(path_, code);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace vptest
