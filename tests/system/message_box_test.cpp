/*
 * Drives MessageBoxW with a scripted user in place of a person, and checks the answer returned as
 * well as the record kept of each box. Answers come from a queued script, then from a handler, and
 * otherwise from the box's default button. The RemovalTest cases show a box on a second thread and
 * tell a box the user closed from one whose thread was ended, by way of an event, the thread's
 * exit code and the record. The table at the end checks which buttons and which default a type
 * value stands for.
 */
#include <gtest/gtest.h>

#include "fast_clock.h"
#include "host/user.h"
#include "scripted_user_scope.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/sync.h"
#include "win/threads.h"
#include "win/user.h"

namespace {

// With only an OK button, IDOK is the one answer this box can give; the icon and window flags must
// not change that, which the first row of the type table checks.
constexpr UINT kErrorBox = MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL | MB_SETFOREGROUND | MB_TOPMOST;

TEST(MessageBoxes, TheScriptAnswersAndEveryBoxIsRecorded) {
  testsupport::ScriptedUserScope scope;
  // One answer is queued for two boxes, so the second has to fall back to its default: button 2 of
  // Yes and No, which is IDNO.
  scope.user().Push(IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"Then press OK.", u"Quilo Tessel Printer Error", MB_OKCANCEL | MB_ICONERROR),
            IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"second", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);  // unscripted: default
  std::vector<host::MessageBoxRecord> boxes = scope.user().Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].box.text, u"Then press OK.");
  EXPECT_EQ(boxes[0].box.caption, u"Quilo Tessel Printer Error");
  EXPECT_EQ(boxes[0].box.type, MB_OKCANCEL | MB_ICONERROR);
  EXPECT_EQ(boxes[0].box.threadId, GetCurrentThreadId());
  EXPECT_EQ(boxes[0].answer, IDCANCEL);
  EXPECT_TRUE(boxes[0].scripted);
  EXPECT_FALSE(boxes[0].open);
  EXPECT_FALSE(boxes[0].removed);
  // A null caption is recorded as "Error".
  EXPECT_EQ(boxes[1].box.caption, u"Error");
  EXPECT_FALSE(boxes[1].scripted);
}

TEST(MessageBoxes, AHandlerAnswersWhenTheScriptIsEmpty) {
  testsupport::ScriptedUserScope scope;
  scope.user().SetHandler([](const host::MessageBoxShown& box) {
    return host::ScriptedAnswer{box.text == u"retry?" ? IDRETRY : IDCANCEL, 0};
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"retry?", u"c", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(MessageBoxW(nullptr, u"other", u"c", MB_RETRYCANCEL), IDCANCEL);
}

TEST(MessageBoxes, AnAnswerThatIsNoButtonOfTheBoxBecomesTheDefault) {
  testsupport::ScriptedUserScope scope;
  // IDYES is not on a box that has only OK, so the default IDOK is returned and a note goes to
  // stderr.
  scope.user().Push(IDYES);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OK), IDOK);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a button"), std::string::npos);
}

TEST(MessageBoxes, WithoutAUserTheDefaultIsTakenAndTheBoxWritten) {
  // No scripted user may be installed here; one left behind would take the box, and nothing would
  // be written to stderr.
  ASSERT_EQ(host::InstalledUser(), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, u"Low ribbon", u"Info", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Info: Low ribbon"), std::string::npos) << written;
}

TEST(MessageBoxes, AnUnknownButtonSetIsRefused) {
  testsupport::ScriptedUserScope scope;
  SetLastError(0);
  EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", 0x0000000Fu), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
  // An invalid type is refused before any box is recorded.
  EXPECT_EQ(scope.user().BoxCount(), 0u);
}

// The error-message pattern: a thread shows the box, signals an event when it is closed and ends with 2; the
// supervising thread polls and either sees the event or ends the thread while its box is still shown.
struct MessageThread {
  // Both tests keep this structure on their own stack and wait for the thread to end before
  // leaving, as the thread reads it through a plain pointer.
  HANDLE closed;
};

DWORD WINAPI ShowErrorMessage(LPVOID parameter) {
  auto* message = static_cast<MessageThread*>(parameter);
  MessageBoxW(nullptr, u"\nThe printer is Out of Cards.", u"Quilo Tessel Printer Error", kErrorBox);
  // Reached only when the box returns. A thread ended while its box is shown neither sets the
  // event nor returns 2, and the supervisor relies on both signs.
  SetEvent(message->closed);
  return 2;
}

class RemovalTest : public ::testing::Test {
 protected:
  RemovalTest() : clock_(1000) {}
  // Declared before scope_, so the clock is in place before the scripted user is built and goes
  // away after it.
  testsupport::FastClock clock_;
  testsupport::ScriptedUserScope scope_;
};

TEST_F(RemovalTest, ABoxEndedFromAnotherThreadIsToldApartFromOneTheUserClosed) {
  // The event resets itself and starts unsignalled, so the first successful wait can only come
  // from the thread's SetEvent.
  MessageThread message{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  scope_.user().PushHold();
  HANDLE thread = CreateThread(nullptr, 0, ShowErrorMessage, &message, 0, nullptr);
  // Wait until the box is really up; ending the thread earlier would leave no open box to be
  // marked as removed.
  ASSERT_TRUE(scope_.user().WaitForBoxes(1));
  // Three polls pass without the user; then the error clears and the supervisor removes the message.
  for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(WaitForSingleObject(message.closed, 1000), WAIT_TIMEOUT);
  EXPECT_TRUE(TerminateThread(thread, 0));
  // TerminateThread may return before the thread is gone, so wait for the handle before reading
  // the exit code and the record.
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  // 99 is neither the 0 of an ended thread nor the 2 of a finished one, so a call that leaves it
  // untouched is noticed.
  DWORD code = 99;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 0u);  // not 2: the box was not closed by the user
  EXPECT_EQ(WaitForSingleObject(message.closed, 0), WAIT_TIMEOUT);
  host::MessageBoxRecord record = scope_.user().Boxes()[0];
  EXPECT_TRUE(record.removed);
  EXPECT_FALSE(record.open);
  // No button has the value 0, so it marks a box that was never answered.
  EXPECT_EQ(record.answer, 0);
  EXPECT_EQ(record.box.type, kErrorBox);
  CloseHandle(thread);
  CloseHandle(message.closed);
}

TEST_F(RemovalTest, ABoxTheUserClosesEndsItsThreadWithItsOwnCode) {
  MessageThread message{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  scope_.user().Push(IDOK, 1500);  // the user takes a second and a half
  HANDLE thread = CreateThread(nullptr, 0, ShowErrorMessage, &message, 0, nullptr);
  // An answer after 1500 ms and polls of 1000 ms would normally give one timeout, but scheduling
  // can add more, so the exact count is not checked.
  int timeouts = 0;
  while (WaitForSingleObject(message.closed, 1000) == WAIT_TIMEOUT) ASSERT_LT(++timeouts, 10000);  // guards against a hang only
  ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 2u);
  host::MessageBoxRecord record = scope_.user().Boxes()[0];
  EXPECT_FALSE(record.removed);
  EXPECT_EQ(record.answer, IDOK);
  CloseHandle(thread);
  CloseHandle(message.closed);
}

struct TypeCase {
  UINT type;
  std::vector<int> buttons;
  int defaultAnswer;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << "type " << c.type; }

class MessageBoxTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(MessageBoxTypeTest, ButtonsAndDefault) {
  EXPECT_EQ(host::MessageBoxButtons(GetParam().type), GetParam().buttons);
  EXPECT_EQ(host::DefaultAnswer(GetParam().type), GetParam().defaultAnswer);
}

// MB_DEFBUTTON4 on a box with two buttons names one that does not exist, and the default goes back
// to the first, IDYES.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxTypeTest,
    ::testing::Values(TypeCase{kErrorBox, {IDOK}, IDOK}, TypeCase{MB_OKCANCEL | MB_ICONERROR, {IDOK, IDCANCEL}, IDOK},
                      TypeCase{MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
                      TypeCase{MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
                      TypeCase{MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
                      TypeCase{MB_YESNO | MB_DEFBUTTON4, {IDYES, IDNO}, IDYES},
                      TypeCase{MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL}),
    [](const auto& info) { return "Type" + std::to_string(info.param.type); });

TEST(MessageBoxTypes, NamesAndDescriptions) {
  EXPECT_EQ(host::AnswerFromName("cancel"), IDCANCEL);
  EXPECT_EQ(host::AnswerFromName("Try Again"), IDTRYAGAIN);
  // 0 is no button's value, so it can stand for an unknown name. The lines above show that case
  // does not matter and that a name may hold a blank.
  EXPECT_EQ(host::AnswerFromName("maybe"), 0);
  EXPECT_EQ(host::DescribeMessageBoxType(kErrorBox), "OK, warning, system-modal, foreground, topmost");
}

}  // namespace
