/*
 * Writes one side's overlay varnish in a fixed order: start command, slot 3, a bitmap or area
 * commands, slot 4, print command, slot 5. The area commands are built as one string from the
 * record's type and rectangle, then cut apart and written singly. All writes go to the same card
 * state, so their order here is their order of output.
 */
#include "render/overlay_output.h"

#include "common/printer_commands.h"
#include "render/stream_writer.h"
#include "render/varnish_bitmap.h"

namespace render {

using namespace card;

namespace {

// The area commands of a record's type (nothing for full, none, bitmap and unknown types).
std::string OverlayAreaCommands(const OverlayArea& a) {
  const bool mirrored = a.rotate180 != 0;
  const long left = static_cast<LONG>(a.left), top = static_cast<LONG>(a.top);
  const long right = static_cast<LONG>(a.right), bottom = static_cast<LONG>(a.bottom);
  // Turned by 180 degrees, the right and bottom edges give the new origin: left 100 and right 300
  // give x = 1023 - 300 = 723, with w still 200.
  const long x = mirrored ? 1023 - right : left;
  const long y = mirrored ? 639 - bottom : top;
  const long w = right - left, h = bottom - top;
  std::string out;
  switch (a.type) {
    case kOverlaySelectedArea:
      out += cmd::OverlayArea(x, y, w, h, 1);
      break;
    case kOverlaySelectedBlank:
      out += cmd::kOverlayWholeCard;
      out += cmd::OverlayArea(x, y, w, h, 0);
      break;
    // The fixed areas have their own mirrored positions.
    case kOverlaySmartCardIso:
      // These pairs can't be replaced by the formula above, which would give x = 1023 - (85 + 194)
      // = 744 here, not 743.
      out += cmd::kOverlayWholeCard;
      out += mirrored ? cmd::OverlayArea(743, 289, 194, 159, 0) : cmd::OverlayArea(85, 197, 194, 159, 0);
      break;
    case kOverlaySmartCardAfnor:
      out += cmd::kOverlayWholeCard;
      out += mirrored ? cmd::OverlayArea(768, 388, 158, 160, 0) : cmd::OverlayArea(85, 97, 158, 160, 0);
      break;
    case kOverlayMagneticStripe:
      out += cmd::kOverlayWholeCard;
      out += mirrored ? cmd::OverlayArea(0, 0, 1023, 230, 0) : cmd::OverlayArea(0, 415, 1023, 230, 0);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

void OutputOverlay(SideContext& side, bool frontOverlay) {
  CardPdev& p = side.pdev;
  const OverlayArea& area = frontOverlay ? p.settings.frontOverlay : p.settings.backOverlay;
  WriteDirect(p, cmd::kOverlayStart);
  WriteSlot(p, 3, true);
  // Each area is its own direct write; a bitmap-based varnish sends its image instead.
  if (area.type == kOverlayBitmap) OutputVarnishBitmap(p, area);
  const std::string areas = OverlayAreaCommands(area);
  // Every command, the last included, must end in a carriage return, since finding it is what
  // moves the loop on.
  for (std::size_t at = 0; at < areas.size();) {
    const std::size_t end = areas.find('\r', at);
    WriteDirect(p, std::string_view(areas).substr(at, end - at + 1));
    at = end + 1;
  }
  WriteSlot(p, 4, true);
  WriteRecorded(p, area.type == kOverlayFull ? cmd::kPrintOverlayFull : cmd::kPrintOverlayAreas);
  WriteSlot(p, 5, true);
}

}  // namespace render
