// Model numbers of the printer family, looked for as substrings of the printer's model string.
#pragma once

#include <string_view>

namespace card {

inline constexpr std::string_view kClass3ModelNumber = "3600";
// Also the firmware type a firmware file must name.
inline constexpr std::string_view kTwoSidedModelNumber = "5600";
inline constexpr std::string_view kFixedPositionModelNumber = "2600";
inline constexpr std::string_view kShortEncoderModelNumbers[] = {"2610", "3610"};

}  // namespace card
