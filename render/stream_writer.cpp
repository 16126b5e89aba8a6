#include "render/stream_writer.h"

#include <cstdlib>
#include <cstring>

#include "render/platform_seams.h"

namespace render {

inline constexpr int kMaxFailedWrites = 3;

void WritePrinterRetry(HANDLE hPrinter, const void* bytes, DWORD count) {
  PrinterWriteFn write = Seams().writePrinter;
  if (!write) return;
  const BYTE* p = static_cast<const BYTE*>(bytes);
  DWORD remaining = count;
  int failures = 0;
  while (remaining > 0 && failures < kMaxFailedWrites) {
    DWORD written = 0;
    const BOOL ok = write(hPrinter, const_cast<BYTE*>(p), remaining, &written);
    if (written > remaining) written = remaining;
    // A call that takes nothing counts as failed too, so a stuck spooler cannot hang the job.
    if (!ok || written == 0) ++failures;
    p += written;
    remaining -= written;
  }
}

namespace {

// Appends to the replay string; grows the buffer rather than cutting a copy short.
bool AppendReplay(CardPdev& pdev, std::string_view text) {
  if (!pdev.replayBuffer) return false;
  const std::size_t used = std::strlen(pdev.replayBuffer);
  const std::size_t needed = used + text.size() + 1;
  if (needed > pdev.replayCapacity) {
    std::size_t capacity = pdev.replayCapacity ? pdev.replayCapacity : kReplayBufferSize;
    while (capacity < needed) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(pdev.replayBuffer, capacity));
    if (!grown) return false;  // the old card stays whole; this command is not replayed
    std::memset(grown + pdev.replayCapacity, 0, capacity - pdev.replayCapacity);
    pdev.replayBuffer = grown;
    pdev.replayCapacity = static_cast<DWORD>(capacity);
  }
  std::memcpy(pdev.replayBuffer + used, text.data(), text.size());
  pdev.replayBuffer[used + text.size()] = '\0';
  return true;
}

}  // namespace

void WriteRecorded(CardPdev& pdev, std::string_view text) {
  WriteDirect(pdev, text);
  if (pdev.devmode.dmCopies != 0) AppendReplay(pdev, text);
}

void WriteOutputBuffer(const CardPdev& pdev) {
  if (!pdev.outputBuffer || pdev.outputLength <= 0) return;
  WritePrinterRetry(pdev.hPrinter, pdev.outputBuffer, static_cast<DWORD>(pdev.outputLength));
}

void ClearReplay(CardPdev& pdev) {
  if (pdev.replayBuffer) std::memset(pdev.replayBuffer, 0, pdev.replayCapacity);
}

void ReplayCard(const CardPdev& pdev) {
  if (!pdev.replayBuffer) return;
  const DWORD length = static_cast<DWORD>(std::strlen(pdev.replayBuffer));
  PrinterWriteFn write = Seams().writePrinter;
  if (!write) return;
  // One call per copy, not retried.
  for (int copy = 1; copy < pdev.devmode.dmCopies; ++copy) {
    DWORD written = 0;
    write(pdev.hPrinter, pdev.replayBuffer, length, &written);
  }
}

}  // namespace render
