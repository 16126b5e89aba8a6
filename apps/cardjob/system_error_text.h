// A system error code in words, the number after them in brackets: "the printer did not answer in
// time (error 1460)".
#pragma once

#include <string>

#include "win/types.h"

namespace cardprint {

std::string SystemErrorText(DWORD code);
// The same for an errno value: "read-only file system (error 30)".
std::string ErrnoText(int err);

}  // namespace cardprint
