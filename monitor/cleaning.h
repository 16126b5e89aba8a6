// The cleaning dialogue: the printer runs a step and names what the user must do before the next.
#pragma once

#include <string>

#include "monitor/port_record.h"
#include "win/types.h"
#include "common/wide_string.h"

namespace cardmonitor {

enum class CleaningResult { kDone, kCancelled, kFailed };

inline constexpr DWORD kCleaningAnswerSize = 512;
inline constexpr DWORD kEjectWaitMs = 1000;

// The prompt for a set of action bits: one line per set bit (2, 1, 4, 8, 16), then "Then press OK.".
card::WideString CleaningPrompt(long actions);

// Runs the dialogue on the port opened for the request.
CleaningResult RunCleaning(PortRecord* record);

}  // namespace cardmonitor
