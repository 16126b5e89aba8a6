#include "settings_editing.h"

#include "common/settings_fields.h"
#include "common/settings_rules.h"

namespace cardprint {

bool SplitAssignment(const std::string& text, std::string* field, std::string* value) {
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  *field = text.substr(0, equals);
  *value = text.substr(equals + 1);
  return true;
}

bool ApplyAssignments(card::CardDevmode* record, const std::vector<std::pair<std::string, std::string>>& assignments,
                      const std::string& origin, std::string* error) {
  card::CardDevmode edited = *record;
  for (const auto& [name, value] : assignments) {
    const card::SettingsField* field = card::FindSettingsField(name);
    if (field == nullptr) {
      *error = origin + "unknown settings field \"" + name + "\" (\"cardprint settings show\" lists them)";
      return false;
    }
    if (name == "signature") {
      *error = origin + "\"signature\" marks a valid record and cannot be set";
      return false;
    }
    std::string reason;
    if (!card::WriteField(edited, *field, value, &reason)) {
      *error = origin + reason;
      return false;
    }
  }
  *record = edited;
  return true;
}

std::vector<std::string> DescribeChanges(const card::CardDevmode& before, const card::CardDevmode& after) {
  std::vector<std::string> changes;
  for (const card::SettingsField& field : card::AllSettingsFields()) {
    const std::string was = card::ReadField(before, field);
    const std::string now = card::ReadField(after, field);
    if (was != now) changes.push_back(std::string(field.name) + ": " + was + " -> " + now);
  }
  return changes;
}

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
