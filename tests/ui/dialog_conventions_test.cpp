// Help, Close and the close box, as every cardprops dialog answers them.
#include "tests/ui/process_state_reset.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialog_conventions.h"
#include "win/dialog.h"
#include "win/htmlhelp.h"

namespace {

// Runs a small dialog whose procedure offers each message to HandleDialogConventions first and
// itself only ends the dialog on the Close button. A close box that yields kCloseButton has
// therefore been turned into that button by the shared handler. The help file's name comes from
// the string table, so each test sets the process state before it runs the dialog.
INT_PTR CALLBACK ConventionsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (cardprops::HandleDialogConventions(dialog, msg, wParam)) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wParam) == cardprops::kCloseButton) {
    EndDialog(dialog, cardprops::kCloseButton);
    return TRUE;
  }
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// Finds the module by the address of a function in it, which is where template 900 is looked up.
// The reference count is left alone, so nothing has to be freed.
HMODULE TestModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ConventionsProc), &module);
  return module;
}

}  // namespace

class DialogConventionsTest : public UiTest {
 protected:
  INT_PTR Run() { return DialogBoxParamW(TestModule(), MAKEINTRESOURCEW(900), nullptr, ConventionsProc, 0); }
};

TEST_F(DialogConventionsTest, HelpShowsTheHelpFileAndTheCloseBoxIsTheCloseButton) {
  cardprops::ResetProcessState(module_);  // strings from the library's table
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(cardprops::kHelpButton));
    // Help must leave the dialog open.
    EXPECT_FALSE(d.Ended());
    EXPECT_TRUE(d.CloseBox());
  });
  EXPECT_EQ(Run(), cardprops::kCloseButton);  // not the cancel the window system would make of it
  ASSERT_EQ(user_.HelpShownList().size(), 1u);
  EXPECT_EQ(user_.HelpShownList()[0].file, u"qx.chm");
  EXPECT_EQ(user_.HelpShownList()[0].command, static_cast<UINT>(HH_DISPLAY_TOPIC));
}

TEST_F(DialogConventionsTest, WithoutTheHelpFileNameHelpDoesNothing) {
  cardprops::ResetProcessStateForTest();  // no string table
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(cardprops::kHelpButton));
    EXPECT_TRUE(d.Click(cardprops::kCloseButton));
  });
  EXPECT_EQ(Run(), cardprops::kCloseButton);
  EXPECT_TRUE(user_.HelpShownList().empty());
  // The missing name is not reported to the user either.
  EXPECT_TRUE(user_.Boxes().empty());
}
