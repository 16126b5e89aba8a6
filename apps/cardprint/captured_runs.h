// Which text runs the driver takes out of the page as printer commands or magnetic data instead of
// drawing them, by the forms it recognises and the job's encoder settings.
#pragma once

#include <string_view>

#include "common/card_settings.h"

namespace cardprint {

// True when the driver would capture the run: "~C" and a slot digit 0-5 (with macro processing), and
// with an encoder and macro processing also "~" and a track digit, or the user's start characters, a
// track digit and the user's end characters. Text meant to print must not have these forms: a data
// file's field would otherwise become a printer command.
bool DriverCapturesRun(std::u16string_view run, const card::EncoderSettings& encoder);

}  // namespace cardprint
