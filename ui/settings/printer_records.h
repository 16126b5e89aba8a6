// The printer's stored settings record, its driver information and the driver data file.
#pragma once

#include <string>
#include <vector>

#include "common/card_settings.h"
#include "win/spooler.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardprops {

// PRINTER_INFO_2 as the spooler gives it, with the stored record it points to.
struct StoredPrinter {
  std::vector<BYTE> buffer;
  PRINTER_INFO_2W* info = nullptr;
  // The stored record as a whole: the spooler's, or rebuilt from the driver defaults when the stored one
  // is missing or shorter than a full record.
  card::CardDevmode record{};
  bool rebuilt = false;
};

// Reads PRINTER_INFO_2 (asking the size first). False when the printer has no readable information, or its
// record is missing or short and the driver defaults cannot be read either.
bool ReadStoredPrinter(HANDLE printer, StoredPrinter* stored);
// Writes `record` as the printer's stored record with SetPrinterW level 2.
bool WriteStoredRecord(HANDLE printer, StoredPrinter& stored, const card::CardDevmode& record);

// DRIVER_INFO_2 fields of a printer handle.
struct DriverPaths {
  card::WideString driverPath;
  card::WideString dataFile;
  card::WideString DriverDirectory() const;  // up to and including the last separator
  card::WideString DataDirectory() const;
};
bool ReadDriverPaths(HANDLE printer, DriverPaths* paths);

// The data file's 2224 bytes. `exact` requires the file to be exactly that long; otherwise as many bytes as
// the file has are read (the rest of `out` is left as it was). False when the file does not open.
bool ReadDataFile(const card::WideString& path, card::CardSettings* out, bool exact);
// The driver's default private part for restoring one group of settings: the data file of the printer's
// driver, taken only when it is exactly 2224 bytes long. False when it cannot be used.
bool ReadDefaultSettings(HANDLE printer, card::CardSettings* out);
// A file that lies beside the driver: in the directory of the driver file, or, as this platform's spooler
// may name the built library itself, beside the data file. Empty when there is no such directory.
std::vector<card::WideString> DriverFileCandidates(HANDLE printer, const card::WideString& name);

// The private part of a caller's record when it carries all of it behind dmSize, else nullptr.
card::CardSettings* FullPrivatePart(DEVMODEW* record);
// The caller's record as a whole record: its public part (as much as it has) and its private part when it
// carries all of it; otherwise the private part is taken from `fallback`.
card::CardDevmode CompleteRecord(const DEVMODEW& record, const card::CardSettings& fallback);
// Copies a record of `size` bytes into a caller's buffer of `room` bytes. When it does not fit, the copy's
// dmSize and dmDriverExtra are cut to what the buffer holds, so the record never states more than is there.
void CopyRecordInto(DEVMODEW* out, std::size_t room, const DEVMODEW* record, std::size_t size);

}  // namespace cardprops
