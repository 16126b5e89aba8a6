// Builds the driver data file (an image of the default private settings) from "field = value" lines.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "common/card_settings.h"
#include "common/settings_fields.h"

namespace {

// Also strips the carriage return of CRLF sources; a string of blanks alone becomes empty.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_data_file SOURCE.txt OUTPUT.bin\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  // Zeroed, so a field without a line is written as zero.
  card::CardDevmode record{};
  record.settings.signature = card::kSettingsSignature;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // The first equals sign divides the line, so "a = b=c" gives the name "a" and the value "b=c".
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      std::cerr << argv[1] << ":" << number << ": expected field = value\n";
      return 1;
    }
    const std::string name = Trim(line.substr(0, equals));
    const std::string value = Trim(line.substr(equals + 1));
    const card::SettingsField* field = card::FindSettingsField(name);
    std::string error;
    // Only record.settings is written out, so a value for a public field would be lost without
    // notice.
    if (field == nullptr || field->publicPart) {
      std::cerr << argv[1] << ":" << number << ": unknown private field '" << name << "'\n";
      return 1;
    }
    if (!card::WriteField(record, *field, value, &error)) {
      std::cerr << argv[1] << ":" << number << ": " << error << "\n";
      return 1;
    }
  }
  // Set again so that no field line can change the signature in the output.
  record.settings.signature = card::kSettingsSignature;
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&record.settings), sizeof(record.settings));
  // A failed open leaves the stream in a failed state and the write does nothing, so this check
  // covers both.
  if (!out) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
