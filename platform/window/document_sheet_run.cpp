// The document property sheet of a printer, worked from a command line.
#include <vector>

#include "host/text.h"
#include "host/window.h"
#include "win/driverui.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/module.h"
#include "win/spooler.h"

namespace host {
namespace {

// Takes the sheet itself and hands everything else to the user the host installed.
class SheetUser : public User {
 public:
  SheetUser(User* next, const std::vector<std::string>& changes, DocumentSheetRun* run, std::string* error)
      : next_(next), changes_(changes), run_(run), error_(error) {}

  int ShowMessageBox(const MessageBoxShown& box) override { return next_ != nullptr ? next_->ShowMessageBox(box) : 1; }
  void MessageBoxRemoved(const MessageBoxShown& box) override {
    if (next_ != nullptr) next_->MessageBoxRemoved(box);
  }
  void RunDialog(DialogSession& dialog) override {
    if (next_ != nullptr) next_->RunDialog(dialog);
  }
  void DialogEnded(DialogSession& dialog) override {
    if (next_ != nullptr) next_->DialogEnded(dialog);
  }
  bool ChooseFile(const FileDialogShown& request, std::u16string* path) override {
    return next_ != nullptr && next_->ChooseFile(request, path);
  }
  void ShowHelp(const HelpShown& help) override {
    if (next_ != nullptr) next_->ShowHelp(help);
  }

  void RunSheet(SheetSession& sheet) override {
    shown_ = true;
    run_->before = SheetText(sheet);
    for (const std::string& change : changes_) {
      if (!ApplySheetChange(sheet, change, error_)) {
        sheet.Cancel();
        failed_ = true;
        return;
      }
    }
    run_->after = SheetText(sheet);
    sheet.Ok();
  }

  bool shown_ = false;
  bool failed_ = false;

 private:
  User* next_;
  const std::vector<std::string>& changes_;
  DocumentSheetRun* run_;
  std::string* error_;
};

struct PrinterHandle {
  HANDLE handle = nullptr;
  ~PrinterHandle() {
    if (handle != nullptr) ClosePrinter(handle);
  }
};

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

bool RunDocumentSheet(const std::string& printer, const std::vector<std::string>& changes, bool save,
                      DocumentSheetRun* run, std::string* error) {
  std::u16string name = Utf16(printer);
  PrinterHandle h;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &h.handle, &defaults)) return Fail(error, "printer \"" + printer + "\" does not open");

  DWORD needed = 0;
  GetPrinterDriverW(h.handle, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> driver(needed < sizeof(DRIVER_INFO_2W) ? sizeof(DRIVER_INFO_2W) : needed);
  if (!GetPrinterDriverW(h.handle, nullptr, 2, driver.data(), static_cast<DWORD>(driver.size()), &needed)) {
    return Fail(error, "the printer's driver information cannot be read");
  }
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(driver.data());
  HMODULE library = info->pConfigFile == nullptr ? nullptr : LoadLibraryW(info->pConfigFile);
  if (library == nullptr) return Fail(error, "the driver's user-interface library does not load");
  auto sheets = ProcAs<PFN_DrvDocumentPropertySheets>(GetProcAddress(library, "DrvDocumentPropertySheets"));
  if (sheets == nullptr) {
    FreeLibrary(library);
    return Fail(error, "the driver's user-interface library has no document sheet");
  }

  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof(header);
  header.hPrinter = h.handle;
  header.pszPrinterName = name.data();
  header.fMode = 0;
  LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  if (size <= 0) {
    FreeLibrary(library);
    return Fail(error, "the driver does not size its settings");
  }
  std::vector<BYTE> output(static_cast<std::size_t>(size), 0);
  header.pdmOut = reinterpret_cast<DEVMODEW*>(output.data());
  header.cbOut = static_cast<DWORD>(size);
  header.fMode = DM_IN_PROMPT | DM_OUT_BUFFER;

  std::string reason;
  SheetUser user(InstalledUser(), changes, run, &reason);
  User* previous = InstallUser(&user);
  DWORD result = CPSUI_CANCEL;
  LONG shown = CommonPropertySheetUIW(nullptr, reinterpret_cast<PFNPROPSHEETUI>(sheets),
                                      reinterpret_cast<LPARAM>(&header), &result);
  InstallUser(previous);

  bool ok = true;
  if (!user.shown_ || shown < 0) {
    ok = Fail(error, "the sheet could not be shown");
  } else if (user.failed_) {
    ok = Fail(error, reason);
  } else if (save && result == CPSUI_OK) {
    needed = 0;
    GetPrinterW(h.handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> printerInfo(needed < sizeof(PRINTER_INFO_2W) ? sizeof(PRINTER_INFO_2W) : needed);
    if (GetPrinterW(h.handle, 2, printerInfo.data(), static_cast<DWORD>(printerInfo.size()), &needed)) {
      reinterpret_cast<PRINTER_INFO_2W*>(printerInfo.data())->pDevMode = header.pdmOut;
      run->saved = SetPrinterW(h.handle, 2, printerInfo.data(), 0) != FALSE;
    }
    if (!run->saved) ok = Fail(error, "the settings could not be stored");
  }
  FreeLibrary(library);
  return ok;
}

}  // namespace host
