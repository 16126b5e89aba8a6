/*
 * Parses CSV text byte by byte into a header and rows of equal length. ParseCsv drives a
 * CsvReader, handing each byte to Quoted or Unquoted depending on whether a quoted field is open;
 * a line feed outside quotes ends the record, which becomes the header if there is none yet and a
 * row otherwise. The first fault stops the parse with a message naming file and line, and the
 * caller's table is written only on success.
 */
#include "csv_table.h"

#include <fstream>
#include <set>
#include <sstream>

namespace cardprint {
namespace {

bool IsBlank(const std::vector<std::string>& record) { return record.size() == 1 && record[0].empty(); }

// The reading position, the record being read and the table so far.
struct CsvReader {
  CsvReader(const std::string& fileName, std::string* errorOut) : name(fileName), error(errorOut) {}
  const std::string& name;
  std::string* error;
  CsvTable table;
  // Never without a field, so record.back() is valid from the first byte on.
  std::vector<std::string> record = std::vector<std::string>(1);
  std::size_t line = 1;
  // Line where the record began; line runs ahead of it when a quoted field spans lines.
  std::size_t recordLine = 1;
  bool quoted = false;
  bool fieldWasQuoted = false;
  bool afterClosingQuote = false;
  std::size_t quoteLine = 0;
  bool haveHeader = false;

  bool Fail(std::size_t at, const std::string& what) {
    *error = name + ":" + std::to_string(at) + ": " + what;
    return false;
  }

  bool TakeHeader() {
    // Names are compared exactly, so "Name" and "name" are two columns.
    std::set<std::string> seen;
    for (const auto& column : record) {
      if (column.empty()) return Fail(recordLine, "a column name is empty");
      if (!seen.insert(column).second) return Fail(recordLine, "column \"" + column + "\" is named twice");
    }
    table.columns = record;
    haveHeader = true;
    return true;
  }

  bool EndRecord() {
    // A line holding only "" is not blank: it is a record with one empty value, which a table of
    // one column may need.
    if (IsBlank(record) && !fieldWasQuoted) {
      record.assign(1, {});
      return true;
    }
    if (!haveHeader) {
      if (!TakeHeader()) return false;
    } else {
      if (record.size() != table.columns.size()) {
        return Fail(recordLine, std::to_string(record.size()) + " fields, the header has " +
                                    std::to_string(table.columns.size()));
      }
      table.rows.push_back(record);
      table.rowLines.push_back(recordLine);
    }
    record.assign(1, {});
    fieldWasQuoted = false;
    return true;
  }

  // A character inside quotes; a doubled quote is one quote and takes the next character too.
  void Quoted(std::string_view text, std::size_t& i) {
    const char c = text[i];
    if (c != '"') {
      if (c == '\n') ++line;
      record.back() += c;
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      record.back() += '"';
      ++i;
    } else {
      quoted = false;
      afterClosingQuote = true;
    }
  }

  bool Unquoted(std::string_view text, std::size_t i) {
    const char c = text[i];
    // Only a separator or a line end may follow a closing quote, so "ab"c is refused.
    if (afterClosingQuote && c != ',' && c != '\n' && c != '\r') return Fail(line, "text after a closing quote");
    if (c == '"') {
      if (!record.back().empty()) return Fail(line, "a quote inside an unquoted field");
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
      if (!EndRecord()) return false;
      ++line;
      recordLine = line;
    } else {
      record.back() += c;
    }
    return true;
  }
};

}  // namespace

bool ParseCsv(std::string_view text, const std::string& name, CsvTable* out, std::string* error) {
  // Left in place, the mark would become part of the first column's name.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  CsvReader reader{name, error};
  // Quoted may advance i itself, to step over the second quote of a doubled pair.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (reader.quoted)
      reader.Quoted(text, i);
    else if (!reader.Unquoted(text, i))
      return false;
  }
  if (reader.quoted) return reader.Fail(reader.quoteLine, "a quoted field is never closed");
  // Takes a last line without a line end. After a final line feed the record is blank and is
  // dropped.
  if (!reader.EndRecord()) return false;
  if (!reader.haveHeader) {
    *error = name + ": no header row";
    return false;
  }
  *out = std::move(reader.table);
  return true;
}

bool LoadCsv(const std::filesystem::path& path, CsvTable* out, std::string* error) {
  // Binary mode keeps the bytes as they are; the parser handles CR LF itself.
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
