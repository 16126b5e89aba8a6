// Code 128 bar codes: data to symbol values to bar and space widths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cardprint {

// Symbol values: start code, data (with code set changes), check value, stop. Printable ASCII and
// control characters 0..31 are encoded; other bytes are refused. Runs of digits use code set C.
bool EncodeCode128(std::string_view data, std::vector<int>* symbols, std::string* error);

// Widths in modules, bar first, alternating bar and space; the stop pattern ends with its 2-module bar.
std::vector<int> Code128Widths(const std::vector<int>& symbols);

// Modules of the pattern of one symbol value (0..106), 6 digits (stop: 7).
std::string_view Code128Pattern(int value);

// Total width in modules, without quiet zones.
int Code128Modules(const std::vector<int>& widths);

}  // namespace cardprint
