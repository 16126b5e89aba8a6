#include "csv_table.h"

#include <fstream>
#include <set>
#include <sstream>

namespace cardprint {
namespace {

bool IsBlank(const std::vector<std::string>& record) { return record.size() == 1 && record[0].empty(); }

}  // namespace

bool ParseCsv(std::string_view text, const std::string& name, CsvTable* out, std::string* error) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CsvTable table;
  std::vector<std::string> record(1);
  std::size_t line = 1;
  std::size_t recordLine = 1;
  bool quoted = false;
  bool fieldWasQuoted = false;
  bool afterClosingQuote = false;
  std::size_t quoteLine = 0;
  bool haveHeader = false;

  auto endRecord = [&]() -> bool {
    if (IsBlank(record) && !fieldWasQuoted) {
      record.assign(1, {});
      return true;
    }
    if (!haveHeader) {
      std::set<std::string> seen;
      for (const auto& column : record) {
        if (column.empty()) {
          *error = name + ":" + std::to_string(recordLine) + ": a column name is empty";
          return false;
        }
        if (!seen.insert(column).second) {
          *error = name + ":" + std::to_string(recordLine) + ": column \"" + column + "\" is named twice";
          return false;
        }
      }
      table.columns = record;
      haveHeader = true;
    } else {
      if (record.size() != table.columns.size()) {
        *error = name + ":" + std::to_string(recordLine) + ": " + std::to_string(record.size()) +
                 " fields, the header has " + std::to_string(table.columns.size());
        return false;
      }
      table.rows.push_back(record);
      table.rowLines.push_back(recordLine);
    }
    record.assign(1, {});
    fieldWasQuoted = false;
    return true;
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          record.back() += '"';
          ++i;
        } else {
          quoted = false;
          afterClosingQuote = true;
        }
      } else {
        if (c == '\n') ++line;
        record.back() += c;
      }
      continue;
    }
    if (afterClosingQuote && c != ',' && c != '\n' && c != '\r') {
      *error = name + ":" + std::to_string(line) + ": text after a closing quote";
      return false;
    }
    if (c == '"') {
      if (!record.back().empty()) {
        *error = name + ":" + std::to_string(line) + ": a quote inside an unquoted field";
        return false;
      }
      quoted = true;
      fieldWasQuoted = true;
      quoteLine = line;
    } else if (c == ',') {
      record.emplace_back();
      afterClosingQuote = false;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // CR of a CR LF pair; the LF ends the record.
    } else if (c == '\n') {
      afterClosingQuote = false;
      if (!endRecord()) return false;
      ++line;
      recordLine = line;
    } else {
      record.back() += c;
    }
  }
  if (quoted) {
    *error = name + ":" + std::to_string(quoteLine) + ": a quoted field is never closed";
    return false;
  }
  if (!endRecord()) return false;
  if (!haveHeader) {
    *error = name + ": no header row";
    return false;
  }
  *out = std::move(table);
  return true;
}

bool LoadCsv(const std::filesystem::path& path, CsvTable* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path.string() + ": cannot open the data file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseCsv(text.str(), path.string(), out, error);
}

}  // namespace cardprint
