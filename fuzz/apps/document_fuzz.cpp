// Any text as a card document (JSON) or as its CSV data file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "csv_table.h"
#include "document_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  if (data[0] & 1) {
    cardprint::CsvTable table;
    cardprint::ParseCsv(text, "fuzz.csv", &table, &error);
  } else {
    cardprint::CardDocument document;
    cardprint::ParseCardDocument(text, "fuzz.json", &document, &error);
  }
  return 0;
}
