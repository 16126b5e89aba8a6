#include "box_answering.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/text_encoding.h"
#include "host/clock.h"
#include "interruption.h"
#include "win/user.h"

namespace cardprint {
namespace {

bool EndsJob(int answer) { return answer == IDOK || answer == IDCANCEL || answer == IDABORT; }

// The monitor's printer-error box is system-modal; its OK cancels the job. Alerts and warnings are not.
bool CanEndJob(const host::MessageBoxShown& box) { return (box.type & MB_SYSTEMMODAL) != 0; }

// One line from the input, or false while none is complete yet (checked every 100 ms).
bool ReadLineFor(std::FILE* in, int milliseconds, std::string* line, bool* closed) {
  pollfd p{fileno(in), POLLIN, 0};
  if (poll(&p, 1, milliseconds) <= 0) return false;
  char c = 0;
  line->clear();
  while (true) {
    const ssize_t n = read(fileno(in), &c, 1);
    if (n <= 0) {
      *closed = true;
      return !line->empty();
    }
    if (c == '\n') return true;
    *line += c;
  }
}

// The person clearing the error takes real seconds, whatever pace the clock runs at for the printer's panels.
// False as soon as the box is removed.
bool WaitRealSeconds(int seconds) {
  const double scale = host::ClockScale();
  // An instant clock has no real time to keep pace with.
  double platformMs = seconds * 1000.0 * (std::isfinite(scale) ? scale : 1.0);
  constexpr double kLongestWait = 0x7FFFFFFF;  // one wait's time-out stays far below INFINITE
  do {
    const double step = std::min(platformMs, kLongestWait);
    if (!host::UserWait(static_cast<DWORD>(step), [] { return Interrupted(); })) return false;
    platformMs -= step;
  } while (platformMs > 0 && !Interrupted());
  return true;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

BoxAnswerer::BoxAnswerer(OnError policy, int waitSeconds, std::function<bool()> pressButton, std::FILE* in,
                         std::FILE* out)
    : policy_(policy), waitSeconds_(waitSeconds), pressButton_(std::move(pressButton)), in_(in), out_(out) {}

std::string BoxAnswerer::LastBoxText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastText_;
}

int BoxAnswerer::CancelAnswer(const host::MessageBoxShown& box) {
  const std::vector<int> buttons = host::MessageBoxButtons(box.type);
  for (const int wanted : {IDOK, IDCANCEL, IDABORT})
    if (std::find(buttons.begin(), buttons.end(), wanted) != buttons.end()) return wanted;
  return host::DefaultAnswer(box.type);
}

int BoxAnswerer::ShowMessageBox(const host::MessageBoxShown& box) {
  ++shown_;
  ++open_;
  lastRemoved_ = false;
  const std::string text = card::Utf16ToUtf8(box.text);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastText_ = text;
  }
  // On a terminal the box replaces the progress line; in a log it is plain text.
  const char* clearLine = isatty(fileno(out_)) ? "\r\033[K" : "";
  std::fprintf(out_, "%s\n[%s]\n%s\n", clearLine, card::Utf16ToUtf8(box.caption).c_str(), text.c_str());
  int answer = 0;
  switch (policy_) {
    case OnError::Ask:
      answer = AskAtTerminal(box);
      break;
    case OnError::Cancel:
      answer = CancelAnswer(box);
      std::fprintf(out_, "-> %s (--on-error cancel)\n", host::AnswerName(answer).c_str());
      break;
    case OnError::Wait:
      std::fprintf(out_, "-> waiting up to %d s for the error to be cleared at the printer\n", waitSeconds_);
      std::fflush(out_);
      if (!WaitRealSeconds(waitSeconds_)) {
        --open_;
        return 0;  // removed: the printer is ready again and the job goes on
      }
      answer = CancelAnswer(box);
      std::fprintf(out_, "-> %s: %s\n", Interrupted() ? "interrupted" : "still not cleared",
                   host::AnswerName(answer).c_str());
      break;
  }
  std::fflush(out_);
  if (answer != 0 && EndsJob(answer) && CanEndJob(box) && host::IsAnswerOf(box.type, answer)) cancelled_ = true;
  --open_;
  return answer;
}

int BoxAnswerer::AskAtTerminal(const host::MessageBoxShown& box) {
  std::string choices;
  for (const int button : host::MessageBoxButtons(box.type)) choices += "[" + host::AnswerName(button) + "] ";
  if (pressButton_) choices += "[b] press the printer's button";
  std::fprintf(out_, "%s\n(Enter: %s)> ", choices.c_str(), host::AnswerName(host::DefaultAnswer(box.type)).c_str());
  std::fflush(out_);
  bool closed = false;
  while (true) {
    if (host::BoxRemoved()) return 0;
    if (Interrupted()) {
      std::fprintf(out_, "\n-> interrupted: %s\n", host::AnswerName(CancelAnswer(box)).c_str());
      return CancelAnswer(box);
    }
    std::string line;
    if (closed) {
      if (!host::UserWait(100)) return 0;
      continue;
    }
    if (!ReadLineFor(in_, 100, &line, &closed)) {
      if (closed) std::fprintf(out_, "\n(no more input: waiting for the printer)\n");
      continue;
    }
    const std::string word = Lower(line);
    if (word.empty()) return host::DefaultAnswer(box.type);
    if ((word == "b" || word == "button") && pressButton_) {
      std::fprintf(out_, pressButton_() ? "button pressed\n> " : "the button could not be pressed\n> ");
      std::fflush(out_);
      continue;
    }
    const int answer = host::AnswerFromName(word);
    if (answer != 0 && host::IsAnswerOf(box.type, answer)) return answer;
    std::fprintf(out_, "%s\n> ", choices.c_str());
    std::fflush(out_);
  }
}

void BoxAnswerer::MessageBoxRemoved(const host::MessageBoxShown& box) {
  if (!CanEndJob(box)) {
    // An alert that goes with the job's end tells nothing about a printer error.
    std::fprintf(out_, "\n(the message was taken away)\n");
    std::fflush(out_);
    return;
  }
  lastRemoved_ = true;
  ++removals_;
  if (watching_) return;
  std::fprintf(out_, "\n(the message went away: the error was cleared at the printer, or the printer can no "
                     "longer be asked)\n");
  std::fflush(out_);
}

void BoxAnswerer::TellRemoval(bool jobGoesOn) {
  std::fprintf(out_, jobGoesOn ? "\n(the error was cleared at the printer; the job goes on)\n"
                               : "\n(the printer can no longer be asked: the job is cancelled)\n");
  std::fflush(out_);
}

}  // namespace cardprint
