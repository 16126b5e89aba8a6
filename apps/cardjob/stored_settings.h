// The printer's settings records: its stored default, the driver default, and a job's record.
#pragma once

#include <string>

#include "common/card_settings.h"
#include "printer_connection.h"

namespace cardprint {

// The stored default record (GetPrinterW level 2). false with a reason when the printer has none or it
// is not a whole settings record.
bool ReadStoredDefault(const PrinterConnection& printer, card::CardDevmode* out, std::string* error);
// Stores the record as the printer's default (SetPrinterW level 2).
bool WriteStoredDefault(const PrinterConnection& printer, const card::CardDevmode& record, std::string* error);

// The driver's default record: what DrvConvertDevMode of the settings library gives, else the default
// public part followed by the driver data file.
bool DriverDefaultRecord(const PrinterConnection& printer, card::CardDevmode* out, std::string* error);

// The record an application starts a job with: from the settings library (the printer's default, merged
// with what the library already holds, ribbon and encoder as the printer reports them); without the
// library, the stored default.
bool JobStartRecord(const PrinterConnection& printer, card::CardDevmode* out, std::string* error);

}  // namespace cardprint
