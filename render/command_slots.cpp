/*
 * Reads, sends and clears the text held in the device record's command slots; a slot that is
 * absent or starts with a zero byte counts as empty and sends nothing.
 */
#include <cstring>

#include "render/side_context.h"
#include "render/stream_writer.h"

namespace render {

std::string_view SlotText(const CardPdev& pdev, int slot) {
  const char* text = pdev.commandSlots[slot];
  if (!text) return {};
  // The length is bounded, so a slot filled to its last byte needs no terminator.
  return {text, strnlen(text, kCommandSlotSize)};
}

void EmptySlot(CardPdev& pdev, int slot) {
  if (pdev.commandSlots[slot]) std::memset(pdev.commandSlots[slot], 0, kCommandSlotSize);
}

void WriteSlot(CardPdev& pdev, int slot, bool empty) {
  const std::string_view text = SlotText(pdev, slot);
  if (text.empty()) return;
  WriteRecorded(pdev, text);
  if (empty) EmptySlot(pdev, slot);
}

}  // namespace render
