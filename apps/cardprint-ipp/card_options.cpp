#include "card_options.h"

#include <algorithm>

#include "common/settings_fields.h"

namespace cardipp {
namespace {

// manualRibbon: 0 asks the printer, 1..10 the fixed ribbon list.
constexpr std::string_view kRibbons[] = {"detected", "ymckok", "ymckk",  "ymcko", "ymcuvk", "kresin",
                                         "ymck",     "ymc",    "kdo",    "kro",   "hologram"};
constexpr std::string_view kBlackPanel[] = {"none", "always", "text-only", "except-pictures"};
// frontOverlay.type and backOverlay.type: the two kinds that need no area drawn by hand.
constexpr std::string_view kOverlay[] = {"full", "none"};

constexpr CardOption kOptions[] = {
    {"card-ribbon", "manualRibbon", kRibbons},
    {"card-black-panel", "blackPanel", kBlackPanel},
    {"card-overlay", "frontOverlay.type", kOverlay},
};

// The back side's varnish follows the front's: one choice covers the card.
constexpr std::string_view kBackOverlayField = "backOverlay.type";

// Black panel "always" takes every pure black dot to the black panel: a side dithered to black and white
// then prints on the black panel alone.
constexpr WORD kBlackPanelAlways = 1;

bool WriteNamedField(card::CardDevmode* record, std::string_view name, std::size_t value, std::string* error) {
  const card::SettingsField* field = card::FindSettingsField(name);
  if (field == nullptr) {
    *error = std::string(name) + ": no such settings field";
    return false;
  }
  return card::WriteField(*record, *field, std::to_string(value), error);
}

}  // namespace

std::span<const CardOption> CardOptions() { return kOptions; }

const CardOption* FindCardOption(std::string_view name) {
  for (const CardOption& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

std::optional<std::string_view> KeywordOf(const CardOption& option, const card::CardDevmode& record) {
  const card::SettingsField* field = card::FindSettingsField(option.field);
  if (field == nullptr) return std::nullopt;
  const std::string text = card::ReadField(record, *field);
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != 0 || value >= option.keywords.size()) return std::nullopt;
  return option.keywords[value];
}

bool ApplyCardRequest(const CardRequest& request, card::CardDevmode* record, std::string* error) {
  card::CardDevmode changed = *record;
  changed.settings.printBothSides = request.twoSided ? 1 : 0;
  changed.dm.dmCopies = static_cast<SHORT>(std::clamp(request.copies, 1, 999));
  for (const auto& [name, keyword] : request.vendor) {
    const CardOption* option = FindCardOption(name);
    if (option == nullptr) continue;
    const auto found = std::find(option->keywords.begin(), option->keywords.end(), keyword);
    if (found == option->keywords.end()) {
      *error = name + ": \"" + keyword + "\" is not a supported value";
      return false;
    }
    const auto value = static_cast<std::size_t>(found - option->keywords.begin());
    if (!WriteNamedField(&changed, option->field, value, error)) return false;
    if (option->field == "frontOverlay.type" && !WriteNamedField(&changed, kBackOverlayField, value, error))
      return false;
  }
  if (request.monochrome) changed.settings.blackPanel = kBlackPanelAlways;
  *record = changed;
  return true;
}

}  // namespace cardipp
