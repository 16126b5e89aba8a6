/*
 * Runs host::TerminalUser with a pipe as its keyboard and a temporary file as its screen. Type
 * fills the pipe, Show puts up a message box and returns the chosen button, and Screen reads back
 * what was printed. Because Show returns only after an answer, the input must be typed or ended
 * beforehand when both happen on one thread. The last test instead leaves a box waiting on a
 * second thread and ends that thread.
 */
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "host/terminal_user.h"
#include "win/clock.h"
#include "win/threads.h"
#include "win/user.h"

namespace {

// A terminal user whose keyboard is a pipe and whose screen is a temporary file.
class TerminalUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(pipe_), 0);
    in_ = ::fdopen(pipe_[0], "r");
    out_ = std::tmpfile();
    ASSERT_TRUE(in_ && out_);
  }
  void TearDown() override {
    if (pipe_[1] >= 0) ::close(pipe_[1]);
    // fdopen took over the read end of the pipe, so fclose closes that descriptor too and it needs
    // no close of its own.
    std::fclose(in_);
    std::fclose(out_);
  }
  void Type(const std::string& keys) { ASSERT_EQ(::write(pipe_[1], keys.data(), keys.size()), (ssize_t)keys.size()); }
  void EndInput() {
    ::close(pipe_[1]);
    // Marks the write end as closed, so TearDown does not close the same descriptor number again.
    pipe_[1] = -1;
  }
  std::string Screen() {
    std::fflush(out_);
    // Moves the position of the stream the user writes to, so this is for use once the output is
    // complete.
    std::rewind(out_);
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out_)) > 0) text.append(buffer, n);
    return text;
  }
  // What the screen shows so far, read beside the user's own stream so its position stays untouched.
  std::string ScreenSoFar() {
    std::string text;
    char buffer[512];
    ssize_t n;
    // pread takes its offset from the text gathered so far and leaves the file position alone, so
    // another thread can go on printing meanwhile.
    while ((n = ::pread(fileno(out_), buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  int Show(host::TerminalUser& user, UINT type) {
    return user.ShowMessageBox(host::MessageBoxShown{1, 0, u"Remove ribbon", u"Quilo Tessel Printer Error", type});
  }
  int pipe_[2] = {-1, -1};
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
};

TEST_F(TerminalUserTest, ReadsAButtonByNameOrPlace) {
  host::TerminalUser user(host::TerminalPolicy::Ask, in_, out_);
  // The lines are used up in order: "cancel" for the first box, "2" for the second button of
  // Yes/No, "maybe" and then "ok" for the third box, and an empty line for the default of the
  // last.
  Type("cancel\n2\nmaybe\nok\n\n");
  EXPECT_EQ(Show(user, MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(Show(user, MB_YESNO), IDNO);
  EXPECT_EQ(Show(user, MB_OKCANCEL), IDOK);  // "maybe" is asked again
  EXPECT_EQ(Show(user, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // Enter
  std::string screen = Screen();
  EXPECT_NE(screen.find("Quilo Tessel Printer Error"), std::string::npos);
  EXPECT_NE(screen.find("Remove ribbon"), std::string::npos);
  EXPECT_NE(screen.find("Not a button of this message: maybe"), std::string::npos);
}

TEST_F(TerminalUserTest, TheEndOfInputTakesTheDefault) {
  host::TerminalUser user(host::TerminalPolicy::Ask, in_, out_);
  EndInput();
  EXPECT_EQ(Show(user, MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST_F(TerminalUserTest, WithoutATerminalItPrintsAndTakesTheDefault) {
  host::TerminalUser user(host::TerminalPolicy::DefaultAnswer, in_, out_);
  EXPECT_EQ(Show(user, MB_OKCANCEL), IDOK);
  EXPECT_NE(Screen().find("-> OK"), std::string::npos);
}

}  // namespace

namespace {

DWORD WINAPI AskAtTerminal(LPVOID) {
  MessageBoxW(nullptr, u"Out of cards", u"Quilo Tessel Printer Error", MB_OK);
  return 2;
}

TEST_F(TerminalUserTest, ABoxWaitingForTheKeyboardCanBeRemoved) {
  host::TerminalUser user(host::TerminalPolicy::Ask, in_, out_);
  // MessageBoxW in the new thread takes no user argument and reaches this one through the
  // installation. The user is a local object, so the previous one must be back before the test
  // returns.
  host::User* previous = host::InstallUser(&user);
  HANDLE thread = CreateThread(nullptr, 0, AskAtTerminal, nullptr, 0, nullptr);
  // Nothing is typed; once the prompt is out, the box is removed.
  while (ScreenSoFar().find("Answer") == std::string::npos) Sleep(0);
  EXPECT_TRUE(TerminateThread(thread, 0));
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  // Neither 99 nor the routine's own result of 2 equals the 0 given to TerminateThread, so reading
  // 0 proves that the thread was ended inside the box.
  DWORD code = 99;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(thread);
  host::InstallUser(previous);
  EXPECT_NE(Screen().find("was removed"), std::string::npos);
}

}  // namespace
