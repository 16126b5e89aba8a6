// Sizes and alignments of the records of our headers, as we declare them and as the platform does.
#pragma once

#include <cstddef>

namespace wintest {

struct RecordLayout {
  const char* name;
  std::size_t size;
  std::size_t alignment;
};

extern const RecordLayout kOurLayouts[];
extern const RecordLayout kPlatformLayouts[];
extern const std::size_t kLayoutCount;

}  // namespace wintest
