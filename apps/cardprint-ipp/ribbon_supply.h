// The printer's ribbon as IPP marker information: the ribbon code and remaining count the printer answers
// become one supply with its level, colour and the reasons low and empty.
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>

namespace cardipp {

struct RibbonState {
  long code = -1;                // -1: the printer did not say
  std::optional<long> remaining;  // prints left, for ribbons that count them
  long fullCount = 0;            // the largest count seen for this ribbon: its 100 %
};

// Leading decimal digits of a printer answer; nullopt when it starts with none (or is an error answer).
std::optional<long> LeadingNumber(const std::string& answer);

// Whether the printer counts what is left of this ribbon (those it does not are never asked).
bool RibbonIsCounted(long code);

// Remaining counts at or below this are "marker-supply-low" (the monitor's alerts start at 20).
inline constexpr long kLowRibbonCount = 20;

pappl_supply_t SupplyOf(const RibbonState& ribbon);
pappl_preason_t ReasonsOf(const RibbonState& ribbon);

}  // namespace cardipp
