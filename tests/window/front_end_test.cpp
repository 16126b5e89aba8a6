// The window system's front-end: dialogs, message boxes and file dialogs shown as text and worked by
// commands, as a script or a person at a terminal works them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "host/front_end.h"
#include "host/text.h"
#include "temp_system_root.h"
#include "tests/window/test_dialog_proc.h"
#include "win/commdlg.h"
#include "win/dialog.h"
#include "win/sync.h"
#include "win/threads.h"
#include "win/user.h"

using windowtest::Log;

namespace {

// Keeps everything shown and said as one transcript.
class Transcript : public host::FrontOutput {
 public:
  void Show(const host::FrontView& view) override {
    text += host::FrontText(view);
    views.push_back(view);
  }
  void Say(const std::string& line) override { text += line + "\n"; }
  std::string text;
  std::vector<host::FrontView> views;
};

// A script that goes on after a refusal, as a person at a terminal would.
class Forgiving : public host::ScriptSource {
 public:
  using host::ScriptSource::ScriptSource;
  bool StopOnRefusal() const override { return false; }
};

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override { Log() = windowtest::Seen{}; }
  void TearDown() override {
    if (installed_) host::InstallUser(previous_);
  }

  // Runs the test dialog (or another template) with the front-end and these commands in front of it.
  INT_PTR RunDialog(host::CommandSource* source, int templateId = 200) {
    Install(source);
    return DialogBoxParamW(windowtest::TestModule(), MAKEINTRESOURCEW(templateId), nullptr,
                           windowtest::TestDialogProc, 0);
  }

  void Install(host::CommandSource* source) {
    front_ = std::make_unique<host::FrontEnd>(source);
    front_->AddOutput(&transcript_);
    previous_ = host::InstallUser(front_.get());
    installed_ = true;
  }

  bool Saw(const std::string& event) const {
    return std::find(Log().events.begin(), Log().events.end(), event) != Log().events.end();
  }
  bool Says(const std::string& text) const { return transcript_.text.find(text) != std::string::npos; }

  testsupport::TempSystemRoot root_;
  Transcript transcript_;
  std::unique_ptr<host::FrontEnd> front_;
  host::User* previous_ = nullptr;
  bool installed_ = false;
};

}  // namespace

TEST_F(FrontEndTest, DialogReadsAsControlsWithNumbersLabelsGroupsAndStates) {
  host::ScriptSource script({"close"});
  RunDialog(&script);
  ASSERT_FALSE(transcript_.views.empty());
  const std::string shown = host::FrontText(transcript_.views.front());
  const char* lines[] = {
      "dialog \"Test Dialog\"  (template 200)\n",
      "  1000  group \"Values\"\n",
      // The static text just before an edit names it; one on its row to the left names the up-down.
      "    1002  edit \"Number\": \"5\" (digits)\n",
      "    1003  up-down \"Number\": 5 (0 to 1023)\n",
      // Without a text of its own, the group box names it.
      "    1004  edit \"Values\": \"read only\" (read-only)\n",
      "    1005  checkbox [ ] \"Rotate\"\n",
      "    1006  list \"Values\": \"Full\"  (0 \"Full\" | 1 \"None\" | 2 \"Area\")\n",
      "    1007  slider \"Values\": 0 (-100 to 100)\n",
      "    1009  radio (*) \"One\"\n",
      "    1010  radio ( ) \"Two\"\n",
      "  1011  button \"Disabled\"  -- disabled\n",
      "  1605  button \"Close\" (default)\n",
  };
  for (const char* line : lines) EXPECT_NE(shown.find(line), std::string::npos) << line << "\nin\n" << shown;
}

TEST_F(FrontEndTest, ScriptWorksEveryKindOfControlAndSaysWhatEachDid) {
  host::ScriptSource script({"up 1003 2", "type Number 42", "check Rotate", "pick 1006 Area", "slide 1007 30",
                             "click Two", "click Help", "click Inner", "click OK", "click Close"});
  EXPECT_EQ(RunDialog(&script), 1605);
  EXPECT_FALSE(front_->Refused()) << transcript_.text;
  EXPECT_TRUE(Says("> up 1003 2\nup-down 1003 at 7\n")) << transcript_.text;
  EXPECT_TRUE(Says("edit 1002 now holds \"42\"\n")) << transcript_.text;
  EXPECT_TRUE(Saw("leave"));  // typing leaves the edit, so the dialog's focus-loss rules run
  EXPECT_TRUE(Says("clicked 1005 \"Rotate\": checked\n") || Says("1005 \"Rotate\" checked\n")) << transcript_.text;
  EXPECT_TRUE(Saw("pick 2"));
  EXPECT_TRUE(Says("slider 1007 at 30\n")) << transcript_.text;
  EXPECT_TRUE(Says("    1008  text \"30\"\n")) << transcript_.text;  // the dialog's value label followed
  EXPECT_TRUE(Says("clicked 1010 \"Two\": checked\n")) << transcript_.text;
  EXPECT_TRUE(Says("help: the help file \"qx.chm\" would be shown at its first page")) << transcript_.text;
  // The nested dialog takes the commands until it ends; then its parent is in front again.
  EXPECT_TRUE(Says("> click Inner\ndialog \"Inner\"")) << transcript_.text;
  EXPECT_TRUE(Says("dialog \"Inner\" ended (result 77)\nclicked 1013 \"Inner\"\ndialog \"Test Dialog\"")) << transcript_.text;
  EXPECT_TRUE(Saw("inner 77"));
  EXPECT_TRUE(Says("clicked 1605 \"Close\"; the dialog ended (result 1605)\n")) << transcript_.text;
}

struct Refusal {
  const char* command;
  const char* why;
};

TEST_F(FrontEndTest, EveryRefusedActionSaysWhy) {
  const Refusal cases[] = {
      {"click 1011", "refused: control 1011 \"Disabled\" is disabled"},
      {"click 4242", "refused: the dialog has no control 4242"},
      {"click Nothing", "refused: the dialog has no control \"Nothing\""},
      {"pick Rotate Full", "refused: control 1005 \"Rotate\" is a checkbox, not a list"},
      {"up 1008 1", "refused: control 1008 \"0\" is a text, not an up-down"},
      {"type 1003 7", "refused: control 1003 is an up-down, not an edit"},
      {"pick 1006 Everything", "refused: list 1006 has no entry \"Everything\""},
      {"pick 1006 7", "refused: list 1006 has no entry 7"},
      {"slide 1007 500", "refused: slider 1007 goes from -100 to 100"},
      {"slide 1007 far", "refused: slide takes a number, not \"far\""},
      {"type 1004 x", "refused: edit 1004 \"read only\" is read-only"},
      {"type 1002 abc", "refused: edit 1002 \"5\" took none of \"abc\""},
      {"uncheck One", "refused: a radio button is unchecked by choosing another of its group"},
      {"down 1003 0", "refused: the number of steps must be 1 or more"},
      {"wiggle 1002", "refused: unknown command \"wiggle 1002\" for a dialog"},
  };
  std::vector<std::string> commands;
  for (const Refusal& c : cases) commands.push_back(c.command);
  commands.push_back("close");
  Forgiving script(commands);
  EXPECT_EQ(RunDialog(&script), 1605);
  for (const Refusal& c : cases) {
    EXPECT_TRUE(Says(std::string("> ") + c.command + "\n" + c.why)) << c.command << "\n" << transcript_.text;
  }
  EXPECT_FALSE(front_->Refused());  // a person is told, and goes on
}

TEST_F(FrontEndTest, ScriptStopsAtItsFirstRefusalAndEndsTheRestAsCancel) {
  host::ScriptSource script({"click 1011", "click Close"});
  EXPECT_EQ(RunDialog(&script), 1605);  // ended by its close box, not by the second command
  EXPECT_TRUE(front_->Refused());
  EXPECT_EQ(front_->RefusalReason(), "control 1011 \"Disabled\" is disabled");
  EXPECT_FALSE(Says("> click Close")) << transcript_.text;
}

TEST_F(FrontEndTest, MessageBoxesAreAnsweredByTheirButtonsAndEndAsCancelWithoutCommands) {
  host::ScriptSource script({"maybe", "no", "", "retry"});
  Forgiving forgiving({"maybe", "no", "", "retry"});
  Install(&forgiving);
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace the card?\nIt is printed.", u"Card", MB_YESNO), IDNO);
  EXPECT_TRUE(Says("message box \"Card\"\n  Replace the card?\n  It is printed.\n  buttons: Yes (default) No\n"))
      << transcript_.text;
  EXPECT_TRUE(Says("> maybe\nrefused: the message box has no button \"maybe\" (its buttons: Yes, No)\n"))
      << transcript_.text;
  EXPECT_EQ(MessageBoxW(nullptr, u"Again?", u"Card", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // empty: default
  EXPECT_EQ(MessageBoxW(nullptr, u"Printer error", u"Card", MB_RETRYCANCEL), IDRETRY);
  // The commands have run out: every later box ends as a person who walks away ends it.
  EXPECT_EQ(MessageBoxW(nullptr, u"Stop?", u"Card", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Stop?", u"Card", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Done", u"Card", MB_OK), IDOK);
  EXPECT_TRUE(front_->Quit());
}

TEST_F(FrontEndTest, FileDialogTakesAPathOrCancel) {
  Forgiving script({"file /cards/logo.bmp", "cancel", "click Open", "file", "/cards/other.bmp"});
  Install(&script);
  WCHAR buffer[260] = u"start.bmp";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.lpstrFilter = u"Bitmap Files (*.bmp)\0*.bmp\0\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = 260;
  ofn.lpstrTitle = u"Overlay Bitmap";
  EXPECT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(buffer), u"/cards/logo.bmp");
  EXPECT_TRUE(Says("file dialog \"Overlay Bitmap\"\n  files: Bitmap Files (*.bmp) (*.bmp)\n  file name: \"start.bmp\"\n"))
      << transcript_.text;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  // A command meant for a dialog is not taken for a file name; a path alone is.
  EXPECT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_TRUE(Says("> click Open\nrefused: a file dialog takes file PATH, or cancel\n")) << transcript_.text;
  EXPECT_TRUE(Says("> file\nrefused: file needs the path of the file\n")) << transcript_.text;
  EXPECT_EQ(std::u16string(buffer), u"/cards/other.bmp");
  EXPECT_FALSE(GetOpenFileNameW(&ofn));  // no commands left: cancelled
}

TEST_F(FrontEndTest, QuitClosesTheDialogsAsTheirCloseBoxDoes) {
  host::ScriptSource script({"click Inner", "quit"});
  EXPECT_EQ(RunDialog(&script), 1605);
  EXPECT_TRUE(Saw("inner 2"));  // the inner dialog has no close handling: the window system cancelled it
  EXPECT_TRUE(front_->Quit());
}

namespace {

int otherThreadAnswer = 0;

// Its OK waits for a message box that another thread shows, as a tool waits for a printer request while
// the monitor reports a printer error on its own thread.
INT_PTR CALLBACK WaitsForAnotherThreadsBox(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wParam) == 1) {
    std::thread other([] { otherThreadAnswer = MessageBoxW(nullptr, u"Cover open", u"Printer", MB_RETRYCANCEL); });
    other.join();
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

TEST_F(FrontEndTest, BoxOfAnotherThreadTakesTheNextCommandWhileTheDialogWaits) {
  host::ScriptSource script({"click OK", "retry"});
  Install(&script);
  EXPECT_EQ(DialogBoxParamW(windowtest::TestModule(), MAKEINTRESOURCEW(201), nullptr, WaitsForAnotherThreadsBox, 0), 1);
  EXPECT_EQ(otherThreadAnswer, IDRETRY);
  EXPECT_TRUE(Says("> click OK\nmessage box \"Printer\"\n  Cover open\n")) << transcript_.text;
  EXPECT_FALSE(front_->Refused()) << transcript_.text;
}

namespace {

// A person who does not answer: waits until the box in front of them is taken away.
class Silent : public host::CommandSource {
 public:
  bool Next(const host::FrontView& front, std::string* command) override {
    asked = true;
    while (front.kind == host::FrontKind::MessageBox && !host::BoxRemoved()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    command->clear();
    return true;
  }
  std::atomic<bool> asked{false};
};

DWORD WINAPI ShowsABox(LPVOID) {
  MessageBoxW(nullptr, u"The printer is Out of Cards.", u"Printer", MB_OK);
  return 2;
}

}  // namespace

TEST_F(FrontEndTest, BoxTakenAwayByAnotherThreadIsToldApartFromOneAnswered) {
  Silent person;
  Install(&person);
  HANDLE thread = CreateThread(nullptr, 0, ShowsABox, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  while (!person.asked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(TerminateThread(thread, 0));
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 0u);  // ended from outside, not by an answer
  CloseHandle(thread);
  EXPECT_TRUE(Says("message box \"Printer\"\n  The printer is Out of Cards.\n")) << transcript_.text;
  EXPECT_TRUE(Says("the message box was taken away before it was answered\n")) << transcript_.text;
  EXPECT_FALSE(Says("pressed OK")) << transcript_.text;
}

TEST(CommandWords, QuotesKeepBlanks) {
  EXPECT_EQ(host::CommandWords("pick 1006 \"Front & Back\""),
            (std::vector<std::string>{"pick", "1006", "Front & Back"}));
  EXPECT_EQ(host::CommandWords("  type  1002 \"say \\\"hi\\\"\" "), (std::vector<std::string>{"type", "1002", "say \"hi\""}));
  EXPECT_EQ(host::CommandWords("type 1002 \"\""), (std::vector<std::string>{"type", "1002", ""}));
  EXPECT_TRUE(host::CommandWords("   ").empty());
}
