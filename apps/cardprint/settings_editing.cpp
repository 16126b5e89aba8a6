/*
 * Edits and prints a settings record through the shared field table, so no field needs code of its
 * own apart from the signature, the switches and the ribbon type. Text is split into a name and a
 * value, names such as "yes" are turned into numbers, and the field writer then judges the result.
 * The consistency rules are a separate step: assigning fields does not run them, so a caller that
 * wants a consistent record calls ApplyRules afterwards.
 */
#include "settings_editing.h"

#include <cctype>
#include <string_view>

#include "common/ribbon_tables.h"
#include "common/settings_fields.h"
#include "common/settings_rules.h"

namespace cardprint {
namespace {

// Compares without regard to case. The casts matter because tolower is undefined for negative char
// values, which bytes of UTF-8 text can be.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A switch is recognised by its range of 0 to 1 alone, so a field added to the table with that
// range accepts yes and no as well.
bool IsSwitch(const card::SettingsField& field) { return field.minimum == 0 && field.maximum == 1; }

// A value given by its name, as the number the field holds: yes/no for a switch, the ribbon by its type
// name. Numbers, and names the field does not know, are left for the field to judge.
std::string NamedValue(const card::SettingsField& field, const std::string& value) {
  // "Yes" or "ON" becomes "1" and "off" becomes "0"; "maybe" passes through unchanged and is
  // refused by WriteField, whose reason then gets the hint from NamesHint.
  if (IsSwitch(field)) {
    for (const char* yes : {"yes", "on", "true"})
      if (SameWord(value, yes)) return "1";
    for (const char* no : {"no", "off", "false"})
      if (SameWord(value, no)) return "0";
  }
  if (field.name == "ribbonType")
    for (long type = field.minimum; type <= field.maximum; ++type)
      if (SameWord(value, card::RibbonTypeName(static_cast<WORD>(type)))) return std::to_string(type);
  return value;
}

// What a refused value of a field that takes names could have been.
std::string NamesHint(const card::SettingsField& field) {
  if (IsSwitch(field)) return " (yes or no, 1 or 0)";
  if (field.name != "ribbonType") return "";
  std::string names;
  for (long type = field.minimum; type <= field.maximum; ++type)
    names += std::string(names.empty() ? "" : ", ") + std::string(card::RibbonTypeName(static_cast<WORD>(type)));
  return " (a ribbon type: " + names + "; or its number)";
}

}  // namespace

// Splits at the first '=', so "a=b=c" gives "a" and "b=c". An empty field name is refused, but an
// empty value is passed on for the field to judge.
bool SplitAssignment(const std::string& text, std::string* field, std::string* value) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  *field = text.substr(0, equals);
  *value = text.substr(equals + 1);
  return true;
}

bool ApplyAssignments(card::CardDevmode* record, const std::vector<std::pair<std::string, std::string>>& assignments,
                      const std::string& origin, std::string* error) {
  // Work goes on in a copy that is written back only after the last assignment succeeds. When a
  // field is assigned twice, the later value wins.
  card::CardDevmode edited = *record;
  for (const auto& [name, value] : assignments) {
    const card::SettingsField* field = card::FindSettingsField(name);
    if (field == nullptr) {
      *error = origin + "unknown settings field \"" + name + "\" (\"cardprint settings show\" lists them)";
      return false;
    }
    // Checked by name because the table lists the signature like any other field, and writing it
    // could make a valid record count as invalid.
    if (name == "signature") {
      *error = origin + "\"signature\" marks a valid record and cannot be set";
      return false;
    }
    std::string reason;
    if (!card::WriteField(edited, *field, NamedValue(*field, value), &reason)) {
      *error = origin + reason + NamesHint(*field);
      return false;
    }
  }
  *record = edited;
  return true;
}

std::vector<std::string> DescribeChanges(const card::CardDevmode& before, const card::CardDevmode& after) {
  std::vector<std::string> changes;
  for (const card::SettingsField& field : card::AllSettingsFields()) {
    // The comparison is between the printed forms, so what ReadField does not show is not reported
    // as a change.
    const std::string was = card::ReadField(before, field);
    const std::string now = card::ReadField(after, field);
    if (was != now) changes.push_back(std::string(field.name) + ": " + was + " -> " + now);
  }
  return changes;
}

// With a model the full rule set runs and the function returns; the calls below are the part that
// needs no model. They edit the record in place, one after the other, so a later rule sees what an
// earlier one changed.
void ApplyRules(card::CardDevmode* record, const std::optional<std::string>& model) {
  if (model) {
    card::ApplyConsistencyRules(*record, card::RuleContext{*model});
    return;
  }
  card::CardSettings& s = record->settings;
  card::DeriveManualRibbonType(s);
  card::NormalizeRotation(s);
  card::LimitPanelPlan(s);
  card::LimitPrintingMode(s);
  card::LimitCopies(record->dm);
}

std::vector<std::string> ShowRecord(const card::CardDevmode& record) {
  std::vector<std::string> lines;
  for (const card::SettingsField& field : card::AllSettingsFields())
    lines.push_back(std::string(field.name) + " = " + card::ReadField(record, field));
  return lines;
}

}  // namespace cardprint
