// Named fields of the settings record with their value sets, for tools that read or set a field by
// name (the data file generator, the command line).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "card_settings.h"

namespace card {

enum class FieldKind { Word, Short, Dword, Text, WideText };

struct SettingsField {
  std::string_view name;  // "ribbonType", "frontOverlay.type", "dmCopies", ...
  bool publicPart;        // offset counts from the start of DEVMODEW instead of the private part
  std::size_t offset;
  std::size_t size;  // bytes
  FieldKind kind;
  long minimum;  // numeric fields only
  long maximum;
};

std::span<const SettingsField> AllSettingsFields();
const SettingsField* FindSettingsField(std::string_view name);

// Reads a field as text (numbers in decimal).
std::string ReadField(const CardDevmode& record, const SettingsField& field);
// Writes a field from text; on a value outside the field's set returns false with a reason and leaves
// the record unchanged.
bool WriteField(CardDevmode& record, const SettingsField& field, std::string_view text, std::string* error);

}  // namespace card
