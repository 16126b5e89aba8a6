// The pieces of expected job streams: commands, the head lines of the example settings, blocks.
#pragma once

#include <string>

#include "job_fixture.h"

namespace render_test {

inline const std::string kE = "\x1b";

// The numbers are the head values that UseExampleSettings stores, so a change there must be made
// here too.
inline std::string YmckoHead() {
  return kE + "+$C 0 5\r" + kE + "+$C 1 5\r" + kE + "+$C 2 5\r" + kE + "+$L 0 4\r" + kE + "+$L 1 7\r" + kE +
         "+$L 2 7\r" + kE + "+C 3\r" + kE + "+CV 3\r";
}
// head holds finished lines with their own ESC and CR, while job is bare text.
inline std::string Header(const char* job, const std::string& head) {
  return kE + "MASTER\r" + kE + job + "\r" + kE + "SXY 1\r" + head;
}
inline std::string ColorSet() {
  const std::string w = WhiteDyeBlock();
  return kE + "$F\r" + kE + "GS 0 30 0 0 1024 640 " + w + kE + "IS 0\r" + kE + "GS 1 30 0 0 1024 640 " + w + kE +
         "IS 1\r" + kE + "GS 2 30 0 0 1024 640 " + w + kE + "IS 2\r";
}
inline std::string DyeBlack() { return kE + "$F\r" + kE + "GS 3 30 0 0 1024 640 " + WhiteDyeBlock() + kE + "IS 3\r"; }
// The image bytes follow Z with no CR between, and bring their own closing CR.
inline std::string BlackBlock() { return kE + "F\r" + kE + "G 0 0 12 640 1024 1\r" + kE + "Z" + CornerDotBlack12(); }
inline std::string Cmd(const char* text) { return kE + text + "\r"; }
// Built from kE when the program starts, so kE has to stay defined above it.
inline const std::string kSkipBlack = kE + "F\r" + kE + "!FF 1\r";
inline const std::string kFullOverlay = Cmd("vF") + Cmd("IV 30");


}  // namespace render_test
