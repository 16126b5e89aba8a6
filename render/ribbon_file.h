// The ribbon information file the language monitor writes at every job start: "Ribbon=%ld\rModel=%s\r".
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace render {

inline constexpr std::size_t kModelChars = 31;

struct RibbonInfo {
  LONG code = 0;      // 0 when unknown, which maps to no ribbon
  std::string model;  // at most 31 characters
};

// Reads the two keys anywhere in the data, byte for byte and case-sensitive.
RibbonInfo ParseRibbonFile(std::string_view data);

// Finds the file in the shared folder the monitor uses and parses it; code 0 and an empty model
// when anything fails.
RibbonInfo ReadRibbonFile();

}  // namespace render
