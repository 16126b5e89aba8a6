// Modal dialogs from templates, acted on by the scripted user as a person would.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/text.h"
#include "host/window.h"
#include "tests/window/test_dialog_proc.h"
#include "win/dialog.h"
#include "win/errors.h"
#include "win/last_error.h"

using windowtest::Log;

namespace {

// Each test queues a script with user_.PushDialog and then calls Run, which shows a template
// modally and returns the value the dialog ended with. The script acts on the controls through its
// session, the dialog procedure notes what reached it in the shared Log(), and the test compares
// both afterwards. A script must be queued before Run, since Run does not return until the dialog
// has ended.
class DialogTest : public ::testing::Test {
 protected:
  // The log outlives a single test, so it is emptied here; otherwise Saw could find an event of an
  // earlier test.
  void SetUp() override {
    previous_ = host::InstallUser(&user_);
    Log() = windowtest::Seen{};
  }
  void TearDown() override { host::InstallUser(previous_); }

  INT_PTR Run(int templateId, DLGPROC proc = windowtest::TestDialogProc) {
    return DialogBoxParamW(windowtest::TestModule(), MAKEINTRESOURCEW(templateId), nullptr, proc, 42);
  }

  // Whole entries are compared, so "change 1" is not satisfied by "change 12".
  bool Saw(const std::string& event) const {
    return std::find(Log().events.begin(), Log().events.end(), event) != Log().events.end();
  }

  host::ScriptedWindowUser user_;
  host::User* previous_ = nullptr;
};

}  // namespace

TEST_F(DialogTest, PersonWorksEveryKindOfControl) {
  user_.PushDialog([&](host::DialogSession& d) {
    EXPECT_EQ(d.Caption(), u"Test Dialog");
    EXPECT_EQ(d.TemplateId(), 200);
    EXPECT_EQ(d.Text(1002), u"5");  // the up-down writes its position into its buddy
    EXPECT_EQ(d.Text(1004), u"read only");
    EXPECT_EQ(d.Entries(1006), (std::vector<std::u16string>{u"Full", u"None", u"Area"}));
    EXPECT_TRUE(d.Checked(1009));

    EXPECT_TRUE(d.Replace(1002, u"1a2"));  // the number-only edit drops the letter
    EXPECT_EQ(d.Text(1002), u"12");
    EXPECT_FALSE(d.Type(1004, u"x"));  // read-only
    EXPECT_TRUE(d.Click(1005));
    EXPECT_TRUE(d.Checked(1005));
    EXPECT_FALSE(d.Click(1011));  // disabled
    EXPECT_TRUE(d.Pick(1006, u"Area"));
    EXPECT_EQ(d.Selection(1006), 2);
    EXPECT_FALSE(d.Pick(1006, 3));
    EXPECT_TRUE(d.Slide(1007, 150));
    EXPECT_EQ(d.Position(1007), 100);
    EXPECT_EQ(d.Text(1008), u"100");
    // The steps count on from the up-down's own 5, not from the 12 typed into its buddy: 6, then
    // 7, which then replaces the typed text.
    EXPECT_TRUE(d.Step(1003, 2));
    EXPECT_EQ(d.Position(1003), 7);
    EXPECT_EQ(d.Text(1002), u"7");
    EXPECT_TRUE(d.Click(1010));
    EXPECT_TRUE(d.Checked(1010));
    EXPECT_FALSE(d.Checked(1009));
    EXPECT_TRUE(d.Click(1012));
    EXPECT_TRUE(d.CloseBox());
    EXPECT_TRUE(d.Ended());
  });
  EXPECT_EQ(Run(200), 1605);
  EXPECT_EQ(Log().initParam, 42);
  EXPECT_TRUE(Saw("change 1"));
  EXPECT_TRUE(Saw("change 12"));
  EXPECT_TRUE(Saw("leave"));  // typing elsewhere took the focus from the edit
  EXPECT_TRUE(Saw("click 1005"));
  EXPECT_FALSE(Saw("click 1011"));
  EXPECT_TRUE(Saw("pick 2"));
  EXPECT_TRUE(Saw("step 6"));
  EXPECT_TRUE(Saw("step 7"));
  ASSERT_EQ(user_.HelpShownList().size(), 1u);
  EXPECT_EQ(user_.HelpShownList()[0].file, u"qx.chm");
  ASSERT_EQ(user_.Dialogs().size(), 1u);
  EXPECT_EQ(user_.Dialogs()[0].result, 1605);
}

// Scripts are taken in the order they were queued. Click(1013) opens the inner dialog, which uses
// up the second script before the click returns; only then does the first script go on to 1605.
TEST_F(DialogTest, NestedDialogIsModalOnTopOfItsOwner) {
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_TRUE(d.Click(1013));
    EXPECT_TRUE(d.Click(1605));
  });
  user_.PushDialog([](host::DialogSession& d) {
    EXPECT_EQ(d.Caption(), u"Inner");
    EXPECT_TRUE(d.Click(1));
  });
  EXPECT_EQ(Run(200), 1605);
  EXPECT_TRUE(Saw("inner 77"));
  EXPECT_NE(Log().activeInInner, Log().activeInOuter);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(DialogTest, DialogLeftAloneIsClosedWithItsBox) {
  EXPECT_EQ(Run(200), 1605);  // the close box posts 1605 to the dialog itself
  EXPECT_EQ(Run(200, windowtest::StubbornDialogProc), 2);  // even a dialog that ignores everything ends
}

TEST_F(DialogTest, MissingTemplateIsRefused) {
  // The odd value planted here shows afterwards that the failing call set an error of its own.
  SetLastError(12345);
  EXPECT_EQ(Run(999), -1);
  EXPECT_NE(GetLastError(), 12345u);
}

TEST_F(DialogTest, ProgrammaticTextReportsItsChange) {
  user_.PushDialog([](host::DialogSession& d) {
    SetDlgItemTextW(d.Window(), 1002, u"33");
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(d.Window(), 1002, &ok, FALSE), 33u);
    EXPECT_TRUE(ok);
    // Control 1011 starts out disabled and refuses clicks, so the click below passes because of
    // this call.
    EnableWindow(GetDlgItem(d.Window(), 1011), TRUE);
    EXPECT_TRUE(d.Click(1011));
    d.CloseBox();
  });
  Run(200);
  EXPECT_TRUE(Saw("change 33"));
  EXPECT_TRUE(Saw("click 1011"));
}
