// The firmware and send-file dialogs.
#include "ui/tools/file_dialogs.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ui/channel/printer_channel.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/tools_rules.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/kernel_objects.h"
#include "win/user.h"

namespace cardprops {
namespace {

// The close command is IDCANCEL, which the dialog manager also sends for Esc, so both end the
// dialog the same way.
enum : int {
  kCloseCommand = IDCANCEL,
  kFirmwareStart = 1992,
  kFirmwarePath = 1993,
  kFirmwareSelect = 1994,
  kFirmwareStatus = 1995,
  kFirmwareType = 1996,
  kFirmwareCheck = 1997,
  kSendPath = 1975,
  kSendSelect = 1976,
  kSendStatus = 1977,
  kSendStart = 1978,
  kPrnRadio = 1998,
};

constexpr DWORD kPathChars = 260;
constexpr DWORD kFileAnswerBytes = 128;
// What the request text holds after its prefix.
constexpr std::size_t kFirmwarePathChars = 128;
constexpr std::size_t kSendPathChars = 270;

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
void Status(HWND dialog, int id, UINT textId) { SetDlgItemTextW(dialog, id, LoadText(textId).c_str()); }
card::WideString PathOf(HWND dialog, int id) {
  // One more than the longest path, for the terminator.
  std::vector<WCHAR> path(kPathChars + 1, 0);
  GetDlgItemTextW(dialog, id, path.data(), static_cast<int>(path.size()));
  return card::WideString(path.data());
}

// A filter of the open-file dialog: its pairs of texts with their terminators, ended by an empty one.
template <std::size_t N>
card::WideString Filter(const WCHAR (&pairs)[N]) {
  // N counts the literal's implicit terminator, which is dropped here. The written "\0" at the end
  // stays, and c_str() adds the second zero that ends the list.
  return card::WideString(pairs, N - 1);
}

// The open-file dialog; false when cancelled.
bool ChooseFile(HWND dialog, const card::WideString& filter, card::WideString* path) {
  // The dialog reads this buffer as the initial file name, so it must start out as an empty
  // string.
  std::vector<WCHAR> file(kPathChars, 0);
  card::WideString extension = WSTR("bin");
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = kPathChars;
  ofn.lpstrDefExt = extension.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&ofn)) return false;
  *path = file.data();
  return true;
}

// The path as the request the monitor reads; false, with a message, when the request text cannot hold it.
bool PathRequest(const card::WideString& prefix, const card::WideString& path, std::size_t most, Request* request) {
  // The limit leaves out the prefix: with the firmware limit of 128, a path of 128 characters
  // passes and one of 129 is refused with "128" in the message.
  if (path.size() > most) {
    std::string number = std::to_string(most);
    ShowMessageText(kStringCaption, FormatText(text::kPathTooLong, Widen(number)), MB_OK | MB_ICONERROR);
    return false;
  }
  *request = TextRequest(prefix + path);
  return true;
}

bool AskMonitor(Request& request) {
  BYTE answer[kFileAnswerBytes] = {};
  DWORD count = 0;
  // The answer bytes are not looked at; success here means only that the request itself succeeded.
  return RequestFromNamedPrinter(request, answer, sizeof(answer), &count);
}

bool CloseBox(HWND dialog, UINT msg, WPARAM wParam) {
  // Windows uses the low four bits of the command internally, so they are masked off before the
  // comparison.
  if (msg != WM_SYSCOMMAND || (wParam & 0xFFF0u) != SC_CLOSE) return false;
  // Posted as a button click, so the dialog ends in its WM_COMMAND branch like any other close.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kCloseCommand, BN_CLICKED), 0);
  return true;
}

// Checks the header before offering the file. When the check fails, the path and type of an
// earlier choice stay in the dialog.
void ChooseFirmwareFile(HWND dialog) {
  card::WideString path;
  if (!ChooseFile(dialog, Filter(WSTR("Binary Files(*.bin)\0*.bin\0")), &path)) return;
  // Fifteen bytes reach just past the last one used: the type is in bytes 8 to 13 and the byte
  // shown as the check in 14.
  std::string header(15, '\0');
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD got = 0;
  if (file != INVALID_HANDLE_VALUE) {
    // A failed read counts as zero bytes, so it ends in the same message as a file that is too
    // short.
    if (!ReadFile(file, header.data(), static_cast<DWORD>(header.size()), &got, nullptr)) got = 0;
    CloseHandle(file);
  }
  header.resize(got);
  // A file too short for the header, or one naming another firmware type, is not offered.
  if (header.size() < 15 || !FirmwareHeaderFits(header)) {
    ShowMessage(kStringCaption, text::kWrongFirmware, MB_OK | MB_ICONERROR);
    return;
  }
  std::string type = header.substr(8, 6);
  // Cuts the type at its first zero byte, since a short name does not fill all six.
  type.resize(std::strlen(type.c_str()));
  char check[64];
  // A byte 14 of 0x5A and the type "AB12" show as "0x5AFF  AB12".
  std::snprintf(check, sizeof check, "0x%02XFF  %s", static_cast<unsigned char>(header[14]), type.c_str());
  SetDlgItemTextW(dialog, kFirmwareType, WSTR("Printer F/W"));
  SetDlgItemTextW(dialog, kFirmwareCheck, Widen(check).c_str());
  SetDlgItemTextW(dialog, kFirmwarePath, path.c_str());
  Enable(dialog, kFirmwareStart, true);
  Enable(dialog, kFirmwarePath, true);
}

void StartFirmwareDownload(HWND dialog) {
  // Start stays disabled until the attempt is over, and is enabled again whether it worked or not,
  // so the user can retry.
  Enable(dialog, kFirmwareStart, false);
  card::WideString path = PathOf(dialog, kFirmwarePath);
  Enable(dialog, kFirmwareStatus, true);
  Status(dialog, kFirmwareStatus, text::kFirmwareDownloading);
  bool sent = false;
  // With a manual ribbon the dialog sends the file as a job of its own; otherwise the monitor gets
  // only the path and must open the file itself.
  if (DeviceManualRibbon() != 0) {
    sent = FirmwareJob(path);
  } else {
    Request request;
    // A path that is too long stops here with its own message, nothing is requested, and the
    // status then shows the failure.
    sent = PathRequest(WSTR("download:"), path, kFirmwarePathChars, &request) && AskMonitor(request);
  }
  if (sent) {
    Status(dialog, kFirmwareStatus, text::kUpdatingMemory);
    Status(dialog, kFirmwareStatus, text::kFirmwareDone);
    ShowMessage(kStringCaption, text::kWaitForReset, MB_OK);
  } else {
    Status(dialog, kFirmwareStatus, text::kFirmwareFailed);
  }
  Enable(dialog, kFirmwareStart, true);
}

// Unlike the firmware choice, this one does not open the file; the path is taken as chosen.
void ChooseSendFile(HWND dialog) {
  card::WideString path;
  bool chosen = ChooseFile(dialog, Filter(WSTR("Printer Files(*.prn);Text Files(*.txt)\0*.prn;*.txt\0")),
                           &path);
  if (chosen) {
    SetDlgItemTextW(dialog, kSendPath, path.c_str());
    Enable(dialog, kSendStart, true);
  }
  // Runs after a cancel too, which clears the result of an earlier send from the status.
  Status(dialog, kSendStatus, text::kStatusLabel);
}

void StartSendFile(HWND dialog) {
  Enable(dialog, kSendStart, false);
  card::WideString path = PathOf(dialog, kSendPath);
  Enable(dialog, kSendStatus, true);
  Status(dialog, kSendStatus, text::kSendingFile);
  // The radio decides how the file is treated, not its extension: unchanged as print data, or as a
  // list of commands.
  bool raw = IsDlgButtonChecked(dialog, kPrnRadio) == BST_CHECKED;
  bool sent = false;
  if (DeviceManualRibbon() != 0) {
    // These jobs show their own messages for most failures; the status line below gives the
    // outcome in either case.
    sent = raw ? RawFileJob(path) : CommandFileJob(path);
  } else {
    Request request;
    sent = PathRequest(raw ? WSTR("PrintFile:") : WSTR("sendcmds:"), path, kSendPathChars, &request) &&
           AskMonitor(request);
  }
  Status(dialog, kSendStatus, sent ? text::kFileSent : text::kFileNotSent);
  Enable(dialog, kSendStart, true);
}

}  // namespace

INT_PTR CALLBACK FirmwareDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (CloseBox(dialog, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) {
    // Nothing can be started until ChooseFirmwareFile has accepted a file and enabled these
    // controls.
    Enable(dialog, kFirmwareStatus, false);
    Enable(dialog, kFirmwarePath, false);
    Enable(dialog, kFirmwareStart, false);
    return TRUE;
  }
  // Other notifications, such as the EN_CHANGE raised when the path is set, are left to the
  // default handling.
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case kFirmwareSelect: ChooseFirmwareFile(dialog); return TRUE;
    case kFirmwareStart: StartFirmwareDownload(dialog); return TRUE;
    case kCloseCommand: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK SendFileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (CloseBox(dialog, msg, wParam)) return TRUE;
  if (msg == WM_INITDIALOG) {
    Enable(dialog, kSendPath, false);
    Enable(dialog, kSendStatus, false);
    Enable(dialog, kSendStart, false);
    // The group is the two ids 1998 and 1999, and starts on the unchanged print file.
    CheckRadioButton(dialog, kPrnRadio, kPrnRadio + 1, kPrnRadio);
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case kSendSelect: ChooseSendFile(dialog); return TRUE;
    case kSendStart: StartSendFile(dialog); return TRUE;
    case kCloseCommand: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

}  // namespace cardprops
