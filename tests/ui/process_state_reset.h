// Tests that drive the plain functions start from cleared state, as a fresh load would.
#pragma once

#include "ui/process_state.h"

namespace cardprops {
inline void ResetProcessStateForTest() { ResetProcessState(nullptr); }
}  // namespace cardprops
