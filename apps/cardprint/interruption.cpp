#include "interruption.h"

#include <csignal>

namespace cardprint {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void NoteInterruption(int) { g_interrupted = 1; }

}  // namespace

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = NoteInterruption;
  sigemptyset(&action.sa_mask);
  // The handler goes after its first use: a second Ctrl-C ends the program at once.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return g_interrupted != 0; }

}  // namespace cardprint
