// Writes the C++ source of a resource table (see host/resources.h) that registers itself when its module loads.
#pragma once

#include <string>

#include "rc_model.h"

namespace rc {

std::string WriteResourceTable(const ResourceFile& file, const std::string& sourceName);

}  // namespace rc
