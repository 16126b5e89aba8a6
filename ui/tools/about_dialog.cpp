/*
 * Shows a modal box with the driver version and paints a logo bitmap into it. On init the version
 * is appended to the label that the template supplies. Each paint finds the printer of the open
 * sheet, reads its driver paths through a printer handle and loads the logo from the driver's
 * folder. Nothing is cached between paints, and a failure on the way leaves the logo out without a
 * message.
 */
#include "ui/tools/about_dialog.h"

#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/settings/document_sheet_state.h"
#include "ui/settings/printer_records.h"
#include "ui/string_ids.h"
#include "ui/tools/device_sheet_state.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/spooler.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {
namespace {

// The printer of the document sheet when one is open, else that of the device sheet.
card::WideString PrinterOfOpenSheet() {
  const DocumentSheetState& document = SheetState();
  // Each pointer is tested before the next is followed, since the document chain can be null when
  // only the device sheet is open.
  if (document.current != nullptr && document.stored != nullptr && document.stored->info != nullptr &&
      document.stored->info->pPrinterName != nullptr) {
    return document.stored->info->pPrinterName;
  }
  return DeviceRecordPrinterName();
}

card::WideString LogoOfPrinter() {
  card::WideString name = PrinterOfOpenSheet();
  if (name.empty()) return WSTR("");
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return WSTR("");
  DriverPaths paths;
  bool known = ReadDriverPaths(printer, &paths);
  // The handle serves only to read the paths and is closed on both outcomes, before `known` is
  // looked at.
  ClosePrinter(printer);
  return known ? LogoPath(paths.driverPath, LoadText(text::kLogoFile)) : WSTR("");
}

void PaintLogo(HDC target) {
  card::WideString path = LogoOfPrinter();
  if (path.empty()) return;
  auto bitmap = static_cast<HBITMAP>(
      LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION));
  if (bitmap == nullptr) return;
  BITMAP info{};
  HDC memory = CreateCompatibleDC(target);
  if (memory != nullptr && GetObjectW(bitmap, sizeof(info), &info) != 0) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    StretchBlt(target, kLogoArea.left, kLogoArea.top, kLogoArea.right - kLogoArea.left,
               kLogoArea.bottom - kLogoArea.top, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // A bitmap still selected into a device context cannot be deleted, so the old object goes back
    // in before the two deletes below.
    SelectObject(memory, previous);
  }
  if (memory != nullptr) DeleteDC(memory);
  DeleteObject(bitmap);
}

}  // namespace

card::WideString LogoPath(const card::WideString& driverPath, const card::WideString& fileName) {
  std::size_t slash = driverPath.find_last_of(WSTR("\\/"));
  if (slash == card::WideString::npos) return WSTR("");
  // The separator itself is kept: for C:\drv\card.dll it is at index 6, so the first 7 characters,
  // C:\drv\, are joined with the file name.
  return driverPath.substr(0, slash + 1) + fileName;
}

// The close box is left to the window system, which turns it into the cancel command.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      WCHAR label[64] = {};
      GetDlgItemTextW(dialog, kVersionControl, label, 64);
      card::WideString text = card::WideString(label) + kDriverVersion;
      SetDlgItemTextW(dialog, kVersionControl, text.c_str());
      InvalidateRect(dialog, nullptr, TRUE);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(dialog, &ps);
      if (hdc != nullptr) PaintLogo(hdc);
      // Pairs with BeginPaint even when no context came back.
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      // Esc and the close box arrive as IDCANCEL with a zero high word, which equals BN_CLICKED,
      // so they pass this test as well.
      if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

void ShowAbout(HWND owner) {
  DialogBoxParamW(State().dialogModule, MAKEINTRESOURCEW(kAboutTemplate), owner, AboutDialogProc, 0);
}

}  // namespace cardprops
