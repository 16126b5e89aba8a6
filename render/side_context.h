// What the panel outputs of one card side work on.
#pragma once

#include <string_view>

#include "render/card_pdev.h"
#include "render/mono_conversion.h"
#include "render/color_preparation.h"

namespace render {

// The two card surfaces, locked for the side.
struct Canvas {
  BYTE* colorBits;
  LONG colorDelta;
  BYTE* blackBits;
  LONG blackDelta;
  int width;
  int height;
};

struct SideContext {
  CardPdev& pdev;
  const Canvas* canvas;  // null when no surface is needed (end of document)
  BYTE* scratch;         // rleScratch of the side
  bool front;
  bool rotated;
};

inline ColorSide ColorOf(const Canvas& c) { return {c.colorBits, c.colorDelta, c.width, c.height}; }
inline ColorPlane PlaneOf(const Canvas& c) { return {c.colorBits, c.colorDelta, c.width, c.height}; }
inline MonoSide BlackOf(const Canvas& c) { return {c.blackBits, c.blackDelta, c.width, c.height}; }

// A command slot's text, or empty when the slot is missing or empty.
std::string_view SlotText(const CardPdev& pdev, int slot);
void EmptySlot(CardPdev& pdev, int slot);
// Writes a non-empty slot as a recorded write and, if asked, empties it.
void WriteSlot(CardPdev& pdev, int slot, bool empty);

}  // namespace render
