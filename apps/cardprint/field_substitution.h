// {{column}} fields of a card document filled from one row of a data file.
#pragma once

#include <string>
#include <string_view>

#include "card_document.h"
#include "csv_table.h"

namespace cardprint {

// Replaces every {{name}} (blanks around the name allowed) by the row's value of that column. A name
// that is not a column is an error; text without a closing "}}" stays as it is.
bool SubstituteFields(std::string_view text, const CsvTable& table, std::size_t row, std::string* out,
                      std::string* error);

// The document for one row: texts, picture paths, bar code and magnetic data substituted.
bool DocumentForRow(const CardDocument& document, const CsvTable& table, std::size_t row, CardDocument* out,
                    std::string* error);

}  // namespace cardprint
