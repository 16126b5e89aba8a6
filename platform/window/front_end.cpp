// The front-end: whatever the window system puts in front of the person is shown on every output and worked
// with the commands of one source until it ends; nested dialogs stack above their parent.
#include "host/front_end.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "host/text.h"
#include "platform/window/front_actions.h"
#include "platform/window/shown_text.h"
#include "win/htmlhelp.h"
#include "win/user.h"

namespace host {

// One thing in front of the person, for as long as its Work call runs. A sheet or dialog is read
// afresh from its session on each View and is done when the session ends; a message box or file
// dialog is a copy taken once and is done when answered is set. Each frame is a local of the call
// that opened it, so parent stays valid because nested calls return first.
struct FrontEnd::Frame {
  FrontKind kind = FrontKind::Dialog;
  SheetSession* sheet = nullptr;
  DialogSession* dialog = nullptr;
  FrontView fixed;  // message boxes and file dialogs do not change while shown
  bool answered = false;
  int answer = 0;
  bool chosen = false;
  std::u16string path;
  std::string lastShown;
  bool covered = false;  // a frame above it was shown: it comes back to the front
  Frame* parent = nullptr;  // the frame of the same thread it stacks on
  const FrontEnd* owner = nullptr;

  FrontView View() const {
    FrontView view = sheet != nullptr ? ViewOf(*sheet) : dialog != nullptr ? ViewOf(*dialog) : fixed;
    return view;
  }
  bool Done() const { return sheet != nullptr ? sheet->Ended() : dialog != nullptr ? dialog->Ended() : answered; }
};

CommandSource::~CommandSource() = default;
FrontOutput::~FrontOutput() = default;

// Splits at blanks outside quotes. A quote may open in the middle of a word, so a"b c"d is the
// single word ab cd, and a quote left open runs to the end of the line.
std::vector<std::string> CommandWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes a backslash escapes a quote or another backslash; elsewhere it is an ordinary
    // character, so an unquoted C:\dir keeps it.
    if (c == '\\' && quoted && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
      word.push_back(line[++i]);
    } else if (c == '"') {
      quoted = !quoted;
      // Set even if nothing follows, so that "" gives an empty word instead of no word.
      inWord = true;
    } else if ((c == ' ' || c == '\t' || c == '\r' || c == '\n') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

FrontEnd::FrontEnd(CommandSource* source) : source_(source) {}

void FrontEnd::AddOutput(FrontOutput* output) { outputs_.push_back(output); }

void FrontEnd::Say(const std::string& line) {
  std::lock_guard<std::recursive_mutex> lock(outputMutex_);
  for (FrontOutput* output : outputs_) output->Say(line);
}

namespace {

// The innermost frame of the calling thread.
thread_local FrontEnd::Frame* innermost = nullptr;

// What tells one showing from the next: the text and the painted pixels.
std::string Fingerprint(const FrontView& view, const std::string& text) {
  std::size_t hash = std::hash<std::string>{}(text);
  // Multiplying before adding makes the order of the pixels count. Overflow wraps, since the
  // arithmetic is unsigned.
  for (COLORREF c : view.surface) hash = hash * 1099511628211ull + c;
  return text + "#" + std::to_string(hash);
}

}  // namespace

// Without always, a view whose text and pixels match the last showing is skipped. The depth is set
// before the text is made from the view: 0 for a frame with no parent, 2 for one with two frames
// below it.
void FrontEnd::Show(Frame& frame, bool always) {
  FrontView view = frame.View();
  view.depth = 0;
  for (const Frame* below = frame.parent; below != nullptr; below = below->parent) ++view.depth;
  const std::string print = Fingerprint(view, FrontText(view));
  if (!always && print == frame.lastShown) return;
  frame.lastShown = print;
  std::lock_guard<std::recursive_mutex> lock(outputMutex_);
  for (FrontOutput* output : outputs_) output->Show(view);
}

// Returns false when the source has no more commands. True with the line left empty can also mean
// that the message box went away, so Work has to test BoxRemoved again before it uses the line.
bool FrontEnd::NextCommand(const Frame& frame, std::string* line) {
  // One thread asks the source at a time; a box waiting for its turn can still be taken away.
  std::unique_lock<std::recursive_mutex> turn(sourceMutex_, std::defer_lock);
  while (!turn.try_lock()) {
    if (frame.kind == FrontKind::MessageBox && BoxRemoved()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return source_->Next(frame.View(), line);
}

// Runs one frame until it is done. An action may open another dialog, which calls Work again on
// the same thread from inside this loop; innermost links the two, and is put back at the end so
// that the next frame finds the right parent.
void FrontEnd::Work(Frame& frame) {
  frame.owner = this;
  frame.parent = innermost != nullptr && innermost->owner == this ? innermost : nullptr;
  if (frame.parent != nullptr) frame.parent->covered = true;
  Frame* const outer = innermost;
  innermost = &frame;
  ++frames_;
  Show(frame, true);
  while (!frame.Done()) {
    std::string line;
    if (frame.kind == FrontKind::MessageBox && BoxRemoved()) break;
    // Once quitting_ is set the source is not asked again, and nothing here clears it, so the
    // outer frames, and frames opened later, end in the same way.
    if (!quitting_ && !NextCommand(frame, &line)) quitting_ = true;
    if (frame.kind == FrontKind::MessageBox && BoxRemoved()) {
      // The box went while the person answered: what they typed was for a box no longer there.
      Say("the message box was taken away before it was answered");
      break;
    }
    std::vector<std::string> words = CommandWords(line);
    // Only a command of a single word counts as quit, help or show; "quit now" goes on to the
    // frame's own actions.
    const std::string only = words.size() == 1 ? window::FoldCase(words[0]) : "";
    if (!quitting_ && (only == "quit" || only == "exit")) {
      if (source_->Echo()) Say("> " + line);
      quitting_ = true;
    }
    if (quitting_) {
      // Everything open ends as a person who walks away ends it: the sheet's Cancel, the close box, the
      // box's Cancel (or No, or its default), no file.
      if (frame.sheet != nullptr) {
        frame.sheet->Cancel();
        Say("the sheet was cancelled");
      } else if (frame.dialog != nullptr) {
        frame.dialog->CloseBox();
        break;  // a dialog that will not close is ended by the window system
      } else {
        // With Yes and No the answer is No; with Yes, No and Cancel it is Cancel, whichever order
        // the buttons come in; with OK alone the default stands.
        int answer = frame.fixed.defaultButton;
        for (int button : frame.fixed.buttons) {
          if (button == IDNO && answer != IDCANCEL) answer = IDNO;
          if (button == IDCANCEL) answer = IDCANCEL;
        }
        frame.answer = answer;
        frame.chosen = false;
        frame.answered = true;
      }
      continue;
    }
    if (source_->Echo()) Say("> " + line);
    if (only == "help" || only == "?") {
      Say(FrontCommands(frame.kind) + "show                  show it again\nquit                  end everything open, as Cancel");
      continue;
    }
    if (only == "show") {
      Show(frame, true);
      continue;
    }
    // A message box takes even an empty line as a command. For the other kinds this guarantees
    // that words[0] exists below.
    if (words.empty() && frame.kind != FrontKind::MessageBox) continue;
    // Cleared before the action, so that afterwards it tells whether this very action put another
    // frame on top. If so, the last line of the loop shows this frame again even though it has not
    // changed.
    frame.covered = false;
    const int framesBefore = frames_;
    window::ActResult result;
    switch (frame.kind) {
      case FrontKind::Sheet: result = window::ActOnSheet(*frame.sheet, words, line); break;
      case FrontKind::Dialog: result = window::ActOnDialog(*frame.dialog, words); break;
      case FrontKind::MessageBox: result = window::AnswerBox(frame.fixed, words, &frame.answer); break;
      case FrontKind::FileDialog: result = window::AnswerFile(words, &frame.path, &frame.chosen); break;
    }
    if (result.ok && (frame.kind == FrontKind::MessageBox || frame.kind == FrontKind::FileDialog)) frame.answered = true;
    const bool pressed = frame.kind == FrontKind::Sheet && (words[0] == "push" || words[0] == "ext" ||
                                                            line.rfind("push:", 0) == 0 || line.rfind("ext:", 0) == 0);
    // A nested Work raises frames_ before the action returns, so an equal count means that the
    // press brought up nothing.
    if (result.ok && pressed && frames_ == framesBefore) result.said += " (it opened nothing)";
    Say(result.ok ? result.said : "refused: " + result.said);
    if (!result.ok && source_->StopOnRefusal()) {
      std::lock_guard<std::recursive_mutex> lock(outputMutex_);
      // The first refusal is the one kept; later ones do not replace its reason.
      if (!refused_) refusal_ = result.said;
      refused_ = true;
      quitting_ = true;
    }
    if (!frame.Done()) Show(frame, frame.covered);
  }
  innermost = outer;
}

int FrontEnd::ShowMessageBox(const MessageBoxShown& box) {
  Frame frame;
  frame.kind = FrontKind::MessageBox;
  frame.fixed = ViewOf(box);
  Work(frame);
  // Still 0 if the box was taken away before an answer.
  return frame.answer;
}

void FrontEnd::RunDialog(DialogSession& dialog) {
  ++dialogs_;
  Frame frame;
  frame.kind = FrontKind::Dialog;
  frame.dialog = &dialog;
  Work(frame);
}

void FrontEnd::DialogEnded(DialogSession& dialog) {
  Say("dialog \"" + Utf8(dialog.Caption()) + "\" ended (result " + std::to_string(dialog.Result()) + ")");
}

void FrontEnd::RunSheet(SheetSession& sheet) {
  Frame frame;
  frame.kind = FrontKind::Sheet;
  frame.sheet = &sheet;
  Work(frame);
}

bool FrontEnd::ChooseFile(const FileDialogShown& request, std::u16string* path) {
  Frame frame;
  frame.kind = FrontKind::FileDialog;
  frame.fixed = ViewOf(request);
  Work(frame);
  if (!frame.chosen) return false;
  *path = frame.path;
  return true;
}

void FrontEnd::ShowHelp(const HelpShown& help) {
  // A context number takes precedence over a topic name.
  std::string where = help.command == HH_HELP_CONTEXT ? "at topic number " + std::to_string(help.data)
                      : help.topic.empty()           ? "at its first page"
                                                     : "at \"" + Utf8(help.topic) + "\"";
  Say("help: the help file \"" + Utf8(help.file) + "\" would be shown " + where +
      (help.path.empty() ? " (it is not installed)" : " (" + Utf8(help.path) + ")"));
}

ScriptSource::ScriptSource(std::vector<std::string> commands) : commands_(std::move(commands)) {}

// Running out of commands returns false, which Work treats like quit, so a script need not close
// what it opened.
bool ScriptSource::Next(const FrontView&, std::string* command) {
  if (next_ >= commands_.size()) return false;
  *command = commands_[next_++];
  return true;
}

TerminalSource::TerminalSource(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

// Input from a file or pipe is not visible on the screen, so Work repeats each command; on a
// terminal the person sees their own typing and gets a prompt instead.
bool TerminalSource::Echo() const { return isatty(fileno(in_)) == 0; }

bool TerminalSource::Next(const FrontView& front, std::string* command) {
  const char* where = front.kind == FrontKind::Sheet        ? "sheet"
                      : front.kind == FrontKind::Dialog     ? "dialog"
                      : front.kind == FrontKind::MessageBox ? "box"
                                                            : "file";
  const bool prompt = !Echo();
  if (prompt) std::fprintf(out_, "%s> ", where);
  std::fflush(out_);
  // Read by polling, so a message box taken away by another thread stops waiting for its answer.
  std::string line;
  const int fd = fileno(in_);
  for (;;) {
    if (front.kind == FrontKind::MessageBox && BoxRemoved()) {
      if (prompt) std::fprintf(out_, "\n");
      command->clear();
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    // Waits at most 100 ms at a time, so the loop comes back to the BoxRemoved test even when
    // nobody types.
    const int ready = ::poll(&p, 1, 100);
    if (ready < 0) return false;
    if (ready == 0) continue;
    char c = 0;
    // Reading single bytes from the descriptor takes nothing beyond the line end, and leaves no
    // input in a stdio buffer where poll could not see it.
    if (::read(fd, &c, 1) <= 0) {
      // A last line without a line end still counts as a command; the call after it reports the
      // end.
      if (!line.empty()) break;
      if (prompt) std::fprintf(out_, "\n");
      return false;
    }
    if (c == '\n') break;
    if (c != '\r') line.push_back(c);
  }
  *command = line;
  return true;
}

}  // namespace host
