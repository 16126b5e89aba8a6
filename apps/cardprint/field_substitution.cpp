/*
 * Fills the fields of a card from one data row, building each text in a single pass from left to
 * right. DocumentForRow works on a copy of the document and runs SubstituteFields over the
 * elements that take fields. Both hand over their result only on success, so a failure leaves the
 * output as it was.
 */
#include "field_substitution.h"

namespace cardprint {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool Substitutes(ElementKind kind) {
  return kind == ElementKind::Text || kind == ElementKind::Image || kind == ElementKind::Barcode ||
         kind == ElementKind::Magnetic;
}

}  // namespace

// The row must exist and have a cell for the column found; of columns with equal names the first
// wins. In "Hi {{ name }}!" open is 3 and close is 11, so the six characters between are trimmed
// to "name".
bool SubstituteFields(std::string_view text, const CsvTable& table, std::size_t row, std::string* out,
                      std::string* error) {
  std::string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    result.append(text.substr(pos, open - pos));
    const std::string_view name = Trim(text.substr(open + 2, close - open - 2));
    std::size_t column = 0;
    while (column < table.columns.size() && table.columns[column] != name) ++column;
    if (column == table.columns.size()) {
      *error = "{{" + std::string(name) + "}}: the data file has no column \"" + std::string(name) + "\"";
      return false;
    }
    result += table.rows[row][column];
    // Continues after the braces, so a cell value that itself contains {{...}} is not expanded.
    pos = close + 2;
  }
  result.append(text.substr(pos));
  *out = std::move(result);
  return true;
}

bool DocumentForRow(const CardDocument& document, const CsvTable& table, std::size_t row, CardDocument* out,
                    std::string* error) {
  CardDocument filled = document;
  for (Side& side : filled.sides) {
    for (Element& e : side.elements) {
      if (!Substitutes(e.kind)) continue;
      std::string reason;
      // Input and output may be the same string because the result is assembled separately and
      // assigned last.
      if (!SubstituteFields(e.text, table, row, &e.text, &reason)) {
        *error = document.source.string() + ": " + e.where + ": " + reason;
        return false;
      }
    }
  }
  *out = std::move(filled);
  return true;
}

}  // namespace cardprint
