/*
 * Holds one process-wide record, created on first use, and clears it bytewise before storing the
 * module handle.
 */
#include "ui/process_state.h"

#include <cstring>

namespace cardprops {

ProcessState& State() {
  static ProcessState state{};
  return state;
}

void ResetProcessState(HMODULE module) {
  ProcessState& state = State();
  std::memset(&state, 0, sizeof(state));
  state.module = module;
  state.dialogModule = module;
}

}  // namespace cardprops
