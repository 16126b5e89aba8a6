// The About dialog: product line, driver version and the logo from the driver directory.
#pragma once

#include <string>

#include "win/dialog.h"
#include "common/wide_string.h"

namespace cardprops {

inline constexpr WORD kAboutTemplate = 102;
inline constexpr int kVersionControl = 2068;
inline constexpr WCHAR kDriverVersion[] = WSTR("7.00.08");
// Where the logo goes in the dialog's client area, in pixels.
inline constexpr RECT kLogoArea{11, 14, 11 + 78, 14 + 54};

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally; its result is of no use to the callers.
void ShowAbout(HWND owner);

// The logo beside the driver's main file: everything of `driverPath` up to its last separator, then the
// logo's file name. "" when the path has no folder.
card::WideString LogoPath(const card::WideString& driverPath, const card::WideString& fileName);

}  // namespace cardprops
