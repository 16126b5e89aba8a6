// The common property sheet service with a small provider of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/window.h"
#include "tests/window/test_dialog_proc.h"
#include "win/compstui.h"

namespace {

// Holds both what the provider hands to the service and what the service reports back. The sheet
// is given pointers into these arrays, so the object has to outlive the CommonPropertySheetUIW
// call; the tests also read the items after it returns. The result starts at -1, so a missing
// SET_RESULT shows up as a wrong value.
struct Provider {
  std::vector<int> reasons;          // PROPSHEETUI reasons, in order
  std::vector<int> callbacks;        // CPSUICB reasons, in order
  std::vector<LONG> selections;      // pCurItem->Sel at each selection change
  LRESULT result = -1;
  COMPROPSHEETUI sheet{};
  OPTITEM items[4]{};
  OPTTYPE types[4]{};
  OPTPARAM list[3]{};
  OPTPARAM range[2]{};
  OPTPARAM push[1]{};
  EXTPUSH ext{};
};

// Callback and ProvideSheet are plain functions and the tests pass 0 as their parameter, so this
// pointer is how they reach the fixture's provider. It must be set before a sheet is shown.
Provider* current = nullptr;

LONG CALLBACK Callback(PCPSUICBPARAM param) {
  current->callbacks.push_back(param->Reason);
  if (param->Reason == CPSUICB_REASON_SEL_CHANGED) {
    // For a list Sel is a zero-based index, for the up-down item it is the number itself, so the
    // record mixes both.
    current->selections.push_back(param->pCurItem->Sel);
    // Choosing "Three" disables the number, as a provider's rule would.
    if (param->pCurItem == &current->items[1]) {
      // Index 2 is "Three". Only the disabled bit changes, so OPTIF_CALLBACK stays set and later
      // changes of the number are still reported.
      current->items[2].Flags = param->pCurItem->Sel == 2 ? (current->items[2].Flags | OPTIF_DISABLED)
                                                          : (current->items[2].Flags & ~static_cast<DWORD>(OPTIF_DISABLED));
    }
  }
  // Tells the service that item flags may have changed, so that it takes up the disabled bit set
  // above.
  return CPSUICB_ACTION_OPTIF_CHANGED;
}

void Param(OPTPARAM* p, const char16_t* text) {
  p->cbSize = sizeof(OPTPARAM);
  p->pData = const_cast<LPWSTR>(text);
}

// Assigns Flags outright, so further flags have to be added after this call. Level and Sel are
// left as they were, zero from the initializers.
void Item(OPTITEM* item, const char16_t* name, OPTTYPE* type, BYTE id) {
  item->cbSize = sizeof(OPTITEM);
  item->pName = const_cast<LPWSTR>(name);
  item->pOptType = type;
  item->UserItemID = id;
  item->Flags = OPTIF_CALLBACK;
}

LONG CALLBACK ProvideSheet(PPROPSHEETUI_INFO info, LPARAM lParam) {
  Provider& p = *current;
  p.reasons.push_back(info->Reason);
  if (info->Reason == PROPSHEETUI_REASON_SET_RESULT) {
    // For this reason lParam points to a SETRESULT_INFO; the cast would be wrong for other
    // reasons.
    p.result = reinterpret_cast<SETRESULT_INFO*>(lParam)->Result;
    return 1;
  }
  // The sheet is built once, on INIT. A later DESTROY is recorded above and leaves here without
  // touching the items.
  if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
  Item(&p.items[0], u"Section", nullptr, 0);
  // A heading has no type and nothing to select, so the callback flag that Item set is taken off
  // again.
  p.items[0].Flags = 0;
  Param(&p.list[0], u"One");
  Param(&p.list[1], u"&Two");
  Param(&p.list[2], u"Three");
  p.list[1].Flags = OPTPF_DISABLED;
  // The fourth value is the number of parameters and must match the array: three options here, two
  // entries for the range, one for the button.
  p.types[1] = OPTTYPE{sizeof(OPTTYPE), TVOT_LISTBOX, 0, 3, 0, p.list, 0, {}, {}};
  Item(&p.items[1], u"Choice", &p.types[1], 1);
  // One level below "Section". The next two items stay at level 0, which is why "Choice" alone is
  // indented in the expected text.
  p.items[1].Level = 1;
  Param(&p.range[0], u"");
  p.range[1].cbSize = sizeof(OPTPARAM);
  // In the second parameter of an up-down type IconID is the low end and lParam the high end,
  // giving 1 to 50.
  p.range[1].IconID = 1;
  p.range[1].lParam = 50;
  p.types[2] = OPTTYPE{sizeof(OPTTYPE), TVOT_UDARROW, 0, 2, 0, p.range, 0, {}, {}};
  Item(&p.items[2], u"Number", &p.types[2], 2);
  p.items[2].Sel = 10;
  p.push[0].cbSize = sizeof(OPTPARAM);
  p.push[0].Style = PUSHBUTTON_TYPE_DLGPROC;
  p.push[0].pData = reinterpret_cast<LPWSTR>(&windowtest::TestDialogProc);  // the procedure, and the template
  // Template 201 is the dialog captioned "Inner"; the extra button below uses 200, "Test Dialog".
  p.push[0].lParam = 201;
  p.types[3] = OPTTYPE{sizeof(OPTTYPE), TVOT_PUSHBUTTON, 0, 1, 0, p.push, 0, {}, {}};
  Item(&p.items[3], u"Details", &p.types[3], 3);
  p.ext = EXTPUSH{};
  p.ext.cbSize = sizeof(EXTPUSH);
  p.ext.Flags = EPF_PUSH_TYPE_DLGPROC;
  p.ext.pTitle = const_cast<LPWSTR>(u"More");
  p.ext.DlgProc = windowtest::TestDialogProc;
  p.ext.DlgTemplateID = 200;
  p.items[1].pExtPush = &p.ext;
  // The flag says that the item's extension is a push button and not a check box. It has to follow
  // Item, which would overwrite it.
  p.items[1].Flags |= OPTIF_EXT_IS_EXTPUSH;

  p.sheet.cbSize = sizeof(COMPROPSHEETUI);
  // Makes the About button reach Callback with CPSUICB_REASON_ABOUT.
  p.sheet.Flags = CPSUIF_ABOUT_CALLBACK;
  p.sheet.hInstCaller = windowtest::TestModule();
  p.sheet.pCallerName = const_cast<LPWSTR>(u"Test Sheet");
  p.sheet.pfnCallBack = Callback;
  p.sheet.pOptItem = p.items;
  p.sheet.cOptItem = 4;
  p.sheet.pDlgPage = CPSUI_PDLGPAGE_TREEVIEWONLY;
  LONG added = 0;
  info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUI, reinterpret_cast<LPARAM>(&p.sheet),
                        reinterpret_cast<LPARAM>(&added));
  return 1;
}

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The installed user is process-wide, so the earlier one is kept and put back in TearDown,
    // before user_ is destroyed.
    previous_ = host::InstallUser(&user_);
    current = &provider_;
  }
  void TearDown() override {
    host::InstallUser(previous_);
    current = nullptr;
  }
  Provider provider_;
  host::ScriptedWindowUser user_;
  host::User* previous_ = nullptr;
};

}  // namespace

TEST_F(SheetTest, ItemsAreWorkedAndTheResultReachesTheProvider) {
  std::string text;
  // Only queued here; the script runs inside CommonPropertySheetUIW below. The text is captured by
  // reference so it can be checked after the sheet has gone.
  user_.PushSheet([&](host::SheetSession& sheet) {
    EXPECT_EQ(sheet.Title(), u"Test Sheet");
    EXPECT_EQ(sheet.Items().size(), 4u);
    EXPECT_FALSE(sheet.Select(1, 1));  // a disabled option
    // Text matches an option without regard to case. Index 2 then disables the number through
    // Callback.
    EXPECT_TRUE(sheet.Select(1, u"three"));
    EXPECT_FALSE(sheet.Item(2).enabled);
    EXPECT_FALSE(sheet.SetNumber(2, 20));  // disabled by the provider's rule
    EXPECT_TRUE(sheet.Select(1, 0));
    EXPECT_TRUE(sheet.SetNumber(2, 99));
    EXPECT_EQ(sheet.Item(2).selection, 50);  // held to its range
    EXPECT_TRUE(sheet.Push(3));              // its dialog runs modally
    EXPECT_TRUE(sheet.PushExt(1));
    EXPECT_TRUE(sheet.About());
    text = host::SheetText(sheet);
    sheet.Ok();
  });
  // The scripts are used in the order they are pushed: the first meets Push(3), the second
  // PushExt(1).
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_EQ(d.Caption(), u"Inner");
    d.CloseBox();
  });
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_EQ(d.Caption(), u"Test Dialog");
    d.Click(1605);
  });
  // Starts as neither expected code, so the check proves that the service wrote it.
  DWORD result = 99;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, ProvideSheet, 0, &result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(provider_.reasons, (std::vector<int>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_SET_RESULT,
                                                 PROPSHEETUI_REASON_DESTROY}));
  EXPECT_EQ(provider_.result, CPSUI_OK);
  // Refused changes leave no entry, and 99 arrives as 50, so the range is applied before the
  // callback runs.
  EXPECT_EQ(provider_.selections, (std::vector<LONG>{2, 0, 50}));
  EXPECT_EQ(provider_.callbacks,
            (std::vector<int>{CPSUICB_REASON_SEL_CHANGED, CPSUICB_REASON_SEL_CHANGED, CPSUICB_REASON_SEL_CHANGED,
                              CPSUICB_REASON_DLGPROC, CPSUICB_REASON_ABOUT, CPSUICB_REASON_APPLYNOW}));
  // The text was taken after index 0 was chosen again, so "One" is current. The ampersand of
  // "&Two" is dropped.
  EXPECT_NE(text.find(" 1   Choice  list: \"One\"  (0 \"One\" | 1 \"Two\" disabled | 2 \"Three\")  + button \"More\"\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" 2 Number  number: 50 (1 to 50)\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" 3 Details  button\n"), std::string::npos) << text;
}

TEST_F(SheetTest, CancelRevertsTheItems) {
  user_.PushSheet([](host::SheetSession& sheet) {
    EXPECT_TRUE(sheet.Select(1, 2));
    sheet.Cancel();
  });
  DWORD result = 99;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, ProvideSheet, 0, &result), CPSUI_CANCEL);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  // Index 2 was chosen, then Cancel put back the starting 0 in the provider's own item.
  EXPECT_EQ(provider_.items[1].Sel, 0);
  EXPECT_EQ(provider_.callbacks.back(), CPSUICB_REASON_ITEMS_REVERTED);
  EXPECT_EQ(provider_.result, CPSUI_CANCEL);
}

TEST_F(SheetTest, ChangesFromTheCommandLine) {
  user_.PushSheet([](host::SheetSession& sheet) {
    std::string error;
    // An item is named by its text in any case or by its number, as "1=0" does below.
    EXPECT_TRUE(host::ApplySheetChange(sheet, "choice=Three", &error)) << error;
    EXPECT_FALSE(host::ApplySheetChange(sheet, "choice=two", &error));
    EXPECT_NE(error.find("disabled"), std::string::npos);
    EXPECT_FALSE(host::ApplySheetChange(sheet, "nothing=1", &error));
    EXPECT_FALSE(host::ApplySheetChange(sheet, "number=5", &error));  // disabled now
    EXPECT_TRUE(host::ApplySheetChange(sheet, "1=0", &error)) << error;
    EXPECT_TRUE(host::ApplySheetChange(sheet, "number=5", &error)) << error;
    // Out of range is refused here, whereas SetNumber above accepts 99 and holds it to 50. The
    // earlier 5 therefore survives to the final check.
    EXPECT_FALSE(host::ApplySheetChange(sheet, "number=500", &error));
    EXPECT_TRUE(host::ApplySheetChange(sheet, "apply", &error));
    sheet.Ok();
  });
  DWORD result = 0;
  CommonPropertySheetUIW(nullptr, ProvideSheet, 0, &result);
  EXPECT_EQ(provider_.items[2].Sel, 5);
}

TEST_F(SheetTest, ProviderWithoutPagesShowsNothing) {
  DWORD result = 99;
  // Answers each reason with 1 but adds no page, so the call must return a negative error while
  // the result still reads as cancelled.
  auto none = [](PPROPSHEETUI_INFO, LPARAM) -> LONG { return 1; };
  EXPECT_LT(CommonPropertySheetUIW(nullptr, none, 0, &result), 0);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
}
