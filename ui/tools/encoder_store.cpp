/*
 * Reads the encoder block's defaults and writes a changed block into the printer's stored record.
 * Storing is a read, patch and write of the whole record, so the driver's other settings go back
 * as they were read. The block is located only after the record's sizes have been checked against
 * the buffer.
 */
#include "ui/tools/encoder_store.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "common/settings_defaults.h"
#include "ui/settings/printer_records.h"
#include "win/spooler.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

// The private part must reach at least this far; fields after the encoder block may be absent.
constexpr std::size_t kEncoderEnd = offsetof(card::CardSettings, encoder) + sizeof(card::EncoderSettings);

// The encoder block of a record inside the spooler's buffer, or nullptr when the record does not reach it.
card::EncoderSettings* EncoderInBuffer(DEVMODEW* dm, std::vector<BYTE>& buffer) {
  const BYTE* begin = buffer.data();
  const BYTE* end = begin + buffer.size();
  auto* at = reinterpret_cast<BYTE*>(dm);
  // The fixed part must lie inside the buffer before dmDriverExtra and dmSize can be read from it.
  if (dm == nullptr || at < begin || at + sizeof(DEVMODEW) > end) return nullptr;
  if (dm->dmDriverExtra < kEncoderEnd) return nullptr;
  BYTE* privatePart = at + dm->dmSize;
  if (privatePart + kEncoderEnd > end) return nullptr;
  return reinterpret_cast<card::EncoderSettings*>(privatePart + offsetof(card::CardSettings, encoder));
}

}  // namespace

card::EncoderSettings EncoderDefaults(HANDLE printer) {
  DriverPaths paths;
  card::CardSettings file{};
  if (printer != nullptr && ReadDriverPaths(printer, &paths) && ReadDataFile(paths.dataFile, &file, true)) {
    return file.encoder;
  }
  return card::FallbackEncoderSettings();
}

bool StoreEncoderBlock(const card::WideString& printerName, HANDLE writeOn, const card::EncoderSettings& block) {
  if (printerName.empty()) return false;
  // OpenPrinterW takes a non-const name, hence the copy.
  card::WideString name = printerName;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &defaults)) return false;
  bool stored = false;
  DWORD needed = 0;
  // With no buffer this call only reports the size needed.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed >= sizeof(PRINTER_INFO_2W)) {
    std::vector<BYTE> buffer(needed);
    if (GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
      auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
      card::EncoderSettings* encoder = EncoderInBuffer(info->pDevMode, buffer);
      if (encoder != nullptr) {
        std::memcpy(encoder, &block, sizeof(block));
        // Only the handle opened here is closed below; `writeOn` stays with the caller.
        stored = SetPrinterW(writeOn != nullptr ? writeOn : printer, 2, buffer.data(), 0) != FALSE;
      }
    }
  }
  ClosePrinter(printer);
  return stored;
}

}  // namespace cardprops
