// fontconfig's one-time set-up, for every host part that draws or matches text (engine fonts, dialog
// pictures, the application's font check).
#pragma once

#include <fontconfig/fontconfig.h>

// The leak checker's switches, present only when the process runs under it.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace host {

// fontconfig's configuration parse leaves a few bytes unreachable for the life of the process; under the
// leak checker they are not ours to report. Whoever asks fontconfig first in the process parses it (cairo's
// own text included), so every such caller comes here first.
inline void InitFontconfig() {
  static const bool done = [] {
    if (__lsan_disable != nullptr) __lsan_disable();
    FcInit();
    if (__lsan_enable != nullptr) __lsan_enable();
    return true;
  }();
  (void)done;
}

}  // namespace host
