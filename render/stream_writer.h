// The three ways the job stream is written: direct, recorded for copies, and the encoded image block.
#pragma once

#include <string_view>

#include "render/card_pdev.h"

namespace render {

// Writes all bytes, giving up after three failed calls; the rest of the write is then dropped.
void WritePrinterRetry(HANDLE hPrinter, const void* bytes, DWORD count);
inline void WriteDirect(const CardPdev& pdev, std::string_view text) {
  WritePrinterRetry(pdev.hPrinter, text.data(), static_cast<DWORD>(text.size()));
}
// Writes, and while the job has copies also appends the bytes to the card's replay buffer.
void WriteRecorded(CardPdev& pdev, std::string_view text);
// Writes outputBuffer[0 .. outputLength).
void WriteOutputBuffer(const CardPdev& pdev);

// Empties the replay buffer for the next card.
void ClearReplay(CardPdev& pdev);
// Writes the recorded card once for each further copy.
void ReplayCard(const CardPdev& pdev);

}  // namespace render
