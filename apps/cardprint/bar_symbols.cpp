/*
 * Turns text into a grid of dark and light modules plus the caption to show with it. EncodeSymbol
 * is the way in: it refuses empty or malformed text, applies the symbology's own checks, and then
 * has Code 128 encoded by the program's own encoder and the other symbologies by zint. Each step
 * that can fail returns false with a readable reason in *error, and the result is moved into *out
 * only once it is complete. The table of symbologies serves the lookups by value and by name and
 * supplies the titles used in messages.
 */
#include "bar_symbols.h"

#include <array>
#include <cctype>
#include <memory>

#include <zint.h>

#include "code128.h"
#include "common/text_encoding.h"

namespace cardprint {
namespace {

// Quiet zones as the symbologies' readers want them: 10 modules beside linear bars (EAN-13: 11 and 7),
// 4 around a QR code, 2 around PDF417, whose rows are 3 modules high.
constexpr std::array<SymbologyTraits, 5> kSymbologies{{
    {Symbology::Code128, "code128", "Code 128", 10, 10, 0, 0, true},
    {Symbology::Code39, "code39", "Code 39", 10, 10, 0, 0, true},
    {Symbology::Ean13, "ean13", "EAN-13", 11, 7, 0, 0, true},
    {Symbology::Qr, "qr", "QR code", 4, 4, 4, 1, false},
    {Symbology::Pdf417, "pdf417", "PDF417", 2, 2, 2, 3, false},
}};

// The 43 data characters of Code 39. The asterisk is left out because the symbology keeps it for
// its start and stop pattern.
constexpr std::string_view kCode39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%";

// Makes a character fit for an error message: A becomes 'A' in quotes, while a control character
// or a byte of a multi-byte UTF-8 character becomes hex. For 0xC3 the high half is 12 and the low
// half 3, giving "byte 0xC3".
std::string Shown(char ch) {
  // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index before the
  // start of kHex.
  const auto c = static_cast<unsigned char>(ch);
  if (c >= 0x20 && c < 0x7f) return "'" + std::string(1, ch) + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

// True for empty text as well, so a caller that needs digits has to check the length too.
bool AllDigits(std::string_view data) {
  for (const char c : data)
    if (c < '0' || c > '9') return false;
  return true;
}

// The digits checked and completed: 12 get their check digit, 13 must end in the right one.
bool CheckEan13(std::string_view data, std::string* digits, std::string* error) {
  // Has to come before Ean13CheckDigit, which subtracts '0' from each character without looking at
  // it.
  if (!AllDigits(data) || (data.size() != 12 && data.size() != 13)) {
    *error = "EAN-13 data is 12 digits, or 13 ending in the check digit; \"" + std::string(data) + "\" is not";
    return false;
  }
  // Worked out from the first 12 digits in both cases, so a 13th digit does not influence the
  // value it is compared with.
  const char check = Ean13CheckDigit(data);
  if (data.size() == 13 && data[12] != check) {
    *error = "the EAN-13 check digit of \"" + std::string(data) + "\" is " + data[12] + ", it should be " + check;
    return false;
  }
  *digits = std::string(data.substr(0, 12)) + check;
  return true;
}

// Stops at the first character outside the set and names it. The caller runs this before zint, so
// the message lists the permitted characters.
bool CheckCode39(std::string_view data, std::string* error) {
  for (const char c : data) {
    if (kCode39Characters.find(c) == std::string_view::npos) {
      *error = "Code 39 cannot encode " + Shown(c) + " (capital letters, digits, space and - . $ / + % only)";
      return false;
    }
  }
  return true;
}

// zint's texts read "Error 561: Input too long ..."; ours say what failed first, the number after.
std::string ZintReason(const char* text) {
  // "Error 561: Input too long" comes back as "input too long (zint error 561)".
  std::string reason = text;
  std::string number;
  const auto colon = reason.find(": ");
  // Only a known prefix is cut off; any other text keeps its colon and everything before it.
  if (colon != std::string::npos && (reason.rfind("Error ", 0) == 0 || reason.rfind("Warning ", 0) == 0)) {
    // In "Error 561: ..." the space is at 5 and the colon at 9, so 9 - 5 - 1 = 3 characters are
    // taken from position 6: "561".
    number = reason.substr(reason.find(' ') + 1, colon - reason.find(' ') - 1);
    reason = reason.substr(colon + 2);
  }
  // The reason follows a colon in the caller's sentence, hence the small first letter.
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return number.empty() ? reason : reason + " (zint error " + number + ")";
}

// EncodeSymbol never sends Code 128 this way; its case is there so that the switch names each
// symbology and the function returns a value on every path.
int ZintSymbology(Symbology symbology) {
  switch (symbology) {
    case Symbology::Code39: return BARCODE_CODE39;
    case Symbology::Ean13: return BARCODE_EANX;
    case Symbology::Qr: return BARCODE_QRCODE;
    case Symbology::Pdf417: return BARCODE_PDF417;
    case Symbology::Code128: break;
  }
  return BARCODE_CODE128;
}

// zint numbers the QR error correction levels L, M, Q, H as 1 to 4. Anything but a capital L, Q or
// H gives M, a small letter included.
int QrLevel(char errorCorrection) {
  switch (errorCorrection) {
    case 'L': return 1;
    case 'Q': return 3;
    case 'H': return 4;
    default: return 2;
  }
}

bool EncodeWithZint(Symbology symbology, const std::string& data, const SymbolOptions& options, SymbolModules* out,
                    std::string* error) {
  // The deleter frees the symbol on every return. Its errtxt goes with it, so ZintReason copies
  // the text first.
  const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) {
    *error = "out of memory encoding the bar code";
    return false;
  }
  symbol->symbology = ZintSymbology(symbology);
  // In this mode zint reads the data as UTF-8, which EncodeSymbol has already verified.
  symbol->input_mode = UNICODE_MODE;
  if (symbology == Symbology::Qr) symbol->option_1 = QrLevel(options.errorCorrection);
  // option_2 means something else for other symbologies (for QR it is the version), so the column
  // count is set for PDF417 alone.
  if (symbology == Symbology::Pdf417) symbol->option_2 = options.columns;
  const int status =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  // A warning still gives a readable symbol, except one that breaks the symbology's rules.
  if (status >= ZINT_ERROR || status == ZINT_WARN_NONCOMPLIANT) {
    *error = std::string(TraitsOf(symbology).title) + " cannot hold the data: " + ZintReason(symbol->errtxt);
    return false;
  }
  // The limits come from zint's own array, one bit per module, so they follow the header the
  // program is built with.
  constexpr int kRowsHeld = sizeof symbol->encoded_data / sizeof symbol->encoded_data[0];
  constexpr int kColumnsHeld = 8 * sizeof symbol->encoded_data[0];
  // Keeps the copying loop below inside encoded_data and rules out an empty grid.
  if (symbol->rows < 1 || symbol->rows > kRowsHeld || symbol->width < 1 || symbol->width > kColumnsHeld) {
    *error = std::string(TraitsOf(symbology).title) + ": the encoder gave a symbol of no usable size";
    return false;
  }
  SymbolModules modules;
  modules.columns = symbol->width;
  modules.rows = symbol->rows;
  // Modules lie row by row, at row * columns + column, and the cast widens the product before it
  // is multiplied. Column 10 is read from byte 10 >> 3 = 1, bit 10 & 7 = 2.
  modules.dark.resize(static_cast<std::size_t>(modules.rows) * modules.columns);
  // zint keeps each row's modules as bits, the first module in the lowest bit of the first byte.
  for (int row = 0; row < modules.rows; ++row)
    for (int column = 0; column < modules.columns; ++column)
      modules.dark[static_cast<std::size_t>(row) * modules.columns + column] =
          (symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1;
  *out = std::move(modules);
  return true;
}

bool EncodeCode128Modules(std::string_view data, SymbolModules* out, std::string* error) {
  std::vector<int> symbols;
  if (!EncodeCode128(data, &symbols, error)) return false;
  SymbolModules modules;
  modules.rows = 1;
  const std::vector<int> widths = Code128Widths(symbols);
  // Widths alternate between bar and space, starting with a bar, so even indexes are dark: widths
  // 2, 1, 1 become 1 1 0 1.
  for (std::size_t i = 0; i < widths.size(); ++i) modules.dark.insert(modules.dark.end(), widths[i], i % 2 == 0);
  // The sum of all the widths, known only after the loop.
  modules.columns = static_cast<int>(modules.dark.size());
  *out = std::move(modules);
  return true;
}

}  // namespace

// A value missing from the table gets the first row, Code 128, so the reference is valid in every
// case.
const SymbologyTraits& TraitsOf(Symbology symbology) {
  for (const SymbologyTraits& traits : kSymbologies)
    if (traits.symbology == symbology) return traits;
  return kSymbologies[0];
}

// The match is exact, case included. The pointer leads into the static table and must not be
// freed; an unknown name gives null.
const SymbologyTraits* FindSymbology(std::string_view name) {
  for (const SymbologyTraits& traits : kSymbologies)
    if (traits.name == name) return &traits;
  return nullptr;
}

std::string SymbologyNames() {
  std::string names;
  for (const SymbologyTraits& traits : kSymbologies) names += (names.empty() ? "" : ", ") + std::string(traits.name);
  return names;
}

// Weights run 1, 3, 1, 3 from the left: 123456789012 sums to 92, and 10 - 2 gives '8'. The outer %
// 10 turns the 10 of a sum such as 90 into '0'. A 13th digit is ignored; the characters must
// already be known to be digits.
char Ean13CheckDigit(std::string_view digits) {
  int sum = 0;
  for (std::size_t i = 0; i < 12 && i < digits.size(); ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool EncodeSymbol(Symbology symbology, std::string_view data, const SymbolOptions& options, SymbolModules* out,
                  std::string* error) {
  if (data.empty()) {
    *error = "bar code data is empty";
    return false;
  }
  // The converted text is not used any further; the conversion serves only as the test for valid
  // UTF-8.
  card::WideString wide;
  if (!card::Utf8ToUtf16(data, &wide)) {
    *error = "bar code data is not valid UTF-8";
    return false;
  }
  // Becomes the caption. For EAN-13, CheckEan13 replaces it with the full 13 digits, so 12 digits
  // of input still show their check digit, while zint is given the first 12 and adds the check
  // digit itself.
  std::string encoded(data);
  bool ok = true;
  switch (symbology) {
    case Symbology::Code128: ok = EncodeCode128Modules(data, out, error); break;
    case Symbology::Ean13:
      ok = CheckEan13(data, &encoded, error) && EncodeWithZint(symbology, encoded.substr(0, 12), options, out, error);
      break;
    case Symbology::Code39:
      ok = CheckCode39(data, error) && EncodeWithZint(symbology, encoded, options, out, error);
      break;
    case Symbology::Qr:
    case Symbology::Pdf417: ok = EncodeWithZint(symbology, encoded, options, out, error); break;
  }
  // Set last because the encoders replace *out as a whole, which would wipe a caption set earlier.
  if (ok) out->caption = encoded;
  return ok;
}

}  // namespace cardprint
