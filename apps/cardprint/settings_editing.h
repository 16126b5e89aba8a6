// Changing a settings record by field name, and saying what changed.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/card_settings.h"

namespace cardprint {

// "FIELD=VALUE" into field and value; false when there is no '='.
bool SplitAssignment(const std::string& text, std::string* field, std::string* value);

// Sets the fields in order; on the first unknown field or value outside its set returns false with a
// reason naming the field and its value set, and leaves the record unchanged.
bool ApplyAssignments(card::CardDevmode* record, const std::vector<std::pair<std::string, std::string>>& assignments,
                      const std::string& origin, std::string* error);

// "field: old -> new" for every field that differs.
std::vector<std::string> DescribeChanges(const card::CardDevmode& before, const card::CardDevmode& after);

// The consistency rules. Without a model string the two rules that depend on the printer model are
// skipped (the renderer applies its own copy with the printer's model at the first page).
void ApplyRules(card::CardDevmode* record, const std::optional<std::string>& model);

// Every field as "name = value", in the field table's order.
std::vector<std::string> ShowRecord(const card::CardDevmode& record);

}  // namespace cardprint
