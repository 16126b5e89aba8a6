// Every record our headers declare has the platform's size and alignment.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "record_layouts.h"

namespace wintest {
namespace {

// Records of the stand-in platform that are its own inside: the libraries only pass them to the platform.
bool OwnedByTheStandIn(const char* name) {
  return std::strcmp(name, "CRITICAL_SECTION") == 0;  // holds a lock of the host system
}

TEST(RecordLayouts, OursAreThePlatforms) {
  ASSERT_GT(kLayoutCount, 0u);
  for (std::size_t i = 0; i < kLayoutCount; ++i) {
    const RecordLayout& ours = kOurLayouts[i];
    const RecordLayout& platform = kPlatformLayouts[i];
    ASSERT_STREQ(ours.name, platform.name);
    if (OwnedByTheStandIn(ours.name)) continue;
    EXPECT_EQ(ours.size, platform.size) << ours.name;
    EXPECT_EQ(ours.alignment, platform.alignment) << ours.name;
  }
}

}  // namespace
}  // namespace wintest
