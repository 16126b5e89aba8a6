// A printer's property sheets, shown as an application (document sheet) or the printers folder (device sheet)
// shows them: the driver's user-interface library named by the printer's driver information, loaded by path.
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

// Shows a printer's property sheet through its driver's library and optionally stores the result
// as the printer's default. ShowPrinterSheet opens the printer, loads the library, prepares the
// header its entry point wants and runs the sheet with a SheetWatch installed as the user. Users
// form a chain: each new one keeps the one installed before and passes on what it doesn't handle,
// and must be uninstalled before it goes out of scope. RunDocumentSheet puts a SheetChanges in
// that chain first, so the watch forwards the sheet to it and text changes replace a person's
// input.
struct PrinterHandle {
  HANDLE handle = nullptr;
  ~PrinterHandle() {
    if (handle != nullptr) ClosePrinter(handle);
  }
};

// Declared after the printer handle in ShowPrinterSheet, so the library is freed first, while the
// printer is still open. It must outlive every call through a function pointer taken from it.
struct Library {
  HMODULE module = nullptr;
  ~Library() {
    if (module != nullptr) FreeLibrary(module);
  }
};

// Returns false so that callers can report and leave in one statement; a null error just drops the
// reason.
bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

bool LoadUiLibrary(HANDLE printer, Library* library, std::string* error) {
  DWORD needed = 0;
  // This call only asks for the size. Its own result is ignored, because the second call decides
  // whether the information can be read.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> driver(needed < sizeof(DRIVER_INFO_2W) ? sizeof(DRIVER_INFO_2W) : needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, driver.data(), static_cast<DWORD>(driver.size()), &needed)) {
    return Fail(error, "the printer's driver information cannot be read");
  }
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(driver.data());
  // The path points into the driver buffer, so the library has to be loaded before that buffer
  // goes away on return.
  library->module = info->pConfigFile == nullptr ? nullptr : LoadLibraryW(info->pConfigFile);
  return library->module != nullptr || Fail(error, "the driver's user-interface library does not load");
}

bool StoreDefault(HANDLE printer, DEVMODEW* record) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> printerInfo(needed < sizeof(PRINTER_INFO_2W) ? sizeof(PRINTER_INFO_2W) : needed);
  if (!GetPrinterW(printer, 2, printerInfo.data(), static_cast<DWORD>(printerInfo.size()), &needed)) return false;
  // Only the settings pointer is swapped; the other fields go back as they were just read. The
  // record stays the caller's and must live until SetPrinterW returns.
  reinterpret_cast<PRINTER_INFO_2W*>(printerInfo.data())->pDevMode = record;
  return SetPrinterW(printer, 2, printerInfo.data(), 0) != FALSE;
}

// Hands everything to the user installed before; the sheet's own users take only what they change.
class Forwarding : public User {
 public:
  explicit Forwarding(User* next) : next_(next) {}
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
    // Without a next user no file is chosen, and the path is left untouched.
    return next_ != nullptr && next_->ChooseFile(request, path);
  }
  void ShowHelp(const HelpShown& help) override {
    if (next_ != nullptr) next_->ShowHelp(help);
  }
  void RunSheet(SheetSession& sheet) override {
    if (next_ != nullptr) next_->RunSheet(sheet);
  }

 protected:
  // Not owned, and null when no user was installed before, hence the test in each method.
  User* next_;
};

// The installed user is told when the sheet comes to the front; a document sheet that stores its result
// stores it at each "Apply" too, as the printers folder's preferences do.
class SheetWatch : public Forwarding {
 public:
  using Forwarding::Forwarding;
  void RunSheet(SheetSession& sheet) override {
    shown = true;
    // Registered before forwarding, because the forwarded call is where the sheet is worked and an
    // Apply can happen.
    if (storeOnApply) sheet.WhenApplied(storeOnApply);
    Forwarding::RunSheet(sheet);
  }
  // Tells a sheet that really reached the user from a call that returned without showing one.
  bool shown = false;
  std::function<void()> storeOnApply;
};

}  // namespace

bool ShowPrinterSheet(const std::string& printer, SheetKind kind, bool save, PrinterSheetRun* run,
                      std::string* error) {
  std::u16string name = Utf16(printer);
  PrinterHandle h;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &h.handle, &defaults)) return Fail(error, "printer \"" + printer + "\" does not open");
  Library library;
  if (!LoadUiLibrary(h.handle, &library, error)) return false;
  const char* entry = kind == SheetKind::Document ? "DrvDocumentPropertySheets" : "DrvDevicePropertySheets";
  // Both entry points are called through the one function type; only the header behind the LPARAM
  // differs.
  auto sheets = ProcAs<PFN_DrvDocumentPropertySheets>(GetProcAddress(library.module, entry));
  if (sheets == nullptr) {
    run->missing = true;
    return Fail(error, std::string("the driver's user-interface library has no ") +
                           (kind == SheetKind::Document ? "document" : "device") + " property sheet (no " + entry + ")");
  }

  DOCUMENTPROPERTYHEADER document{};
  DEVICEPROPERTYHEADER device{};
  std::vector<BYTE> output;
  LPARAM header = 0;
  if (kind == SheetKind::Document) {
    document.cbSize = sizeof(document);
    document.hPrinter = h.handle;
    document.pszPrinterName = name.data();
    // With no output buffer set yet, this first call asks the driver how many bytes its settings
    // take; the buffer is then allocated to exactly that size.
    LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&document));
    if (size <= 0) return Fail(error, "the driver does not size its settings");
    output.assign(static_cast<std::size_t>(size), 0);
    document.pdmOut = reinterpret_cast<DEVMODEW*>(output.data());
    document.cbOut = static_cast<DWORD>(size);
    document.fMode = DM_IN_PROMPT | DM_OUT_BUFFER;
    header = reinterpret_cast<LPARAM>(&document);
  } else {
    device.cbSize = sizeof(device);
    device.hPrinter = h.handle;
    device.pszPrinterName = name.data();
    header = reinterpret_cast<LPARAM>(&device);
  }

  SheetWatch watch(InstalledUser());
  if (kind == SheetKind::Document && save) {
    // Keeps an earlier success: if one Apply stores and a later one fails, saved stays true. The
    // captured locals outlive the sheet, which runs entirely inside the call below.
    watch.storeOnApply = [&] { run->saved = StoreDefault(h.handle, document.pdmOut) || run->saved; };
  }
  User* previous = InstallUser(&watch);
  // Starts as cancelled, so a sheet that never writes a result isn't taken for OK.
  DWORD result = CPSUI_CANCEL;
  LONG shown = CommonPropertySheetUIW(nullptr, reinterpret_cast<PFNPROPSHEETUI>(sheets), header, &result);
  InstallUser(previous);
  run->shown = watch.shown && shown >= 0;
  run->ok = run->shown && result == CPSUI_OK;
  if (!run->shown) return Fail(error, "the sheet could not be shown");
  if (kind == SheetKind::Document && save && run->ok) {
    run->saved = StoreDefault(h.handle, document.pdmOut);
    if (!run->saved) return Fail(error, "the settings could not be stored");
  }
  // A cancelled sheet also ends here: it returns true with run->ok false, since cancelling is no
  // failure.
  return true;
}

namespace {

// Works the sheet from its change texts.
class SheetChanges : public Forwarding {
 public:
  SheetChanges(User* next, const std::vector<std::string>& changes, DocumentSheetRun* run, std::string* error)
      : Forwarding(next), changes_(changes), run_(run), error_(error) {}

  void RunSheet(SheetSession& sheet) override {
    run_->before = SheetText(sheet);
    for (const std::string& change : changes_) {
      if (!ApplySheetChange(sheet, change, error_)) {
        // The first change that fails cancels the whole sheet, so the remaining changes are not
        // tried and after is never filled.
        sheet.Cancel();
        failed_ = true;
        return;
      }
    }
    run_->after = SheetText(sheet);
    sheet.Ok();
  }

  bool failed_ = false;

 private:
  const std::vector<std::string>& changes_;
  DocumentSheetRun* run_;
  std::string* error_;
};

}  // namespace

bool RunDocumentSheet(const std::string& printer, const std::vector<std::string>& changes, bool save,
                      DocumentSheetRun* run, std::string* error) {
  std::string reason;
  SheetChanges user(InstalledUser(), changes, run, &reason);
  User* previous = InstallUser(&user);
  PrinterSheetRun shown;
  const bool ok = ShowPrinterSheet(printer, SheetKind::Document, save, &shown, error);
  InstallUser(previous);
  run->saved = shown.saved;
  // A failed change only cancels the sheet, which ShowPrinterSheet reports as success, so the
  // reason kept aside is passed on here. An earlier Apply may already have set run->saved.
  if (ok && user.failed_) return Fail(error, reason);
  return ok;
}

}  // namespace host
