// The device page shown as the printer folder shows it: the library's entry called by the property sheet
// service, with the page description it adds kept so that tests can read its items as the service does.
#pragma once

#include <string>

#include "tests/ui/ui_fixture.h"

class DeviceSheetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    deviceSheets_ = Entry<PFN_DrvDevicePropertySheets>("DrvDevicePropertySheets");
    provider_ = deviceSheets_;
    page_ = nullptr;
    refuseAdd_ = false;
  }

  // Shows the device page of the printer with `script` acting on it; returns CommonPropertySheetUIW's result.
  LONG ShowDevice(host::ScriptedWindowUser::SheetScript script, HANDLE printer = nullptr,
                  const std::u16string& name = kPrinter16) {
    if (script) user_.PushSheet(std::move(script));
    deviceName_ = name;
    deviceHeader_ = DEVICEPROPERTYHEADER{};
    deviceHeader_.cbSize = sizeof(deviceHeader_);
    deviceHeader_.hPrinter = printer != nullptr ? printer : printer_;
    deviceHeader_.pszPrinterName = deviceName_.data();
    DWORD result = 0;
    return CommonPropertySheetUIW(nullptr, Provider, reinterpret_cast<LPARAM>(&deviceHeader_), &result);
  }

  // Pushes an item as the user would; the result of the dialog it ran (-2 when none ran).
  INT_PTR PushDialogItem(host::SheetSession& sheet, int index) {
    std::size_t before = user_.Dialogs().size();
    if (!sheet.Push(index)) return -2;
    std::vector<host::ScriptedWindowUser::DialogRecord> dialogs = user_.Dialogs();
    return dialogs.size() > before ? dialogs.back().result : -2;
  }

  // The requests the stub monitor saw since MarkRequests.
  void MarkRequests() { mark_ = stubmon::Requests().size(); }
  std::vector<std::string> RequestsSinceMark() const {
    std::vector<std::string> all = stubmon::Requests();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(mark_, all.size())), all.end());
  }

  // The page's own settings record while it is open (its user data is the printer record).
  card::CardSettings* PageSettings() {
    if (page_ == nullptr || page_->UserData == 0) return nullptr;
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(page_->UserData);
    return reinterpret_cast<card::CardSettings*>(reinterpret_cast<BYTE*>(info->pDevMode) + info->pDevMode->dmSize);
  }

  static LONG_PTR CALLBACK Capture(HANDLE sheet, UINT function, LPARAM page, LPARAM result) {
    page_ = reinterpret_cast<COMPROPSHEETUI*>(page);
    if (refuseAdd_) return 0;
    return original_(sheet, function, page, result);
  }

  static LONG CALLBACK Provider(PPROPSHEETUI_INFO info, LPARAM lParam) {
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
      original_ = info->pfnComPropSheet;
      info->pfnComPropSheet = Capture;
      LONG answer = provider_(info, lParam);
      info->pfnComPropSheet = original_;
      initAnswer_ = answer;
      initResult_ = static_cast<LONG_PTR>(info->Result);
      return answer;
    }
    if (info->Reason == PROPSHEETUI_REASON_DESTROY) page_ = nullptr;
    return provider_(info, lParam);
  }

  // A stored record whose private part starts from `change`.
  template <typename F>
  void ChangeStored(F change) {
    card::CardDevmode record = Stored();
    change(record.settings);
    SetStored(record);
  }

  PFN_DrvDevicePropertySheets deviceSheets_ = nullptr;
  DEVICEPROPERTYHEADER deviceHeader_{};
  std::u16string deviceName_;
  std::size_t mark_ = 0;
  static inline PFN_DrvDevicePropertySheets provider_ = nullptr;
  static inline PFNCOMPROPSHEET original_ = nullptr;
  static inline COMPROPSHEETUI* page_ = nullptr;
  static inline bool refuseAdd_ = false;
  static inline LONG initAnswer_ = 0;
  static inline LONG_PTR initResult_ = 0;
};
