// The ribbon information file "qxRibmod.ini", written for the rendering library at every job start.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"
#include "common/wide_string.h"

namespace cardmonitor {

inline constexpr WCHAR kRibbonFileName[] = WSTR("qxRibmod.ini");
inline constexpr std::size_t kMaxModelLength = 31;

// Full path of the file, or empty when the shell folder cannot be asked.
card::WideString RibbonFilePath();

// Writes the file anew and makes it readable by everyone. Only a file that cannot be created is told to the
// user; the job goes on in every case.
void WriteRibbonInformation(long ribbonCode, std::string_view model);

}  // namespace cardmonitor
