// CSV data files: a header row naming the columns, then one card per row.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cardprint {

struct CsvTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // each as long as columns
  std::vector<std::size_t> rowLines;           // line of each row in the file, for messages
};

// Comma-separated, fields optionally in double quotes ("" inside quotes is one quote; quoted fields may
// span lines), CR LF or LF line ends, a UTF-8 byte order mark ignored, blank lines skipped.
bool ParseCsv(std::string_view text, const std::string& name, CsvTable* out, std::string* error);
bool LoadCsv(const std::filesystem::path& path, CsvTable* out, std::string* error);

}  // namespace cardprint
