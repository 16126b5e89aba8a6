// Where the encoder block comes from and goes to: the driver's defaults and the printer's stored record.
#pragma once

#include <string>

#include "common/card_settings.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardprops {

// The block of the driver data file when the file is exactly one private part long, else the built-in
// defaults.
card::EncoderSettings EncoderDefaults(HANDLE printer);

// Opens the printer by name with full access, reads its stored record and writes it back with `block` in
// place of its encoder block, with SetPrinterW on `writeOn` (the opened printer when null). False, and
// nothing written, when the name is empty, the printer does not open or its record has no room for the block.
bool StoreEncoderBlock(const card::WideString& printerName, HANDLE writeOn, const card::EncoderSettings& block);

}  // namespace cardprops
