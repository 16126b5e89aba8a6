// What an IPP job asks of a card, as changes to the job's settings record: sides, copies, colour mode and
// the card options offered as vendor attributes (ribbon, black panel use, overlay varnish).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/card_settings.h"

namespace cardipp {

// One vendor attribute: its IPP name, the settings field it sets and its keywords, value by value.
struct CardOption {
  std::string_view name;
  std::string_view field;
  std::span<const std::string_view> keywords;  // keyword i stands for field value i
};

std::span<const CardOption> CardOptions();
const CardOption* FindCardOption(std::string_view name);

// The keyword for the record's value of the option; nullopt when the value has no keyword.
std::optional<std::string_view> KeywordOf(const CardOption& option, const card::CardDevmode& record);

struct CardRequest {
  bool twoSided = false;
  int copies = 1;
  bool monochrome = false;
  std::vector<std::pair<std::string, std::string>> vendor;  // name, keyword
};

// Applies the request to the record. Unknown vendor names are ignored (they are not ours); a keyword that
// is not one of the option's fails with a reason and leaves the record as it was.
bool ApplyCardRequest(const CardRequest& request, card::CardDevmode* record, std::string* error);

}  // namespace cardipp
