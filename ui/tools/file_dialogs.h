// "Firmware Download" (template 116) and "Send File" (template 122): a file chosen by the user goes to the
// printer, through the monitor (the path as a request) or as a special job of the dialog's own.
#pragma once

#include "common/wide_string.h"
#include "win/dialog.h"

namespace cardprops {

inline constexpr WORD kFirmwareTemplate = 116;
inline constexpr WORD kSendFileTemplate = 122;

INT_PTR CALLBACK FirmwareDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SendFileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The special jobs, on the printer named by the device page's settings record. Each shows the message of a
// step that fails and returns false; a job that started is always ended.
// Firmware: the whole file is read first, so a file that cannot be read sends nothing; then "\eDC ", the size
// (four bytes, most significant first), the file, the check byte 0xFF and CR.
bool FirmwareJob(const card::WideString& path);
// The file unchanged.
bool RawFileJob(const card::WideString& path);
// One command a line, as the monitor sends a command file.
bool CommandFileJob(const card::WideString& path);

// Whether the firmware header names the firmware type: the text of bytes 8 to 13 holds the model number.
bool FirmwareHeaderFits(const std::string& header);

}  // namespace cardprops
