/*
 * Copies the caller's settings record, whose public part may differ in length from the card's own,
 * into the two parts of the device record, each copy bounded by the sizes the caller declares.
 */
#include "render/devmode_intake.h"

#include <algorithm>
#include <cstring>

namespace render {

void TakeDevmode(CardPdev& pdev, DEVMODEW* pdm) {
  if (!pdm) return;
  const std::size_t dmSize = pdm->dmSize;
  const std::size_t total = dmSize + pdm->dmDriverExtra;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(pdm);
  std::memcpy(&pdev.devmode, bytes, std::min<std::size_t>(card::kPublicSize, total));
  std::size_t from = card::kPublicSize;
  if (dmSize != card::kPublicSize) {
    WORD signature = 0;
    if (total >= dmSize + sizeof signature) std::memcpy(&signature, bytes + dmSize, sizeof signature);
    if (signature == card::kSettingsSignature) from = dmSize;
    pdev.devmode.dmSize = card::kPublicSize;
    pdm->dmSize = card::kPublicSize;
  }
  std::size_t count = std::min<std::size_t>(pdm->dmDriverExtra, card::kPrivateSize);
  // With dmSize 220, 100 extra bytes and the signature found, from is 220 and total 320, so at
  // most 100 bytes are copied; a start at or past the end copies none.
  count = from < total ? std::min(count, total - from) : 0;
  std::memcpy(&pdev.settings, bytes + from, count);
}

}  // namespace render
