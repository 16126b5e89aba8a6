/*
 * Keeps one service record for the whole process and obtains the encoder's scratch memory through
 * it.
 */
#include "render/platform_seams.h"

#include "render/image_encoders.h"

namespace render {

PlatformSeams& Seams() {
  // Every pointer starts null, which selects calloc below.
  static PlatformSeams seams{};
  return seams;
}

RleScratch AllocateRleScratch() {
  void* bytes = Seams().allocateZeroed ? Seams().allocateZeroed(kRleScratchSize) : std::calloc(1, kRleScratchSize);
  return RleScratch(static_cast<BYTE*>(bytes));
}

}  // namespace render
