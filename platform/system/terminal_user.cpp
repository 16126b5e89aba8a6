// The terminal user: prints each box and reads the answer from standard input.
#include "host/terminal_user.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/text.h"
#include "win/user.h"

namespace host {
namespace {

// Reads one line, giving up when the box is removed. False at end of input or when removed.
bool ReadLine(std::FILE* in, std::string& line) {
  line.clear();
  int fd = fileno(in);
  for (;;) {
    if (BoxRemoved()) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 100);
    if (ready < 0) return false;
    if (ready == 0) continue;
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
}

}  // namespace

TerminalUser::TerminalUser(TerminalPolicy policy, std::FILE* in, std::FILE* out)
    : policy_(policy), in_(in), out_(out) {}

int TerminalUser::ShowMessageBox(const MessageBoxShown& box) {
  // One box on the terminal at a time; a box waiting for its turn can still be removed.
  std::unique_lock<std::mutex> turn(mutex_, std::defer_lock);
  while (!turn.try_lock()) {
    if (BoxRemoved()) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<int> buttons = MessageBoxButtons(box.type);
  int fallback = DefaultAnswer(box.type);
  std::string choices;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    choices += "[" + std::to_string(i + 1) + "] " + AnswerName(buttons[i]) + "  ";
  std::fprintf(out_, "\n=== %s === (%s)\n%s\n%s\n", Utf8(box.caption).c_str(), DescribeMessageBoxType(box.type).c_str(),
               Utf8(box.text).c_str(), choices.c_str());
  if (policy_ == TerminalPolicy::DefaultAnswer) {
    std::fprintf(out_, "-> %s\n", AnswerName(fallback).c_str());
    std::fflush(out_);
    return fallback;
  }
  for (;;) {
    std::fprintf(out_, "Answer (Enter: %s): ", AnswerName(fallback).c_str());
    std::fflush(out_);
    std::string line;
    if (!ReadLine(in_, line)) return BoxRemoved() ? 0 : fallback;
    if (line.empty()) return fallback;
    // A digit picks the button by its place; otherwise the button's name.
    int answer = 0;
    if (line.size() == 1 && line[0] >= '1' && line[0] < static_cast<char>('1' + buttons.size()))
      answer = buttons[static_cast<std::size_t>(line[0] - '1')];
    else
      answer = AnswerFromName(line);
    if (IsAnswerOf(box.type, answer)) return answer;
    std::fprintf(out_, "Not a button of this message: %s\n", line.c_str());
  }
}

void TerminalUser::MessageBoxRemoved(const MessageBoxShown& box) {
  std::fprintf(out_, "\n(the message \"%s\" was removed)\n", Utf8(box.caption).c_str());
  std::fflush(out_);
}

}  // namespace host
