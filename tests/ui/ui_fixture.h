// A fresh root with a card printer behind the stub monitor, the clock sped up, a scripted user, and cardprops
// loaded by path as a host loads it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/card_settings.h"
#include "fast_clock.h"
#include "host/spooler.h"
#include "host/text.h"
#include "host/window.h"
#include "temp_system_root.h"
#include "tests/ui/stub_monitor.h"
#include "win/compstui.h"
#include "win/driverui.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/module.h"
#include "win/spooler.h"

// SetUp builds the whole chain from printer to loaded driver, and TearDown undoes it. Tests
// prepare stub answers and the stored record, then queue a script before showing a sheet.
class UiTest : public ::testing::Test {
 protected:
  static constexpr const char* kPrinter = "Card Test";
  static constexpr const char16_t* kPrinter16 = u"Card Test";

  void SetUp() override {
    previousUser_ = host::InstallUser(&user_);
    // The stub's state is static and outlives a test, so leftovers of the previous one must be
    // cleared here.
    stubmon::Reset();
    host::PrinterSetup setup;
    setup.name = kPrinter;
    setup.port = "FILE_CT";
    setup.deviceUri = "file:" + root_.path() + "/card-test.out";
    setup.monitorPath = STUB_MONITOR_PATH;
    std::string error;
    // A fatal failure here ends SetUp early and skips the test body, but TearDown still runs. That
    // is why it checks printer_ for null.
    ASSERT_TRUE(host::AddPrinter(setup, &error)) << error;
    std::u16string path = host::Utf16(CARDPROPS_PATH);
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr);
    sheets_ = Entry<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    properties_ = Entry<PFN_DrvDocumentProperties>("DrvDocumentProperties");
    printer_ = Open();
  }

  // The handle is closed while the spooler still runs. The previous user must be put back because
  // user_ is destroyed with the fixture, and a pointer to it would dangle.
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    host::StopSpooler();
    user_.ReleaseAll();
    host::InstallUser(previousUser_);
  }

  // Fatal assertions need a function returning void, so a missing entry point is only recorded as
  // a failure and null is returned.
  template <typename F>
  F Entry(const char* name) {
    auto entry = ProcAs<F>(GetProcAddress(module_, name));
    EXPECT_NE(entry, nullptr) << name;
    return entry;
  }

  HANDLE Open() {
    std::u16string name = kPrinter16;
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &h, nullptr)) << GetLastError();
    return h;
  }

  // A printer on a two-sided model with a YMCKO ribbon and no encoder.
  static void TwoSidedYmckoPrinter() {
    stubmon::Answer("\x1b!V 20\r", "0\x06");
    stubmon::Answer("\x1b!RIBBON\r", "2\x06");
    stubmon::Answer("\x1bV\r", "Tessel 5600 V2.1\x06");
  }

  card::CardDevmode Stored() {
    DWORD needed = 0;
    // This first call only fetches the size needed, so its result is ignored.
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
    // Zeroed first, so whatever a short stored record does not cover reads as 0.
    card::CardDevmode record{};
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    if (info->pDevMode != nullptr) {
      // A short stored record (its driver data missing) is read only as far as it goes.
      std::size_t size = static_cast<std::size_t>(info->pDevMode->dmSize) + info->pDevMode->dmDriverExtra;
      // The smaller size wins in both directions, so a stored record longer than CardDevmode
      // cannot write past the end of it.
      std::memcpy(&record, info->pDevMode, std::min(size, sizeof(record)));
    }
    return record;
  }

  // Reads the printer's full level 2 information and swaps only the devmode pointer, so the other
  // properties are written back as they were.
  void SetStored(const card::CardDevmode& record) {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    // A changeable copy of the const argument. It has to live until SetPrinterW returns, because
    // the information block points into it.
    card::CardDevmode copy = record;
    info->pDevMode = card::AsDevmode(&copy.dm);
    ASSERT_TRUE(SetPrinterW(printer_, 2, buffer.data(), 0)) << GetLastError();
  }

  // Shows the document sheet for the test printer, with `script` acting on it.
  DWORD ShowSheet(DEVMODEW* in, DEVMODEW* out, host::ScriptedWindowUser::SheetScript script, DWORD cbOut = 2436) {
    // Must be queued before the call below, which runs the sheet and returns only once it is
    // finished.
    user_.PushSheet(std::move(script));
    header_ = DOCUMENTPROPERTYHEADER{};
    header_.cbSize = sizeof(header_);
    header_.hPrinter = printer_;
    header_.pszPrinterName = name_.data();
    header_.pdmIn = in;
    header_.pdmOut = out;
    header_.cbOut = cbOut;
    // The input flag is set only when a record is given, so the driver is never told to read a
    // null pointer.
    header_.fMode = DM_IN_PROMPT | DM_OUT_BUFFER | (in != nullptr ? DM_IN_BUFFER : 0);
    DWORD result = 0;
    CommonPropertySheetUIW(nullptr, reinterpret_cast<PFNPROPSHEETUI>(sheets_), reinterpret_cast<LPARAM>(&header_),
                           &result);
    return result;
  }

  // Counts exact matches of the whole text, so a test can require that a message came up once,
  // twice or not at all.
  static int Box(const std::vector<host::MessageBoxRecord>& boxes, const std::u16string& text) {
    int count = 0;
    for (const auto& box : boxes) count += box.box.text == text ? 1 : 0;
    return count;
  }

  // Declared first, so it is destroyed last: the other members go while the temporary root still
  // exists.
  testsupport::TempSystemRoot root_;
  testsupport::FastClock clock_;
  host::ScriptedWindowUser user_;
  host::User* previousUser_ = nullptr;
  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;
  PFN_DrvDocumentPropertySheets sheets_ = nullptr;
  PFN_DrvDocumentProperties properties_ = nullptr;
  DOCUMENTPROPERTYHEADER header_{};
  // Kept as a string of its own because the driver calls take a pointer to changeable text.
  std::u16string name_ = kPrinter16;
};
