// The front-end worked from web requests: what an action of a page stands for, the HTML of the views, and
// a dialog (with a nested one) worked by requests from another thread.
#include <gtest/gtest.h>

#include <thread>

#include "host/text.h"
#include "host/web_front.h"
#include "temp_system_root.h"
#include "tests/window/test_dialog_proc.h"
#include "win/dialog.h"
#include "win/user.h"

namespace {

// One row: the three fields a page sends and the command line they must become.
struct CommandCase {
  const char* verb;
  const char* target;
  const char* value;
  const char* command;  // nullptr: refused
};

TEST(WebCommand, EachActionOfAPageIsOneCommandOfTheFrontEndAndAnythingElseIsRefused) {
  // Free text is quoted, with a backslash before each quote and backslash, while control numbers
  // go bare and "set" becomes number=value. Rows with a newline in the target or value expect a
  // refusal, since a command is one line.
  const CommandCase cases[] = {
      {"click", "1605", "", "click 1605"},
      {"type", "1002", "a \"b\" \\c", "type 1002 \"a \\\"b\\\" \\\\c\""},
      {"type", "1002", "", "type 1002 \"\""},
      {"pick", "1006", "2", "pick 1006 \"2\""},
      {"slide", "1007", "-5", "slide 1007 \"-5\""},
      {"up", "1003", "", "up 1003"},
      {"down", "1003", "3", "down 1003 3"},
      {"set", "8", "Use Always", "8=Use Always"},
      {"push", "13", "", "push 13"},
      {"file", "", "/tmp/a b.bin", "file \"/tmp/a b.bin\""},
      {"answer", "", "Retry", "Retry"},
      {"ok", "", "", "ok"},
      {"close", "", "", "close"},
      // A target is a control's or an item's number, never a word the front-end would read otherwise.
      {"click", "Close", "", nullptr},
      {"click", "1 quit", "", nullptr},
      {"click", "", "", nullptr},
      {"set", "8\nquit", "x", nullptr},
      {"set", "8", "x\nquit", nullptr},
      {"answer", "", "quit", nullptr},
      {"file", "", "", nullptr},
      {"quit", "", "", nullptr},
      {"help", "", "", nullptr},
  };
  for (const CommandCase& c : cases) {
    std::string command, why;
    const bool ok = host::WebCommand(c.verb, c.target, c.value, &command, &why);
    if (c.command == nullptr) {
      EXPECT_FALSE(ok) << c.verb << " " << c.target << " gave " << command;
      // A refusal has to give its reason as well.
      EXPECT_FALSE(why.empty());
    } else {
      EXPECT_TRUE(ok) << c.verb << ": " << why;
      EXPECT_EQ(command, c.command);
      // What the page sends reads back as the words it meant.
      if (std::string(c.verb) == "type") {
        // Words 0 and 1 are the verb and the control. Empty text must still come back as a third
        // word, otherwise at(2) throws.
        EXPECT_EQ(host::CommandWords(command).at(2), c.value);
      }
    }
  }
}

// Builds three buttons that differ only in id and state: 7 is usable, 8 hidden, 9 disabled.
// Caption and text carry markup characters, so that missing escaping would show in the HTML.
host::FrontView DialogView() {
  host::FrontView view;
  view.kind = host::FrontKind::Dialog;
  view.caption = u"Caption <b>";
  view.width = 100;
  view.height = 50;
  host::FrontControl button;
  button.control.id = 7;
  button.control.kind = "button";
  button.control.text = u"&Go \"now\" <script>";
  button.control.rect = RECT{10, 20, 60, 34};
  host::FrontControl hidden = button;
  hidden.control.id = 8;
  hidden.control.visible = false;
  // Copied from button and not from hidden, so control 9 stays visible.
  host::FrontControl off = button;
  off.control.id = 9;
  off.control.enabled = false;
  view.controls = {button, hidden, off};
  return view;
}

TEST(WebHtml, ControlsAreAtTheirPlacesWithTheirTextsEscapedAndOnlyTheFrontTakesActions) {
  host::WebState state;
  // The last view is the one in front, so index 0 is the covered window and index 1 the active
  // one. Both have the same controls.
  state.stack = {DialogView(), DialogView()};
  state.said = {"> click 7", "refused: control 9 is disabled"};
  const std::string html = host::WebHtml(state, "/p?");
  // The rectangle 10, 20, 60, 34 becomes left 10, top 20, width 60 - 10 = 50 and height 34 - 20 =
  // 14.
  EXPECT_NE(html.find("left:10px;top:20px;width:50px;height:14px"), std::string::npos);
  EXPECT_NE(html.find("Go &quot;now&quot; &lt;script&gt;"), std::string::npos);
  // The first script tag found must be the page's own. Button text let through unescaped ahead of
  // it would make the two positions differ.
  EXPECT_EQ(html.find("<script>function fe", 0), html.find("<script>"));  // no other script
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  // A hidden control is left out of the HTML altogether, while a disabled one is written with the
  // attribute.
  EXPECT_EQ(html.find("data-control=\"8\""), std::string::npos);
  EXPECT_NE(html.find("data-control=\"9\" disabled"), std::string::npos);
  // The lower window is covered and inert; the last one takes the actions.
  EXPECT_NE(html.find("data-layer=\"0\" role=\"dialog\" aria-label=\"Caption &lt;b&gt;\" inert"), std::string::npos);
  EXPECT_EQ(html.find("data-layer=\"1\" role=\"dialog\" aria-label=\"Caption &lt;b&gt;\" inert"), std::string::npos);
  EXPECT_NE(html.find("fe-cover"), std::string::npos);
  EXPECT_NE(html.find("class=\"fe-refused\">refused: control 9 is disabled"), std::string::npos);
  for (const char* field : {"name=\"verb\"", "name=\"target\"", "name=\"value\""})
    EXPECT_NE(html.find(field), std::string::npos) << field;
}

TEST(WebHtml, NothingTakesActionsWhileTheLastOneRuns) {
  host::WebState state;
  state.stack = {DialogView()};
  // Control 7 is enabled in the view, so the disabled attribute checked below can come only from
  // the busy state.
  state.busy = true;
  const std::string html = host::WebHtml(state, "/p?");
  EXPECT_NE(html.find("data-control=\"7\" disabled"), std::string::npos);
  EXPECT_NE(html.find("working"), std::string::npos);
}

// A dialog shown on one thread, worked by requests from this one, as the web pages work it.
TEST(WebSource, RequestsWorkANestedDialogAndEachAnswerShowsTheViewsInFront) {
  testsupport::TempSystemRoot root;
  host::WebSource source;
  host::FrontEnd front(&source);
  // The source serves both ways: the front-end reads its commands from it and writes its output to
  // it.
  front.AddOutput(&source);
  // Installed before the thread starts, so the dialog is shown through this front-end from its
  // first message.
  host::User* previous = host::InstallUser(&front);
  INT_PTR result = 0;
  std::thread shown([&] {
    result = DialogBoxParamW(windowtest::TestModule(), MAKEINTRESOURCEW(200), nullptr, windowtest::TestDialogProc, 0);
    // Reported only after DialogBoxParamW has returned. This text is the last line said, which the
    // end of the test looks for.
    source.Ended("the dialog ended");
  });

  // An empty command works no control; it serves to get the first view once the dialog is up.
  host::WebState state = source.Act("", 20000);
  ASSERT_EQ(state.stack.size(), 1u);
  EXPECT_EQ(state.stack[0].caption, u"Test Dialog");
  EXPECT_FALSE(state.busy);

  state = source.Act("click 1005", 20000);
  // The lines said begin with an echo of the command, so a refusal comes second, as with control
  // 1011 below.
  EXPECT_EQ(state.said.front(), "> click 1005");
  for (const host::FrontControl& c : state.stack.back().controls) {
    if (c.control.id == 1005) {
      EXPECT_EQ(c.control.check, 1);
    }
  }

  state = source.Act("click 1011", 20000);
  ASSERT_EQ(state.said.size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(state.said[1].rfind("refused: ", 0), 0u) << state.said[1];

  // This button makes TestDialogProc run a nested modal dialog, so the stack grows to two with
  // "Inner" last. Command 1 ends it, and the outer dialog is in front again.
  state = source.Act("click 1013", 20000);
  ASSERT_EQ(state.stack.size(), 2u);
  EXPECT_EQ(state.stack[1].caption, u"Inner");
  state = source.Act("click 1", 20000);
  ASSERT_EQ(state.stack.size(), 1u);
  EXPECT_EQ(state.stack[0].caption, u"Test Dialog");

  state = source.Act("click 1605", 20000);
  // The thread uses the front-end until it finishes, so it is joined before the previous user is
  // put back and before the locals are destroyed.
  shown.join();
  host::InstallUser(previous);
  // The answer to the last click may be made before the thread calls Ended, so either the answer
  // or a look after the join may show the end.
  EXPECT_TRUE(state.ended || source.Look().ended);
  EXPECT_TRUE(source.Look().stack.empty());
  EXPECT_EQ(source.Look().said.back(), "the dialog ended");
  // Once ended, a request changes nothing and does not wait.
  EXPECT_TRUE(source.Act("click 1605", 20000).ended);
}

}  // namespace
