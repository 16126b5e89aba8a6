// Bar code symbols as dark and light modules: Code 128 from our own encoder, the others from libzint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "card_document.h"

namespace cardprint {

// What documents, messages and the layout know of each symbology.
struct SymbologyTraits {
  Symbology symbology;
  std::string_view name;   // in documents
  std::string_view title;  // in messages
  // Quiet zones in modules: left, right, and above and below (linear symbols have none there).
  int quietLeft;
  int quietRight;
  int quietAbove;
  int rowModules;  // height of a row in modules; 0: a linear symbol, whose bars take the box's height
  bool caption;    // the data can print under the bars
};

const SymbologyTraits& TraitsOf(Symbology symbology);
// nullptr for a name that is no symbology.
const SymbologyTraits* FindSymbology(std::string_view name);
// "code128, code39, ean13, qr, pdf417", for messages.
std::string SymbologyNames();

struct SymbolModules {
  int columns = 0;                 // modules across, quiet zones left out
  int rows = 0;                    // 1 for a linear symbol
  std::vector<std::uint8_t> dark;  // rows * columns, row by row: 1 for a dark module
  std::string caption;             // the human-readable text (EAN-13 with its check digit)
  bool Dark(int row, int column) const { return dark[static_cast<std::size_t>(row) * columns + column] != 0; }
};

struct SymbolOptions {
  char errorCorrection = 'M';  // QR code: L, M, Q or H
  int columns = 0;             // PDF417: data columns, 1 to 30; 0: the encoder's choice
};
inline constexpr int kMostPdf417Columns = 30;

// Checks the data against the symbology, saying in words what does not fit it, and encodes it.
bool EncodeSymbol(Symbology symbology, std::string_view data, const SymbolOptions& options, SymbolModules* out,
                  std::string* error);

// The check digit of the first 12 digits of an EAN-13 number.
char Ean13CheckDigit(std::string_view digits);

}  // namespace cardprint
