/*
 * Turns the printer's textual ribbon answers into the supply and reasons PAPPL publishes.
 * LeadingNumber parses an answer, RibbonIsCounted tells whether a count is worth asking for, and
 * SupplyOf and ReasonsOf both read the resulting RibbonState. None of them keeps state, so the
 * caller has to carry the full count from one refresh to the next.
 */
#include "ribbon_supply.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/ribbon_tables.h"

namespace cardipp {

std::optional<long> LeadingNumber(const std::string& answer) {
  long value = 0;
  std::size_t i = 0;
  // Stops after nine digits, which fit a 32-bit long; an answer of "250 left" gives 250.
  for (; i < answer.size() && std::isdigit(static_cast<unsigned char>(answer[i])) && i < 9; ++i)
    value = value * 10 + (answer[i] - '0');
  if (i == 0) return std::nullopt;
  return value;
}

bool RibbonIsCounted(long code) {
  // The ribbons whose remaining count the monitor does not ask for either.
  return !(code == 0 || code == 1 || (code >= 7 && code <= 13) || (code >= 18 && code <= 21));
}

pappl_supply_t SupplyOf(const RibbonState& ribbon) {
  pappl_supply_t supply{};
  supply.type = PAPPL_SUPPLY_TYPE_INK_RIBBON;
  supply.is_consumed = true;
  // Unknown, and it stays so for an installed ribbon without a count.
  supply.level = -1;
  if (ribbon.code < 0) {
    std::snprintf(supply.description, sizeof supply.description, "Ribbon");
    return supply;
  }
  const WORD type = card::RibbonTypeOfCode(static_cast<WORD>(ribbon.code));
  const std::string name(card::RibbonTypeName(type));
  const bool colour = name.find("YMC") != std::string::npos;
  supply.color = colour ? PAPPL_SUPPLY_COLOR_MULTIPLE : PAPPL_SUPPLY_COLOR_BLACK;
  if (ribbon.code == 0) {
    supply.level = 0;
    std::snprintf(supply.description, sizeof supply.description, "Ribbon (none installed)");
  } else if (ribbon.remaining) {
    // Without a full count the present count stands for it, which gives 100 percent; 50 left of
    // 200 gives 25.
    const long full = ribbon.fullCount > 0 ? ribbon.fullCount : *ribbon.remaining;
    supply.level = full > 0 ? static_cast<int>(*ribbon.remaining * 100 / full) : 0;
    std::snprintf(supply.description, sizeof supply.description, "%s ribbon, %ld prints left", name.c_str(),
                  *ribbon.remaining);
  } else {
    std::snprintf(supply.description, sizeof supply.description, "%s ribbon", name.c_str());
  }
  return supply;
}

pappl_preason_t ReasonsOf(const RibbonState& ribbon) {
  if (ribbon.code == 0) return PAPPL_PREASON_MARKER_SUPPLY_EMPTY;
  // No count means an uncounted ribbon or no answer, and neither shows that it is low.
  if (!ribbon.remaining) return PAPPL_PREASON_NONE;
  if (*ribbon.remaining == 0) return PAPPL_PREASON_MARKER_SUPPLY_EMPTY;
  if (*ribbon.remaining <= kLowRibbonCount) return PAPPL_PREASON_MARKER_SUPPLY_LOW;
  return PAPPL_PREASON_NONE;
}

}  // namespace cardipp
