// Whether OutputDebugString reaches standard error (off by default).
#pragma once

#include "win/types.h"

namespace host {

PLATFORM_API void EnableDebugOutput(bool enable);
PLATFORM_API bool DebugOutputEnabled();

}  // namespace host
