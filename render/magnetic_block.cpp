/*
 * Builds the stripe commands from the tracks captured in the settings and writes them to the job
 * stream. Sending leaves the captured flags set; ClearCapturedTracks resets them.
 */
#include "render/magnetic_block.h"

#include <cstring>

#include "common/printer_commands.h"
#include "render/stream_writer.h"

namespace render {

using namespace card;

std::string MagneticBlockText(const CardSettings& s) {
  const CaptureTail& t = s.tail;
  const WORD flags[3] = {t.track1Captured, t.track2Captured, t.track3Captured};
  const char* data[3] = {t.track1Data, t.track2Data, t.track3Data};
  const std::size_t sizes[3] = {sizeof t.track1Data, sizeof t.track2Data, sizeof t.track3Data};
  if (!flags[0] && !flags[1] && !flags[2]) return {};
  std::string out(cmd::kMagneticOpen);
  // With tracks 1 and 3 captured, i = 0 and i = 2 send lines numbered 1 and 3. strnlen stops at
  // the array's size, so a full track needs no terminating zero.
  for (int i = 0; i < 3; ++i)
    if (flags[i]) out += cmd::MagneticTrack(i + 1, std::string_view(data[i], strnlen(data[i], sizes[i])));
  out += cmd::kMagneticClose;
  if (s.printingMode == kEncodeOnly) out += cmd::kEjectCard;
  if (s.printingMode == kPrintAndEncode) out += cmd::kTurnCard;
  return out;
}

void MagneticBlock(CardPdev& pdev) {
  const std::string text = MagneticBlockText(pdev.settings);
  if (!text.empty()) WriteRecorded(pdev, text);  // one write, so copies encode their stripe again
}

// The data bytes stay, but are ignored while their flag is 0.
void ClearCapturedTracks(CardSettings& s) {
  s.tail.track1Captured = 0;
  s.tail.track2Captured = 0;
  s.tail.track3Captured = 0;
}

}  // namespace render
