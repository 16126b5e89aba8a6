/*
 * Reads and writes the settings records of an open printer. The stored default travels inside the
 * spooler's level 2 printer record, so both reading and writing it begin with ReadInfo2.
 * DriverDefaultRecord and JobStartRecord ask the settings library first and accept its record only
 * with the right signature; the one falls back on the driver data file, the other on the stored
 * default.
 */
#include "stored_settings.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "common/settings_defaults.h"
#include "common/text_encoding.h"
#include "props_library.h"
#include "win/driverui.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace cardprint {
namespace {

// Asks for the size, then for the record. The structure's pointers lead into the same buffer, so
// the caller keeps the buffer while it uses them.
bool ReadInfo2(const PrinterConnection& printer, std::vector<BYTE>* buffer, std::string* error) {
  DWORD needed = 0;
  GetPrinterW(printer.handle(), 2, nullptr, 0, &needed);
  if (needed == 0) {
    *error = "cannot read the printer's record (" + LastErrorText() + ")";
    return false;
  }
  buffer->assign(needed, 0);
  if (!GetPrinterW(printer.handle(), 2, buffer->data(), needed, &needed)) {
    *error = "cannot read the printer's record (" + LastErrorText() + ")";
    return false;
  }
  return true;
}

// The public part must match exactly, since the private part is expected right behind it; a longer
// private part is accepted.
bool IsWholeRecord(const DEVMODEW* dm) {
  return dm != nullptr && dm->dmSize == card::kPublicSize && dm->dmDriverExtra >= card::kPrivateSize;
}

}  // namespace

bool ReadStoredDefault(const PrinterConnection& printer, card::CardDevmode* out, std::string* error) {
  std::vector<BYTE> buffer;
  if (!ReadInfo2(printer, &buffer, error)) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (!IsWholeRecord(info->pDevMode)) {
    *error = "the printer's stored settings are not a whole settings record";
    return false;
  }
  // Copies just the size of CardDevmode, so private bytes beyond it are dropped.
  std::memcpy(out, info->pDevMode, sizeof(card::CardDevmode));
  return true;
}

bool WriteStoredDefault(const PrinterConnection& printer, const card::CardDevmode& record, std::string* error) {
  std::vector<BYTE> buffer;
  // The whole record is read first because SetPrinterW level 2 sets its other fields too; they go
  // back as they were read.
  if (!ReadInfo2(printer, &buffer, error)) return false;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  // Must live until SetPrinterW returns, since the record points at it.
  card::CardDevmode copy = record;
  info->pDevMode = card::AsDevmode(&copy.dm);
  if (!SetPrinterW(printer.handle(), 2, buffer.data(), 0)) {
    *error = "cannot store the printer's settings (" + LastErrorText() + ")";
    return false;
  }
  return true;
}

bool DriverDefaultRecord(const PrinterConnection& printer, card::CardDevmode* out, std::string* error) {
  std::u16string name = printer.wideName();
  if (const PropsLibrary* props = LoadPropsLibrary(); props != nullptr && props->convertDevMode != nullptr) {
    card::CardDevmode record{};
    LONG size = sizeof record;
    // The call's success is not enough: without the expected signature the data file is tried
    // instead.
    if (props->convertDevMode(name.data(), nullptr, card::AsDevmode(&record.dm), &size, CDM_DRIVER_DEFAULT) &&
        record.settings.signature == card::kSettingsSignature) {
      *out = record;
      return true;
    }
  }
  // Without the settings library: the default public part and the driver data file behind it.
  DWORD needed = 0;
  GetPrinterDriverW(printer.handle(), nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed == 0 ? sizeof(DRIVER_INFO_2W) : needed);
  if (needed == 0 || !GetPrinterDriverW(printer.handle(), nullptr, 2, buffer.data(), needed, &needed)) {
    *error = "cannot read the printer's driver information (" + LastErrorText() + ")";
    return false;
  }
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  const std::string dataFile = driver->pDataFile != nullptr ? card::Utf16ToUtf8(driver->pDataFile) : std::string();
  std::ifstream in(dataFile, std::ios::binary);
  card::CardDevmode record{};
  record.dm = card::DefaultPublicDevmode();
  in.read(reinterpret_cast<char*>(&record.settings), sizeof record.settings);
  // A short read sets the stream's fail state, so a missing, unreadable or cut-off file and one
  // with another signature end alike.
  if (!in || record.settings.signature != card::kSettingsSignature) {
    *error = "the driver data file " + dataFile + " is missing or damaged";
    return false;
  }
  *out = record;
  return true;
}

bool JobStartRecord(const PrinterConnection& printer, card::CardDevmode* out, std::string* error) {
  const PropsLibrary* props = LoadPropsLibrary();
  if (props != nullptr && props->documentPropertySheets != nullptr) {
    card::CardDevmode record{};
    std::u16string name = printer.wideName();
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer.handle();
    header.pszPrinterName = name.data();
    // As an application does: ask the record's size, then take the default into a buffer of that size.
    header.fMode = 0;
    const LONG size = props->documentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header));
    header.pdmOut = card::AsDevmode(&record.dm);
    header.cbOut = sizeof record;
    header.fMode = DM_OUT_BUFFER;
    // A size other than that of CardDevmode skips the second call, and -1 then leads to the stored
    // default.
    const LONG result = size == static_cast<LONG>(sizeof record)
                            ? props->documentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header))
                            : -1;
    if (result > 0 && record.dm.dmSize == card::kPublicSize &&
        record.settings.signature == card::kSettingsSignature) {
      *out = record;
      return true;
    }
  }
  // Reached when the library is absent, lacks the function or gives no acceptable record.
  return ReadStoredDefault(printer, out, error);
}

}  // namespace cardprint
