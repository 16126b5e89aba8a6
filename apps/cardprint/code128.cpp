/*
 * Turns ASCII text into Code 128 symbol values, and those values into bar and space widths.
 * EncodeCode128 chooses a start code set, walks the data once while changing sets, then appends
 * the check value and the stop. Code128Widths expands the finished list through the pattern table
 * and Code128Modules adds up the result. One value means different things in different code sets,
 * so the set tracked during the walk decides what is pushed.
 */
#include "code128.h"

#include <array>

namespace cardprint {
namespace {

// The index is the symbol value, so the order must not change. The digits of an entry add up to 11
// modules, those of the stop at the end to 13.
constexpr std::array<std::string_view, 107> kPatterns{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

constexpr int kCodeB = 100;  // in code sets A and C
constexpr int kCodeA = 101;  // in code sets B and C
constexpr int kCodeC = 99;   // in code sets A and B
constexpr int kStartA = 103;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

enum class Set { A, B, C };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t DigitRun(std::string_view data, std::size_t from) {
  std::size_t n = 0;
  while (from + n < data.size() && IsDigit(data[from + n])) ++n;
  return n;
}

// Code set C pays off for 4 digits at either end of the data and for 6 in the middle.
bool WorthSetC(std::string_view data, std::size_t at, bool atStart) {
  const std::size_t run = DigitRun(data, at);
  const bool reachesEnd = at + run == data.size();
  // When the data is nothing but digits, one pair is enough: "12" starts in set C, "123" does not,
  // "12345" does and leaves it for the last digit.
  if (atStart && reachesEnd) return run >= 2 && run % 2 == 0 ? true : run >= 4;
  return run >= ((atStart || reachesEnd) ? 4u : 6u);
}

// The caller must already be in a set that holds c. Set A puts control characters after the
// printable ones: a line feed (10) gives 74, while "A" (65) gives 33 in both sets.
int ValueIn(Set set, unsigned char c) {
  if (set == Set::A) return c < 32 ? c + 64 : c - 32;
  return c - 32;
}

}  // namespace

std::string_view Code128Pattern(int value) {
  if (value < 0 || value >= static_cast<int>(kPatterns.size())) return {};
  return kPatterns[value];
}

bool EncodeCode128(std::string_view data, std::vector<int>* symbols, std::string* error) {
  if (data.empty()) {
    *error = "bar code data is empty";
    return false;
  }
  for (const char ch : data) {
    // Where char is signed, bytes above 127 are negative and would pass the test below without
    // this cast.
    const auto c = static_cast<unsigned char>(ch);
    if (c > 127) {
      *error = "bar code data holds a character Code 128 cannot encode (only ASCII)";
      return false;
    }
  }
  std::vector<int> out;
  Set set;
  std::size_t i = 0;
  if (WorthSetC(data, 0, true)) {
    set = Set::C;
    out.push_back(kStartC);
  } else if (static_cast<unsigned char>(data[0]) < 32) {
    set = Set::A;
    out.push_back(kStartA);
  } else {
    set = Set::B;
    out.push_back(kStartB);
  }
  while (i < data.size()) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (set == Set::C) {
      if (DigitRun(data, i) >= 2) {
        out.push_back((data[i] - '0') * 10 + (data[i + 1] - '0'));
        i += 2;
        continue;
      }
      // At most one digit is left here and WorthSetC asks for at least 4, so the walk cannot
      // bounce straight back to set C.
      set = c < 32 ? Set::A : Set::B;
      out.push_back(set == Set::A ? kCodeA : kCodeB);
      continue;
    }
    // "A12345" in set B becomes 33, then 17 for the odd "1", the change to C, 23 and 45.
    if (WorthSetC(data, i, false)) {
      // An odd run keeps its first digit in the current set so the rest pairs up.
      if (DigitRun(data, i) % 2 == 1) {
        out.push_back(ValueIn(set, c));
        ++i;
      }
      set = Set::C;
      out.push_back(kCodeC);
      continue;
    }
    // Characters 32 to 95 are in both sets, so the set changes only for one the current set lacks.
    if (set == Set::B && c < 32) {
      set = Set::A;
      out.push_back(kCodeA);
    } else if (set == Set::A && c >= 96) {
      set = Set::B;
      out.push_back(kCodeB);
    }
    out.push_back(ValueIn(set, c));
    ++i;
  }
  // The start code and the first symbol after it both weigh 1. For "12": 105 + 1 * 12 = 117, and
  // 117 % 103 = 14.
  long check = out[0];
  for (std::size_t k = 1; k < out.size(); ++k) check += static_cast<long>(k) * out[k];
  out.push_back(static_cast<int>(check % 103));
  out.push_back(kStop);
  *symbols = std::move(out);
  return true;
}

std::vector<int> Code128Widths(const std::vector<int>& symbols) {
  std::vector<int> widths;
  // Six widths end in a space, so the next symbol again begins with a bar.
  for (const int value : symbols)
    for (const char digit : Code128Pattern(value)) widths.push_back(digit - '0');
  return widths;
}

int Code128Modules(const std::vector<int>& widths) {
  int total = 0;
  for (const int w : widths) total += w;
  return total;
}

}  // namespace cardprint
