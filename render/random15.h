// The 15-bit pseudo-random source of the colour dither, with the C runtime's rand contract.
#pragma once

#include <cstdint>

namespace render {

// Next value 0..32767. Process-wide; callers hold the image lock.
int NextRandom15();

// The generator starts from 1 and the driver never seeds it; tests read and restore the state
// to make runs reproducible within one process.
std::uint32_t RandomState();
void SetRandomState(std::uint32_t state);

}  // namespace render
