// The device page: what it asks the printer, its seven items, and the reasons of the service.
#include "tests/ui/device_fixture.h"

namespace {

// Checks the device page from both sides: the questions it puts to the printer while opening, and
// the items and page description it hands to the property sheet service. Scripts given to
// ShowDevice run while the page is open. page_ and PageSettings() are usable only there, since the
// fixture clears page_ on the destroy reason, so values needed afterwards are copied out. The last
// tests also call the library's entry and the page's callback directly, with structures they fill
// themselves.
constexpr const char* kEncoderQuery = "\x1b!V 20\r";
constexpr const char* kModelQuery = "\x1bV\r";

std::vector<std::string> Names(const std::vector<host::SheetItemView>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(host::Utf8(item.name));
  return names;
}

TEST_F(DeviceSheetTest, ModelAnswerIsShownAndEnablesFirmwareDownload) {
  stubmon::Answer(kEncoderQuery, "1\x06");
  stubmon::Answer(kModelQuery, "X1.2\x06");
  std::vector<host::SheetItemView> items;
  ShowDevice([&](host::SheetSession& sheet) {
    items = sheet.Items();
    // A failed ASSERT leaves only this script, not the test around it, so the checks after
    // ShowDevice still run.
    ASSERT_NE(PageSettings(), nullptr);
    EXPECT_EQ(PageSettings()->encoder.present, 1);
    sheet.Ok();
  });
  // The encoder is asked about before the model, and closing the page with OK adds no further
  // question.
  EXPECT_EQ(stubmon::Requests(), (std::vector<std::string>{kEncoderQuery, kModelQuery}));
  // Stops the test here if the count is wrong, because the lines below index the items directly.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(Names(items), (std::vector<std::string>{"Printer Model/Firmware Version", "Encoder Settings", "Tools",
                                                    "F/W Download", "Device Information", "Single Feed", "About"}));
  EXPECT_EQ(items[0].kind, "list");
  ASSERT_EQ(items[0].options.size(), 1u);
  EXPECT_EQ(items[0].options[0].text, u"X1.2");
  for (int i = 1; i < 7; ++i) {
    EXPECT_EQ(items[static_cast<std::size_t>(i)].kind, "push") << i;
    EXPECT_TRUE(items[static_cast<std::size_t>(i)].enabled) << i;
  }
}

TEST_F(DeviceSheetTest, PageDescriptionAndItemsCarryTheServicesValues) {
  stubmon::Answer(kEncoderQuery, "1\x06");
  stubmon::Answer(kModelQuery, "Tessel 3600 V2\x06");
  ShowDevice([&](host::SheetSession& sheet) {
    ASSERT_NE(page_, nullptr);
    const COMPROPSHEETUI& page = *page_;
    EXPECT_EQ(page.cbSize, sizeof(COMPROPSHEETUI));
    EXPECT_EQ(page.Flags, 5);
    EXPECT_EQ(std::u16string(page.pCallerName), u"Quilo Tessel Printer");
    EXPECT_EQ(std::u16string(page.pOptItemName), u"Quilo Tessel Card Printer");
    EXPECT_EQ(page.pHelpFile, nullptr);
    // This is one of the service's predefined pages rather than an array of the library's own,
    // which is why cDlgPage is 0 and every item has page index 0.
    EXPECT_EQ(page.pDlgPage, CPSUI_PDLGPAGE_PRINTERPROP);
    EXPECT_EQ(page.cOptItem, 7);
    EXPECT_EQ(page.cDlgPage, 0);
    EXPECT_EQ(page.IconID, 0);
    EXPECT_EQ(page.CallerVersion, 0x400);
    EXPECT_EQ(page.OptItemVersion, 0x400);
    // UserData carries the address of the printer record. PageSettings() goes through it to the
    // private settings, which start dmSize bytes into the record's DEVMODE.
    EXPECT_NE(page.UserData, 0u);
    auto* record = reinterpret_cast<PRINTER_INFO_2W*>(page.UserData);
    EXPECT_EQ(std::u16string(record->pPrinterName), kPrinter16);
    // The model class follows the model string, in the record in memory.
    EXPECT_EQ(PageSettings()->modelClass, 3);

    // What differs from item to item. templateId is the number of the dialog template a push
    // button opens; item 0 is a list, so its 0 is not compared.
    struct Expected {
      DWORD flags;
      ULONG_PTR icon;
      LPARAM templateId;
    };
    const Expected expected[7] = {{OPTIF_CALLBACK, 64080, 0},  {OPTIF_CALLBACK, 1002, 104}, {0, 1002, 112},
                                  {OPTIF_CALLBACK, 64000, 116}, {OPTIF_CALLBACK, 64080, 124},
                                  {OPTIF_CALLBACK, 64000, 123}, {0, 64000, 102}};
    for (int i = 0; i < 7; ++i) {
      const OPTITEM& item = page.pOptItem[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(item.cbSize, sizeof(OPTITEM));
      EXPECT_EQ(item.Level, 0);
      EXPECT_EQ(item.DlgPageIdx, 0);
      EXPECT_EQ(item.UserItemID, i);
      EXPECT_EQ(item.HelpIndex, 0u);
      EXPECT_EQ(item.DMPubID, DMPUB_NONE);
      // Compared as a whole, so this also proves that no item carries a disabling flag when the
      // encoder answers 1 and the model is known.
      EXPECT_EQ(item.Flags, expected[i].flags);
      const OPTTYPE& type = *item.pOptType;
      EXPECT_EQ(type.cbSize, sizeof(OPTTYPE));
      EXPECT_EQ(type.Count, 1);
      const OPTPARAM& param = type.pOptParam[0];
      EXPECT_EQ(param.cbSize, sizeof(OPTPARAM));
      EXPECT_EQ(param.IconID, expected[i].icon);
      // pData changes its meaning with the type: for the list it points to the option's text, for
      // a push button to the dialog procedure.
      if (i == 0) {
        EXPECT_EQ(type.Type, TVOT_LISTBOX);
        EXPECT_EQ(type.Style, 0);
        EXPECT_EQ(std::u16string(param.pData), u"Tessel 3600 V2");
      } else {
        EXPECT_EQ(type.Type, TVOT_PUSHBUTTON);
        EXPECT_EQ(type.Style, 0x80);
        EXPECT_EQ(param.Style, PUSHBUTTON_TYPE_DLGPROC);
        EXPECT_NE(param.pData, nullptr);  // the dialog's procedure
        EXPECT_EQ(param.lParam, expected[i].templateId);
      }
    }
    sheet.Cancel();
  });
}

// `answered` is kept apart from `answer` because a printer that stays silent is a different case
// from one that sends an empty text.
struct EncoderAnswerCase {
  const char* name;
  bool answered;
  std::string answer;
  bool enabled;
};

// Only "1" followed by ACK (0x06) enables the button. The same "1" without ACK counts as no
// encoder, just like silence.
TEST_F(DeviceSheetTest, EncoderButtonFollowsTheEncoderAnswer) {
  const EncoderAnswerCase cases[] = {
      {"one and ACK", true, "1\x06", true},
      {"zero and ACK", true, "0\x06", false},
      {"one without ACK", true, "1", false},
      {"ACK alone", true, "\x06", false},
      {"no answer", false, "", false},
  };
  for (const EncoderAnswerCase& c : cases) {
    // Removes the answer of the previous case, which the "no answer" case would otherwise receive.
    stubmon::Reset();
    if (c.answered) stubmon::Answer(kEncoderQuery, c.answer);
    host::SheetItemView encoder, model, firmware;
    ShowDevice([&](host::SheetSession& sheet) {
      encoder = sheet.Item(1);
      model = sheet.Item(0);
      firmware = sheet.Item(3);
      sheet.Cancel();
    });
    EXPECT_EQ(encoder.enabled, c.enabled) << c.name;
    // Without a model answer the page names the product line, and firmware cannot be chosen for it.
    ASSERT_EQ(model.options.size(), 1u);
    EXPECT_EQ(model.options[0].text, u"Quilo Tessel Printer") << c.name;
    EXPECT_FALSE(firmware.enabled) << c.name;
  }
}

TEST_F(DeviceSheetTest, ManualRibbonAsksNothingAndOffersEveryTool) {
  ChangeStored([](card::CardSettings& s) {
    s.manualRibbon = 3;
    // Stored as 0, so the 1 found in the open page can only have been put there by the page
    // itself.
    s.encoder.present = 0;
  });
  std::vector<host::SheetItemView> items;
  WORD present = 0;
  ShowDevice([&](host::SheetSession& sheet) {
    items = sheet.Items();
    present = PageSettings()->encoder.present;
    sheet.Ok();
  });
  EXPECT_TRUE(stubmon::Requests().empty());
  EXPECT_EQ(items[0].options[0].text, u"Quilo Tessel Printer");
  EXPECT_TRUE(items[1].enabled);
  // Firmware download is offered here although the page shows the product line's name; without a
  // manual ribbon that name goes with a disabled button.
  EXPECT_TRUE(items[3].enabled);
  EXPECT_EQ(present, 1);
  // Only the copy in memory says so; the page's Apply stores the master block, which kept the stored value.
  EXPECT_EQ(Stored().settings.encoder.present, 0);
}

TEST_F(DeviceSheetTest, UnreadablePrinterRecordRefusesThePage) {
  // The closed handle is still not null, so ShowDevice passes it on instead of falling back to
  // printer_.
  HANDLE closed = Open();
  ClosePrinter(closed);
  LONG shown = ShowDevice(nullptr, closed);
  EXPECT_LT(shown, 0);
  EXPECT_EQ(initAnswer_, -1);
  EXPECT_EQ(Box(user_.Boxes(), u"System Error"), 1);
  // Reading the printer record comes before the questions, so a failure there leaves the printer
  // unasked.
  EXPECT_TRUE(stubmon::Requests().empty());
}

TEST_F(DeviceSheetTest, PageThatCannotBeAddedReportsMinusOne) {
  // Makes Capture return 0 without calling the service, which the library sees as a page that
  // could not be added.
  refuseAdd_ = true;
  ShowDevice(nullptr);
  EXPECT_EQ(initAnswer_, -1);
  EXPECT_EQ(initResult_, -1);
}

// Calls the entry without a preceding init, so none of these reasons may depend on a page. The
// result reason copies the given result into info.Result and returns 1, the header and unknown
// reasons return 0, and destroy returns 1 even with nothing to release.
TEST_F(DeviceSheetTest, ReasonsWithoutAPage) {
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof(info);
  info.Reason = PROPSHEETUI_REASON_SET_RESULT;
  SETRESULT_INFO result{};
  result.cbSize = sizeof(result);
  result.Result = 1;
  EXPECT_EQ(deviceSheets_(&info, reinterpret_cast<LPARAM>(&result)), 1);
  EXPECT_EQ(info.Result, 1u);
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  EXPECT_EQ(deviceSheets_(&info, 0), 0);
  info.Reason = 77;
  EXPECT_EQ(deviceSheets_(&info, 0), 0);
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  EXPECT_EQ(deviceSheets_(&info, 0), 1);
  // Sets an unrelated error first, so that the invalid-parameter code read below must come from
  // this call.
  SetLastError(12345);
  EXPECT_EQ(deviceSheets_(nullptr, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DeviceSheetTest, CallbackAnswersEachReason) {
  stubmon::Answer(kEncoderQuery, "1\x06");
  ShowDevice([&](host::SheetSession& sheet) {
    ASSERT_NE(page_, nullptr);
    _CPSUICALLBACK callback = page_->pfnCallBack;
    CPSUICBPARAM param{};
    param.cbSize = sizeof(param);
    param.UserData = page_->UserData;
    // The expected values are the actions the service acts on: 0 for none, 1 for changed option
    // flags, 4 for items applied. Apply stands last, and the stored record is read for comparison
    // only after this loop, so what this Apply stores does not count as a change.
    const std::pair<WORD, LONG> answers[] = {
        {CPSUICB_REASON_SEL_CHANGED, 1}, {CPSUICB_REASON_DLGPROC, 1},      {CPSUICB_REASON_PUSHBUTTON, 0},
        {CPSUICB_REASON_ECB_CHANGED, 0}, {CPSUICB_REASON_UNDO_CHANGES, 0}, {CPSUICB_REASON_EXTPUSH, 0},
        {CPSUICB_REASON_OPTITEM_SETFOCUS, 0}, {CPSUICB_REASON_ITEMS_REVERTED, 0}, {CPSUICB_REASON_APPLYNOW, 4},
    };
    for (const auto& [reason, action] : answers) {
      param.Reason = reason;
      EXPECT_EQ(callback(&param), action) << reason;
    }
    // Apply on a printer that cannot be opened stores nothing and still says the items were applied.
    card::CardDevmode before = Stored();
    // Only the printer name is filled in; every other field, the DEVMODE pointer included, is
    // zero.
    std::vector<BYTE> fake(sizeof(PRINTER_INFO_2W), 0);
    std::u16string missing = u"No Such Printer";
    reinterpret_cast<PRINTER_INFO_2W*>(fake.data())->pPrinterName = missing.data();
    param.UserData = reinterpret_cast<ULONG_PTR>(fake.data());
    param.Reason = CPSUICB_REASON_APPLYNOW;
    EXPECT_EQ(callback(&param), 4);
    // With no record at all the callback still gives the same answer.
    param.UserData = 0;
    EXPECT_EQ(callback(&param), 4);
    card::CardDevmode after = Stored();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof(before)), 0);
    sheet.Cancel();
  });
}

}  // namespace
